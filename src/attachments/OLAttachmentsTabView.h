#pragma once

#include "platform/datamodel/DMFileAttachment.h"

#include <QWidget>

class OLAttachmentCollectionView;
class OLAttachmentDropDestinationView;
class OLAttachmentListModel;
class OLAttachmentTableView;
class QAbstractItemView;
class QTabBar;

// The content of the entry editor's attachments tab: the grid and the list over one model,
// exactly one of them shown, inside the drop target, with the control that switches them
// (segment 0 the grid, 1 the list).
class OLAttachmentsTabView : public QWidget {
    Q_OBJECT
public:
    enum Segment { GridSegment = 0, ListSegment = 1 };

    explicit OLAttachmentsTabView(QWidget* parent = nullptr);

    OLAttachmentListModel* model() const { return m_model; }
    OLAttachmentCollectionView* collectionView() const { return m_grid; }
    OLAttachmentTableView* tableView() const { return m_list; }
    OLAttachmentDropDestinationView* dropDestinationView() const { return m_drop; }
    QTabBar* viewModeControl() const { return m_viewModeControl; }

    bool isGridShown() const;
    // The list when the grid is hidden, else the grid.
    QAbstractItemView* shownView() const;
    // Switches the shown view; the newly shown one takes over the other's selection.
    void toggleAttachmentThumbnailView(int segment);

    QList<int> selectedRows() const;
    void selectRows(const QList<int>& rows);
    // The clicked item or row of the shown view, or -1.
    int clickedRow() const;
    void clearClickedRow();
    // The rows a command acts on (the selection, or the clicked row alone).
    QList<int> attachmentSet() const;
    QList<DMFileAttachmentPtr> attachmentsAtRows(const QList<int>& rows) const;
    void scrollToRow(int row);

private:
    OLAttachmentListModel* m_model;
    OLAttachmentCollectionView* m_grid;
    OLAttachmentTableView* m_list;
    OLAttachmentDropDestinationView* m_drop;
    QTabBar* m_viewModeControl;
};
