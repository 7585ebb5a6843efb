#pragma once

#include <QWidget>

// The background of the first-run set-up: the control background colour; clicks stop here so
// that they never reach the unlock screen behind it.
class OLSetupView : public QWidget {
    Q_OBJECT
public:
    explicit OLSetupView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
