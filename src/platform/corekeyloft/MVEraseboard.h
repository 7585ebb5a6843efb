#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QObject>

#include <memory>

#include "platform/foundation/Clock.h"

class QMimeData;

// The clipboard service for copied values. A copied value goes to the clipboard and, where
// the system has one, to the X11 selection, marked for clipboard managers as a secret so
// they keep no history of it. After the clear interval it is removed again, but only from
// where it still stands: a value that someone else copied since is left alone.
//
// Lives on the GUI thread; calls from other threads are handed to it.
class MVEraseboard : public QObject {
    Q_OBJECT
public:
    explicit MVEraseboard(Clock* clock = nullptr, QObject* parent = nullptr);
    ~MVEraseboard() override;

    static MVEraseboard& sharedEraseboard();

    // The MIME type and value that tell clipboard managers not to keep an entry.
    static QString passwordManagerHintType() { return QStringLiteral("x-kde-passwordManagerHint"); }

    void setString(const QString& value);
    // Puts non-secret items (attachments) on the clipboard; they are not cleared. Takes
    // ownership of `data`.
    void writePasteboardItems(QMimeData* data);
    QClipboard* pasteboard() const;

    // Milliseconds until a copied value is cleared; 0 keeps it. 90 seconds by default.
    qint64 clearInterval() const { return m_clearIntervalMs; }
    void setClearInterval(qint64 ms) { m_clearIntervalMs = ms; }

    // Clears our value now from where it still stands (for example on lock).
    void clearOwnValue();

signals:
    void cleared();

private:
    QByteArray fingerprint(const QString& text) const;
    void clearMode(QClipboard::Mode mode);

    Clock* m_clock;
    QByteArray m_salt;
    QByteArray m_ownFingerprint;
    qint64 m_clearIntervalMs = 90000;
    std::shared_ptr<Clock::SingleShot> m_timer;
};
