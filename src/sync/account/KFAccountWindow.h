#pragma once

#include <QWidget>

// The cloud account window: Ctrl+W closes it (with any other modifiers), and Escape asks its
// controller to cancel.
class KFAccountWindow : public QWidget {
    Q_OBJECT
public:
    explicit KFAccountWindow(QWidget* parent = nullptr);

signals:
    void cancelOperation();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
