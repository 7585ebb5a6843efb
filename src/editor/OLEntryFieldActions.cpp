// The fields table's context menu and the use of a field without editing it (copying,
// opening, showing or hiding it), double clicks on field rows, the entry toolbar items, the
// password review and the entry's icon.

#include "editor/OLEntryFieldActions.h"

#include "editor/OLEntryViewController.h"
#include "attachments/OLAttachmentsTabView.h"
#include "editor/MVAutoCompleteSuggestionLoader.h"
#include "editor/OLAutoCompleteRows.h"
#include "editor/OLAutoCompleteWindowController.h"
#include "editor/OLEditingViewControllerDelegate.h"
#include "editor/OLFieldCellRules.h"
#include "editor/OLFieldCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLIconImage.h"
#include "editor/OLQuickLookWindowController.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/UserDefaults.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QUndoStack>

namespace {
constexpr int StatisticsType = 3;
constexpr int DoubleClickEditStatisticsAction = 42;
constexpr int RightClickDeleteStatisticsAction = 44;
// Turns on the breach check in a password review; set when the user agrees to it in the review's
// prompt.
const QString PwnedDetectionKey = QStringLiteral("OLPreferenceEnablePwnedDetection");

void postStatisticsAction(int action) {
    MVStatisticsMessenger::sharedMessenger().postAction(action, StatisticsType);
}

// The field cell that holds `object`, or null.
OLFieldCellView* cellHolding(QObject* object) {
    // The walk starts at the object itself, so a cell is found from its own events as well as from
    // those of a part nested in it. A null object skips the loop.
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* cell = qobject_cast<OLFieldCellView*>(o))
            return cell;
    }
    return nullptr;
}

QString fieldLabelName(const DMField& field) {
    return field.type() ? field.type()->name() : QString();
}

// The address a field opens, or an invalid one for a field that opens nothing.
QUrl urlForField(const DMField& field) {
    if (field.isURL())
        return OLFieldCellRules::urlForValue(field.value());
    if (field.isEmail())
        return QUrl(QStringLiteral("mailto:%1").arg(field.value()));
    if (field.isPhone())
        return QUrl(QStringLiteral("tel://%1").arg(QString(field.value()).remove(QLatin1Char(' '))));
    return {};
}

// Passes the table's copy command on to the editor and declares no other command. It holds the
// editor by plain pointer, which works because its owner is a child of that editor.
class FieldsCopyResponder final : public OLTableViewResponder {
public:
    explicit FieldsCopyResponder(OLEntryViewController* editor) : m_editor(editor) {}
    Commands implementedCommands() const override { return CopyCommand; }
    void tableViewCopy(OLTableView* table, QObject*) override { m_editor->copyField(table->clickedRow()); }

private:
    OLEntryViewController* m_editor;
};
} // namespace

OLEntryFieldActions::OLEntryFieldActions(OLEntryViewController& view) : QObject(&view), m_view(view) {}

// Defined here, where the classes behind the owning pointers are complete, as deleting them
// requires.
OLEntryFieldActions::~OLEntryFieldActions() = default;

void OLEntryFieldActions::closeFieldWindows() {
    // The review window is only closed, since it is kept and used again; the magnifier is
    // destroyed, since showQuickLook makes a new one each time.
    if (m_reviewWindow)
        m_reviewWindow->close();
    m_quickLook.reset();
}

// The context menu's items, by the action each validates as.
void OLEntryFieldActions::buildFieldsMenu() {
    m_fieldsMenu = new QMenu(&m_view);
    m_fieldsMenu->setObjectName(QStringLiteral("fieldsMenu"));
    // Each item carries what validation needs: the action name as its object name, and its plain
    // title as data, to return to after a title made for one field.
    const auto add = [this](const QString& action, const QString& title, std::function<void(int)> run) {
        QAction* item = m_fieldsMenu->addAction(title);
        item->setObjectName(action);
        item->setData(title);
        // The row is read when the item is chosen, not when the menu is built, so one menu serves
        // every row. Whoever shows the menu must have set m_menuRow by then.
        connect(item, &QAction::triggered, this, [this, run = std::move(run)] { run(m_menuRow); });
    };
    add(QStringLiteral("copy"), tr("Copy"), [this](int row) { copyField(row); });
    add(QStringLiteral("launchField"), tr("Open"), [this](int row) { launchField(row); });
    add(QStringLiteral("toggleMasking"), tr("Show Field"), [this](int row) { toggleMasking(row); });
    add(QStringLiteral("showQuickLook"), tr("Magnify"), [this](int row) { showQuickLook(row); });
    add(QStringLiteral("reviewPassword"), tr("Review Password"), [this](int row) { reviewPassword(row); });
    m_fieldsMenu->addSeparator();
    add(QStringLiteral("insertRandomValue"), tr("Insert Random Value"),
        [this](int row) { m_view.insertRandomValue(row); });
    add(QStringLiteral("rightClickDeleteField"), tr("Delete Field"), [this](int row) { rightClickDeleteField(row); });
    // The table's own requests (a click beside the cells) go through the same menu.
    m_view.m_fieldsView->setMenu(m_fieldsMenu);
    // A negative clicked row leaves m_menuRow as the event filter set it. Validation waits for
    // this moment because titles and states depend on the row, its value and the editing mode.
    connect(m_fieldsMenu, &QMenu::aboutToShow, this, [this] {
        if (m_view.m_fieldsView->clickedRow() >= 0)
            m_menuRow = m_view.m_fieldsView->clickedRow();
        validateFieldsMenu();
    });
}

void OLEntryFieldActions::validateFieldsMenu() {
    for (QAction* item : m_fieldsMenu->actions()) {
        if (item->isSeparator())
            continue;
        const QString action = item->objectName();
        // Copy is decided here because validateMenuItem has no case for it. It keeps its title and
        // stays visible, and is only greyed out when the row has no value to copy.
        if (action == QLatin1String("copy")) {
            const DMFieldPtr field = m_view.m_entry && m_view.selectedTabIndex() == 0
                                         ? m_view.commandField(m_menuRow, nullptr)
                                         : DMFieldPtr();
            item->setEnabled(field && !field->value().isEmpty());
            continue;
        }
        const MenuItemValidation state = validateMenuItem(action, m_menuRow);
        item->setEnabled(state.enabled);
        item->setVisible(!state.hidden);
        // An item keeps the text set for the last row, so without a new title the plain one has to
        // be put back: "Open" instead of the name of a field shown before.
        item->setText(state.title.isEmpty() ? item->data().toString() : state.title);
    }
}

void OLEntryFieldActions::watchCell(QWidget* cell) {
    // Installing again keeps one filter; parts a cell made since are added.
    cell->installEventFilter(this);
    // The search goes through all levels, which matters for multi-line texts: their mouse events
    // go to the viewport inside them, not to the text widget itself.
    for (QWidget* part : cell->findChildren<QWidget*>())
        part->installEventFilter(this);
}

// Handles double clicks and context menu requests on field cells. Returning true ends the event
// here; other events, and clicks that belong to no row, go on to the widget as usual.
bool OLEntryFieldActions::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ContextMenu && type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    OLFieldCellView* cell = cellHolding(watched);
    // The row is looked up from the cell's field at the time of the event, so rows added or
    // removed since the cell was made do not lead to the wrong one.
    const int row = cell ? m_view.m_fieldsModel->rowOfField(cell->objectValue().data()) : -1;
    if (row < 0)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::MouseButtonDblClick) {
        // A double click inside the text being typed into selects a word, as it should.
        const auto* text = qobject_cast<QLineEdit*>(watched);
        // A plain text edit gets its clicks through its viewport, so the text is the parent of the
        // watched object, while a line edit is the watched object itself.
        const auto* view = qobject_cast<QPlainTextEdit*>(watched ? watched->parent() : nullptr);
        // A read-only text does not count as typing, even in editing mode, so a double click on it
        // still reaches doubleClickedField.
        const bool typing = m_view.m_editing && ((text && !text->isReadOnly()) || (view && !view->isReadOnly()));
        if (typing || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return QObject::eventFilter(watched, event);
        doubleClickedField(row);
        return true;
    }
    // A right click on a cell: the fields menu for its row. While a value is typed into, its
    // own edit items come first.
    const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
    // The edit menu belongs to its text field, which a chosen item (Delete) may remove.
    QPointer<QMenu> standard;
    // The standard menu is made only for a text that can be changed. Otherwise the pointer stays
    // null and the fields menu is shown alone.
    if (m_view.m_editing) {
        if (auto* text = qobject_cast<QLineEdit*>(watched); text && !text->isReadOnly())
            standard = text->createStandardContextMenu();
        else if (auto* view = qobject_cast<QPlainTextEdit*>(watched ? watched->parent() : nullptr);
                 view && !view->isReadOnly())
            standard = view->createStandardContextMenu(view->viewport()->mapFromGlobal(global));
    }
    // Set before either menu opens, because the chosen item reads the row while exec is still
    // running. Selecting the row shows the user which field the menu is for.
    m_menuRow = row;
    m_view.m_fieldsView->selectRow(row);
    if (standard) {
        // Here the fields menu itself never opens, so its aboutToShow signal does not come and its
        // items have to be validated by hand.
        validateFieldsMenu();
        standard->addSeparator();
        // Adding an existing action shares it without taking ownership, so the fields menu keeps
        // its items when the standard menu is deleted.
        for (QAction* item : m_fieldsMenu->actions())
            standard->addAction(item);
        standard->exec(global);
        // If the chosen item removed the text field, the menu went with it and the pointer is null
        // by now; deleting null does nothing.
        delete standard.data();
    } else {
        m_fieldsMenu->exec(global);
    }
    // The chosen action has run by the time exec returns, so the row can be dropped and a later
    // menu does not act on it by mistake.
    m_menuRow = -1;
    return true;
}

void OLEntryFieldActions::rightClickDeleteField(int clickedRow) {
    m_view.removeField(clickedRow);
    postStatisticsAction(RightClickDeleteStatisticsAction);
}

// Does one thing by mode and type: in editing mode it edits the value, otherwise it opens an
// address, and it copies any other field only if the preference asks for it. A negative row gives
// no field and does nothing.
void OLEntryFieldActions::doubleClickedField(int row) {
    const DMFieldPtr field = m_view.m_entry && row >= 0 ? m_view.m_fieldsModel->fieldAtRow(row) : DMFieldPtr();
    if (!field)
        return;
    if (m_view.m_editing) {
        m_view.beginEditingValue(row, false);
        postStatisticsAction(DoubleClickEditStatisticsAction);
    } else if ((field->isURL() || field->isEmail() || field->isPhone())) {
        // This branch comes before the copy preference, so web, mail and phone fields are not
        // copied by a double click even when that preference is on.
        launchField(row);
    } else if (UserDefaults::standard().boolForKey(OLPreferenceCopyFieldsOnDoubleClickKey)) {
        copyField(row);
    }
}

// No entry, or a large changeset being applied, disables the item whatever its flags. After that
// the edit-only flag is tested first, so with both flags set the item is on during editing; with
// neither it is on in both modes.
bool OLEntryFieldActions::validateEntryToolbarItem(bool activeOnEditOnly, bool activeOnViewOnly) const {
    if (!m_view.m_entry)
        return false;
    if (OLEditingViewControllerDelegate* owner = m_view.editingDelegate();
        owner && owner->checkIfApplyingLargeChangeset())
        return false;
    if (activeOnEditOnly)
        return m_view.m_editing;
    if (activeOnViewOnly)
        return !m_view.m_editing;
    return true;
}

void OLEntryFieldActions::showQuickLook(int clickedRow) {
    const DMFieldPtr field = m_view.m_entry ? m_view.commandField(clickedRow, nullptr) : DMFieldPtr();
    // Notes are left out both as single fields and as whole entries of the note type.
    if (!field || field->isNote() || field->value().isEmpty() || m_view.m_entry->type() == DMEntry::EntryTypeNote)
        return;
    // Assigning a new controller destroys the one before, so at most one magnifier exists for an
    // editor.
    m_quickLook = std::make_unique<OLQuickLookWindowController>();
    m_quickLook->setField(field);
    m_quickLook->showMagnified(m_view.window());
}

// Password review.

void OLEntryFieldActions::reviewPassword(int clickedRow) {
    // Filled in by commandField with the row it settled on. It stays -1 when there is none, which
    // the check below catches.
    int index = -1;
    const DMFieldPtr field =
        m_view.m_entry && m_view.selectedTabIndex() == 0 ? m_view.commandField(clickedRow, &index) : DMFieldPtr();
    if (!field || index < 0)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    // The question is asked only while the breach check is off and has not been answered before.
    // Check on: review at once with it. Check off but answered: review at once without it.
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
        if (check)
            UserDefaults::standard().setBool(PwnedDetectionKey, true);
        reviewPasswordAt(index);
    };
    alert.addAction(MVAlertAction::actionWithTitle(tr("Check for Breaches"), MVAlertAction::Default,
                                                   [answered] { answered(true); }));
    alert.addAction(
        MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel, [answered] { answered(false); }));
    alert.presentAlert(m_view.window());
}

// Works from the row and looks the field up again, because the table may have changed while the
// alert was open. A row that no longer shows a password with a value ends the review without a
// message.
void OLEntryFieldActions::reviewPasswordAt(int index) {
    const DMFieldPtr field = m_view.m_entry ? m_view.m_fieldsModel->fieldAtRow(index) : DMFieldPtr();
    OLFieldCellView* cell = field ? m_view.cellAt(index, OLFieldsTableView::ValueColumn) : nullptr;
    if (!cell || !field->isPassword() || field->value().isEmpty())
        return;
    // The window is made on first use and kept, so the connection below is made once and repeated
    // reviews do not pile up handlers.
    if (!m_reviewWindow) {
        m_reviewWindow = new OLAutoCompleteWindowController(&m_view);
        m_reviewWindow->setObjectName(QStringLiteral("passwordReviewWindow"));
        m_reviewWindow->passwordWarningsTable()->setAccessibleName(tr("Password review and warnings"));
        m_reviewWindow->passwordWarningsTable()->setAccessibleDescription(
            tr("Displaying password weakness warnings and (if enabled) checking the password against the Have I "
               "Been Pwned service for password breaches"));
        connect(m_reviewWindow, &OLAutoCompleteWindowController::closed, this, [this] {
            if (m_view.m_fieldsView->isVisible())
                m_view.m_fieldsView->setFocus();
        });
    }
    // Read once, so the two loads and what the window shows agree even if the preference changes
    // in between.
    const bool breachCheckOn = UserDefaults::standard().boolForKey(PwnedDetectionKey);
    const QString password = field->value();
    // The warnings at once; with the breach check, its line says "Loading..." until it answers.
    m_view.m_suggestionLoader->setShowPwnedWarnings(false);
    // Rows may arrive after a reload has replaced the cells. The guarded pointer is then null and
    // the answer is dropped.
    QPointer<OLFieldCellView> target(cell);
    m_view.m_suggestionLoader->loadPasswordRows(password, [this, target,
                                                           breachCheckOn](const MVCompletionResults& rows) {
        // The last two arguments tell the window whether a breach check belongs to the review and
        // whether its result is in: true and false here while it is under way, true and true in
        // the second answer.
        if (target)
            m_reviewWindow->displayPasswordRows(target, OLAutoCompleteRows::PasswordReview, rows, breachCheckOn, false);
    });
    // Without the breach check the first answer is already complete.
    if (!breachCheckOn)
        return;
    m_view.m_suggestionLoader->setShowPwnedWarnings(true);
    const QPointer<OLAutoCompleteWindowController> window(m_reviewWindow);
    m_view.m_suggestionLoader->loadPasswordRows(password, [window, target](const MVCompletionResults& rows) {
        // A review closed meanwhile stays closed.
        if (window && target && window->isVisible())
            window->displayPasswordRows(target, OLAutoCompleteRows::PasswordReview, rows, true, true);
    });
    // Switched off right after the request and not in its answer, so other requests through the
    // same loader do not start with the breach check on.
    m_view.m_suggestionLoader->setShowPwnedWarnings(false);
}

// The entry's icon.

void OLEntryFieldActions::showEntryIcon() {
    // Without an icon of its own the entry shows the tile drawn for its name.
    QString image = m_view.m_entry ? OLIconImage::imageNameForEntry(m_view.m_entry->image()) : QString();
    if (image.isEmpty() && m_view.m_entry)
        image = m_view.m_entry->name();
    // Without an entry an empty icon clears the button, so the picture of the entry shown before
    // does not stay behind.
    m_view.m_iconButton->setIcon(m_view.m_entry ? QIcon(OLIconImage::imageNamed(image, 32)) : QIcon());
    // Depends on the editing mode as well as the entry, which is why setIsEditing calls this
    // method after it has changed the mode.
    m_view.m_iconButton->setEnabled(m_view.m_entry && m_view.m_editing);
}

void OLEntryFieldActions::iconButtonPushed() {
    if (!m_view.m_entry)
        return;
    // Made on first use and kept. The choice comes back through selectedImageWithImageName, which
    // hands it to updateImageFileName.
    if (!m_iconSelector) {
        m_iconSelector = new IconSelectorViewController(&m_view);
        m_iconSelector->setIconSelectorDelegate(this);
    }
    m_iconSelector->showRelativeTo(m_view.m_iconButton);
}

void OLEntryFieldActions::selectedImageWithImageName(const QString& imageName) {
    updateImageFileName(imageName);
}

void OLEntryFieldActions::updateImageFileName(const QString& imageName) {
    // Choosing the icon already in use is no change, so it adds neither a count nor an undo step.
    if (!m_view.m_entry || m_view.m_entry->image() == imageName)
        return;
    const DMEntryPtr entry = m_view.m_entry;
    // Read before the new name is applied, or undo would put the new icon back.
    const QString before = entry->image();
    // One function serves the first change, undo and redo. It counts each time, because an undo
    // also leaves something to save: a change and its undo count 2. The entry is captured, so a
    // later undo reaches the right one, and the icon is redrawn only if that entry is still shown.
    const auto apply = [this, entry](const QString& name) {
        m_view.countChange();
        entry->setImage(name);
        if (entry == m_view.m_entry)
            showEntryIcon();
    };
    apply(imageName);
    m_view.pushCommand(
        tr("Edit Icon"), [apply, before] { apply(before); }, [apply, imageName] { apply(imageName); });
}

void OLEntryFieldActions::installFieldsCopyResponder() {
    m_fieldsResponder = std::make_unique<FieldsCopyResponder>(&m_view);
    // The table is given a plain pointer, so the member has to keep the responder alive for as
    // long as the table may call it.
    m_view.m_fieldsView->setResponder(m_fieldsResponder.get());
}

// Answers whether something was put on the clipboard. On false the clipboard has not been touched.
bool OLEntryFieldActions::copyField(int clickedRow) {
    const DMFieldPtr field = m_view.m_entry ? m_view.commandField(clickedRow, nullptr) : DMFieldPtr();
    if (!field || field->value().isEmpty())
        return false;
    QString text = field->value();
    // Outside editing a one-time password field copies its current code; during editing it copies
    // the stored value, which is what the user is working on. If no code can be made, nothing is
    // copied rather than the stored value in its place.
    if (field->isTOTP() && !m_view.m_editing) {
        const std::optional<QString> code = field->currentTOTPCode();
        if (!code)
            return false;
        text = *code;
    }
    (m_eraseboard ? *m_eraseboard : MVEraseboard::sharedEraseboard()).setString(text);
    return true;
}

void OLEntryFieldActions::launchField(int clickedRow) {
    const DMFieldPtr field = m_view.m_entry ? m_view.commandField(clickedRow, nullptr) : DMFieldPtr();
    if (!field || field->isBlank())
        return;
    // The type is checked before an address is built, so a field that opens nothing is told apart
    // in the log from an address that is refused.
    if (!field->isURL() && !field->isEmail() && !field->isPhone()) {
        qCInfo(lcEditor) << "No URL launch behavior available for selected field";
        return;
    }
    const QUrl url = urlForField(*field);
    if (!url.isValid())
        return;
    // The handler opens only web and mail addresses: a phone number's tel address is refused.
    if (!MVBundledURLHandler::isOpenableURL(url)) {
        // Only the scheme is logged, which keeps the field's value out of the log.
        qCInfo(lcEditor) << "The field's address is not opened:" << url.scheme();
        return;
    }
    (m_urlHandler ? *m_urlHandler : MVBundledURLHandler::sharedHandler()).openURL(url);
}

bool OLEntryFieldActions::isShownMasked(const DMField* field) const {
    if (!field)
        return false;
    // A choice made for the single field wins; without one, a masked field is hidden unless
    // protected fields are shown. With protected fields shown, a password is visible, but after
    // being hidden by itself it stays hidden.
    return m_view.m_maskingOverrides.value(field, field->isMasked() && !m_view.m_showProtectedFields);
}

// Flips what the user sees now, not the field's type: a hidden password gets the override false
// and becomes readable, and the next call stores true. The override and the field's own display
// state are set together before the reload draws the cells from them.
void OLEntryFieldActions::toggleMasking(int clickedRow) {
    int index = -1;
    const DMFieldPtr field = m_view.m_entry ? m_view.commandField(clickedRow, &index) : DMFieldPtr();
    if (!field || index < 0)
        return;
    const bool masked = !isShownMasked(field.data());
    m_view.m_maskingOverrides.insert(field.data(), masked);
    field->setDisplayedMasked(masked);
    m_view.reloadFieldsKeepingSelection();
    updateMaskingSummary();
}

// Brings the setting for all fields in line with the single ones. With two hidden passwords,
// showing one leaves a masked field and changes nothing; showing the second leaves none, so the
// setting turns on and the menu offers to hide them all. Needs an entry, which toggleMasking has
// checked.
void OLEntryFieldActions::updateMaskingSummary() {
    bool anyMasked = false;
    for (const DMFieldPtr& field : m_view.m_entry->fields())
        anyMasked = anyMasked || isShownMasked(field.data());
    // Stored without announcing it: the fields keep their own state.
    if (anyMasked && m_view.m_showProtectedFields) {
        m_view.m_showProtectedFields = false;
        m_allFieldsUnmasked = false;
    } else if (!anyMasked && !m_view.m_showProtectedFields) {
        m_view.m_showProtectedFields = true;
        m_allFieldsUnmasked = true;
    }
}

void OLEntryFieldActions::toggleAllMaskedFields() {
    // Goes through the setter, unlike updateMaskingSummary, because here the fields are meant to
    // follow. The second flag is copied afterwards, so it takes the new value.
    m_view.setShowProtectedFields(!m_view.m_showProtectedFields);
    m_allFieldsUnmasked = m_view.m_showProtectedFields;
}

// Decides title, state and visibility by action name. The field is null without an entry or away
// from the first tab, so items that need one come out disabled. An empty title tells
// validateFieldsMenu to use the item's plain one.
OLEntryFieldActions::MenuItemValidation OLEntryFieldActions::validateMenuItem(const QString& action,
                                                                              int clickedRow) const {
    MenuItemValidation result;
    const DMFieldPtr target =
        m_view.m_entry && m_view.selectedTabIndex() == 0 ? m_view.commandField(clickedRow, nullptr) : DMFieldPtr();
    if (action == QLatin1String("toggleAllMaskedFields")) {
        if (m_view.m_entry)
            result.title = m_view.m_showProtectedFields ? tr("Hide All Masked Fields") : tr("Show All Masked Fields");
        result.enabled = bool(m_view.m_entry);
    } else if (action == QLatin1String("toggleMasking")) {
        if (target) {
            const bool masked = isShownMasked(target.data());
            // The title and image name what the choice will do, not the present state: a hidden
            // field of a type called Password gives "Show Password" with the unmasked eye.
            result.title = (masked ? tr("Show %1") : tr("Hide %1")).arg(fieldLabelName(*target));
            result.image = masked ? QStringLiteral("UnmaskedEye") : QStringLiteral("MaskedEye");
        }
        result.enabled = target && !target->value().isEmpty() && !m_view.m_editing;
        result.hidden = !result.enabled;
    } else if (action == QLatin1String("launchField")) {
        if (target)
            result.title = target->isEmail()   ? tr("Compose Email")
                           : target->isPhone() ? tr("Dial Number")
                                               : tr("Open %1").arg(fieldLabelName(*target));
        // Only what the address handler opens: tel addresses are refused, so Dial Number stays off.
        result.enabled = !m_view.m_editing && target && !target->isBlank() &&
                         MVBundledURLHandler::isOpenableURL(urlForField(*target));
        // An item that could not open anything is taken out of the menu rather than greyed out.
        result.hidden = !result.enabled;
    } else if (action == QLatin1String("showEntryInfoWindow")) {
        result.enabled = bool(m_view.m_entry);
    } else if (action == QLatin1String("addFieldOrAttachment")) {
        result.title = m_view.addFieldOrAttachmentTitle();
        result.enabled = m_view.m_editing;
    } else if (action == QLatin1String("removeFieldOrAttachments")) {
        // The same command removes fields or attachments, so the editor supplies both the wording
        // and the state.
        result.title = m_view.removeFieldOrAttachmentsTitle();
        result.enabled = m_view.canRemoveFieldOrAttachments();
    } else if (action == QLatin1String("addRandomField") || action == QLatin1String("addFieldOfType") ||
               action == QLatin1String("addNewLabel") || action == QLatin1String("attemptedToPasteOnAttachmentsTab")) {
        // On whatever the entry, the row or the mode.
        result.enabled = true;
    } else if (action == QLatin1String("insertRandomValue")) {
        result.enabled = m_view.m_editing;
        result.hidden = !m_view.m_editing;
    } else if (action == QLatin1String("rightClickDeleteField")) {
        if (target)
            result.title = tr("Delete %1").arg(fieldLabelName(*target));
        result.enabled = m_view.m_editing;
        result.hidden = !m_view.m_editing;
    } else if (action == QLatin1String("showQuickLook")) {
        if (target)
            result.title = tr("Magnify %1").arg(fieldLabelName(*target));
        // The same conditions as in showQuickLook; if the two drift apart, an enabled item would
        // do nothing when chosen. When it does not apply, the item is greyed out but not hidden
        // here.
        result.enabled = target && m_view.m_entry->type() != DMEntry::EntryTypeNote && !target->isNote() &&
                         !target->value().isEmpty();
    } else if (action == QLatin1String("reviewPassword")) {
        // Matches what reviewPasswordAt demands of the field, so the item is offered only where a
        // review can open.
        result.enabled = target && !target->value().isEmpty() && target->isPassword();
        result.hidden = !result.enabled;
    } else if (action == QLatin1String("changeTypeByPopupButton")) {
        result.enabled = m_view.m_editing;
    } else if (action == QLatin1String("copyAttachments") || action == QLatin1String("showAttachments") ||
               action == QLatin1String("exportAttachments")) {
        result.enabled = !m_view.attachmentsTab()->attachmentSet().isEmpty();
        result.hidden = !result.enabled;
    } else if (action == QLatin1String("removeAttachments")) {
        // Removing also needs editing mode, while copying, showing and exporting leave the entry
        // as it is and work in both modes.
        result.enabled = m_view.m_editing && !m_view.attachmentsTab()->attachmentSet().isEmpty();
        result.hidden = !result.enabled;
    }
    return result;
}
