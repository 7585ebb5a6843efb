#pragma once

#include <QPushButton>

// A button that keeps the arrow cursor over itself, even where it sits on a text field.
class OLArrowCursorButton : public QPushButton {
    Q_OBJECT
public:
    explicit OLArrowCursorButton(QWidget* parent = nullptr);

    // Starts following the mouse over the whole button again.
    void updateTrackingAreas();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
