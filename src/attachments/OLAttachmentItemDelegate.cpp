/*
 * Lays out, paints and edits attachment items. In the grid, painting and editing take their places
 * from imageRect and nameRect, so the open field lies exactly over the painted name; the list
 * mostly keeps the standard behaviour. An edit runs from createEditor through setEditorData, which
 * also stores the starting name in the field, to the event filter, which holds back empty names.
 * What remains is committed by the base class through the model's setData.
 */
#include "attachments/OLAttachmentItemDelegate.h"

#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentNameTextField.h"
#include "attachments/OLAttachmentRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int ImageTop = 8;
constexpr int NameHeight = 24;
constexpr int PlaceholderIconSize = 64;
} // namespace

OLAttachmentItemDelegate::OLAttachmentItemDelegate(Kind kind, QObject* parent)
    : QStyledItemDelegate(parent), m_kind(kind) {}

// Centres the image in the thumbnail area. An empty size stands for "no thumbnail" and gives the
// 64-pixel placeholder: in an item 160 wide starting at 0, its left edge is (160 - 64) / 2 = 48.
QRect OLAttachmentItemDelegate::imageRect(const QRect& item, const QSize& thumbnail) {
    const QSize size = thumbnail.isEmpty() ? QSize(PlaceholderIconSize, PlaceholderIconSize)
                                           : OLAttachmentRules::fittedThumbnailSize(thumbnail);
    const int areaTop = item.top() + ImageTop;
    return {item.left() + (item.width() - size.width()) / 2,
            areaTop + (OLAttachmentRules::ThumbnailAreaHeight - size.height()) / 2, size.width(), size.height()};
}

// The name line sits 8 pixels below the thumbnail area with 8 pixels free on both sides, so an
// item 160 wide gives a name 144 wide. Painting and the editor both depend on this rectangle.
QRect OLAttachmentItemDelegate::nameRect(const QRect& item) {
    return {item.left() + 8, item.top() + ImageTop + OLAttachmentRules::ThumbnailAreaHeight + 8, item.width() - 16,
            NameHeight};
}

QWidget* OLAttachmentItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
    (void)option;
    (void)index;
    OLAttachmentNameTextField* field = nullptr;
    // The two field classes differ only in how long they wait before selecting the base name: 100
    // ms in the grid, 0 in the list.
    if (m_kind == Kind::Grid)
        field = new OLAttachmentNameCollectionViewTextField(parent);
    else
        field = new OLAttachmentNameTableViewTextField(parent);
    field->setObjectName(QStringLiteral("attachmentNameField"));
    field->setFrame(true);
    if (m_kind == Kind::Grid)
        field->setAlignment(Qt::AlignCenter);
    return field;
}

void OLAttachmentItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = qobject_cast<OLAttachmentNameTextField*>(editor);
    if (!field)
        return;
    const QString name = index.data(Qt::EditRole).toString();
    // Setting the text again while the field is open would undo the user's typing.
    if (field->textAtBeginEditing().isEmpty() && field->text().isEmpty()) {
        // setText also clears the undo history, so undoing later cannot go back past the starting
        // name to the blank field.
        field->setText(name);
        field->setTextAtBeginEditing(name);
    }
}

void OLAttachmentItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const {
    // The base class would place the grid's editor by the standard item layout, which knows
    // nothing of the name line under the image.
    if (m_kind == Kind::Grid)
        editor->setGeometry(nameRect(option.rect));
    else
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

bool OLAttachmentItemDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* field = qobject_cast<OLAttachmentNameTextField*>(object);
    // Only an emptied field is handled here; with text in it, all keys and focus changes go to the
    // base class, which commits and closes as usual.
    if (field && field->text().isEmpty()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // An empty name is not taken: the typing is undone and the edit stays open.
                field->undoToBeginning();
                // Swallowing the key keeps the base class from committing and closing the field.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // There is no return here: the base class must still see the focus leave so that it
            // can end the edit, now with text in the field.
            field->undoToBeginning();
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void OLAttachmentItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    if (m_kind == Kind::List) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The view uses one painter for many items, so pen, brush and render hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    const bool loaded =
        index.data(OLAttachmentListModel::ThumbnailStateRole).toInt() == OLAttachmentListModel::ThumbnailLoaded;
    // The real size counts only for a loaded thumbnail. The loading and document icons pass an
    // empty size and so get the placeholder square.
    const QSize natural = loaded && !icon.availableSizes().isEmpty() ? icon.availableSizes().first() : QSize();
    const QRect image = imageRect(option.rect, natural);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Painting goes from back to front: the faint selection background, the image, the solid pill
    // behind the name, then the text.
    if (selected) {
        QPainterPath background;
        background.addRoundedRect(QRectF(option.rect.adjusted(4, 4, -4, -4)), 6, 6);
        QColor fill = option.palette.color(QPalette::Highlight);
        fill.setAlphaF(0.25);
        painter->fillPath(background, fill);
    }
    icon.paint(painter, image);
    const QRect name = nameRect(option.rect);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    if (selected) {
        QPainterPath pill;
        pill.addRoundedRect(QRectF(name), 4, 4);
        painter->fillPath(pill, option.palette.color(QPalette::Highlight));
    }
    // Eliding in the middle keeps the extension visible. The 8 pixels leave 4 on both sides of the
    // text: a name 144 wide gets at most 136 of text.
    const QString text =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, name.width() - 8);
    painter->drawText(name, Qt::AlignCenter, text);
    // With -1 no row matches and no border is drawn. The outline is inset by 1 because a pen 2
    // wide reaches 1 pixel to either side, which keeps the stroke inside the item.
    if (index.row() == m_borderedRow) {
        QPen border(option.palette.color(QPalette::Highlight), 2.0);
        painter->setPen(border);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter->restore();
}

QSize OLAttachmentItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (m_kind == Kind::Grid)
        return {OLAttachmentRules::GridItemSize, OLAttachmentRules::GridItemSize};
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Gives the list's name field enough height: a hint of 17 becomes 24, while 30 stays 30.
    size.setHeight(std::max(size.height(), 24));
    return size;
}
