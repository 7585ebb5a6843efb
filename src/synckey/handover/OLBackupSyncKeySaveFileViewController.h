#pragma once

#include "OLOnBoardAnotherDeviceLandingViewController.h" // OLSyncKeyEncryptionResult

#include <QFutureWatcher>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class OLBackupSyncKeySaveFileViewController;
}

// The backup wizard's "Saving Sync Key File" page: encrypts the sync key once per page object,
// asks where to save (home folder, "Keyloft.synckey"), writes the .synckey file and says how it
// went. Standalone: the wizard hosts it through displayTitle(), viewWillAppear() and
// viewDidAppear() and listens to popRequested() (the save was cancelled) and didBackupSyncKey().
class OLBackupSyncKeySaveFileViewController : public QWidget {
    Q_OBJECT
public:
    using Encryption = std::function<OLSyncKeyEncryptionResult()>;
    // Asks for the file to write; an empty answer is a cancel.
    using Chooser = std::function<QString(QWidget* parent)>;

    explicit OLBackupSyncKeySaveFileViewController(QWidget* parent = nullptr);
    ~OLBackupSyncKeySaveFileViewController() override;

    void setEncryption(Encryption encryption) { m_encryption = std::move(encryption); }
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    // The system's save dialog with the page's title, folder, name and filter.
    static QString chooseWithDialog(QWidget* parent);

    QString displayTitle() const { return tr("Saving Sync Key File"); }
    void viewWillAppear() { resetInterface(); }
    void viewDidAppear() { prepareAndExportSyncKey(); }
    void resetInterface();
    void retrySaveFile();

signals:
    void popRequested();
    void didBackupSyncKey();

private:
    void prepareAndExportSyncKey();
    void encryptionFinished();
    void showError(const QString& text);

    std::unique_ptr<Ui::OLBackupSyncKeySaveFileViewController> m_ui;
    Encryption m_encryption;
    Chooser m_chooser;
    QByteArray m_syncKeyURLString; // the file's content, kept for later saves from this page
    QFutureWatcher<OLSyncKeyEncryptionResult> m_watcher;
};
