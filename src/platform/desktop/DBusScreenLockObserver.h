#pragma once

#include "platform/desktop/ScreenLockObserver.h"

#include <QDBusConnection>
#include <QString>

class QDBusPendingCallWatcher;

// Screen-lock observation over D-Bus:
// - ActiveChanged(true) of org.freedesktop.ScreenSaver or org.gnome.ScreenSaver on the
//   session bus (a repeated "active" from the same interface, as some desktops send from two
//   object paths, counts once until the screen saver reports itself inactive);
// - Lock of our own logind session on the system bus. Our session is found through logind's
//   Manager (by our process id, then XDG_SESSION_ID, then "auto"); without logind only the
//   screen saver is observed.
// Both buses are passed in, so tests can run everything on a private bus.
class DBusScreenLockObserver : public ScreenLockObserver {
    Q_OBJECT
public:
    explicit DBusScreenLockObserver(const QDBusConnection& sessionBus = QDBusConnection::sessionBus(),
                                    const QDBusConnection& systemBus = QDBusConnection::systemBus(),
                                    QObject* parent = nullptr);
    ~DBusScreenLockObserver() override;

    void start() override;
    void stop() override;
    bool isObserving() const override { return m_observing; }

    // Object path of our logind session once found; empty before that or without logind.
    QString loginSessionPath() const { return m_loginSessionPath; }

signals:
    // The logind look-up of a start() has ended; path is empty when no session was found.
    void loginSessionResolved(const QString& path);

private slots:
    void freedesktopScreenSaverActiveChanged(bool active);
    void gnomeScreenSaverActiveChanged(bool active);
    void loginSessionLocked();

private:
    enum class LookUp { ByProcess, BySessionId, Auto };

    void screenSaverActiveChanged(bool& wasActive, bool active);
    void lookUpLoginSession(LookUp step);
    void loginSessionLookUpFinished(QDBusPendingCallWatcher* watcher, LookUp step, quint64 generation);
    void finishLookUp(const QString& path);
    void connectScreenSavers(bool on);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    bool m_observing = false;
    quint64 m_generation = 0; // tells a look-up reply of an earlier start() from the current one
    bool m_freedesktopActive = false;
    bool m_gnomeActive = false;
    QString m_loginSessionPath;
};
