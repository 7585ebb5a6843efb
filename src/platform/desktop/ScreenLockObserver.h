#pragma once

#include <QObject>

// Tells when the user's session locks its screen, so that the application can lock too.
// Observation is off until start(); stop() ends it. Lock signals are only delivered while
// observing.
class ScreenLockObserver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScreenLockObserver() override;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isObserving() const = 0;

signals:
    void screenLocked();
};
