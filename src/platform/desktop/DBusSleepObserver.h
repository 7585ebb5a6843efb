#pragma once

#include "platform/desktop/ScreenLockObserver.h"

#include <QDBusConnection>

// Tells when the computer is about to sleep: logind's PrepareForSleep(true) on the system bus
// (org.freedesktop.login1.Manager). screenLocked() is emitted for it, so the application locks
// before the computer suspends. The bus is passed in, so tests can use a private one.
class DBusSleepObserver : public ScreenLockObserver {
    Q_OBJECT
public:
    explicit DBusSleepObserver(const QDBusConnection& systemBus = QDBusConnection::systemBus(),
                               QObject* parent = nullptr);
    ~DBusSleepObserver() override;

    void start() override;
    void stop() override;
    bool isObserving() const override { return m_observing; }

private slots:
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection m_systemBus;
    bool m_observing = false;
};
