/*
 * Runs the encryption function on a worker thread and turns its two strings into two QR pictures.
 * viewWillAppear starts a run through generateQrCodes, and m_watcher brings the result back to
 * encryptionFinished, which ends in either an error text or the codes plus codesShown. Widgets are
 * touched only in the page's own thread; the worker gets nothing but the encryption function.
 */
#include "synckey/handover/OLOnBoardAnotherDeviceLandingViewController.h"

#include "synckey/handover/OLQRGenerator.h"
#include "synckey/handover/OLSyncKeyEncryption.h"
#include "ui_OLOnBoardAnotherDeviceLandingViewController.h"

#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

OLOnBoardAnotherDeviceLandingViewController::OLOnBoardAnotherDeviceLandingViewController(QWidget* parent)
    : OLNavigationContentViewController(parent),
      m_ui(std::make_unique<Ui::OLOnBoardAnotherDeviceLandingViewController>()),
      m_encryption(OLSyncKeyEncryption::ofStoredSyncKey()) {
    m_ui->setupUi(this);
    setDisplayBackButton(false);
    connect(m_ui->doneButton, &QPushButton::clicked, this, &OLOnBoardAnotherDeviceLandingViewController::doneRequested);
    setFocusProxy(m_ui->doneButton);
    m_ui->errorLabel->setStyleSheet(QStringLiteral("color: #d0021b;"));
    m_ui->dualQrCodeStackView->hide();
    m_ui->spinner->hide();
    // Connected before a future is set, as QFutureWatcher needs: a quick run could otherwise
    // finish unnoticed.
    connect(&m_watcher, &QFutureWatcher<OLSyncKeyEncryptionResult>::finished, this,
            &OLOnBoardAnotherDeviceLandingViewController::encryptionFinished);
}

// Waits for a run still going, so closing the page can block until the encryption returns; with
// none running it returns at once.
OLOnBoardAnotherDeviceLandingViewController::~OLOnBoardAnotherDeviceLandingViewController() {
    m_watcher.waitForFinished();
}

void OLOnBoardAnotherDeviceLandingViewController::viewWillAppear() {
    OLNavigationContentViewController::viewWillAppear();
    generateQrCodes();
}

void OLOnBoardAnotherDeviceLandingViewController::generateQrCodes() {
    m_ui->encryptingLabel->show();
    m_ui->instructionsView->hide();
    m_ui->errorStackView->hide();
    if (!m_encryption)
        return; // reached only with a sync key; without one the encrypting text stays
    m_ui->spinner->show();
    m_watcher.setFuture(QtConcurrent::run(m_encryption));
}

void OLOnBoardAnotherDeviceLandingViewController::showError(const QString& text) {
    m_ui->errorLabel->setText(text);
    m_ui->errorStackView->show();
}

void OLOnBoardAnotherDeviceLandingViewController::encryptionFinished() {
    m_ui->spinner->hide();
    m_ui->encryptingLabel->hide();
    const OLSyncKeyEncryptionResult result = m_watcher.result();
    if (!result.success) {
        showError(tr("Encryption failed."));
        return;
    }
    // The strings are matched to the two labels by position, so exactly two are needed; this also
    // keeps first() and last() below off an empty list.
    if (result.qrURLStrings.size() != 2) {
        showError(tr("Unexpected number of QR Codes."));
        return;
    }
    QLabel* views[] = {m_ui->firstQrCodeImageView, m_ui->secondQrCodeImageView};
    const QString texts[] = {result.qrURLStrings.first(), result.qrURLStrings.last()};
    for (int i = 0; i < 2; ++i) {
        // A label with no size yet would give a null picture, so its minimum size stands in.
        const QSize size = views[i]->size().isEmpty() ? views[i]->minimumSize() : views[i]->size();
        views[i]->setPixmap(QPixmap::fromImage(OLQRGenerator::createQRImageForString(texts[i], size)));
    }
    m_ui->dualQrCodeStackView->show();
    m_ui->instructionsView->show();
    emit codesShown();
}
