/*
 * Offers the ways to bring in an existing sync key and leads their results to one place. Scanned
 * payloads first pass through the password page, word lists give a key directly, and a chosen file
 * goes to the import page. The resulting keys arrive at setSyncKeyUsingScanResult, which has the
 * base class store them or hand them on, and then shows the confirmation page unless a key
 * receiver is set. Pages are made on first use and kept for later visits. Moving between them
 * needs a navigation coordinator; without one no page is pushed.
 */
#include "synckey/OLRescueCodeLandingViewController.h"

#include "ui_OLRescueCodeLandingViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/ui/Prompts.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "synckey/OLNavigationCoordinatorViewController.h"
#include "synckey/OLQRScanPasswordViewController.h"
#include "synckey/handover/OLQRScanViewController.h"
#include "synckey/handover/OLRescueWordlistViewController.h"
#include "synckey/OLSyncKeyCapturedViewController.h"
#include "synckey/OLSyncKeyImportFileViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

namespace {
// The camera page: a complete payload goes to the landing page, which asks for the password.
OLNavigationContentViewController* makeScanPage(OLRescueCodeLandingViewController* landing) {
    auto* page = new OLQRScanViewController(landing);
    // Qt shows child widgets along with their parent unless they were hidden explicitly, so
    // without this the camera page could appear on top of the landing page.
    page->hide();
    QObject::connect(page, &OLQRScanViewController::capturedQRCode, landing,
                     &OLRescueCodeLandingViewController::capturedQRCode);
    return page;
}

// The word list typed back in: its key goes to the landing page, which stores it.
OLNavigationContentViewController* makeWordListPage(OLRescueCodeLandingViewController* landing) {
    auto* page = new OLRescueWordlistViewController(landing);
    page->hide();
    QObject::connect(page, &OLRescueWordlistViewController::rescueWordListDidCaptureKey, landing,
                     &OLRescueCodeLandingViewController::rescueWordListDidCaptureKey);
    return page;
}

OLRescueCodeLandingViewController::PageFactory& scanFactory() {
    // A local static is set up on first use, so the default maker is in place whenever it is first
    // asked for. The landing pages share it, and setScanPageFactory replaces it for them all.
    static OLRescueCodeLandingViewController::PageFactory factory = &makeScanPage;
    return factory;
}
OLRescueCodeLandingViewController::PageFactory& wordListFactory() {
    static OLRescueCodeLandingViewController::PageFactory factory = &makeWordListPage;
    return factory;
}
} // namespace

OLRescueCodeLandingViewController::OLRescueCodeLandingViewController(QWidget* parent)
    : OLOnBoardThisDeviceNavigationContentViewController(parent),
      m_ui(std::make_unique<Ui::OLRescueCodeLandingViewController>()) {
    m_ui->setupUi(this);
    setHelpURL(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLSyncSetupHelpURLKey")));
    m_ui->cameraPrivacyImageView->hide();
    connect(m_ui->scanSyncKeyButton, &QAbstractButton::clicked, this, &OLRescueCodeLandingViewController::scanSyncKey);
    connect(m_ui->wordListButton, &QAbstractButton::clicked, this, &OLRescueCodeLandingViewController::showWordList);
    connect(m_ui->chooseFileButton, &QAbstractButton::clicked, this,
            &OLRescueCodeLandingViewController::chooseSyncKeyImportFile);
    setFocusProxy(m_ui->chooseFileButton);
}

OLRescueCodeLandingViewController::~OLRescueCodeLandingViewController() = default;

void OLRescueCodeLandingViewController::setScanPageFactory(PageFactory factory) {
    scanFactory() = std::move(factory);
}

void OLRescueCodeLandingViewController::setWordListPageFactory(PageFactory factory) {
    wordListFactory() = std::move(factory);
}

void OLRescueCodeLandingViewController::viewWillAppear() {
    OLOnBoardThisDeviceNavigationContentViewController::viewWillAppear();
    // An empty factory converts to false and so hides its button. This is checked at each
    // appearance, so a factory changed earlier is taken into account.
    m_ui->scanSyncKeyButton->setVisible(bool(scanFactory()));
    m_ui->wordListButton->setVisible(bool(wordListFactory()));
    // The denied state is put on screen here, so setCameraAccessDenied changes the texts at the
    // next appearance, although scanSyncKey follows the flag at once.
    if (m_cameraAccessDenied)
        displayCameraAccessDenied();
}

OLSyncKeyImportFileViewController* OLRescueCodeLandingViewController::importFileViewController() {
    // m_importFile is a QPointer: if the page has been destroyed in the meantime it reads as null
    // and a new page is made, with its delegate set again.
    if (!m_importFile) {
        m_importFile = new OLSyncKeyImportFileViewController(this);
        m_importFile->hide();
        m_importFile->setSyncKeySetterDelegate(this);
    }
    return m_importFile;
}

OLSyncKeyCapturedViewController* OLRescueCodeLandingViewController::syncKeyCapturedViewController() {
    if (!m_captured) {
        m_captured = new OLSyncKeyCapturedViewController(this);
        m_captured->hide();
    }
    return m_captured;
}

OLQRScanPasswordViewController* OLRescueCodeLandingViewController::scanPasswordViewController() {
    if (!m_scanPassword) {
        m_scanPassword = new OLQRScanPasswordViewController(this);
        m_scanPassword->hide();
    }
    // Set on each request, not just on creation, so a reused page reports to this landing page
    // too.
    m_scanPassword->setSyncKeySetterDelegate(this);
    return m_scanPassword;
}

void OLRescueCodeLandingViewController::capturedQRCode(const QString& payload) {
    OLQRScanPasswordViewController* page = scanPasswordViewController();
    // The page is reused between scans, so the payload has to be replaced before the page is
    // shown; a second scan overwrites the first.
    page->setCapturedQRCodeString(payload);
    if (navCoordinator())
        navCoordinator()->pushViewController(page, true);
    MVStatisticsMessenger::sharedMessenger().postAction(109, 3);
}

OLNavigationContentViewController* OLRescueCodeLandingViewController::scanViewController() {
    // The result stays null when there is no factory or the factory returns nothing; scanSyncKey
    // then pushes no page.
    if (!m_scan && scanFactory())
        m_scan = scanFactory()(this);
    return m_scan;
}

OLNavigationContentViewController* OLRescueCodeLandingViewController::rescueWordlistViewController() {
    if (!m_wordList && wordListFactory())
        m_wordList = wordListFactory()(this);
    return m_wordList;
}

void OLRescueCodeLandingViewController::scanSyncKey() {
    // Once access is denied, the same button opens the camera privacy settings instead of the
    // scanner.
    if (m_cameraAccessDenied) {
        MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLmacOSSystemSettingsCameraPrivacy"));
        return;
    }
    if (navCoordinator() && scanViewController())
        navCoordinator()->pushViewController(scanViewController(), true);
}

void OLRescueCodeLandingViewController::showWordList() {
    if (navCoordinator() && rescueWordlistViewController())
        navCoordinator()->pushViewController(rescueWordlistViewController(), true);
}

void OLRescueCodeLandingViewController::displayCameraAccessDenied() {
    m_ui->cameraPrivacyImageView->show();
    m_ui->displaySyncKeyInstructionLabel->hide();
    m_ui->instructionLabel->setText(tr("Keyloft is not authorized to use the Camera. Click Show Camera Settings to "
                                       "allow access in System Settings."));
    m_ui->scanSyncKeyButton->setText(tr("Show Camera Settings"));
}

void OLRescueCodeLandingViewController::chooseSyncKeyImportFile() {
    auto* dialog = new QFileDialog(window(), tr("Choose Sync Key file to import"), QDir::homePath());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, tr("Import Sync Key"));
    dialog->setMimeTypeFilters({QStringLiteral("application/x-keyloft-synckey"), QStringLiteral("text/plain")});
    // The answer may come after this page has gone, hence the guarded pointer. An empty list
    // leaves everything as it was; from a longer one the first file is taken.
    Prompts::shared().filePanel(dialog, [self = QPointer(this)](const QStringList& files) {
        if (self && !files.isEmpty())
            self->importSyncKeyFileAtURL(QUrl::fromLocalFile(files.first()));
    });
}

void OLRescueCodeLandingViewController::importSyncKeyFileAtURL(const QUrl& url) {
    OLSyncKeyImportFileViewController* page = importFileViewController();
    // The URL is set before the push, so the page already knows its file when it appears.
    page->setImportFileURL(url);
    if (navCoordinator())
        navCoordinator()->pushViewController(page, true);
}

// The words yield the key itself, so this path skips the password page and goes straight to
// storing.
void OLRescueCodeLandingViewController::rescueWordListDidCaptureKey(const QByteArray& key) {
    setSyncKeyUsingScanResult(KFSyncKeyScanResult(key));
    MVStatisticsMessenger::sharedMessenger().postAction(110, 3);
}

void OLRescueCodeLandingViewController::setSyncKeyUsingScanResult(const KFSyncKeyScanResult& result) {
    QPointer<OLRescueCodeLandingViewController> self(this);
    attemptToSetSyncKeyUsingScanResult(result, [self] {
        // With a key receiver set, no confirmation follows. Otherwise the zero timer puts the page
        // change off until the event loop runs again, so that the code calling this callback can
        // finish first. The page may disappear before either step, so the pointer is tested in
        // both.
        if (self && !self->syncKeyDelegate())
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->displaySyncKeyCapturedConfirmation();
            });
    });
}

void OLRescueCodeLandingViewController::displaySyncKeyCapturedConfirmation() {
    if (!navCoordinator())
        return;
    QPointer<OLSyncKeyCapturedViewController> page(syncKeyCapturedViewController());
    // The animation starts from the push's completion callback, because a fade begun earlier could
    // be over before the page is in view. The page is guarded in case it is destroyed meanwhile.
    navCoordinator()->pushViewController(page, true, [page] {
        if (page)
            page->animateCheckMark();
    });
}
