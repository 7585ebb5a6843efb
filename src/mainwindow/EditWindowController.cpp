#include "mainwindow/EditWindowController.h"

#include "util/ApplicationDelegate.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMPasteboard.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowImportExport.h"
#include "mainwindow/EditWindowSync.h"
#include "mainwindow/EntryCommands.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "editor/MVEntryInfoPanelController.h"
#include "platform/corekeyloft/MVSession.h"
#include "mainwindow/MainWindowPasteboard.h"
#include "mainwindow/MainWindowSearch.h"
#include "mainwindow/MainWindowToolbar.h"
#include "mainwindow/MainWindowValidation.h"
#include "platform/desktop/NamedPasteboard.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLNoteViewController.h"
#include "editor/OLQuickLookWindowController.h"
#include "controls/OLTableView.h"
#include "controls/OLTitleBarAccessoryViewController.h"
#include "mainwindow/SyncStatusButton.h"
#include "mainwindow/ToolbarItems.h"
#include "platform/foundation/UserDefaults.h"
#include "mainwindow/WindowFrameAutosave.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
QWidget* makePlaceholder(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

EditWindowController::EditWindowController(QObject* parent)
    : WindowController(QStringLiteral("EditWindowController"), parent), m_sync(new EditWindowSync(this)),
      m_menus(std::make_unique<EditWindowMenus>(*this)), m_banners(std::make_unique<EditWindowBanners>(*this)),
      m_toolbarCommands(std::make_unique<EditWindowToolbarCommands>(*this)) {}

EditWindowController::~EditWindowController() = default;

void EditWindowController::loadContent() {
    m_content = std::make_unique<EditWindowContent>();
    m_commands = new EntryCommands(m_content.get(), this);
    m_commands->setWindow(window());
    m_pasteboard = new MainWindowPasteboard(m_content.get(), m_commands, this);
    m_pasteboard->setWindow(window());
    m_importExport = new EditWindowImportExport(m_content.get(), window(), this);
    m_importExport->setDocument(m_document);
    connect(m_pasteboard, &MainWindowPasteboard::pasteboardChanged, this, &EditWindowController::validateToolbar);
    // The user's own toolbar set when there is one, else the default set for the database's age.
    QStringList toolbarItems = UserDefaults::standard().value(ToolbarItemsKey).toStringList();
    if (toolbarItems.isEmpty())
        toolbarItems = ToolbarItems::defaultItemIdentifiers(UserDefaults::standard().stringForKey(OLSetupVersionKey));
    m_toolbar = new MainWindowToolbar(toolbarItems, m_content->searchField(), window());
    mainWindow()->addToolBar(m_toolbar->toolBar());
    // The sync status sits at the right end of the window's status bar.
    m_syncStatusButton = new SyncStatusButton(mainWindow());
    m_syncStatusButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mainWindow()->statusBar()->addPermanentWidget(m_syncStatusButton);
    m_syncStatusButton->setVisible(!keyloftCloudStatusHidden());
    connect(m_syncStatusButton, &SyncStatusButton::setupSyncKeyRequested, this,
            &EditWindowController::setupSyncKeyRequested);
    connect(m_syncStatusButton, &SyncStatusButton::signInRequested, this, &EditWindowController::cloudSignInRequested);
    connect(m_toolbar, &MainWindowToolbar::commandTriggered, this, &EditWindowController::performCommand);
    connect(m_content.get(), &EditWindowContent::selectionChanged, this, &EditWindowController::validateToolbar);
    connect(m_content.get(), &EditWindowContent::selectionChanged, this,
            [this] { m_menus->updateMaskingToolbarItem(); });
    if (auto* editor = qobject_cast<OLEntryViewController*>(m_content->detailPane()->entryEditor()))
        connect(editor, &OLEntryViewController::showProtectedFieldsChanged, this,
                [this] { m_menus->updateMaskingToolbarItem(); });
    connect(m_content.get(), &EditWindowContent::editingChanged, this, &EditWindowController::validateToolbar);
    connect(m_content->blockingOperation(), &BlockingOperation::stateChanged, this,
            &EditWindowController::validateToolbar);
    connect(m_content->entriesView(), &QAbstractItemView::doubleClicked, m_content.get(),
            [this]() { m_content->editEntry(); });
    // A double click on a category opens its sheet.
    connect(m_content->categoriesView(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (CategoryListRows::isCategoryRow(index.row()) &&
            MainWindowValidation::validateUserInterfaceItem(QStringLiteral("editCategory"), mainWindowState()))
            m_commands->editCategory();
    });
    connect(m_content.get(), &EditWindowContent::addButtonTriggered, this, &EditWindowController::performCommand);
    m_menus->installContextMenus();
    m_content->updateJournalSort();
    setContentView(m_content->contentView());
    validateToolbar();
}

EditWindowContent* EditWindowController::content() {
    window();
    return m_content.get();
}

EntryCommands* EditWindowController::commands() {
    window();
    return m_commands;
}

MainWindowPasteboard* EditWindowController::pasteboard() {
    window();
    return m_pasteboard;
}

void EditWindowController::activateSearchField() {
    content()->search()->activateSearchField();
}

EditWindowImportExport* EditWindowController::importExport() {
    window();
    return m_importExport;
}

OperationQueue* EditWindowController::queue() {
    return importExport()->queue();
}

void EditWindowController::setDocument(EditWindowDocument* document) {
    m_document = document;
    if (m_importExport)
        m_importExport->setDocument(document);
}

MainWindowToolbar* EditWindowController::toolbar() {
    window();
    return m_toolbar;
}

bool EditWindowController::isEditing() const {
    return m_content && m_content->isEditing();
}

void EditWindowController::reloadData() {
    content()->reloadData();
}

void EditWindowController::selectCategory(const QSharedPointer<DMCategory>& category) {
    content()->selectCategory(category);
}

void EditWindowController::selectEntry(const QSharedPointer<DMEntry>& entry) {
    content()->selectEntry(entry);
}

void EditWindowController::drainData() {
    content()->drainData();
}

void EditWindowController::lockWindow() {
    m_menus->closeEntryWindows();
    content()->lockWindow();
    m_commands->clearEntriesToMove();
    showLoginView();
    validateToolbar();
}

void EditWindowController::lockApplication() {
    // The application's sequence ends editing, records the touch and closes the database;
    // without an application only the window locks.
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->lockApplication();
    else
        lockWindow();
}

void EditWindowController::endEditingWithCompletion(std::function<void()> completion) {
    content()->endEditingWithCompletion(std::move(completion));
}

MainWindowState EditWindowController::mainWindowState() const {
    MainWindowState state;
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    state.locked = app ? app->isLocked() : !m_showingContent;
    state.setupNewDatabase = m_setupNewDatabase;
    state.applyingLargeChangeset = applyingLargeChangeset();
    state.pasteboardHasContent = NamedPasteboard::withName(KeyloftPaths::applicationIdentifier())
                                     ->canReadType({QStringLiteral("text/plain"), DMPasteboard::EntriesMimeType,
                                                    DMPasteboard::CategoriesMimeType});
    if (!m_content)
        return state;
    state.blocking = m_content->blockingOperation()->inProgress();
    const QList<int> categoryRows = m_content->selectedCategoryRows();
    state.selectedCategoryRow = categoryRows.isEmpty() ? -1 : categoryRows.first();
    state.onlyCategoryRowsSelected = !categoryRows.isEmpty() && std::all_of(categoryRows.begin(), categoryRows.end(),
                                                                            CategoryListRows::isCategoryRow);
    state.entryRowSelected = m_content->selectedEntryRow() >= 0;
    state.entryRowClicked = m_content->entriesView()->clickedRow() >= 0;
    state.selectedEntryType = m_content->selectedEntry() ? m_content->selectedEntry()->type() : -1;
    state.categoryCount = int(m_content->categories().size());
    const QList<DMEntryPtr> targets = m_menus->targetEntries();
    state.targetEntryCount = int(targets.size());
    state.targetFavoriteCount =
        int(std::count_if(targets.begin(), targets.end(), [](const DMEntryPtr& entry) { return entry->isFavorite(); }));
    state.syncBlocksDatabase = MVSession::sharedSession().shouldBlockDatabaseOperations();
    if (const OLEntryViewController* editor = shownEntryEditor()) {
        state.hasSelectedFields = bool(editor->selectedField());
        const QWidget* focused = QApplication::focusWidget();
        state.fieldsTableFocused =
            focused && (focused == editor->fieldsView() || editor->fieldsView()->isAncestorOf(focused));
        const DMFieldPtr target = magnifyTarget();
        state.magnifiableField = target && !target->isNote() && !target->value().isEmpty() && editor->entry() &&
                                 editor->entry()->type() != DMEntry::EntryTypeNote;
    }
    if (const QWidget* window = m_screens ? m_screens->window() : nullptr)
        state.mainWindowFrontmost = window->isActiveWindow() || !QApplication::activeWindow();
    return state;
}

void EditWindowController::refreshSyncStatus() {
    if (!m_syncStatusButton)
        return;
    m_syncStatusButton->refresh();
    m_syncStatusButton->setVisible(!keyloftCloudStatusHidden());
}

OLEntryViewController* EditWindowController::shownEntryEditor() const {
    if (!m_content || m_content->detailPane()->currentView() != DetailPane::View::Entry)
        return nullptr;
    return qobject_cast<OLEntryViewController*>(m_content->detailPane()->entryEditor());
}

void EditWindowController::acceptPasswordSuggestion(const QString& password) {
    const DMEntryPtr entry = m_content ? m_content->selectedEntry() : DMEntryPtr();
    if (!entry)
        return;
    if (entry->type() != 0)
        m_content->detailPane()->noteEditor()->acceptPasswordSuggestion(password);
    else if (auto* editor = qobject_cast<OLEntryViewController*>(m_content->detailPane()->entryEditor()))
        editor->acceptPasswordSuggestion(password);
}

void EditWindowController::installMenus(QMenuBar* bar) {
    m_menus->installMenus(bar);
}

QAction* EditWindowController::menuAction(const QString& action) const {
    return m_menus->menuAction(action);
}

void EditWindowController::validateMenuItems() {
    m_menus->validateMenuItems();
}

void EditWindowController::performFieldCommand(const QString& action) {
    m_menus->performFieldCommand(action);
}

void EditWindowController::performMenuCommand(const QString& action) {
    m_menus->performMenuCommand(action);
}

QMenu* EditWindowController::contextMenu(OLTableView* table) const {
    return EditWindowMenus::contextMenu(table);
}

void EditWindowController::validateContextMenu(OLTableView* table) {
    m_menus->validateContextMenu(table);
}

void EditWindowController::performContextCommand(OLTableView* table, const QString& action) {
    m_menus->performContextCommand(table, action);
}

void EditWindowController::toggleFavoriteStatus() {
    m_menus->toggleFavoriteStatus();
}

void EditWindowController::toggleAllMaskedFields() {
    m_menus->toggleAllMaskedFields();
}

void EditWindowController::addFieldOrAttachment() {
    m_menus->addFieldOrAttachment();
}

void EditWindowController::removeFieldOrAttachments() {
    m_menus->removeFieldOrAttachments();
}

MVEntryInfoPanelController* EditWindowController::entryInfoPanelController() {
    return m_menus->entryInfoPanelController();
}

void EditWindowController::showEntryInfoWindow() {
    m_menus->showEntryInfoWindow();
}

QSharedPointer<DMField> EditWindowController::magnifyTarget() const {
    return m_menus->magnifyTarget();
}

void EditWindowController::showQuickLook() {
    m_menus->showQuickLook();
}

void EditWindowController::presentKeyloftCloudAuthTitleBarAccessoryViewController() {
    m_banners->presentKeyloftCloudAuthTitleBarAccessoryViewController();
}

void EditWindowController::dismissKeyloftCloudTitleBarAccessoryViewController() {
    m_banners->dismissKeyloftCloudTitleBarAccessoryViewController();
}

void EditWindowController::presentGettingStartedLinkTitleBarAccessory() {
    m_banners->presentGettingStartedLinkTitleBarAccessory();
}

void EditWindowController::clickedOpenGettingStarted() {
    m_banners->clickedOpenGettingStarted();
}

void EditWindowController::dismissGettingStartedBanner() {
    m_banners->dismissGettingStartedBanner();
}

void EditWindowController::showSyncPreferences() {
    emit preferencesTabRequested(QStringLiteral("SyncTabIdentifier"));
}

void EditWindowController::setNotifier(DesktopNotifier* notifier) {
    m_banners->setNotifier(notifier);
}

void EditWindowController::didReceiveNotificationResponse(const QString& identifier, const QString& action) {
    m_banners->didReceiveNotificationResponse(identifier, action);
}

void EditWindowController::validateToolbar() {
    m_toolbarCommands->validateToolbar();
}

void EditWindowController::performCommand(const QString& action) {
    m_toolbarCommands->performCommand(action);
}

bool EditWindowController::isToolbarShown() const {
    return m_toolbarCommands->isToolbarShown();
}

void EditWindowController::toggleToolbarShown() {
    m_toolbarCommands->toggleToolbarShown();
}

ToolbarCustomizationSheet* EditWindowController::toolbarCustomizationSheet() const {
    return m_toolbarCommands->toolbarCustomizationSheet();
}

void EditWindowController::runToolbarCustomizationPalette() {
    m_toolbarCommands->runToolbarCustomizationPalette();
}

QMainWindow* EditWindowController::mainWindow() {
    return static_cast<QMainWindow*>(window());
}

std::unique_ptr<QWidget> EditWindowController::loadWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->resize(960, 640);
    m_screens = new QStackedWidget(window.get());
    m_unlockView =
        makePlaceholder(QStringLiteral("unlockView"), tr("Enter your master password to unlock Keyloft."), m_screens);
    m_setupView =
        makePlaceholder(QStringLiteral("setupView"),
                        tr("Welcome to Keyloft! Choose a master password to create your database."), m_screens);
    m_contentView = makePlaceholder(QStringLiteral("contentView"), QString(), m_screens);
    m_screens->addWidget(m_unlockView);
    m_screens->addWidget(m_setupView);
    m_screens->addWidget(m_contentView);
    // A banner, when one is shown, sits above the screens.
    auto* central = new QWidget(window.get());
    m_bannerSlot = new QVBoxLayout(central);
    m_bannerSlot->setContentsMargins(0, 0, 0, 0);
    m_bannerSlot->setSpacing(0);
    m_bannerSlot->addWidget(m_screens, 1);
    window->setCentralWidget(central);
    return window;
}

void EditWindowController::windowDidLoad() {
    window()->installEventFilter(this);
    m_screens->installEventFilter(this);
    m_frameAutosave = new WindowFrameAutosave(window(), FrameAutosaveName);
    m_frameAutosave->restore();
    loadContent();
    showCurrentScreen();
}

void EditWindowController::setSetupNewDatabase(bool on) {
    m_setupNewDatabase = on;
    if (m_screens)
        showCurrentScreen();
}

QWidget* EditWindowController::currentView() const {
    return m_screens ? m_screens->currentWidget() : nullptr;
}

EditWindowController::Screen EditWindowController::currentScreen() const {
    if (m_setupNewDatabase)
        return Screen::Setup;
    return m_showingContent ? Screen::Content : Screen::Unlock;
}

void EditWindowController::showCurrentScreen() {
    const Screen screen = currentScreen();
    QWidget* view = screen == Screen::Setup ? m_setupView : screen == Screen::Content ? m_contentView : m_unlockView;
    m_screens->setCurrentWidget(view);
    static const char* const names[] = {"unlock view", "setup view", "content view"};
    qCInfo(lcMainWindow).noquote() << "Main window shows the" << names[int(screen)];
}

void EditWindowController::replaceView(QWidget*& slot, QWidget* view) {
    window();
    if (!view || view == slot)
        return;
    const int index = m_screens->indexOf(slot);
    m_screens->insertWidget(index, view);
    m_screens->removeWidget(slot);
    slot->deleteLater();
    slot = view;
    showCurrentScreen();
}

void EditWindowController::setSetupView(QWidget* view) {
    replaceView(m_setupView, view);
}

void EditWindowController::setUnlockView(QWidget* view) {
    replaceView(m_unlockView, view);
}

void EditWindowController::setContentView(QWidget* view) {
    replaceView(m_contentView, view);
}

void EditWindowController::showContentView() {
    window();
    m_showingContent = true;
    showCurrentScreen();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
    validateToolbar();
}

void EditWindowController::showLoginView() {
    window();
    m_showingContent = false;
    showCurrentScreen();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(true);
    validateToolbar();
}

void EditWindowController::showSetupView() {
    setSetupNewDatabase(true);
}

void EditWindowController::setupFinished() {
    m_setupNewDatabase = false;
    showContentView();
    if (m_loginDelegate)
        m_loginDelegate->setupComplete(this);
    // The first category, so that the new database's sample entries show at once.
    content()->selectCategoryRow(CategoryListRows::FirstCategory);
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
    validateToolbar();
    m_sync->presentQueuedPopover();
    MVSession::sharedSession().endSession();
    presentGettingStartedLinkTitleBarAccessory();
}
