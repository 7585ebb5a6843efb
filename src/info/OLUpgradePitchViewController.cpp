/*
 * Runs the upgrade sheet: the buttons end it with a return code, while a timer turns the feature
 * pages. The timer fires once, autoAdvanceFeaturePage asks for the next page, and the page's
 * completion callback starts a new timer, so waits never overlap a page change. m_visible ends
 * this loop when the sheet is hidden.
 */
#include "info/OLUpgradePitchViewController.h"

#include "info/KeyloftCloudFeatureViewController.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "ui_UpgradePitch.h"

#include <QTimer>

OLUpgradePitchViewController::OLUpgradePitchViewController(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::UpgradePitch>()) {
    m_ui->setupUi(this);
    connect(m_ui->createAccountButton, &QPushButton::clicked, this, [this] { tryKeyloftCloudCreateAccount(); });
    connect(m_ui->signInButton, &QPushButton::clicked, this, [this] { tryKeyloftCloudSignIn(); });
    connect(m_ui->remindMeLaterButton, &QPushButton::clicked, this, [this] { remindMeLater(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_ui->learnMoreButton, &QPushButton::clicked, this, [this] { learnMore(); });
    // Checked once, at construction; learnMore fetches the address again for each click.
    m_ui->learnMoreButton->setEnabled(learnMoreURL().isValid());
}

OLUpgradePitchViewController::~OLUpgradePitchViewController() = default;

KeyloftCloudFeatureViewController* OLUpgradePitchViewController::featurePageController() const {
    return m_ui->featurePageController;
}

QPushButton* OLUpgradePitchViewController::button(ReturnCode code) const {
    switch (code) {
    case CreateAccount:
        return m_ui->createAccountButton;
    case SignIn:
        return m_ui->signInButton;
    case RemindMeLater:
        return m_ui->remindMeLaterButton;
    // Cancel and any value outside the enum answer the cancel button.
    default:
        return m_ui->cancelButton;
    }
}

QPushButton* OLUpgradePitchViewController::learnMoreButton() const {
    return m_ui->learnMoreButton;
}

void OLUpgradePitchViewController::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Set before the deferred call below, which schedules nothing if the sheet has been hidden
    // again by then.
    m_visible = true;
    // After the sheet is up: no control starts focused, then the first wait begins.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        scheduleAutoAdvance();
    });
}

void OLUpgradePitchViewController::hideEvent(QHideEvent* event) {
    m_visible = false;
    if (m_autoAdvanceTimer)
        m_autoAdvanceTimer->deleteLater();
    QDialog::hideEvent(event);
}

void OLUpgradePitchViewController::scheduleAutoAdvance() {
    if (!m_visible)
        return;
    // At most one timer stays in use: the old one is handed to the event loop for deletion and the
    // pointer moves to the new one.
    if (m_autoAdvanceTimer)
        m_autoAdvanceTimer->deleteLater();
    m_autoAdvanceTimer = new QTimer(this);
    m_autoAdvanceTimer->setSingleShot(true);
    m_autoAdvanceTimer->setInterval(AutoAdvanceMs);
    connect(m_autoAdvanceTimer, &QTimer::timeout, this, &OLUpgradePitchViewController::autoAdvanceFeaturePage);
    m_autoAdvanceTimer->start();
}

void OLUpgradePitchViewController::autoAdvanceFeaturePage() {
    // The callback may come after the sheet is gone, so it holds a QPointer and checks it first.
    // The zero delay lets the callback return before the next wait of 4000 ms is set up.
    if (KeyloftCloudFeatureViewController* pages = featurePageController())
        pages->showNextFeature([self = QPointer<OLUpgradePitchViewController>(this)] {
            if (self)
                QTimer::singleShot(0, self, [self] { self->scheduleAutoAdvance(); });
        });
}

// Does nothing unless the dialog has a parent and is modal. The codes from 1000 up reach the
// caller through finished() or result(); QDialog emits accepted() only for 1 and rejected() only
// for 0, which is Cancel. reject() leads here too, so Escape ends the sheet as Cancel.
void OLUpgradePitchViewController::endSheet(int code) {
    if (!parentWidget() || windowModality() == Qt::NonModal)
        return;
    done(code);
}

QUrl OLUpgradePitchViewController::learnMoreURL() {
    return KeyloftSyncState::sharedState().serverConfiguration().pageURL(QStringLiteral("/faq.html"));
}

void OLUpgradePitchViewController::learnMore() {
    const QUrl url = learnMoreURL();
    if (url.isValid())
        MVBundledURLHandler::sharedHandler().openURL(url);
}
