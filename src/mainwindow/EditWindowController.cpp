/*
 * Acts as the front of the main window: callers talk to this controller, and it passes the work to
 * helpers for screens, cover, sync, menus, banners and toolbar commands. Those helpers are made in
 * the constructor, whereas the content, its commands, the pasteboard, the import and export
 * commands and the toolbar come into being only when the window loads. Accessors for these late
 * parts therefore ask for window() first, and const queries test m_content instead. On load, the
 * window is built, its frame restored, the content wired in, and the current screen shown.
 */
#include "mainwindow/EditWindowController.h"

#include "util/ApplicationDelegate.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowContentWiring.h"
#include "mainwindow/EditWindowImportExport.h"
#include "mainwindow/EditWindowStateReader.h"
#include "mainwindow/EditWindowSync.h"
#include "mainwindow/EntryCommands.h"
#include "editor/MVEntryInfoPanelController.h"
#include "mainwindow/MainWindowSearch.h"
#include "mainwindow/MainWindowValidation.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLNoteViewController.h"
#include "editor/OLQuickLookWindowController.h"
#include "controls/OLTitleBarAccessoryViewController.h"
#include "mainwindow/WindowFrameAutosave.h"

#include <QMainWindow>

// The helpers receive a reference to a controller that is still under construction, so their
// constructors must not rely on members that are initialised after them or on the loaded window.
EditWindowController::EditWindowController(QObject* parent)
    : WindowController(QStringLiteral("EditWindowController"), parent),
      m_screens(std::make_unique<EditWindowScreens>(*this)), m_cover(std::make_unique<EditWindowCover>(*this)),
      m_sync(new EditWindowSync(this)), m_menus(std::make_unique<EditWindowMenus>(*this)),
      m_banners(std::make_unique<EditWindowBanners>(*this)),
      m_toolbarCommands(std::make_unique<EditWindowToolbarCommands>(*this)) {}

// Defined in this file, where EditWindowContent is a complete type, as the unique_ptr that owns it
// needs that to delete it.
EditWindowController::~EditWindowController() = default;

// m_content is filled in by windowDidLoad, so the window is asked for before the pointer is read.
// The accessors for commands, pasteboard, import and export, and toolbar follow the same pattern;
// reading those members directly is right only where the window is known to be loaded.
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

// Reaches the queue through importExport(), so asking for it also asks for the window.
OperationQueue* EditWindowController::queue() {
    return importExport()->queue();
}

// May be called before or after the window loads. Before that there is no import and export object
// yet, so the document is only stored and loadContent hands it over; afterwards it is forwarded at
// once.
void EditWindowController::setDocument(EditWindowDocument* document) {
    m_document = document;
    if (m_importExport)
        m_importExport->setDocument(document);
}

MainWindowToolbar* EditWindowController::toolbar() {
    window();
    return m_toolbar;
}

// A window whose content has not been made counts as not editing, and asking does not load it.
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

// Entry windows close first, then the content locks. Calling content() also asks for the window,
// which is what makes m_commands usable on the next line. The entries waiting to be moved are
// dropped so that none carry over past the lock, and the toolbar is validated last, once the login
// view is the current screen.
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

// Read anew on each call, so a caller that adjusts the result, as the context menus do, changes
// only its own copy.
MainWindowState EditWindowController::mainWindowState() const {
    return EditWindowStateReader::read(*this);
}

// Null in three cases: the content is not loaded, the detail pane shows something other than an
// entry, or the entry editor is not an OLEntryViewController. Callers must test the result.
OLEntryViewController* EditWindowController::shownEntryEditor() const {
    if (!m_content || m_content->detailPane()->currentView() != DetailPane::View::Entry)
        return nullptr;
    return qobject_cast<OLEntryViewController*>(m_content->detailPane()->entryEditor());
}

// The selected entry's type picks the editor: type 0 goes to the entry editor, any other value to
// the note editor. With no content or no selected entry the suggestion is dropped, as it is when
// the entry editor is of another class.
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

void EditWindowController::performMenuCommand(const QString& action) {
    m_menus->performMenuCommand(action);
}

QMenu* EditWindowController::contextMenu(OLTableView* table) const {
    return EditWindowMenus::contextMenu(table);
}

void EditWindowController::validateContextMenu(OLTableView* table) {
    m_menus->validateContextMenu(table);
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

// Only emits the request with the tab's identifier; whatever is connected to the signal has to
// show the preferences.
void EditWindowController::showSyncPreferences() {
    emit preferencesTabRequested(QStringLiteral("SyncTabIdentifier"));
}

void EditWindowController::setNotifier(DesktopNotifier* notifier) {
    m_banners->setNotifier(notifier);
}

void EditWindowController::didReceiveNotificationResponse(const QString& identifier, const QString& action) {
    m_banners->didReceiveNotificationResponse(identifier, action);
}

// Connected in loadContent to the selection, editing, pasteboard and blocking operation signals,
// so it can run often and in quick succession.
void EditWindowController::validateToolbar() {
    m_toolbarCommands->validateToolbar();
}

// The common entry point for toolbar items and for the add button under the entry list; both pass
// an action name.
void EditWindowController::performCommand(const QString& action) {
    m_toolbarCommands->performCommand(action);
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

// The unchecked cast holds because loadWindow makes a QMainWindow; if it returned another widget
// type, this would have to change with it.
QMainWindow* EditWindowController::mainWindow() {
    return static_cast<QMainWindow*>(window());
}

// The central widget comes from the screens helper, so the stack that windowDidLoad passes to the
// cover is built here. The window takes ownership of it through setCentralWidget.
std::unique_ptr<QWidget> EditWindowController::loadWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->resize(960, 640);
    window->setCentralWidget(m_screens->build(window.get()));
    return window;
}

// The order matters. The saved frame is restored after loadWindow has set the 960 by 640 default,
// so that default does not overwrite it. The content is loaded before showCurrentScreen because
// loadContent is what hands the content view to the screens helper.
void EditWindowController::windowDidLoad() {
    m_cover->watch(window(), m_screens->stack());
    m_frameAutosave = new WindowFrameAutosave(window(), FrameAutosaveName);
    m_frameAutosave->restore();
    EditWindowContentWiring::loadContent(*this);
    m_screens->showCurrentScreen();
}

void EditWindowController::windowWillMiniaturize() {
    m_cover->windowWillMiniaturize();
}

void EditWindowController::windowDidDeminiaturize() {
    m_cover->windowDidDeminiaturize();
}

void EditWindowController::setSetupNewDatabase(bool on) {
    m_screens->setSetupNewDatabase(on);
}

QWidget* EditWindowController::currentView() const {
    return m_screens->currentView();
}

EditWindowController::Screen EditWindowController::currentScreen() const {
    return m_screens->currentScreen();
}

void EditWindowController::setSetupView(QWidget* view) {
    m_screens->setSetupView(view);
}

void EditWindowController::setUnlockView(QWidget* view) {
    m_screens->setUnlockView(view);
}

void EditWindowController::showContentView() {
    m_screens->showContentView();
}

void EditWindowController::showLoginView() {
    m_screens->showLoginView();
}

// Turns on the new-database setting instead of switching the view directly, so the screens helper
// decides what is shown.
void EditWindowController::showSetupView() {
    setSetupNewDatabase(true);
}

void EditWindowController::setupFinished() {
    m_screens->setupFinished();
}
