/*
 * Derives a one-time-password countdown from wall time on each tick, so a late tick delays the
 * display but adds no drift. tick() works out the period's number and the seconds left, keeps them
 * for paintEvent(), and compares them with the previous tick to decide what to tell the delegate.
 * The time source and the tick clock are shared by all views of the process. The clock is read in
 * the constructor, so it must be set before a view is created.
 */
#include "editor/MVTOTPProgressView.h"

#include "controls/KeyloftColors.h"
#include "editor/MVTOTPProgressDelegate.h"
#include "platform/foundation/SteadyClock.h"
#include "platform/foundation/Timer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
MVTOTPProgressView::TimeSource& timeSource() {
    static MVTOTPProgressView::TimeSource source;
    return source;
}
Clock*& tickClock() {
    static Clock* clock = nullptr;
    return clock;
}
constexpr int RingSize = 18;
} // namespace

MVTOTPProgressView::MVTOTPProgressView(QWidget* parent) : QWidget(parent), m_countdownLabel(new QLabel(this)) {
    Clock* clock = tickClock() ? tickClock() : &SteadyClock::instance();
    m_timer = clock->createTimer();
    connect(m_timer.get(), &Timer::timeout, this, &MVTOTPProgressView::tick);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(RingSize + 4, 0, 0, 0);
    layout->addWidget(m_countdownLabel);
    m_countdownLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setMinimumWidth(RingSize + 30);
}

MVTOTPProgressView::~MVTOTPProgressView() = default;

QDateTime MVTOTPProgressView::currentTime() {
    // An empty std::function tests false, which selects the system time.
    return timeSource() ? timeSource()() : QDateTime::currentDateTimeUtc();
}

void MVTOTPProgressView::setTimeSource(TimeSource source) {
    timeSource() = std::move(source);
}

void MVTOTPProgressView::setTickClock(Clock* clock) {
    tickClock() = clock;
}

void MVTOTPProgressView::setPeriod(int seconds) {
    // tick() divides by the period, so zero and negative values fall back to 30.
    m_period = seconds > 0 ? seconds : 30;
}

void MVTOTPProgressView::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void MVTOTPProgressView::startAnimating() {
    // -1 marks that no tick has been seen, so the first one never reports a new period. The direct
    // call fills label and ring without a second's wait.
    m_counter = -1;
    tick();
    m_timer->start(std::chrono::milliseconds(1000), true);
}

void MVTOTPProgressView::stopAnimating() {
    m_timer->stop();
}

bool MVTOTPProgressView::isAnimating() const {
    return m_timer->isActive();
}

void MVTOTPProgressView::tick() {
    // Times before 1970 would give a negative counter, which tick() takes for "no tick yet".
    const qint64 seconds = std::max<qint64>(0, currentTime().toSecsSinceEpoch());
    const qint64 counter = seconds / m_period;
    // With a period of 30, second 59 gives 30 - 29 = 1 and second 60 gives 30: the value runs from
    // the period down to 1 and is never 0.
    m_secondsRemaining = m_period - int(seconds % m_period);
    m_countdownLabel->setText(QString::number(m_secondsRemaining));
    update();
    const bool newPeriod = m_counter >= 0 && counter != m_counter;
    const bool firstTick = m_counter < 0;
    m_counter = counter;
    if (newPeriod) {
        m_toldNearing = false;
        if (m_delegate)
            m_delegate->progressCompleted();
    }
    if (firstTick)
        m_toldNearing = false;
    // The flag limits this to one call per period. A view started with 3 seconds left warns on its
    // first tick.
    if (!m_toldNearing && m_secondsRemaining <= NearingCompletionSeconds) {
        m_toldNearing = true;
        if (m_delegate)
            m_delegate->progressNearingCompletion();
    }
}

void MVTOTPProgressView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(1, (height() - RingSize) / 2.0 + 1, RingSize - 2, RingSize - 2);
    const QColor track = m_selected ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 40);
    QColor fill = m_secondsRemaining <= NearingCompletionSeconds ? KeyloftColors::redAlertColor()
                                                                 : KeyloftColors::keyloftBlueColor();
    if (m_selected)
        fill = Qt::white;
    painter.setPen(QPen(track, 2.5));
    painter.drawEllipse(ring);
    painter.setPen(QPen(fill, 2.5));
    // Qt counts arcs in sixteenths of a degree from three o'clock, so 90 * 16 starts at the top.
    // With 15 of 30 seconds left the span is 2880, half a ring.
    const int span = m_period > 0 ? int(360.0 * 16 * m_secondsRemaining / m_period) : 0;
    painter.drawArc(ring, 90 * 16, span);
}
