// The document's lock commands, carried out by its lock sequence.
#include "document/OLDocument.h"

#include "attachments/OLAttachmentPrivateCopy.h"
#include "document/OLDocumentLockSequence.h"

// Made on first use, so even a const getter may create it. The const_cast is needed because the
// sequence keeps a non-const pointer to its document.
OLDocumentLockSequence* OLDocument::lock() const {
    if (!m_lock)
        m_lock = std::make_unique<OLDocumentLockSequence>(const_cast<OLDocument*>(this));
    return m_lock.get();
}

MVSession* OLDocument::lockSession() const {
    return lock()->lockSession();
}

void OLDocument::setLockSession(MVSession* session) {
    lock()->setLockSession(session);
}

qint64 OLDocument::endSessionWaitMs() const {
    return lock()->endSessionWaitMs();
}

void OLDocument::setEndSessionWaitMs(qint64 ms) {
    lock()->setEndSessionWaitMs(ms);
}

qint64 OLDocument::lockGuardMs() const {
    return lock()->lockGuardMs();
}

void OLDocument::setLockGuardMs(qint64 ms) {
    lock()->setLockGuardMs(ms);
}

// Only lockAndClose goes through this sequence; lockInterface runs the document's own part
// directly.
void OLDocument::setLockSequence(std::function<void(LockCompletion)> sequence) {
    lock()->setApplicationSequence(std::move(sequence));
}

void OLDocument::lockInterface() {
    lockInterfaceWithCompletion(nullptr);
}

void OLDocument::lockInterfaceWithCompletion(LockCompletion completion) {
    lock()->lockInterfaceWithCompletion(std::move(completion));
}

void OLDocument::lockAndClose() {
    lock()->lockAndClose();
}

// Called by the lock sequence once the window has locked and before the session is detached. The
// private attachment copies are removed along with the lists, so neither outlasts the unlocked
// state.
void OLDocument::drainData() {
    OLAttachmentPrivateCopy::removeAll();
    m_categories.clear();
    m_types.clear();
    m_modes.clear();
    m_hasSetupWindow = false;
}
