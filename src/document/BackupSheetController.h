#pragma once

#include "platform/foundation/Error.h"
#include "document/OLSheetController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include <memory>
#include <vector>

class BackupSheetController;
class MVSession;
class OLBackupNode;
class QListWidget;
class QPushButton;
class SealbaseManager;

class BackupSheetControllerDelegate {
public:
    virtual ~BackupSheetControllerDelegate() = default;
    // The database was replaced by a backup and is closed.
    virtual void backupSheetControllerDidRevertToBackup(BackupSheetController* controller) { (void)controller; }
};

// The backups sheet: lists the copies of the database file in the backup folder, makes a new
// copy, renames, deletes and reverts to a copy (after backing up the current file).
class BackupSheetController : public OLSheetController {
    Q_OBJECT
public:
    static inline const QString ErrorDomain = QStringLiteral("org.keyloft.Keyloft.BackupErrorDomain");

    explicit BackupSheetController(QObject* parent = nullptr);
    ~BackupSheetController() override;

    QListWidget* tableView() const { return m_tableView; }
    QPushButton* buttonRevert() const { return m_buttonRevert; }
    QPushButton* buttonBackup() const { return m_buttonBackup; }
    QPushButton* buttonDelete() const { return m_buttonDelete; }
    QPushButton* buttonDone() const { return m_buttonDone; }

    BackupSheetControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(BackupSheetControllerDelegate* delegate) { m_delegate = delegate; }
    // The database to copy and replace; the shared manager unless set.
    void setSealbaseManager(SealbaseManager* manager) { m_manager = manager; }
    SealbaseManager* sealbaseManager() const;
    // The session a revert waits for and detaches; the shared one unless set.
    void setSession(MVSession* session) { m_session = session; }

    // The list in its order: by name, descending, case-insensitive.
    QList<OLBackupNode*> backups() const;
    QList<OLBackupNode*> selectedBackups() const;

    void scanBackupsDirectory();
    void setupButtons() { configureButtons(); }
    // The Back Up button.
    void performBackup();
    bool backupDatabase(Error* error = nullptr);
    bool backupDatabaseWithName(const QString& name, Error* error = nullptr);
    // The Revert and Delete buttons: each asks first.
    void revertToSelected();
    void deleteSelected();
    void dismiss() { endSheet(1); }

signals:
    // A revert that was confirmed ended (success: the database was replaced).
    void revertFinished(bool success);

protected:
    void buildContent(QDialog* sheet) override;

private:
    void configureButtons();
    // Remembers the selection and asks; only `action` (the first button) goes on.
    void confirmForSelection(const QString& message, const QString& informative, const QString& action, int style,
                             std::function<void()> confirmed);
    void addNode(std::unique_ptr<OLBackupNode> node);
    void sortBackups();
    void refreshList();
    void presentError(const Error& error) const;
    void revertAfterSessionEnded();
    void restoreFrom(const QString& path);
    void removeNodes(const QList<OLBackupNode*>& nodes);

    QListWidget* m_tableView = nullptr;
    QPushButton* m_buttonRevert = nullptr;
    QPushButton* m_buttonBackup = nullptr;
    QPushButton* m_buttonDelete = nullptr;
    QPushButton* m_buttonDone = nullptr;
    std::vector<std::unique_ptr<OLBackupNode>> m_backups;
    QList<QPointer<OLBackupNode>> m_selectedBackupNodesBeforeAlertPresentation;
    BackupSheetControllerDelegate* m_delegate = nullptr;
    SealbaseManager* m_manager = nullptr;
    MVSession* m_session = nullptr;
    bool m_refreshing = false;
};
