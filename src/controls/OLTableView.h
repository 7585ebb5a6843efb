#pragma once

#include "controls/OLTableAction.h"
#include "controls/OLTableViewResponder.h"

#include <QTableView>

class QMenu;

// A table that hands the edit commands (copy, cut, paste, delete) and their validation to a
// responder, so that a controller can act on the table's rows. The responder is a plain
// reference: the table neither owns nor clears it.
//
// Group rows (the model answers true for IsGroupRowRole on the row's first column) get no
// context menu.
class OLTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int IsGroupRowRole = Qt::UserRole + 0x4f4c;

    explicit OLTableView(QWidget* parent = nullptr);

    OLTableViewResponder* responder() const { return m_responder; }
    void setResponder(OLTableViewResponder* responder) { m_responder = responder; }

    // The context menu offered for ordinary rows (the view's "menu"); not owned.
    QMenu* menu() const { return m_menu; }
    void setMenu(QMenu* menu) { m_menu = menu; }

    // The row under the last context-menu request, -1 outside one.
    int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }

    bool validateUserInterfaceItem(OLTableAction action);
    bool isGroupRow(int row) const;
    // Makes `row` the current and only selected row. Unlike selectRow() it does not follow the
    // keys held at that moment: a selection the program makes while the user still holds Ctrl
    // (of the Ctrl+E that ended an edit, say) would otherwise toggle the row.
    void selectOnlyRow(int row);
    // The menu a context-menu request on this row gets: none for group rows.
    QMenu* menuForRow(int row) const;
    // Where a drop at `pos` (viewport coordinates) lands: on a row, or above one (the row
    // count for the space below the last row).
    std::pair<int, OLTableViewResponder::DropOperation> dropTargetAt(const QPoint& pos) const;

public slots:
    void copy(QObject* sender = nullptr);
    void cut(QObject* sender = nullptr);
    void paste(QObject* sender = nullptr);
    void deleteRows(QObject* sender = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Drags and drops go through the responder: it writes the dragged rows and decides
    // every drop.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void perform(OLTableAction action, QObject* sender);
    Qt::DropAction validateDrop(const QDropEvent* event) const;

    OLTableViewResponder* m_responder = nullptr;
    QMenu* m_menu = nullptr;
    int m_clickedRow = -1;
};
