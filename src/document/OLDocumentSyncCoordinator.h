#pragma once

#include "sync/MVSyncControllerDelegate.h"

#include <QString>

#include <functional>
#include <memory>

class EditWindowController;
class MVSyncController;
class MVSyncSheetController;
class OLDocument;
struct OLSyncItemState;
struct OLSyncItemValidation;

// The document's side of a manual sync: the commands of the Sync menu, the toolbar and the sync
// pane, the questions before a run, the sheet while it runs, the alerts and reload at its end,
// and the main window's sync requests. Owned by the document; the sync controller's delegate.
class OLDocumentSyncCoordinator : public MVSyncControllerDelegate {
public:
    explicit OLDocumentSyncCoordinator(OLDocument* document);
    ~OLDocumentSyncCoordinator() override;

    // The pending operation: 1 sync, 2 overwrite, 3 restore, 4 merge.
    qint64 syncOperation() const { return m_syncOperation; }
    void setSyncOperation(qint64 operation) { m_syncOperation = operation; }

    void startSync();
    void selectSyncOperation(int tag);
    void startOverwrite();
    void startRestore();
    void startMerge();
    void cancelSync();
    MVSyncSheetController* syncSheetController();
    OLSyncItemState syncItemState(const QString& action) const;
    OLSyncItemValidation validateSyncItem(const QString& action, int tag) const;
    // The large-changeset Cancel, polling after a new sync configuration, the cloud pitch after
    // a manual sync.
    void connectSyncWindow(EditWindowController* window);

    void syncControllerDidStartOperation(MVSyncController* controller, int operation,
                                         std::function<void()> completion) override;
    void syncControllerDidCompleteOperation(MVSyncController* controller, int operation, const Error& error) override;
    QString directoryURLForTemporaryDocuments() override;

private:
    bool isAuthorized(const QString& type);
    void presentLocalFolderError(const QString& description);
    void confirmOperation(const QString& title, const QString& description, const QString& warning,
                          const QString& confirmTitle, bool contactSupport);
    void performSync();
    void collectChangesetThenPerformSync();
    void respondToEndOfSync(int operation, const Error& error);
    void restartAutolockIfEnabled();

    OLDocument* m_document;
    qint64 m_syncOperation = 1;
    std::unique_ptr<MVSyncSheetController> m_syncSheetController;
};
