#pragma once

#include "synckey/OLNavigationContentViewController.h"

#include <QFutureWatcher>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class OLOnBoardAnotherDeviceLandingViewController;
}

// What the sync key's encryption gives the pages that show it: success and the payload strings.
struct OLSyncKeyEncryptionResult {
    bool success = false;
    QStringList qrURLStrings;
};

// The "Add a Device" page: encrypts the sync key off the main thread and shows the two payload
// halves as QR codes for the other device's camera, anew each time it is shown. The encryption
// (MVSessionSyncKeyCryptInfo with the cached master password, the sync key and the authorization
// id) is the stored key's unless another function is handed in. Done asks the coordinator to close.
class OLOnBoardAnotherDeviceLandingViewController : public OLNavigationContentViewController {
    Q_OBJECT
public:
    using Encryption = std::function<OLSyncKeyEncryptionResult()>;

    explicit OLOnBoardAnotherDeviceLandingViewController(QWidget* parent = nullptr);
    ~OLOnBoardAnotherDeviceLandingViewController() override;

    // The encryption to run; none (or a missing key) means no codes and no error.
    void setEncryption(Encryption encryption) { m_encryption = std::move(encryption); }

    QString displayTitle() const override { return tr("Scan these QR codes with Keyloft"); }
    void viewWillAppear() override;
    void generateQrCodes();

signals:
    void codesShown();
    void doneRequested();

private:
    void encryptionFinished();
    void showError(const QString& text);

    std::unique_ptr<Ui::OLOnBoardAnotherDeviceLandingViewController> m_ui;
    Encryption m_encryption;
    QFutureWatcher<OLSyncKeyEncryptionResult> m_watcher;
};
