#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;

// The document's end-session polling: while the session client has changes to push, a
// one-shot timer fires every MVSessionHWMDelayKey seconds (10 when unset or not a number)
// and, when nothing in the application is in the middle of a change, ends the session on a
// worker thread so the sync engine sends the pending changes. Main thread only.
class OLEndSessionPoller : public QObject {
    Q_OBJECT
public:
    // `busyReason` answers the log line of the first application gate that holds (an edit,
    // a sheet, a blocking operation ...), or empty when none does.
    using BusyReason = std::function<QString()>;
    using ShouldPush = std::function<bool()>;
    using EndSession = std::function<void()>;

    explicit OLEndSessionPoller(QObject* parent = nullptr);
    ~OLEndSessionPoller() override;

    void setBusyReason(BusyReason reason) { m_busyReason = std::move(reason); }
    // Defaults: the shared session client's shouldPush, and the shared session's endSession.
    void setShouldPush(ShouldPush shouldPush) { m_shouldPush = std::move(shouldPush); }
    void setEndSession(EndSession endSession) { m_endSession = std::move(endSession); }

    // startEndSessionPolling / stopEndSessionPolling.
    void start();
    void stop();
    bool isPolling() const;
    // Seconds between polls.
    static int interval();

    // One poll (the timer's action).
    void poll();
    bool shouldEndSessionDuringPolling() const;

signals:
    // A poll ended the session.
    void sessionEndRequested();

private:
    void restartTimer();

    QTimer* m_timer = nullptr;
    BusyReason m_busyReason;
    ShouldPush m_shouldPush;
    EndSession m_endSession;
};
