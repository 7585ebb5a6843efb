#pragma once

#include <QLineEdit>

// A masked field that only shows: it takes no focus, and clicks neither focus it nor
// start a selection.
class OLNonEditableSecureTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OLNonEditableSecureTextField(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};
