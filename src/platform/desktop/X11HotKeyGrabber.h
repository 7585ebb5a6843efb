#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

// Holds one global hot key on the X server (XGrabKey on the root window, with every
// combination of Caps Lock, Num Lock and Scroll Lock, so that a lit lock key does not hide
// it) and reports each press. The grab follows keyboard layout changes. Needs an X11 display;
// on Wayland without X11 there is none, and isAvailable() says so.
class X11HotKeyGrabber : public QObject {
    Q_OBJECT
public:
    explicit X11HotKeyGrabber(QObject* parent = nullptr);
    ~X11HotKeyGrabber() override;

    // False when no X display could be opened (for example a Wayland session without X11).
    bool isAvailable() const { return m_display != nullptr; }

    // Grabs `keysym` with the modifier mask (X11 masks), replacing any earlier grab. False
    // when the key has no key code on the layout or another client holds the combination.
    bool grab(unsigned long keysym, unsigned int modifiers, QString* error = nullptr);
    void ungrab();
    bool isGrabbed() const { return m_grabbedKeycode != 0; }

signals:
    void pressed();

private:
    void readEvents();
    bool grabKeycode(QString* error);
    void releaseGrab();

    _XDisplay* m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    unsigned long m_keysym = 0;
    unsigned int m_modifiers = 0;
    unsigned int m_grabbedKeycode = 0;
};
