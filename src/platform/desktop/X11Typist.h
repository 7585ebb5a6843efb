#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

struct _XDisplay;

// Types text into the window that has the keyboard focus, with XTest key events under the
// keyboard layout in use. Each character goes through the key (and Shift or AltGr level) that
// types it on that layout; a character the layout lacks goes through a spare key code (one
// with no symbols), remapped to it for the moment and put back restoreDelayMs() after the last
// typing. Caps Lock is released while typing and set again afterwards. Needs an X11 display.
class X11Typist : public QObject {
    Q_OBJECT
public:
    explicit X11Typist(QObject* parent = nullptr);
    ~X11Typist() override;

    bool isAvailable() const { return m_display != nullptr; }

    // The window with the keyboard focus now, 0 without X.
    unsigned long focusedWindow() const;
    // Gives the keyboard focus (back) to `window`, through the window manager when one runs.
    void focusWindow(unsigned long window);
    // Whether any modifier key (Shift, Control, Alt, Super, AltGr) is held down.
    bool modifiersHeld() const;

    // Types `text`; false with `error` when a character cannot be typed (a control code, no
    // spare key code left). Nothing is typed then.
    bool typeText(const QString& text, QString* error = nullptr);

    int restoreDelayMs() const { return m_restoreTimer.interval(); }
    void setRestoreDelayMs(int ms) { m_restoreTimer.setInterval(ms); }
    // Key codes remapped for characters outside the layout and not yet put back.
    QList<unsigned int> remappedKeycodes() const;
    void restoreSpareKeycodes();

private:
    struct Stroke {
        unsigned int keycode;
        unsigned int modifiers;
    };
    bool planStrokes(const QString& text, QList<Stroke>* strokes, QString* error);
    unsigned int spareKeycodeFor(unsigned long keysym);
    void sendStroke(const Stroke& stroke);

    _XDisplay* m_display = nullptr;
    QList<std::pair<unsigned long, unsigned int>> m_remapped; // keysym, key code
    QTimer m_restoreTimer;
};
