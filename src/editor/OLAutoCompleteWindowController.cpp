/*
 * Fills, sizes and places a pop-up that shows one of three lists, and reports the rows picked in
 * it. display() is the way in: it records the type, works out the rows and the width, has
 * updateCompletions() fill the table and placeBelow() show the window, then previews the first
 * suggestion through selectRow(). The recorded type decides which table and which stored rows the
 * other methods use until the next display(). Clicks and row moves leave through
 * suggestionSelectionChanged, hiding through closed.
 */
#include "editor/OLAutoCompleteWindowController.h"

#include "editor/OLAutoCompleteRows.h"
#include "ui_OLAutoCompleteWindowController.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QStyle>

#include <cmath>

namespace {
QIcon iconForType(const QStyle* style, int type) {
    switch (type) {
    case MVCompletionResult::NoLeaks:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case MVCompletionResult::Leaks:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case MVCompletionResult::PwnedWarning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return {};
    }
}

bool isPasswordType(int type) {
    return type == OLAutoCompleteRows::Password || type == OLAutoCompleteRows::PasswordReview;
}
} // namespace

// With the focus it is a Qt::Popup, which takes the keyboard and closes on a click outside. For
// typing it is a tool window that refuses the focus, since a popup would take the keystrokes away
// from the field.
OLAutoCompleteWindowController::OLAutoCompleteWindowController(QWidget* parent, bool takesFocus)
    : QFrame(parent, takesFocus ? Qt::Popup | Qt::FramelessWindowHint
                                : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_ui(std::make_unique<Ui::OLAutoCompleteWindowController>()), m_takesFocus(takesFocus) {
    m_ui->setupUi(this);
    if (!takesFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }
    // The password table is left out because its rows have no value to pick. A row whose value is
    // empty is not reported.
    for (QListWidget* table : {m_ui->standardTable, m_ui->swkActionTable}) {
        connect(table, &QListWidget::itemClicked, this, [this, table](QListWidgetItem* item) {
            const QString value = valueOfRow(table->row(item));
            if (!value.isEmpty())
                emit suggestionSelectionChanged(value, true);
        });
    }
    m_ui->swkActionTitle->hide();
    m_ui->swkActionTable->hide();
    m_ui->standardTable->hide();
    setFocusProxy(m_ui->passwordWarningsTable);
}

// Defined here because the header only declares the Ui class, and unique_ptr needs the complete
// type to delete it.
OLAutoCompleteWindowController::~OLAutoCompleteWindowController() = default;

QListWidget* OLAutoCompleteWindowController::standardTable() const {
    return m_ui->standardTable;
}

QListWidget* OLAutoCompleteWindowController::swkActionTable() const {
    return m_ui->swkActionTable;
}

QListWidget* OLAutoCompleteWindowController::passwordWarningsTable() const {
    return m_ui->passwordWarningsTable;
}

QListWidget* OLAutoCompleteWindowController::presentedTableView() const {
    if (m_type == OLAutoCompleteRows::Standard)
        return m_ui->standardTable;
    if (m_type == OLAutoCompleteRows::HelperAgentAction)
        return m_ui->swkActionTable;
    return m_ui->passwordWarningsTable;
}

QStringList OLAutoCompleteWindowController::shownTexts() const {
    QStringList texts;
    const QListWidget* table = presentedTableView();
    for (int i = 0; i < table->count(); ++i)
        texts.append(table->item(i)->text());
    return texts;
}

void OLAutoCompleteWindowController::display(QWidget* field, int completeType, const MVCompletionResults& answer,
                                             const MVCompletionResults& templates, bool breachCheckOn, bool breachRow) {
    m_type = completeType;
    MVCompletionResults rows = answer;
    int rowCount = int(answer.size() + templates.size());
    // A floor that the measuring loop can only raise: helper-agent rows that are all narrower than
    // 315 still give 315.
    int widest = completeType == OLAutoCompleteRows::HelperAgentAction ? 315 : 0;
    if (isPasswordType(completeType)) {
        // Gets rowCount by address, so the height can follow the password rows displayed instead
        // of the plain sum above.
        rows = OLAutoCompleteRows::displayedPasswordRows(answer, breachCheckOn, breachRow, &rowCount);
        widest = OLAutoCompleteRows::PasswordStartWidth;
    }
    QFont font = QApplication::font();
    font.setPointSizeF(13);
    const QFontMetricsF metrics(font);
    // The cast gives both entries one pointer type; rows is not const and templates is, so the
    // braces could not deduce a type. Widths are rounded up and an image adds 22: a text 200.4
    // wide counts as 201, or as 223 with an image.
    for (const MVCompletionResults* list : {static_cast<const MVCompletionResults*>(&rows), &templates})
        for (const MVCompletionResult& row : *list)
            widest = qMax(widest, int(std::ceil(metrics.horizontalAdvance(row.value))) + (row.hasImage ? 22 : 0));

    MVCompletionResults shown;
    if (isPasswordType(completeType)) {
        shown = OLAutoCompleteRows::passwordList(rows, completeType, breachCheckOn);
    } else {
        shown = rows;
        // Templates go last, so row 0 is a suggestion whenever there is one; the selection at the
        // end relies on that.
        shown.append(templates);
    }
    // A list of suggestions without any is no list; the password list shows while the check is on.
    if (shown.isEmpty()) {
        close();
        return;
    }
    // Has to run before selectRow(0), which reads its value from the rows stored here.
    updateCompletions(shown, breachCheckOn);
    placeBelow(field, OLAutoCompleteRows::windowSize(completeType, rowCount, widest));
    // The first suggestion is offered at once; in the helper-agent list only when one stands
    // before the templates.
    if (completeType == OLAutoCompleteRows::Standard ||
        (completeType == OLAutoCompleteRows::HelperAgentAction && !rows.isEmpty()))
        selectRow(0);
}

// An item made with the table as its parent is appended to it and owned by it. clear() deletes the
// earlier items, so no item pointer may be kept across a fill.
void OLAutoCompleteWindowController::fillTable(QListWidget* table, const MVCompletionResults& rows) {
    table->clear();
    for (const MVCompletionResult& row : rows) {
        auto* item = new QListWidgetItem(row.value, table);
        item->setSizeHint(QSize(0, TableRowHeight));
    }
}

// Shows the table of the current type and keeps its rows in the same order as the items, because
// valueOfRow() finds a value by row number alone.
void OLAutoCompleteWindowController::updateCompletions(const MVCompletionResults& list, bool breachCheckOn) {
    const bool password = isPasswordType(m_type);
    m_ui->standardTable->setVisible(m_type == OLAutoCompleteRows::Standard);
    m_ui->swkActionTitle->setVisible(m_type == OLAutoCompleteRows::HelperAgentAction);
    m_ui->swkActionTable->setVisible(m_type == OLAutoCompleteRows::HelperAgentAction);
    m_ui->passwordWarningsTable->setVisible(password);
    if (m_type == OLAutoCompleteRows::Standard) {
        m_standardCompletions = list;
        fillTable(m_ui->standardTable, list);
        return;
    }
    if (m_type == OLAutoCompleteRows::HelperAgentAction) {
        m_swkActions = list;
        fillTable(m_ui->swkActionTable, list);
        return;
    }
    m_passwordWarnings = list;
    QListWidget* table = m_ui->passwordWarningsTable;
    table->clear();
    for (int i = 0; i < list.size(); ++i) {
        const MVCompletionResult& row = list.at(i);
        auto* item = new QListWidgetItem(row.value, table);
        // Enabled but not selectable: the row looks normal and cannot be picked.
        item->setFlags(Qt::ItemIsEnabled);
        item->setSizeHint(QSize(0, TableRowHeight));
        // Titles are told by their position, not by their type. Only row 1 can carry an icon, and
        // only when it is no title and its result has an image.
        if (OLAutoCompleteRows::isGroupRow(i, breachCheckOn)) {
            QFont bold = table->font();
            bold.setBold(true);
            item->setFont(bold);
        } else if (i == 1 && row.hasImage) {
            item->setIcon(iconForType(style(), row.type));
            item->setData(Qt::UserRole, OLAutoCompleteRows::imageNameForType(row.type));
        }
    }
}

// Serves as the range check for its callers: with three rows, both -1 and 3 give an empty string,
// as does any row of a password list. A template shows its value in the table but yields its
// script here.
QString OLAutoCompleteWindowController::valueOfRow(int row) const {
    const MVCompletionResults& rows = m_type == OLAutoCompleteRows::Standard ? m_standardCompletions : m_swkActions;
    if (isPasswordType(m_type) || row < 0 || row >= rows.size())
        return {};
    const MVCompletionResult& result = rows.at(row);
    return result.type == MVCompletionResult::Template ? result.script : result.value;
}

// A row without a value is refused before the table is touched, so the current selection stays.
// Setting the current row does not raise itemClicked, so the preview is emitted by hand.
bool OLAutoCompleteWindowController::selectRow(int row) {
    if (isPasswordType(m_type))
        return false;
    QListWidget* table = presentedTableView();
    const QString value = valueOfRow(row);
    if (value.isEmpty())
        return false;
    table->setCurrentRow(row);
    table->scrollToItem(table->item(row));
    emit suggestionSelectionChanged(value, false);
    return true;
}

// Without a current row the table reports -1, so the first call selects row 0. On the last of
// three rows it asks for row 3, which selectRow() refuses: the selection does not wrap.
void OLAutoCompleteWindowController::selectNextRow() {
    selectRow(presentedTableView()->currentRow() + 1);
}

void OLAutoCompleteWindowController::selectPreviousRow() {
    const int current = presentedTableView()->currentRow();
    if (current > 0)
        selectRow(current - 1);
}

void OLAutoCompleteWindowController::placeBelow(QWidget* field, const QSize& size) {
    QPoint origin = field ? field->mapToGlobal(QPoint(0, field->height())) : QPoint();
    if (const QScreen* screen = field ? field->screen() : nullptr) {
        const QRect available = screen->availableGeometry();
        // Keeps the right edge on the screen. With left 0, right 1919 and a width of 600, a field
        // at x 1500 gets its pop-up at 1319. The inner qMax covers a pop-up wider than the screen,
        // where the upper bound would fall below the lower one.
        origin.setX(qBound(available.left(), origin.x(), qMax(available.left(), available.right() - size.width())));
        // Without room below, the pop-up goes above the field. For a field from y 1000 to 1024, a
        // height of 100 and a bottom of 1079, 1124 is too low, so it starts at 900.
        if (origin.y() + size.height() > available.bottom() && field)
            origin.setY(field->mapToGlobal(QPoint(0, 0)).y() - size.height());
    }
    setGeometry(QRect(origin, size));
    // A new answer for a visible pop-up only moves and resizes it; the focus is set just when it
    // appears.
    if (!isVisible()) {
        show();
        if (m_takesFocus)
            m_ui->passwordWarningsTable->setFocus(Qt::PopupFocusReason);
    }
}

void OLAutoCompleteWindowController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Reporting from here covers Escape, a click outside the popup and a display() with nothing to
// show alike.
void OLAutoCompleteWindowController::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}
