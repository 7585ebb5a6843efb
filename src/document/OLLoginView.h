#pragma once

#include <QWidget>

class QKeyEvent;

// The background of the unlock screen: the control background colour over the whole view. It
// remembers whether Ctrl and Alt (the Command and Option keys of the original) are both held,
// which opens the hidden recovery.
class OLLoginView : public QWidget {
    Q_OBJECT
public:
    explicit OLLoginView(QWidget* parent = nullptr);

    bool cmdAndOptionPressed() const { return m_cmdAndOptionPressed; }
    void flagsChanged(Qt::KeyboardModifiers modifiers);
    // The modifiers held once `event` has happened: a modifier key's own press or release
    // counts, whether or not the event's state has it yet.
    static Qt::KeyboardModifiers modifiersAfter(const QKeyEvent* event);

signals:
    void cmdAndOptionPressedChanged(bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool m_cmdAndOptionPressed = false;
};
