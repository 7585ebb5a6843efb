#pragma once

#include <QStyledItemDelegate>

// Draws and edits the attachments of the grid (thumbnail above the name, selection behind
// the image, the border of a context-clicked item) and gives both views their name fields.
class OLAttachmentItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Grid, List };
    explicit OLAttachmentItemDelegate(Kind kind, QObject* parent = nullptr);

    // The row whose item shows the context-menu border, or -1.
    void setBorderedRow(int row) { m_borderedRow = row; }
    int borderedRow() const { return m_borderedRow; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the grid draws the image of an item whose rectangle is `item`.
    static QRect imageRect(const QRect& item, const QSize& thumbnail);
    static QRect nameRect(const QRect& item);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Kind m_kind;
    int m_borderedRow = -1;
};
