#pragma once

#include <QListView>
#include <QPoint>
#include <functional>

class QTimer;

// The icon selector's grid: 64 x 64 point items with no spacing and 10 points of inset.
// The item under the pointer is highlighted, except while the grid scrolls; when the
// scroll ends the highlight follows the pointer to its new item.
class IconSelectorView : public QListView {
    Q_OBJECT
public:
    static constexpr int ItemSize = 64;
    static constexpr int Inset = 10;

    explicit IconSelectorView(QWidget* parent = nullptr);

    bool suppressHighlightUpdates() const { return m_suppressHighlightUpdates; }
    // The row drawn highlighted, -1 for none.
    int highlightedRow() const { return m_suppressHighlightUpdates ? -1 : m_mouseInsideRow; }
    int mouseInsideRow() const { return m_mouseInsideRow; }

    // A live scroll begins (slider pressed, wheel turned) and ends.
    void beginLiveScroll();
    void endLiveScroll();
    // Finds the item under the pointer again.
    void updateTrackingAreas();
    // Where the pointer is, in global coordinates (the cursor unless replaced).
    void setPointerLocation(std::function<QPoint()> location) { m_pointerLocation = std::move(location); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setMouseInsideRow(int row);

    bool m_suppressHighlightUpdates = false;
    int m_mouseInsideRow = -1;
    QTimer* m_wheelEnd;
    std::function<QPoint()> m_pointerLocation;
};
