#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class Clock;
class MVTOTPProgressDelegate;
class QLabel;
class Timer;

// The countdown of a one-time password's period: a ring that empties over the period and the
// seconds left in its label. It tells its delegate shortly before a period ends and when the
// next one begins. Wall time comes from a time source and ticks from a clock, so tests can
// run it on a fake clock at fixed instants.
class MVTOTPProgressView : public QWidget {
    Q_OBJECT
public:
    static constexpr int NearingCompletionSeconds = 5;
    using TimeSource = std::function<QDateTime()>;

    explicit MVTOTPProgressView(QWidget* parent = nullptr);
    ~MVTOTPProgressView() override;

    // Not owned; cleared by the delegate's owner before it goes away.
    MVTOTPProgressDelegate* delegate() const { return m_delegate; }
    void setDelegate(MVTOTPProgressDelegate* delegate) { m_delegate = delegate; }

    int period() const { return m_period; }
    void setPeriod(int seconds);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QLabel* countdownLabel() const { return m_countdownLabel; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    int secondsRemaining() const { return m_secondsRemaining; }

    // The instant codes are computed for; the system time unless a test set another source.
    static QDateTime currentTime();
    static void setTimeSource(TimeSource source);
    // The clock that drives the ticks; the system's unless a test set another. Not owned.
    static void setTickClock(Clock* clock);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    MVTOTPProgressDelegate* m_delegate = nullptr;
    QLabel* m_countdownLabel;
    std::unique_ptr<Timer> m_timer;
    int m_period = 30;
    qint64 m_counter = -1;
    int m_secondsRemaining = 0;
    bool m_toldNearing = false;
    bool m_selected = false;
};
