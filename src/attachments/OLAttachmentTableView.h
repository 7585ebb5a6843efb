#pragma once

#include <QTableView>

class OLAttachmentItemDelegate;
class OLAttachmentViewDelegate;

// The list of attachments: name (with its thumbnail), size and date. Like the grid, it
// forwards Return, Copy and Paste to its owner; a double click is its double action.
class OLAttachmentTableView : public QTableView {
    Q_OBJECT
public:
    explicit OLAttachmentTableView(QWidget* parent = nullptr);

    void setViewDelegate(OLAttachmentViewDelegate* delegate) { m_delegate = delegate; }
    OLAttachmentViewDelegate* viewDelegate() const { return m_delegate; }

    // The row of the last double or context click, or -1.
    int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }

    void copy();
    void paste();
    bool validateMenuItem(const QString& action) const;

signals:
    void doubleClickedRow(int row);
    void contextMenuRequested(const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    OLAttachmentViewDelegate* m_delegate = nullptr;
    int m_clickedRow = -1;
};
