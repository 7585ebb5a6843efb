/*
 * Sends a script's texts to a window as keystrokes, driven by two timers. type() fills m_steps and
 * starts the poll timer; poll() waits for focus and released modifiers, then next() types until a
 * pause, after which polling begins again. A run ends in finish(), which emits finished(), unless
 * cancel() or a new type() drops it; then no signal comes for it.
 */
#include "quickaccess/OLHKAutoType.h"

#include "platform/foundation/Logging.h"
#include "platform/desktop/X11Display.h"
#include "platform/desktop/X11Typist.h"

OLHKAutoType::OLHKAutoType(QObject* parent) : QObject(parent), m_typist(std::make_unique<X11Typist>()) {
    m_pollTimer.setInterval(20);
    connect(&m_pollTimer, &QTimer::timeout, this, &OLHKAutoType::poll);
    m_pauseTimer.setSingleShot(true);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] {
        // The wait is timed afresh, so a script pause longer than the wait limit does not count
        // against it.
        m_waited.start();
        m_pollTimer.start();
    });
}

OLHKAutoType::~OLHKAutoType() = default;

bool OLHKAutoType::isAvailable() const {
    return m_typist->isAvailable();
}

QString OLHKAutoType::reason() const {
    return isAvailable() ? QString() : X11Display::unavailableReason();
}

unsigned long OLHKAutoType::focusedWindow() const {
    return m_typist->focusedWindow();
}

void OLHKAutoType::type(const OLSWKScript& script, unsigned long target) {
    cancel();
    if (!isAvailable()) {
        finish(false, reason());
        return;
    }
    m_steps = script.steps();
    if (m_steps.isEmpty()) {
        finish(false, tr("There is nothing to type."));
        return;
    }
    m_target = target;
    m_focusRequested = false;
    m_waited.start();
    m_pollTimer.start();
}

void OLHKAutoType::cancel() {
    m_pollTimer.stop();
    m_pauseTimer.stop();
    m_steps.clear();
}

void OLHKAutoType::poll() {
    // Focus is asked for once per run; if the user moves to another window later, it is not pulled
    // back and the wait runs out instead.
    if (m_target && !m_focusRequested) {
        m_typist->focusWindow(m_target);
        m_focusRequested = true;
    }
    const bool focused = !m_target || m_typist->focusedWindow() == m_target;
    const bool released = !m_typist->modifiersHeld();
    if (focused && released) {
        m_pollTimer.stop();
        next();
        return;
    }
    if (m_waited.elapsed() > m_waitLimitMs) {
        qCWarning(lcQuickAccess) << "Typing stopped:"
                                 << (focused ? "a modifier key is still held" : "the window lost the keyboard focus");
        finish(false, focused ? tr("Release the modifier keys to type.")
                              : tr("The window to type into no longer has the keyboard focus."));
    }
}

void OLHKAutoType::next() {
    while (!m_steps.isEmpty()) {
        const OLSWKScript::Step step = m_steps.takeFirst();
        if (step.isPause()) {
            // A pause with nothing after it is dropped, so the run finishes at once.
            if (m_steps.isEmpty())
                break;
            // 0.5 seconds become 500 ms; the remaining steps stay in m_steps, which keeps isBusy()
            // true meanwhile.
            m_pauseTimer.start(int(step.pauseSeconds * 1000));
            return;
        }
        QString error;
        QString text = step.text;
        const bool typed = m_typist->typeText(text, &error);
        text.fill(QChar(0));
        if (!typed) {
            finish(false, error);
            return;
        }
        // The next text waits for the focus to be checked again after the pause.
    }
    finish(true, QString());
}

void OLHKAutoType::finish(bool typed, const QString& error) {
    // Cleared before the signal, so a slot that starts another script does not have its steps
    // wiped afterwards.
    cancel();
    emit finished(typed, error);
}
