#pragma once

#include "platform/foundation/Timer.h"

#include <QTimer>

// A Timer over QTimer (precise timer type, so a 10-second tick stays 10 seconds).
class SystemTimer : public Timer {
    Q_OBJECT
public:
    explicit SystemTimer(QObject* parent = nullptr);

    void start(std::chrono::milliseconds interval, bool repeating) override;
    void stop() override;
    bool isActive() const override;
    std::chrono::milliseconds interval() const override;
    bool isRepeating() const override;

private:
    QTimer m_timer;
};
