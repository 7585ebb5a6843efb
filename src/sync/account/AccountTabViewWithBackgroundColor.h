#pragma once

#include <QStackedWidget>

// The tab view of the cloud account panes, filled with the control background colour.
class AccountTabViewWithBackgroundColor : public QStackedWidget {
    Q_OBJECT
public:
    explicit AccountTabViewWithBackgroundColor(QWidget* parent = nullptr);

    // The selected pane's own height, not the tallest pane's.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
