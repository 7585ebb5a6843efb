/*
 * Opens addresses through QDesktopServices, or only appends them to a mutex-guarded list, of which
 * opened() returns a copy; the desktop opener is one static object built on first use.
 */
#include "platform/corekeyloft/URLOpener.h"

#include <QDesktopServices>

namespace {

class DesktopURLOpener final : public URLOpener {
public:
    bool openURL(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

URLOpener& URLOpener::desktop() {
    static DesktopURLOpener opener;
    return opener;
}

bool RecordingURLOpener::openURL(const QUrl& url) {
    std::lock_guard lock(m_mutex);
    m_opened.append(url);
    return true;
}

QList<QUrl> RecordingURLOpener::opened() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}
