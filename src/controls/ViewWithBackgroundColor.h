#pragma once

#include <QWidget>

// A view that draws only what its style gives it (a style-sheet background, for one);
// its own fill is clear.
class ViewWithBackgroundColor : public QWidget {
    Q_OBJECT
public:
    explicit ViewWithBackgroundColor(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
