#pragma once

#include <QWidget>

class OLEntryViewAttachmentDragging;

// The drop target of the attachments tab: it takes files dragged in from other applications
// when every one of them is of a supported type, and hands their addresses to its dragging
// delegate. Clicks go to the views inside it, never to the target itself.
class OLAttachmentDropDestinationView : public QWidget {
    Q_OBJECT
public:
    explicit OLAttachmentDropDestinationView(QWidget* parent = nullptr);

    void setDraggingDelegate(OLEntryViewAttachmentDragging* delegate) { m_draggingDelegate = delegate; }
    OLEntryViewAttachmentDragging* draggingDelegate() const { return m_draggingDelegate; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    OLEntryViewAttachmentDragging* m_draggingDelegate = nullptr;
};
