#pragma once

#include <QList>
#include <QUrl>

#include <mutex>

// Hands an address to the desktop (the browser or the mail program).
class URLOpener {
public:
    virtual ~URLOpener() = default;
    virtual bool openURL(const QUrl& url) = 0;

    static URLOpener& desktop();
};

// Remembers what it was asked to open, for tests.
class RecordingURLOpener final : public URLOpener {
public:
    bool openURL(const QUrl& url) override;
    QList<QUrl> opened() const;

private:
    mutable std::mutex m_mutex;
    QList<QUrl> m_opened;
};
