#pragma once

#include <QWidget>

// An item's view that paints its selection: the selected-control colour over its bounds
// when selected, nothing otherwise.
class OLCollectionItemView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
};
