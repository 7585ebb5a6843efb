#pragma once

#include <QObject>

#include <chrono>

// A one-shot or repeating timer. Made by a Clock, so that code which polls (the auto-lock
// check, end-session polling) runs on real time in the application and on a FakeClock in
// tests.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Timer() override;

    // (Re)starts the timer; a running timer restarts with the new interval.
    virtual void start(std::chrono::milliseconds interval, bool repeating) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual std::chrono::milliseconds interval() const = 0;
    virtual bool isRepeating() const = 0;

signals:
    void timeout();
};
