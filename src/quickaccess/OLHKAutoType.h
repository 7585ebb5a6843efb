#pragma once

#include "quickaccess/OLSWKScript.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class X11Typist;

// Types a script into the window the user came from: gives that window the focus back, waits
// until the hot key's modifiers are released and the window has the focus, then types the
// script's texts with its pauses between them. Before each text the focus is checked again:
// when another window has it, the rest is not typed (a password must not land elsewhere).
// A new script replaces one still waiting.
class OLHKAutoType : public QObject {
    Q_OBJECT
public:
    explicit OLHKAutoType(QObject* parent = nullptr);
    ~OLHKAutoType() override;

    // False when typing cannot work here (no X11 display); reason() says why.
    bool isAvailable() const;
    QString reason() const;

    // The window with the keyboard focus now (what the panel gives the focus back to).
    unsigned long focusedWindow() const;

    // Starts typing `script` into `target` (0: whichever window has the focus).
    void type(const OLSWKScript& script, unsigned long target);
    void cancel();
    bool isBusy() const { return !m_steps.isEmpty(); }

    // How long to wait for the modifiers' release and the focus, and the polling step.
    void setWaitLimitMs(int ms) { m_waitLimitMs = ms; }

    X11Typist* typist() const { return m_typist.get(); }

signals:
    void finished(bool typed, const QString& error);

private:
    void poll();
    void next();
    void finish(bool typed, const QString& error);

    std::unique_ptr<X11Typist> m_typist;
    QList<OLSWKScript::Step> m_steps;
    unsigned long m_target = 0;
    bool m_focusRequested = false;
    QTimer m_pollTimer;
    QTimer m_pauseTimer;
    QElapsedTimer m_waited;
    int m_waitLimitMs = 3000;
};
