#pragma once

#include <QListView>

class OLAttachmentDelegate;
class OLAttachmentItemDelegate;
class OLAttachmentViewDelegate;

// The grid of attachment thumbnails: 203-point items in rows that start at the left inset,
// one after the other. It forwards Return, Copy, Paste, double clicks and context clicks to
// its owner and does nothing else on its own.
class OLAttachmentCollectionView : public QListView {
    Q_OBJECT
public:
    static constexpr int NotFound = -1;

    explicit OLAttachmentCollectionView(QWidget* parent = nullptr);

    void setViewDelegate(OLAttachmentViewDelegate* delegate) { m_delegate = delegate; }
    OLAttachmentViewDelegate* viewDelegate() const { return m_delegate; }
    void setAttachmentDelegate(OLAttachmentDelegate* delegate) { m_attachmentDelegate = delegate; }

    // The item under the last context click, or NotFound.
    int clickedIndex() const { return m_clickedIndex; }
    void setClickedIndex(int index) { m_clickedIndex = index; }
    // The item at a point of the viewport, or NotFound between items.
    int itemIndexAt(const QPoint& point) const;
    // Shows or hides the border of the clicked item.
    void toggleBorderForClickedItem(bool on);
    bool clickedItemHasBorder() const;

    void copy();
    void paste();
    bool validateMenuItem(const QString& action) const;

signals:
    // A context click, after clickedIndex was set; the owner shows the menu.
    void contextMenuRequested(const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    OLAttachmentViewDelegate* m_delegate = nullptr;
    OLAttachmentDelegate* m_attachmentDelegate = nullptr;
    OLAttachmentItemDelegate* m_itemDelegate;
    int m_clickedIndex = NotFound;
};
