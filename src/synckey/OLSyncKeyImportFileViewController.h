#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/KFSyncKeyScanResult.h"
#include "synckey/OLNavigationContentViewController.h"

#include <QUrl>

#include <functional>
#include <memory>

class OLSyncKeySetterDelegate;
class QLineEdit;
namespace Ui {
class OLSyncKeyImportFileViewController;
}

// "Decrypt Sync Key" for a `.synckey` file: the master password it was saved under, then the
// key is read, decrypted and stored (asking before it replaces another key).
class OLSyncKeyImportFileViewController : public OLNavigationContentViewController {
    Q_OBJECT
public:
    explicit OLSyncKeyImportFileViewController(QWidget* parent = nullptr);
    ~OLSyncKeyImportFileViewController() override;

    QString displayTitle() const override { return tr("Decrypt Sync Key"); }
    void viewDidAppear() override;

    QUrl importFileURL() const { return m_importFileURL; }
    void setImportFileURL(const QUrl& url) { m_importFileURL = url; }
    bool showPassword() const { return m_showPassword; }
    QLineEdit* activePasswordField() const;
    void setSyncKeySetterDelegate(OLSyncKeySetterDelegate* delegate) { m_setterDelegate = delegate; }
    Ui::OLSyncKeyImportFileViewController* ui() const { return m_ui.get(); }

signals:
    // After every attempt (for whoever waits on it).
    void importFinished(bool success);

public slots:
    void importSyncKeyFile();
    void toggleShowPassword();
    void validatePasswordField();
    void closeWindow();

private:
    void storeScanResult(const KFSyncKeyScanResult& result);
    void completedAttemptingToSetSyncKey(bool success, const Error& error);

    std::unique_ptr<Ui::OLSyncKeyImportFileViewController> m_ui;
    QUrl m_importFileURL;
    bool m_showPassword = false;
    OLSyncKeySetterDelegate* m_setterDelegate = nullptr;
};
