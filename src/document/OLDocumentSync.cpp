// The document's sync commands and the sync controller's reports, kept here for their callers;
// the work is OLDocumentSyncCoordinator's.
#include "document/OLDocument.h"

#include "document/OLDocumentSyncCoordinator.h"
#include "sync/OLSyncRules.h"

// Like the methods below, it uses m_sync without a null test, so the coordinator must exist before
// any of them is called.
qint64 OLDocument::syncOperation() const {
    return m_sync->syncOperation();
}

// The value goes straight to the coordinator; no second copy is kept here that could drift from
// what syncOperation() returns.
void OLDocument::setSyncOperation(qint64 operation) {
    m_sync->setSyncOperation(operation);
}

MVSyncSheetController* OLDocument::syncSheetController() {
    return m_sync->syncSheetController();
}

void OLDocument::cancelSync() {
    m_sync->cancelSync();
}

void OLDocument::selectSyncOperation(int tag) {
    m_sync->selectSyncOperation(tag);
}

void OLDocument::startSync() {
    m_sync->startSync();
}

void OLDocument::startOverwrite() {
    m_sync->startOverwrite();
}

void OLDocument::startRestore() {
    m_sync->startRestore();
}

void OLDocument::startMerge() {
    m_sync->startMerge();
}

// The completion is taken by value and moved on, so the coordinator receives it and this method
// must not use it afterwards.
void OLDocument::syncControllerDidStartOperation(MVSyncController* controller, int operation,
                                                 std::function<void()> completion) {
    m_sync->syncControllerDidStartOperation(controller, operation, std::move(completion));
}

void OLDocument::syncControllerDidCompleteOperation(MVSyncController* controller, int operation, const Error& error) {
    m_sync->syncControllerDidCompleteOperation(controller, operation, error);
}

// Answers from the coordinator's state at the moment of the call; nothing is cached here, so
// callers ask again after a change.
OLSyncItemState OLDocument::syncItemState(const QString& action) const {
    return m_sync->syncItemState(action);
}

OLSyncItemValidation OLDocument::validateSyncItem(const QString& action, int tag) const {
    return m_sync->validateSyncItem(action, tag);
}

// Passes the window on without keeping it.
void OLDocument::connectSyncWindow(EditWindowController* window) {
    m_sync->connectSyncWindow(window);
}
