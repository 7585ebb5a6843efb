/*
 * Builds the welcome pane in code and sends the user on by one of three routes. An address that
 * passes validation leaves as continuePressed, skipping leaves as skipPressed, and a scanned sync
 * key goes straight to the tab controller. Continue and a finished scan both put the pane into a
 * busy state, with the spinner on and Continue off. It stays so until showError, resetControls or
 * viewWillAppear ends it.
 */
#include "sync/account/KFWelcomeViewController.h"

#include "sync/account/KFAccountPaneSupport.h"
#include "sync/account/KFAccountTabViewController.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/foundation/MainThread.h"
#include "synckey/OLRescueCodeLandingViewController.h"
#include "synckey/OLSyncKeyCoordinators.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

KFWelcomeViewController::KFWelcomeViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("welcomePane"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Welcome to Keyloft"), this);
    QFont font = title->font();
    // Scales the title from the platform's own font size, so a 10 point default gives 16 points.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text =
        new QLabel(tr("Sign in to Keyloft Cloud or create an account to sync your data, or set it up later."), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    m_emailField = new QLineEdit(this);
    m_emailField->setObjectName(QStringLiteral("emailField"));
    m_emailField->setPlaceholderText(tr("E-mail address"));
    layout->addWidget(m_emailField);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: #c0392b;"));
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);
    m_spinner = new QProgressBar(this);
    // Equal minimum and maximum make the bar a busy indicator without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setMaximumHeight(6);
    m_spinner->hide();
    layout->addWidget(m_spinner);
    m_continueButton = new QPushButton(tr("Continue"), this);
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    layout->addWidget(m_continueButton);
    m_learnMoreButton = new QPushButton(tr("Learn More About Keyloft Cloud"), this);
    m_learnMoreButton->setObjectName(QStringLiteral("learnMoreButton"));
    m_learnMoreButton->setFlat(true);
    layout->addWidget(m_learnMoreButton);
    auto* scanRow = new QHBoxLayout;
    auto* scanText = new QLabel(tr("Already syncing on another device?"), this);
    scanRow->addWidget(scanText, 1);
    m_scanButton = new QPushButton(tr("Scan Sync Key"), this);
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    scanRow->addWidget(m_scanButton);
    m_helpButton = new QPushButton(tr("?"), this);
    m_helpButton->setObjectName(QStringLiteral("syncKeyHelpButton"));
    m_helpButton->setToolTip(tr("About the sync key"));
    m_helpButton->setAccessibleName(tr("About the sync key"));
    // Keeps the one-character button narrow while following the font: a font height of 16 gives a
    // limit of 40 pixels.
    m_helpButton->setMaximumWidth(m_helpButton->fontMetrics().height() * 2 + 8);
    scanRow->addWidget(m_helpButton);
    layout->addLayout(scanRow);
    m_skipButton = new QPushButton(tr("Set Up Later"), this);
    m_skipButton->setObjectName(QStringLiteral("skipButton"));
    m_skipButton->setFlat(true);
    // Hidden until setShowsSetupNavigationControls(true) is called.
    m_skipButton->hide();
    layout->addWidget(m_skipButton);
    layout->addStretch(1);

    connect(m_emailField, &QLineEdit::textChanged, this, [this] { validateEmailField(); });
    connect(m_continueButton, &QPushButton::clicked, this, [this] {
        // The busy state is set before the signal goes out, so a directly connected slot that
        // calls showError or resetControls has the last word.
        m_spinner->show();
        m_continueButton->setEnabled(false);
        emit continuePressed(normalizedEmail());
    });
    connect(m_skipButton, &QPushButton::clicked, this, &KFWelcomeViewController::skipPressed);
    connect(m_learnMoreButton, &QPushButton::clicked, this, [] {
        MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLKeyloftCloudLearnMoreURLKey"));
    });
    connect(m_scanButton, &QPushButton::clicked, this, &KFWelcomeViewController::presentSyncKeyScanning);
    connect(m_helpButton, &QPushButton::clicked, this, [] {
        MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLWelcomeViewSyncKeyHelpURLKey"));
    });
    // Return in the address field is Continue, when Continue can run.
    connect(m_emailField, &QLineEdit::returnPressed, this, [this] {
        if (m_continueButton->isEnabled())
            m_continueButton->click();
    });
    // Gives a new pane the same starting state as one shown again: empty field, no spinner,
    // Continue disabled. In a constructor the call reaches this class's version, even for a
    // subclass.
    viewWillAppear();
}

// Takes effect at once, so it also works on a pane that is already showing.
void KFWelcomeViewController::setShowsSetupNavigationControls(bool on) {
    m_showsSetupNavigationControls = on;
    m_skipButton->setVisible(on);
}

QString KFWelcomeViewController::normalizedEmail() const {
    return KFAccountPanes::normalizedEmail(m_emailField->text());
}

void KFWelcomeViewController::validateEmailField() {
    const QString email = normalizedEmail();
    // Works on the trimmed address, so spaces around it do not matter. The length test comes
    // first: "a@" has two characters and is refused without calling the address check.
    m_continueButton->setEnabled(email.size() >= 3 && KFAccountPanes::validateEmailAddress(email));
}

void KFWelcomeViewController::viewWillAppear() {
    m_spinner->hide();
    // Needed besides the clear below: clearing an already empty field emits no textChanged, so
    // validateEmailField would not run.
    m_continueButton->setEnabled(false);
    m_emailField->clear();
}

void KFWelcomeViewController::viewDidAppear() {
    m_emailField->setFocus(Qt::OtherFocusReason);
}

// Ends the busy state and leaves the address in place, so the user can correct it or try again.
// With a failure reason the label gets two lines, without one only the description.
void KFWelcomeViewController::showError(const Error& error) {
    m_spinner->hide();
    // What went wrong, then what the user can do about it.
    const QString reason = error.failureReason();
    m_errorLabel->setText(reason.isEmpty() ? error.localizedDescription()
                                           : error.localizedDescription() + QLatin1Char('\n') + reason);
    m_errorLabel->show();
    m_continueButton->setEnabled(true);
}

// Ends the busy state without a message; the label and the address are left alone.
void KFWelcomeViewController::resetControls() {
    m_spinner->hide();
    m_continueButton->setEnabled(true);
}

// Builds the scan sheet with the landing page at the bottom and the camera page on top, then opens
// it. The sheet is window modal and the function returns while it is still open; the key arrives
// later in collectedSyncKeyScanResult.
void KFWelcomeViewController::presentSyncKeyScanning() {
    // Each scan gets a sheet of its own; a finished one is gone already.
    if (m_syncKeyScanWindow)
        m_syncKeyScanWindow->deleteLater();
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("syncKeyScanWindow"));
    sheet->setWindowModality(Qt::WindowModal);
    OLNavigationCoordinatorViewController::prepareWizardWindow(sheet);
    // A guarded pointer, so it turns null by itself once the finished sheet has been deleted.
    m_syncKeyScanWindow = sheet;
    // Ended either way, the sheet goes, with the pages and any password typed on them.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);

    auto* coordinator = OLRescueCodeNavigationCoordinatorViewController::initFromStoryboard(sheet);
    OLNavigationCoordinatorViewController::setContentViewController(sheet, coordinator);
    // The landing page has to be created first; it is fetched from the coordinator just below.
    coordinator->instantiateLandingViewController();
    coordinator->cancelButton()->show();
    auto* landing = qobject_cast<OLRescueCodeLandingViewController*>(coordinator->landingViewController());
    if (!landing)
        return;
    // The camera page reports its capture to the landing page, which asks for the password and
    // hands the key here.
    landing->setSyncKeyDelegate(this);
    if (OLNavigationContentViewController* scan = landing->scanViewController()) {
        // The user came straight to the camera page, so it gets no way back to the landing page
        // beneath it.
        scan->setDisplayBackButton(false);
        coordinator->pushViewController(scan, false);
    }
    sheet->setWindowFilePath(QString());
    // open() does not block as exec() would, so the pane's code goes on running while the user
    // scans.
    sheet->open();
}

void KFWelcomeViewController::collectedSyncKeyScanResult(const KFSyncKeyScanResult& result) {
    // The work may run after the pane has been destroyed, so it holds a guarded pointer and its
    // own copy of the result.
    QPointer<KFWelcomeViewController> self(this);
    MainThread::run([self, result] {
        if (!self)
            return;
        // Accepting emits finished, which only schedules the deletion. The landing page that
        // delivered the key is therefore not destroyed under its own call.
        if (self->m_syncKeyScanWindow)
            self->m_syncKeyScanWindow->accept();
        self->m_spinner->show();
        self->m_continueButton->setEnabled(false);
        if (KFAccountTabViewController* tabs = self->tabViewController())
            tabs->setupWithSyncKeyScanResult(result);
    });
}
