/*
 * Runs a sheet that edits the name and icon of one category, with an undo history of its own. The
 * dialog is built on first use by window(); beginSheet() resets and shows it, and either dismiss()
 * or cancel() leads to endSheet(), which passes 1 or 0 to the caller's callback. A chosen icon
 * goes to the category at once, while a typed name stays in the field until dismiss(). Name edits
 * become undo steps when editing ends, icon choices when they are made.
 */
#include "editor/OLEditCategorySheetController.h"

#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "editor/OLIconImage.h"
#include "editor/OLSheetPresentation.h"
#include "editor/OLUndoValueCommand.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {
constexpr int IconButtonSize = 48;
} // namespace

OLEditCategorySheetController::OLEditCategorySheetController(QObject* parent)
    : QObject(parent), m_undoStack(new QUndoStack(this)) {}

// The dialog is created without a parent, so it is deleted here; deleting null does nothing if it
// was never built.
OLEditCategorySheetController::~OLEditCategorySheetController() {
    delete m_window;
}

QDialog* OLEditCategorySheetController::window() {
    if (m_window)
        return m_window;
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("EditCategorySheet"));
    m_window->setWindowTitle(tr("Category"));
    m_nameField = new QLineEdit(m_window);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setPlaceholderText(tr("Category Name"));
    // QLineEdit has no signal for the start of editing, so eventFilter() watches for the focus
    // coming in.
    m_nameField->installEventFilter(this);
    connect(m_nameField, &QLineEdit::editingFinished, this, &OLEditCategorySheetController::controlTextDidEndEditing);
    m_categoryIconButton = new QToolButton(m_window);
    m_categoryIconButton->setObjectName(QStringLiteral("categoryIconButton"));
    m_categoryIconButton->setToolTip(tr("Choose Icon"));
    m_categoryIconButton->setIconSize({IconButtonSize, IconButtonSize});
    m_categoryIconButton->setAutoRaise(true);
    connect(m_categoryIconButton, &QToolButton::clicked, this, &OLEditCategorySheetController::iconButtonPushed);

    auto* buttons = new QDialogButtonBox(m_window);
    QPushButton* cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_dismissButton = buttons->addButton(tr("Save Category"), QDialogButtonBox::AcceptRole);
    m_dismissButton->setObjectName(QStringLiteral("dismissButton"));
    m_dismissButton->setDefault(true);
    connect(m_dismissButton, &QPushButton::clicked, this, &OLEditCategorySheetController::dismiss);
    connect(cancelButton, &QPushButton::clicked, this, &OLEditCategorySheetController::cancel);
    // Escape and the close button cancel.
    connect(m_window, &QDialog::rejected, this, &OLEditCategorySheetController::cancel);

    // Undo and Redo in the sheet act on its own history.
    QAction* undo = m_undoStack->createUndoAction(m_window, tr("Undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_undoStack->createRedoAction(m_window, tr("Redo"));
    redo->setShortcut(QKeySequence::Redo);
    // The actions sit in no menu or button; without being added to a widget their shortcuts would
    // not work.
    m_window->addActions({undo, redo});

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Name:"), m_window));
    row->addWidget(m_nameField, 1);
    row->addWidget(m_categoryIconButton);
    auto* layout = new QVBoxLayout(m_window);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Must come after all the widgets are made, because it uses them without checking.
    updateInterface();
    return m_window;
}

// The comma operator builds the dialog first, so the field exists even when this is the first call
// on the controller.
QLineEdit* OLEditCategorySheetController::nameField() {
    return window(), m_nameField;
}
QPushButton* OLEditCategorySheetController::dismissButton() {
    return window(), m_dismissButton;
}
QToolButton* OLEditCategorySheetController::categoryIconButton() {
    return window(), m_categoryIconButton;
}

void OLEditCategorySheetController::setCategory(const DMCategoryPtr& category) {
    m_category = category;
    // Before the dialog exists there is nothing to refresh; window() fills it in when it builds
    // it.
    if (m_window)
        updateInterface();
}

void OLEditCategorySheetController::setEditingMode(int mode) {
    if (mode == m_editingMode)
        return;
    m_editingMode = mode;
    if (m_window)
        updateInterface();
}

// Overwrites the name field with the category's name, so text typed but not yet saved is lost.
// Without a category the field becomes empty.
void OLEditCategorySheetController::updateInterface() {
    m_dismissButton->setText(m_editingMode == CreateMode ? tr("Create Category") : tr("Save Category"));
    m_nameField->setText(m_category ? m_category->name() : QString());
    showIcon();
}

void OLEditCategorySheetController::showIcon() {
    const QString image = m_category ? m_category->image() : QString();
    // The default image stands in for an empty one in the button only; the category's own image
    // stays empty.
    const QString name = OLIconImage::imageNameForEntry(image.isEmpty() ? DMCategory::DefaultImage : image);
    m_categoryIconButton->setIcon(OLIconImage::imageNamed(name, IconButtonSize));
}

void OLEditCategorySheetController::beginSheet(QWidget* parent, std::function<void(int)> ended) {
    QDialog* sheet = window();
    m_ended = std::move(ended);
    // The undo commands act on whatever category is set when they run, so steps from an earlier
    // sheet must not survive into this one. The name is filled in before the focus is set, because
    // the focus coming in records the text as the start for undo.
    m_undoStack->clear();
    m_categoryNameUndoText.reset();
    updateInterface();
    OLSheetPresentation::beginSheet(sheet, parent);
    m_nameField->setFocus();
    m_nameField->selectAll();
}

void OLEditCategorySheetController::endSheet(int returnCode) {
    m_undoStack->clear();
    // If closing the sheet ends editing in the name field, controlTextDidEndEditing() then finds
    // no start text and pushes nothing.
    m_categoryNameUndoText.reset();
    if (m_iconSelector)
        m_iconSelector->close();
    OLSheetPresentation::endSheet(m_window, returnCode);
    // m_ended is emptied before the call, so a second or nested endSheet() does not report twice,
    // and the callback can begin a new sheet without its own callback being wiped.
    if (auto ended = std::exchange(m_ended, {}))
        ended(returnCode);
}

// A new category is saved even unchanged: it is not in the database yet.
void OLEditCategorySheetController::dismiss() {
    if (!m_category)
        return endSheet(0);
    m_category->setName(nameField()->text());
    // An existing category without changes skips the save and still ends the sheet with 1.
    if (m_category->isDirty() || m_category->isNewRecord()) {
        try {
            m_category->setDirty(true);
            m_category->saveWithoutAssociations();
        } catch (const DataModelException& failure) {
            qCWarning(lcEditor).noquote() << "Could not save a category:" << failure.what();
            MVMacAlertController alert(tr("The category could not be saved."), tr("Please try again."),
                                       MVMacAlertController::Warning);
            alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
            alert.presentAlert(m_window);
            return; // the sheet stays open with the user's choices
        }
    }
    endSheet(1);
}

void OLEditCategorySheetController::cancel() {
    if (m_nameField)
        m_nameField->setText(m_category ? m_category->name() : QString());
    endSheet(0);
}

// The icon -----------------------------------------------------------------------------------

void OLEditCategorySheetController::iconButtonPushed() {
    // Closes a selector left from an earlier click before another is made. The new one has the
    // sheet as its parent and is destroyed with it at the latest.
    if (m_iconSelector)
        m_iconSelector->close();
    m_iconSelector = new IconSelectorViewController(window());
    m_iconSelector->setIconSelectorDelegate(this);
    m_iconSelector->showRelativeTo(m_categoryIconButton);
}

void OLEditCategorySheetController::selectedImageWithImageName(const QString& imageName) {
    if (QWidget* focus = window()->focusWidget())
        focus->clearFocus(); // ends typing in the name field
    // Runs after the focus is cleared, so a name edit in progress is already on the stack and Undo
    // takes back the icon first, then the name.
    setCategoryImageName(imageName);
    m_nameField->setFocus();
}

void OLEditCategorySheetController::setCategoryImageName(const QString& name) {
    if (!m_category)
        return;
    // Used for the first change and for undo and redo. It reads m_category when it runs, not when
    // the step is made.
    auto apply = [this](const QVariant& value) {
        if (m_category)
            m_category->setImage(value.toString());
        if (m_window)
            showIcon();
    };
    const QString old = m_category->image();
    apply(name);
    // QUndoStack runs a command's redo() as it is pushed, so apply has to bear being repeated with
    // the same name.
    m_undoStack->push(new OLUndoValueCommand(tr("Edit Icon"), old, name, apply));
}

// The name ------------------------------------------------------------------------------------

void OLEditCategorySheetController::controlTextDidBeginEditing() {
    m_categoryNameUndoText = nameField()->text();
}

void OLEditCategorySheetController::controlTextDidEndEditing() {
    if (!m_categoryNameUndoText)
        return;
    // Taking the start text out makes one step per edit: Return and the later loss of focus can
    // both report the end, and the second finds nothing. Changing "Work" to "Home" gives a single
    // step from one to the other, however many keys were typed.
    const QString before = *std::exchange(m_categoryNameUndoText, std::nullopt);
    const QString now = nameField()->text();
    if (before == now)
        return;
    auto apply = [this](const QVariant& value) { m_nameField->setText(value.toString()); };
    m_undoStack->push(new OLUndoValueCommand(tr("Edit Name"), before, now, apply));
}

bool OLEditCategorySheetController::eventFilter(QObject* watched, QEvent* event) {
    // A start text that is still held is kept, so undo goes back to the beginning of the edit. The
    // event is passed on, and the field handles its focus as usual.
    if (watched == m_nameField && event->type() == QEvent::FocusIn && !m_categoryNameUndoText)
        controlTextDidBeginEditing();
    return QObject::eventFilter(watched, event);
}
