/*
 * Keeps a process-wide table of named pasteboards and the typed values each one holds. The table
 * has its own mutex, and each pasteboard guards its contents and change count with another. The
 * table shares ownership with the callers, so a pasteboard lives on without users until
 * releaseGlobally() drops it from the table.
 */
#include "platform/desktop/NamedPasteboard.h"

#include "platform/foundation/SecureBytes.h"

#include <QMutexLocker>

namespace {
QMutex& registryMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, std::shared_ptr<NamedPasteboard>>& registry() {
    static QHash<QString, std::shared_ptr<NamedPasteboard>> pasteboards;
    return pasteboards;
}
} // namespace

std::shared_ptr<NamedPasteboard> NamedPasteboard::withName(const QString& name) {
    QMutexLocker lock(&registryMutex());
    // operator[] inserts a null pointer for an unknown name, which is then filled under the same
    // lock, so two threads cannot create the same name twice.
    std::shared_ptr<NamedPasteboard>& slot = registry()[name];
    if (!slot)
        slot.reset(new NamedPasteboard(name));
    return slot;
}

NamedPasteboard::~NamedPasteboard() {
    QMutexLocker lock(&m_mutex);
    wipeLocked();
}

void NamedPasteboard::setContents(const QHash<QString, QByteArray>& contents) {
    QMutexLocker lock(&m_mutex);
    wipeLocked();
    m_contents = contents;
    // Counts every call, even one that sets equal or empty contents; clearContents() counts only
    // when there was something to drop.
    ++m_changeCount;
}

QByteArray NamedPasteboard::dataForType(const QString& type) const {
    QMutexLocker lock(&m_mutex);
    return m_contents.value(type);
}

bool NamedPasteboard::canReadType(const QStringList& types) const {
    QMutexLocker lock(&m_mutex);
    for (const QString& type : types) {
        if (m_contents.contains(type))
            return true;
    }
    return false;
}

QStringList NamedPasteboard::types() const {
    QMutexLocker lock(&m_mutex);
    return m_contents.keys();
}

int NamedPasteboard::changeCount() const {
    QMutexLocker lock(&m_mutex);
    return m_changeCount;
}

void NamedPasteboard::clearContents() {
    QMutexLocker lock(&m_mutex);
    if (m_contents.isEmpty())
        return;
    wipeLocked();
    ++m_changeCount;
}

void NamedPasteboard::releaseGlobally() {
    QMutexLocker lock(&registryMutex());
    auto it = registry().find(m_name);
    // After a release the name may belong to a newer pasteboard, which an old holder must not
    // remove.
    if (it != registry().end() && it->get() == this)
        registry().erase(it);
}

// The caller holds m_mutex, which is not recursive, so it is not locked again here.
void NamedPasteboard::wipeLocked() {
    // Values handed out earlier share their buffer and stay whole; wipeBytes overwrites
    // only a buffer that nobody else holds.
    for (auto it = m_contents.begin(); it != m_contents.end(); ++it)
        wipeBytes(it.value());
    m_contents.clear();
}
