#pragma once

#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class OLQRScanPasswordViewController;
class OLSyncKeyCapturedViewController;
class OLSyncKeyImportFileViewController;
namespace Ui {
class OLRescueCodeLandingViewController;
}

// Hands a key obtained on a page (file, camera, words) to the landing page that stores it.
class OLSyncKeySetterDelegate {
public:
    virtual ~OLSyncKeySetterDelegate() = default;
    virtual void setSyncKeyUsingScanResult(const KFSyncKeyScanResult& result) = 0;
};

// "Import Sync Key": camera, rescue words or a sync-key file.
class OLRescueCodeLandingViewController : public OLOnBoardThisDeviceNavigationContentViewController,
                                          public OLSyncKeySetterDelegate {
    Q_OBJECT
public:
    using PageFactory = std::function<OLNavigationContentViewController*(OLRescueCodeLandingViewController* landing)>;

    explicit OLRescueCodeLandingViewController(QWidget* parent = nullptr);
    ~OLRescueCodeLandingViewController() override;

    QString displayTitle() const override { return tr("Import Sync Key"); }
    void viewWillAppear() override;

    OLSyncKeyImportFileViewController* importFileViewController();
    OLSyncKeyCapturedViewController* syncKeyCapturedViewController();
    OLQRScanPasswordViewController* scanPasswordViewController();
    OLNavigationContentViewController* scanViewController();
    OLNavigationContentViewController* rescueWordlistViewController();

    // The makers of the camera and rescue-word pages (tests give their own); none hides the button.
    static void setScanPageFactory(PageFactory factory);
    static void setWordListPageFactory(PageFactory factory);

    bool cameraAccessDenied() const { return m_cameraAccessDenied; }
    void setCameraAccessDenied(bool denied) { m_cameraAccessDenied = denied; }

    void setSyncKeyUsingScanResult(const KFSyncKeyScanResult& result) override;
    void rescueWordListDidCaptureKey(const QByteArray& key);
    // A complete QR payload from the camera page: the password page decrypts it.
    void capturedQRCode(const QString& payload);
    Ui::OLRescueCodeLandingViewController* ui() const { return m_ui.get(); }

public slots:
    void scanSyncKey();
    void showWordList();
    void chooseSyncKeyImportFile();
    void importSyncKeyFileAtURL(const QUrl& url);

private:
    void displayCameraAccessDenied();
    void displaySyncKeyCapturedConfirmation();

    std::unique_ptr<Ui::OLRescueCodeLandingViewController> m_ui;
    QPointer<OLSyncKeyImportFileViewController> m_importFile;
    QPointer<OLSyncKeyCapturedViewController> m_captured;
    QPointer<OLQRScanPasswordViewController> m_scanPassword;
    QPointer<OLNavigationContentViewController> m_scan;
    QPointer<OLNavigationContentViewController> m_wordList;
    bool m_cameraAccessDenied = false;
};
