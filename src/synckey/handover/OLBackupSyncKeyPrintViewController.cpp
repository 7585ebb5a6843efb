/*
 * Shows the encrypted sync key as two QR codes and starts printing them each time the page
 * appears. printBackupCode runs the encryption on a worker thread or reuses the result in
 * m_encryptedInfo; both routes meet in showCodesAndPrint, which checks the result, fills the page
 * and calls m_printing. The answer comes back to printFinished, which either enables Done or
 * offers Retry. The encryption has to be set before the first appearance.
 */
#include "synckey/handover/OLBackupSyncKeyPrintViewController.h"

#include "platform/datamodel/MVStatisticsMessenger.h"
#include "synckey/OLNavigationCoordinatorViewController.h"
#include "synckey/handover/OLQRGenerator.h"
#include "synckey/handover/OLSyncKeyPrintout.h"
#include "ui_OLBackupSyncKeyPrintViewController.h"

#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

OLBackupSyncKeyPrintViewController::OLBackupSyncKeyPrintViewController(QWidget* parent)
    : OLBackupSyncKeyNavigationContentViewController(parent),
      m_ui(std::make_unique<Ui::OLBackupSyncKeyPrintViewController>()),
      m_printing(&OLBackupSyncKeyPrintViewController::printWithSharedPrinter) {
    m_ui->setupUi(this);
    m_ui->encryptingSyncKeyLabel->hide();
    m_ui->spinner->hide();
    m_ui->printingCanceledStackView->hide();
    connect(m_ui->printRetryButton, &QPushButton::clicked, this, &OLBackupSyncKeyPrintViewController::printBackupCode);
    connect(m_ui->doneButton, &QPushButton::clicked, this, [this] {
        emit didBackupSyncKey();
        MVStatisticsMessenger::sharedMessenger().postAction(102, 3);
    });
    setFocusProxy(m_ui->doneButton);
    connect(&m_watcher, &QFutureWatcher<OLSyncKeyEncryptionResult>::finished, this,
            &OLBackupSyncKeyPrintViewController::encryptionFinished);
}

OLBackupSyncKeyPrintViewController::~OLBackupSyncKeyPrintViewController() {
    // Blocks until the encryption held by the watcher has ended; returns at once if none was
    // started.
    m_watcher.waitForFinished();
}

void OLBackupSyncKeyPrintViewController::printWithSharedPrinter(QWidget* parent, const QString& first,
                                                                const QString& second, const QDate& date,
                                                                std::function<void(bool printed)> done) {
    // Made on the first print rather than at start-up, then reused by later calls.
    static QPrinter printer(QPrinter::HighResolution);
    OLSyncKeyPrintout::printWithDialog(&printer, parent, first, second, date, std::move(done));
}

void OLBackupSyncKeyPrintViewController::viewWillAppear() {
    OLBackupSyncKeyNavigationContentViewController::viewWillAppear();
    printBackupCode();
}

void OLBackupSyncKeyPrintViewController::printBackupCode() {
    m_ui->printingCanceledStackView->hide();
    m_ui->doneStackView->show();
    m_ui->doneButton->setEnabled(false);
    // Clears a stop left from an earlier visit, which would otherwise keep the dialog from
    // opening.
    m_backButtonPressed = false;
    if (m_encryptedInfo) {
        // The zero timer puts the work off until control is back in the event loop, so
        // viewWillAppear returns before the print dialog can open.
        QTimer::singleShot(0, this, &OLBackupSyncKeyPrintViewController::showCodesAndPrint);
        return;
    }
    m_ui->spinner->show();
    m_ui->encryptingSyncKeyLabel->show();
    if (!m_encryption) {
        // With no callable set, a default-made result goes through the same checks as a real one.
        // It also counts as the result from now on: a callable set later is not run.
        m_encryptedInfo = OLSyncKeyEncryptionResult{};
        QTimer::singleShot(0, this, &OLBackupSyncKeyPrintViewController::showCodesAndPrint);
        return;
    }
    m_watcher.setFuture(QtConcurrent::run(m_encryption));
}

void OLBackupSyncKeyPrintViewController::encryptionFinished() {
    m_encryptedInfo = m_watcher.result();
    showCodesAndPrint();
}

void OLBackupSyncKeyPrintViewController::showCodesAndPrint() {
    m_ui->encryptingSyncKeyLabel->hide();
    m_ui->spinner->hide();
    if (!m_encryptedInfo->success) {
        printError(tr("Encryption failed."));
        return;
    }
    const QStringList& strings = m_encryptedInfo->qrURLStrings;
    // One string or three would be an error: the page and the printout have just two places,
    // filled from first() and last().
    if (strings.size() != 2) {
        printError(tr("Unexpected number of QR codes."));
        return;
    }
    m_ui->firstQrCodeImageView->setPixmap(QPixmap::fromImage(
        OLQRGenerator::createQRImageForString(strings.first(), m_ui->firstQrCodeImageView->minimumSize())));
    m_ui->secondQrCodeImageView->setPixmap(QPixmap::fromImage(
        OLQRGenerator::createQRImageForString(strings.last(), m_ui->secondQrCodeImageView->minimumSize())));
    const QDate today = QDate::currentDate();
    m_ui->dateLabel->setText(OLSyncKeyPrintout::dateText(today));
    // stopPrintingOperation() only sets this flag, and it is read only here. Back during the
    // encryption thus leaves the codes drawn but opens no dialog, while a dialog already open is
    // not affected.
    if (m_backButtonPressed)
        return;
    // The callback may come after the page is gone, hence the QPointer.
    m_printing(this, strings.first(), strings.last(), today, [self = QPointer(this)](bool printed) {
        if (self)
            self->printFinished(printed);
    });
}

void OLBackupSyncKeyPrintViewController::printFinished(bool printed) {
    if (printed) {
        m_ui->doneButton->setEnabled(true);
        m_ui->doneButton->setFocus(Qt::OtherFocusReason);
    } else {
        m_ui->doneButton->setEnabled(false);
        printCanceled();
    }
}

void OLBackupSyncKeyPrintViewController::printError(const QString& message) {
    m_ui->printCanceledOrErrorLabel->setStyleSheet(QStringLiteral("color: #d0021b;"));
    m_ui->printCanceledOrErrorLabel->setText(message);
    showPrintingCanceledInterface();
}

void OLBackupSyncKeyPrintViewController::printCanceled() {
    // Drops the red that printError may have left on the shared label.
    m_ui->printCanceledOrErrorLabel->setStyleSheet(QString());
    m_ui->printCanceledOrErrorLabel->setText(tr("Print job canceled."));
    showPrintingCanceledInterface();
}

void OLBackupSyncKeyPrintViewController::showPrintingCanceledInterface() {
    m_ui->printingCanceledStackView->show();
    m_ui->doneStackView->hide();
    m_ui->printRetryButton->setFocus(Qt::OtherFocusReason);
}
