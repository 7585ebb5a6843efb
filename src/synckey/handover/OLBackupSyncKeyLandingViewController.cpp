/*
 * Offers the ways to back up the sync key and passes on how the user decided. A button makes or
 * reuses a page, whose didBackupSyncKey is wired to the signal of the same name here, and push()
 * hands it to the coordinator. The print and save pages get their encryption callable when they
 * are made, while the word list gets the key bytes from m_syncKeyReader. Not now has a signal of
 * its own.
 */
#include "synckey/handover/OLBackupSyncKeyLandingViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "synckey/handover/OLBackupSyncKeyPrintViewController.h"
#include "synckey/handover/OLBackupSyncKeySaveFileViewController.h"
#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"
#include "synckey/handover/OLRescueWordlistViewController.h"
#include "synckey/OLSyncKeyCoordinators.h"
#include "synckey/handover/OLSyncKeyEncryption.h"
#include "ui_OLBackupSyncKeyLandingViewController.h"

OLBackupSyncKeyLandingViewController::OLBackupSyncKeyLandingViewController(QWidget* parent)
    : OLBackupSyncKeyNavigationContentViewController(parent),
      m_ui(std::make_unique<Ui::OLBackupSyncKeyLandingViewController>()),
      m_syncKeyReader([] { return OLOnBoardThisDeviceNavigationContentViewController::syncKeyHelper().syncKey(); }) {
    m_ui->setupUi(this);
    setHelpURL(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLBackupSyncKeyHelpURLKey")));
    setFocusProxy(m_ui->printButton);
    connect(m_ui->printButton, &QPushButton::clicked, this, &OLBackupSyncKeyLandingViewController::printRescueCode);
    connect(m_ui->saveFileButton, &QPushButton::clicked, this, &OLBackupSyncKeyLandingViewController::saveAsFile);
    connect(m_ui->rescueWordsButton, &QPushButton::clicked, this,
            &OLBackupSyncKeyLandingViewController::showRescueWords);
    connect(m_ui->notNowButton, &QPushButton::clicked, this, &OLBackupSyncKeyLandingViewController::notNow);
}

OLBackupSyncKeyLandingViewController::~OLBackupSyncKeyLandingViewController() = default;

// The cast gives null for another kind of coordinator or for none, and then the Back button is
// left alone.
void OLBackupSyncKeyLandingViewController::viewWillAppear() {
    OLBackupSyncKeyNavigationContentViewController::viewWillAppear();
    // A window of its own has nothing to go back to from here.
    if (auto* backup = qobject_cast<OLBackupSyncKeyNavigationCoordinatorViewController*>(navCoordinator());
        backup && backup->presentedIndependently())
        backup->backButton()->hide();
}

// The signal is emitted with or without a coordinator, so a listener on pushPage learns of the
// page either way.
void OLBackupSyncKeyLandingViewController::push(OLNavigationContentViewController* page) {
    if (navCoordinator())
        navCoordinator()->pushViewController(page, true);
    emit pushPage(page);
}

OLBackupSyncKeyPrintViewController* OLBackupSyncKeyLandingViewController::printViewController() {
    // m_print is a QPointer, so a page deleted elsewhere reads as null and is made again. The
    // encryption has to be set before the page is pushed, because its viewWillAppear starts the
    // print sequence.
    if (!m_print) {
        m_print = new OLBackupSyncKeyPrintViewController(this);
        // An explicitly hidden child is not shown along with its parent, which keeps it off this
        // page until it is pushed.
        m_print->hide();
        m_print->setEncryption(OLSyncKeyEncryption::ofStoredSyncKey());
        connect(m_print, &OLBackupSyncKeyPrintViewController::didBackupSyncKey, this,
                &OLBackupSyncKeyLandingViewController::didBackupSyncKey);
    }
    return m_print;
}

OLBackupSyncKeySaveFileViewController* OLBackupSyncKeyLandingViewController::saveFileViewController() {
    if (!m_save) {
        m_save = new OLBackupSyncKeySaveFileViewController(this);
        m_save->hide();
        m_save->setEncryption(OLSyncKeyEncryption::ofStoredSyncKey());
        // The save page asks for this when its file dialog is cancelled, which takes the user off
        // that page again.
        connect(m_save, &OLBackupSyncKeySaveFileViewController::popRequested, this, [this] {
            if (navCoordinator())
                navCoordinator()->popTopViewController();
        });
        connect(m_save, &OLBackupSyncKeySaveFileViewController::didBackupSyncKey, this,
                &OLBackupSyncKeyLandingViewController::didBackupSyncKey);
    }
    return m_save;
}

void OLBackupSyncKeyLandingViewController::printRescueCode() {
    push(printViewController());
}

void OLBackupSyncKeyLandingViewController::saveAsFile() {
    push(saveFileViewController());
}

void OLBackupSyncKeyLandingViewController::showRescueWords() {
    const QByteArray key = m_syncKeyReader ? m_syncKeyReader() : QByteArray();
    // Without a reader or a key, no page is opened and nothing is announced.
    if (key.isEmpty())
        return;
    auto* page = new OLRescueWordlistViewController(this);
    page->hide();
    page->setEditable(false);
    page->setSyncKeyData(key);
    connect(page, &OLRescueWordlistViewController::didBackupSyncKey, this,
            &OLBackupSyncKeyLandingViewController::didBackupSyncKey);
    push(page);
}

void OLBackupSyncKeyLandingViewController::notNow() {
    // The signal may end the wizard, so nothing after it uses a member of this page.
    emit didNotBackupSyncKey();
    MVStatisticsMessenger::sharedMessenger().postAction(104, 3);
}
