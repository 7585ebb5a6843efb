#pragma once

#include "synckey/OLBackupSyncKeyNavigationContentViewController.h"
#include "synckey/handover/OLOnBoardAnotherDeviceLandingViewController.h" // OLSyncKeyEncryptionResult

#include <QFutureWatcher>

#include <functional>
#include <memory>

class QFileDialog;

namespace Ui {
class OLBackupSyncKeySaveFileViewController;
}

// The backup wizard's "Saving Sync Key File" page: encrypts the sync key once per page object,
// asks where to save (home folder, "Keyloft.synckey"), writes the .synckey file and says how it
// went. The landing page pops it on popRequested() (the save was cancelled) and passes
// didBackupSyncKey() on to the backup coordinator.
class OLBackupSyncKeySaveFileViewController : public OLBackupSyncKeyNavigationContentViewController {
    Q_OBJECT
public:
    using Encryption = std::function<OLSyncKeyEncryptionResult()>;

    explicit OLBackupSyncKeySaveFileViewController(QWidget* parent = nullptr);
    ~OLBackupSyncKeySaveFileViewController() override;

    void setEncryption(Encryption encryption) { m_encryption = std::move(encryption); }
    // The save panel with the page's title, folder, name and filter, as the prompts show it.
    static QFileDialog* makeSaveDialog(QWidget* parent);

    QString displayTitle() const override { return tr("Saving Sync Key File"); }
    void viewWillAppear() override;
    void viewDidAppear() override { prepareAndExportSyncKey(); }
    void resetInterface();
    void retrySaveFile();

signals:
    void popRequested();
    void didBackupSyncKey();

private:
    void prepareAndExportSyncKey();
    void encryptionFinished();
    void showError(const QString& text);
    // Writes the file the user chose; an empty path is a cancel.
    void saveTo(const QString& path);

    std::unique_ptr<Ui::OLBackupSyncKeySaveFileViewController> m_ui;
    Encryption m_encryption;
    QStringList m_syncKeyURLString; // the file's two strings, kept for later saves from this page
    QFutureWatcher<OLSyncKeyEncryptionResult> m_watcher;
};
