// The fields table's context menu, double clicks on field rows, the entry toolbar items, the
// password review and the entry's icon.
#include "editor/OLEntryViewController.h"

#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "editor/MVAutoCompleteSuggestionLoader.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "editor/OLAutoCompleteRows.h"
#include "editor/OLAutoCompleteWindowController.h"
#include "editor/OLEditingViewControllerDelegate.h"
#include "editor/OLFieldCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLIconImage.h"
#include "editor/OLQuickLookWindowController.h"
#include "platform/foundation/UserDefaults.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QUndoStack>

namespace {
constexpr int StatisticsType = 3;
constexpr int DoubleClickEditStatisticsAction = 42;
constexpr int RightClickDeleteStatisticsAction = 44;
const QString PwnedDetectionKey = QStringLiteral("OLPreferenceEnablePwnedDetection");

void postStatisticsAction(int action) {
    MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(action),
                                                        StatisticsType);
}

// The field cell that holds `object`, or null.
OLFieldCellView* cellHolding(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* cell = qobject_cast<OLFieldCellView*>(o))
            return cell;
    }
    return nullptr;
}
} // namespace

// The context menu's items, by the action each validates as.
void OLEntryViewController::buildFieldsMenu() {
    m_fieldsMenu = new QMenu(this);
    m_fieldsMenu->setObjectName(QStringLiteral("fieldsMenu"));
    // The object name is the action that validateFieldsMenu looks up, and the data keeps the plain
    // title so it can be put back after a field-specific one.
    const auto add = [this](const QString& action, const QString& title, std::function<void(int)> run) {
        QAction* item = m_fieldsMenu->addAction(title);
        item->setObjectName(action);
        item->setData(title);
        // The row is read when the item is triggered, not when the menu is built, so one set of
        // items serves whichever row m_menuRow names at that moment.
        connect(item, &QAction::triggered, this, [this, run = std::move(run)] { run(m_menuRow); });
    };
    add(QStringLiteral("copy"), tr("Copy"), [this](int row) { copyField(row); });
    add(QStringLiteral("launchField"), tr("Open"), [this](int row) { launchField(row); });
    add(QStringLiteral("toggleMasking"), tr("Show Field"), [this](int row) { toggleMasking(row); });
    add(QStringLiteral("showQuickLook"), tr("Magnify"), [this](int row) { showQuickLook(row); });
    add(QStringLiteral("reviewPassword"), tr("Review Password"), [this](int row) { reviewPassword(row); });
    m_fieldsMenu->addSeparator();
    add(QStringLiteral("insertRandomValue"), tr("Insert Random Value"), [this](int row) { insertRandomValue(row); });
    add(QStringLiteral("rightClickDeleteField"), tr("Delete Field"), [this](int row) { rightClickDeleteField(row); });
    // The table's own requests (a click beside the cells) go through the same menu.
    m_fieldsView->setMenu(m_fieldsMenu);
    // A row clicked in the table replaces m_menuRow. With none (-1) the row set by eventFilter
    // stays, and if that is -1 too, commandField falls back to the selected field.
    connect(m_fieldsMenu, &QMenu::aboutToShow, this, [this] {
        if (m_fieldsView->clickedRow() >= 0)
            m_menuRow = m_fieldsView->clickedRow();
        validateFieldsMenu();
    });
}

void OLEntryViewController::validateFieldsMenu() {
    for (QAction* item : m_fieldsMenu->actions()) {
        if (item->isSeparator())
            continue;
        const QString action = item->objectName();
        // validateMenuItem has no branch for copy, so its state is worked out here: enabled for a
        // non-empty value on the fields tab, otherwise greyed but still listed.
        if (action == QLatin1String("copy")) {
            const DMFieldPtr field =
                m_entry && selectedTabIndex() == 0 ? commandField(m_menuRow, nullptr) : DMFieldPtr();
            item->setEnabled(field && !field->value().isEmpty());
            continue;
        }
        const MenuItemValidation state = validateMenuItem(action, m_menuRow);
        item->setEnabled(state.enabled);
        item->setVisible(!state.hidden);
        // An empty title means no field-specific wording, so the plain one returns; otherwise a
        // title such as "Delete" plus a label would linger from the last row.
        item->setText(state.title.isEmpty() ? item->data().toString() : state.title);
    }
}

// Mouse events reach the innermost widget under the pointer first, so the filter goes on the cell
// and on the widgets nested in it, not on the cell alone.
void OLEntryViewController::watchCell(QWidget* cell) {
    // Installing again keeps one filter; parts a cell made since are added.
    cell->installEventFilter(this);
    for (QWidget* part : cell->findChildren<QWidget*>())
        part->installEventFilter(this);
}

// Turns double clicks and context menu requests inside a watched cell into actions on that cell's
// row. Returning true ends the event here.
bool OLEntryViewController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ContextMenu && type != QEvent::MouseButtonDblClick)
        return OLEditingViewController::eventFilter(watched, event);
    OLFieldCellView* cell = cellHolding(watched);
    // The row is found through the cell's field, not a stored number, so it still holds after rows
    // are added or moved. No cell gives -1, which leaves the event to the base class.
    const int row = cell ? m_fieldsModel->rowOfField(cell->objectValue().data()) : -1;
    if (row < 0)
        return OLEditingViewController::eventFilter(watched, event);
    if (type == QEvent::MouseButtonDblClick) {
        // A double click inside the text being typed into selects a word, as it should.
        const auto* text = qobject_cast<QLineEdit*>(watched);
        // A plain text edit gets its mouse events through its viewport, so the watched object is
        // the viewport and the editor is its parent. A line edit is watched directly.
        const auto* view = qobject_cast<QPlainTextEdit*>(watched ? watched->parent() : nullptr);
        const bool typing = m_editing && ((text && !text->isReadOnly()) || (view && !view->isReadOnly()));
        if (typing || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return OLEditingViewController::eventFilter(watched, event);
        doubleClickedField(row);
        return true;
    }
    // A right click on a cell: the fields menu for its row. While a value is typed into, its
    // own edit items come first.
    const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
    // The edit menu belongs to its text field, which a chosen item (Delete) may remove.
    QPointer<QMenu> standard;
    if (m_editing) {
        if (auto* text = qobject_cast<QLineEdit*>(watched); text && !text->isReadOnly())
            standard = text->createStandardContextMenu();
        else if (auto* view = qobject_cast<QPlainTextEdit*>(watched ? watched->parent() : nullptr);
                 view && !view->isReadOnly())
            standard = view->createStandardContextMenu(view->viewport()->mapFromGlobal(global));
    }
    // Must be set before either menu is validated or run, since both validateFieldsMenu and the
    // items' handlers read it.
    m_menuRow = row;
    m_fieldsView->selectRow(row);
    if (standard) {
        // The fields menu itself isn't shown on this path, so its aboutToShow doesn't fire and the
        // items have to be validated by hand before they are lent out.
        validateFieldsMenu();
        standard->addSeparator();
        // The actions are shared, not moved: m_fieldsMenu still owns them, so deleting the edit
        // menu leaves them intact.
        for (QAction* item : m_fieldsMenu->actions())
            standard->addAction(item);
        standard->exec(global);
        // If the chosen item removed the text field, the menu went with it and the pointer is now
        // null, which delete accepts.
        delete standard.data();
    } else {
        m_fieldsMenu->exec(global);
    }
    // exec returns after the chosen item has run, so the row is no longer needed. -1 means no
    // clicked row and sends commandField to the selection.
    m_menuRow = -1;
    return true;
}

void OLEntryViewController::rightClickDeleteField(int clickedRow) {
    removeField(clickedRow);
    postStatisticsAction(RightClickDeleteStatisticsAction);
}

// Edit mode comes first: a double click on a web address then edits it instead of opening it.
// Outside edit mode, web, email and phone fields go to launchField without consulting the copy
// preference.
void OLEntryViewController::doubleClickedField(int row) {
    const DMFieldPtr field = m_entry && row >= 0 ? m_fieldsModel->fieldAtRow(row) : DMFieldPtr();
    if (!field)
        return;
    if (m_editing) {
        // false puts the caret at the end of the value instead of selecting it all, so the next
        // key typed adds to the value and doesn't replace it.
        beginEditingValue(row, false);
        postStatisticsAction(DoubleClickEditStatisticsAction);
    } else if ((field->isURL() || field->isEmail() || field->isPhone())) {
        launchField(row);
    } else if (UserDefaults::standard().boolForKey(OLPreferenceCopyFieldsOnDoubleClickKey)) {
        copyField(row);
    }
}

// The edit flag is tested before the view flag, so an item with both set follows edit mode. A
// missing delegate doesn't block the item.
bool OLEntryViewController::validateEntryToolbarItem(bool activeOnEditOnly, bool activeOnViewOnly) const {
    if (!m_entry)
        return false;
    if (OLEditingViewControllerDelegate* owner = editingDelegate(); owner && owner->checkIfApplyingLargeChangeset())
        return false;
    if (activeOnEditOnly)
        return m_editing;
    if (activeOnViewOnly)
        return !m_editing;
    return true;
}

void OLEntryViewController::showQuickLook(int clickedRow) {
    const DMFieldPtr field = m_entry ? commandField(clickedRow, nullptr) : DMFieldPtr();
    if (!field || field->isNote() || field->value().isEmpty() || m_entry->type() == DMEntry::EntryTypeNote)
        return;
    // Assigning destroys the previous controller, so at most one is held at a time.
    m_quickLook = std::make_unique<OLQuickLookWindowController>();
    m_quickLook->setField(field);
    m_quickLook->showMagnified(window());
}

// Password review.

void OLEntryViewController::reviewPassword(int clickedRow) {
    int index = -1;
    const DMFieldPtr field = m_entry && selectedTabIndex() == 0 ? commandField(clickedRow, &index) : DMFieldPtr();
    if (!field || index < 0)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    // The question is due only while breach detection is off and the prompt hasn't been answered.
    // With detection on, or after an earlier answer, the review starts straight away.
    const bool promptDue =
        !defaults.boolForKey(PwnedDetectionKey) && !defaults.boolForKey(MVPasswordReviewConfirmUsePromptKey);
    if (!promptDue) {
        reviewPasswordAt(index);
        return;
    }
    MVMacAlertController alert = MVMacAlertController::alertWithHelpURLKey(
        OLPasswordReviewHelpURLKey, tr("Check Have I Been Pwned for breaches?"),
        tr("Besides checking your password for weakness, Keyloft can look for a match in Have I Been Pwned, an "
           "online database of hacked passwords, without ever sending your actual password. More information is "
           "available through Help.\n\nWould you like to check for breaches?"),
        MVMacAlertController::Informational);
    // Whatever the answer, the prompt is not shown again and the review runs.
    const auto answered = [this, index](bool check) {
        UserDefaults::standard().setBool(MVPasswordReviewConfirmUsePromptKey, true);
        // Has to be stored before the review starts, because reviewPasswordAt reads this key to
        // decide on the breach pass. Cancel leaves it off, so only the first pass runs.
        if (check)
            UserDefaults::standard().setBool(PwnedDetectionKey, true);
        reviewPasswordAt(index);
    };
    alert.addAction(MVAlertAction::actionWithTitle(tr("Check for Breaches"), MVAlertAction::Default,
                                                   [answered] { answered(true); }));
    alert.addAction(
        MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel, [answered] { answered(false); }));
    alert.presentAlert(window());
}

// Looks up field and cell afresh from the row and ends quietly unless they hold a non-empty
// password. The warnings load in one pass without the breach check and, if it is on, in a second
// pass with it.
void OLEntryViewController::reviewPasswordAt(int index) {
    const DMFieldPtr field = m_entry ? m_fieldsModel->fieldAtRow(index) : DMFieldPtr();
    OLFieldCellView* cell = field ? cellAt(index, OLFieldsTableView::ValueColumn) : nullptr;
    if (!cell || !field->isPassword() || field->value().isEmpty())
        return;
    // Made at the first review and kept, so the closed handler is connected once however many
    // reviews follow.
    if (!m_reviewWindow) {
        m_reviewWindow = new OLAutoCompleteWindowController(this);
        m_reviewWindow->setObjectName(QStringLiteral("passwordReviewWindow"));
        m_reviewWindow->passwordWarningsTable()->setAccessibleName(tr("Password review and warnings"));
        m_reviewWindow->passwordWarningsTable()->setAccessibleDescription(
            tr("Displaying password weakness warnings and (if enabled) checking the password against the Have I "
               "Been Pwned service for password breaches"));
        connect(m_reviewWindow, &OLAutoCompleteWindowController::closed, this, [this] {
            if (m_fieldsView->isVisible())
                m_fieldsView->setFocus();
        });
    }
    const bool breachCheckOn = UserDefaults::standard().boolForKey(PwnedDetectionKey);
    const QString password = field->value();
    // The warnings at once; with the breach check, its line says "Loading..." until it answers.
    m_suggestionLoader->setShowPwnedWarnings(false);
    // Rows arrive through a callback, and the cell may be gone by then. The guarded pointer is
    // null in that case and the rows are dropped.
    QPointer<OLFieldCellView> target(cell);
    m_suggestionLoader->loadPasswordRows(password, [this, target, breachCheckOn](const MVCompletionResults& rows) {
        if (target)
            m_reviewWindow->displayPasswordRows(target, OLAutoCompleteRows::PasswordReview, rows, breachCheckOn, false);
    });
    if (!breachCheckOn)
        return;
    // The loader's flag is raised around this one request and lowered right after, so the next
    // user of the loader finds it off.
    m_suggestionLoader->setShowPwnedWarnings(true);
    const QPointer<OLAutoCompleteWindowController> window(m_reviewWindow);
    m_suggestionLoader->loadPasswordRows(password, [window, target](const MVCompletionResults& rows) {
        // A review closed meanwhile stays closed.
        if (window && target && window->isVisible())
            window->displayPasswordRows(target, OLAutoCompleteRows::PasswordReview, rows, true, true);
    });
    m_suggestionLoader->setShowPwnedWarnings(false);
}

// The entry's icon.

void OLEntryViewController::showEntryIcon() {
    // Without an icon of its own the entry shows the tile drawn for its name.
    QString image = m_entry ? OLIconImage::imageNameForEntry(m_entry->image()) : QString();
    if (image.isEmpty() && m_entry)
        image = m_entry->name();
    m_iconButton->setIcon(m_entry ? QIcon(OLIconImage::imageNamed(image, 32)) : QIcon());
    m_iconButton->setEnabled(m_entry && m_editing);
}

// The selector is made on first use and reused. A choice comes back through
// selectedImageWithImageName, since this object is its delegate, and goes on to
// updateImageFileName.
void OLEntryViewController::iconButtonPushed() {
    if (!m_entry)
        return;
    if (!m_iconSelector) {
        m_iconSelector = new IconSelectorViewController(this);
        m_iconSelector->setIconSelectorDelegate(this);
    }
    m_iconSelector->showRelativeTo(m_iconButton);
}

void OLEntryViewController::selectedImageWithImageName(const QString& imageName) {
    updateImageFileName(imageName);
}

// Choosing the image already in use does nothing, so it neither counts as a change nor leaves an
// empty undo step.
void OLEntryViewController::updateImageFileName(const QString& imageName) {
    if (!m_entry || m_entry->image() == imageName)
        return;
    // The closures keep this entry, not m_entry, so undo and redo reach the entry that was changed
    // even after another one is shown.
    const DMEntryPtr entry = m_entry;
    const QString before = entry->image();
    const auto apply = [this, entry](const QString& name) {
        countChange();
        entry->setImage(name);
        if (entry == m_entry)
            showEntryIcon();
    };
    apply(imageName);
    pushCommand(
        tr("Edit Icon"), [apply, before] { apply(before); }, [apply, imageName] { apply(imageName); });
}
