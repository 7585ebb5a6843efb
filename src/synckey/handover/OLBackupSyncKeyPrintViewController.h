#pragma once

#include "synckey/OLBackupSyncKeyNavigationContentViewController.h"
#include "synckey/handover/OLOnBoardAnotherDeviceLandingViewController.h" // OLSyncKeyEncryptionResult

#include <QDate>
#include <QFutureWatcher>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class OLBackupSyncKeyPrintViewController;
}

// The backup wizard's "Print Backup Code" page: encrypts the sync key once per page object, shows
// the two codes and today's date, and prints them through the print dialog. The backup
// coordinator calls stopPrintingOperation() on Back or when the window closes, and listens to
// didBackupSyncKey() (through the landing page).
class OLBackupSyncKeyPrintViewController : public OLBackupSyncKeyNavigationContentViewController {
    Q_OBJECT
public:
    using Encryption = std::function<OLSyncKeyEncryptionResult()>;
    // Asks and prints; `done` gets true when the job was printed.
    using Printing = std::function<void(QWidget* parent, const QString& first, const QString& second, const QDate&,
                                        std::function<void(bool printed)> done)>;

    explicit OLBackupSyncKeyPrintViewController(QWidget* parent = nullptr);
    ~OLBackupSyncKeyPrintViewController() override;

    void setEncryption(Encryption encryption) { m_encryption = std::move(encryption); }
    void setPrinting(Printing printing) { m_printing = std::move(printing); }
    // The application's printer: the backup's margins stay set on it for later jobs.
    static void printWithSharedPrinter(QWidget* parent, const QString& first, const QString& second, const QDate& date,
                                       std::function<void(bool printed)> done);

    QString displayTitle() const override { return tr("Print Backup Code"); }
    void viewWillAppear() override;
    void printBackupCode();
    void stopPrintingOperation() { m_backButtonPressed = true; }

signals:
    void didBackupSyncKey();

private:
    void encryptionFinished();
    void showCodesAndPrint();
    void printError(const QString& message);
    void printCanceled();
    void printFinished(bool printed);
    void showPrintingCanceledInterface();

    std::unique_ptr<Ui::OLBackupSyncKeyPrintViewController> m_ui;
    Encryption m_encryption;
    Printing m_printing;
    std::optional<OLSyncKeyEncryptionResult> m_encryptedInfo; // made once, kept whatever its outcome
    QFutureWatcher<OLSyncKeyEncryptionResult> m_watcher;
    bool m_backButtonPressed = false;
};
