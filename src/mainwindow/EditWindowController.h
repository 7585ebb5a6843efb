#pragma once

#include "mainwindow/EditWindowBanners.h"
#include "mainwindow/EditWindowCover.h"
#include "mainwindow/EditWindowMenus.h"
#include "mainwindow/EditWindowScreens.h"
#include "mainwindow/EditWindowToolbarCommands.h"
#include "mainwindow/LoginDelegate.h"
#include "platform/corekeyloft/MVSessionApplyDelegate.h"
#include "util/WindowController.h"

#include <QPointer>
#include <QSharedPointer>
#include <functional>
#include <memory>

class DMCategory;
class DMEntry;
class EditWindowContent;
class EditWindowSync;
class EditWindowDocument;
class EditWindowImportExport;
class EntryCommands;
class MainWindowPasteboard;
class MainWindowToolbar;
class MVEntryInfoPanelController;
class OLQuickLookWindowController;
class OLTitleBarAccessoryViewController;
class DesktopNotifier;
class ToolbarCustomizationSheet;
class OLEntryViewController;
class SyncStatusButton;
class OperationQueue;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class OLTableView;
class WindowFrameAutosave;
struct MainWindowState;

// The main window of the database document. Until an unlock it shows one of two screens: the
// first-run set-up of a new database, or the unlock screen of an existing one; then its content.
class EditWindowController : public WindowController, public MVSessionApplyDelegate {
    Q_OBJECT
public:
    using Screen = EditWindowScreens::Screen;

    explicit EditWindowController(QObject* parent = nullptr);
    ~EditWindowController() override;

    QMainWindow* mainWindow();

    LoginDelegate* loginDelegate() const { return m_loginDelegate; }
    void setLoginDelegate(LoginDelegate* delegate) { m_loginDelegate = delegate; }

    // True when no database exists yet: the window shows the set-up screen.
    bool setupNewDatabase() const { return m_screens->setupNewDatabase(); }
    void setSetupNewDatabase(bool on);
    bool checkIfInSetupMode() const { return m_screens->setupNewDatabase(); }

    Screen currentScreen() const;
    // The widget of the screen on show (for the set-up and unlock views that replace these).
    QWidget* setupView() const { return m_screens->setupView(); }
    QWidget* unlockView() const { return m_screens->unlockView(); }
    QWidget* contentView() const { return m_screens->contentView(); }
    QWidget* currentView() const;
    // Puts the document's set-up or unlock view in place of the current one.
    void setSetupView(QWidget* view);
    void setUnlockView(QWidget* view);

    // Replaces the unlock screen by the content; the application counts as unlocked.
    void showContentView();
    // Back to the unlock screen; the application counts as locked.
    void showLoginView();
    // The set-up over the unlock screen.
    void showSetupView();
    // The set-up created the database: the content replaces it and the first unlock completes.
    void setupFinished();

    // An entry is being edited.
    bool isEditing() const;

    // The unlocked content: lists, detail pane, commands and toolbar (made with the window).
    EditWindowContent* content();
    EntryCommands* commands();
    // Copy, cut, paste, delete and drag of the two lists (their responder).
    MainWindowPasteboard* pasteboard();
    MainWindowToolbar* toolbar();
    // The import and export commands with their sheets.
    EditWindowImportExport* importExport();
    // The queue imports and exports run on.
    OperationQueue* queue();
    // The document's side of the import and export commands; not owned.
    void setDocument(EditWindowDocument* document);
    // Puts the focus in the toolbar's search field.
    void activateSearchField();
    void reloadData();
    void selectCategory(const QSharedPointer<DMCategory>& category);
    void selectEntry(const QSharedPointer<DMEntry>& entry);
    void drainData();
    // At lock: the lists and the search are emptied, a pending move is forgotten and the
    // unlock screen comes back.
    void lockWindow();
    // The toolbar's lock command.
    void lockApplication();
    void endEditingWithCompletion(std::function<void()> completion);
    // What validation looks at now.
    MainWindowState mainWindowState() const;
    void validateToolbar();
    // Runs a command of the toolbar or a menu ("addEntry", "delete", "lockApplication", ...).
    void performCommand(const QString& action);
    // A password chosen in the generator panel: to the note editor when the selected entry is
    // a note or image, else to the entry editor; nothing without a selected entry.
    void acceptPasswordSuggestion(const QString& password);

    // The File menu (its Import and Export submenus), the Entry and the View menu: the window's own
    // commands, validated by the window's menu rules. They go into `bar` after its first menu.
    void installMenus(QMenuBar* bar);
    QMenu* fileMenu() const { return m_menus->fileMenu(); }
    QMenu* entryMenu() const { return m_menus->entryMenu(); }
    QMenu* viewMenu() const { return m_menus->viewMenu(); }
    QAction* menuAction(const QString& action) const;
    void validateMenuItems();
    // Runs a menu command after validating it again (a shortcut reaches a disabled item too).
    void performMenuCommand(const QString& action);

    // The context menus of the two lists: validated for the clicked row when they open.
    QMenu* contextMenu(OLTableView* table) const;
    void validateContextMenu(OLTableView* table);

    // While the window is minimised and unlocked, a plain cover hides its content.
    void windowWillMiniaturize();
    void windowDidDeminiaturize();
    QWidget* blockerView() const { return m_cover->blockerView(); }
    // View menu: Hide Toolbar / Show Toolbar.
    void toggleToolbarShown();
    // View menu: the sheet that chooses the toolbar's items; the choice is kept in the settings.
    void runToolbarCustomizationPalette();
    ToolbarCustomizationSheet* toolbarCustomizationSheet() const;
    static inline const QString ToolbarItemsKey = QStringLiteral("EditWindowToolbarItemIdentifiers");

    // Flips the favourite mark of each target entry on its own, so a mixed selection swaps.
    void toggleFavoriteStatus();
    // The entry editor's commands, reached from the window.
    void toggleAllMaskedFields();
    void addFieldOrAttachment();
    void removeFieldOrAttachments();
    // The entry information panel, made on first use and kept on the selected entry; shown
    // by the Show Entry Info command.
    MVEntryInfoPanelController* entryInfoPanelController();
    void showEntryInfoWindow();
    // The magnify command: the clicked row of the fields table when valid, else the editor's
    // selected field, in a new magnified window kept until the next command.
    void showQuickLook();
    OLQuickLookWindowController* quickLookWindowController() const { return m_menus->quickLookWindowController(); }
    static inline const QString FrameAutosaveName = QStringLiteral("EditWindowAutosaveFrame");

    // The Start Sync item's rule (enabled, tool tip), answered by the document.
    using SyncItemValidator = std::function<std::pair<bool, QString>()>;
    void setSyncItemValidator(SyncItemValidator validator) { m_syncItemValidator = std::move(validator); }
    // The sync status button in the status bar (made with the content).
    SyncStatusButton* syncStatusButton() const;
    void refreshSyncStatus();
    // The service type, or -1 while none is configured (the cloud only as the default).
    static int configuredSyncServiceType();
    // The status button is hidden while no sync service is configured.
    static bool keyloftCloudStatusHidden();
    // The reloads, sheets, notifications and popovers of sync.
    EditWindowSync* sync() const { return m_sync; }
    bool applyingLargeChangeset() const;
    bool checkIfApplyingLargeChangeset() const { return applyingLargeChangeset(); }
    void willApplyChangesetsOfSize(quint64 size, std::function<void()> completion) override;
    void numberOfChangesetBytesApplied(quint64 applied) override;
    void finishedApplyingChangeset() override;
    // Around a manual sync: the entry editor stops and starts observing its entry.
    void startedSync();
    void finishedSync();

    // Banners under the title: at most one at a time (type 1 cloud sign-in, 3 getting started);
    // a shown banner keeps the other out until it is dismissed.
    OLTitleBarAccessoryViewController* titleBarAccessoryViewController() const {
        return m_banners->titleBarAccessoryViewController();
    }
    // The cloud service asks for a new sign-in: the banner, and a desktop notice with the same words.
    void presentKeyloftCloudAuthTitleBarAccessoryViewController();
    // Removes the cloud sign-in banner only (its Dismiss button; a successful sign-in).
    void dismissKeyloftCloudTitleBarAccessoryViewController();
    // After the first-run set-up: the tutorials banner.
    void presentGettingStartedLinkTitleBarAccessory();
    void clickedOpenGettingStarted();
    void dismissGettingStartedBanner();
    // The preference window on its sync tab.
    void showSyncPreferences();
    // Where the password-required notice goes and its action comes back; not owned.
    void setNotifier(DesktopNotifier* notifier);
    // The user chose `action` on our notice `identifier`.
    void didReceiveNotificationResponse(const QString& identifier, const QString& action);
    static inline const QString PasswordRequiredNotificationIdentifier =
        QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationIdentifier");
    static inline const QString PasswordRequiredNotificationCategoryIdentifier =
        QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationCategoryIdentifier");
    static inline const QString PasswordRequiredShowKeyloftActionIdentifier =
        QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationShowKeyloftActionIdentifier");
    static constexpr unsigned CloudSignInBannerType = 1;
    static constexpr unsigned GettingStartedBannerType = 3;
    static constexpr int BannerAnimationMs = 200;

signals:
    // The toolbar's Integrity Check item: the document checks the database.
    void integrityCheckRequested();
    // The preference window on the tab of this identifier ("SyncTabIdentifier").
    void preferencesTabRequested(const QString& identifier);
    // The Generator command: the document opens its password generator panel.
    void passwordGeneratorRequested();
    // The Start Sync item: the document starts a manual sync.
    void syncRequested();
    // The status button's menu: the sync-key set-up, the cloud sign-in.
    void setupSyncKeyRequested();
    void cloudSignInRequested();
    // After a manual sync with another service and no cloud account: the cloud pitch.
    void cloudPitchRequested();

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    friend class EditWindowBanners;
    friend class EditWindowContentWiring;
    friend class EditWindowCover;
    friend class EditWindowMenus;
    friend class EditWindowStateReader;
    friend class EditWindowSync;
    friend class EditWindowToolbarCommands;

    // The entry editor when it is the detail pane's view, else null.
    OLEntryViewController* shownEntryEditor() const;

    LoginDelegate* m_loginDelegate = nullptr;
    // The screens and the cover own no widgets; declared before the content and the helpers, they
    // outlive them while those are torn down.
    std::unique_ptr<EditWindowScreens> m_screens;
    std::unique_ptr<EditWindowCover> m_cover;
    std::unique_ptr<EditWindowContent> m_content;
    EntryCommands* m_commands = nullptr;
    MainWindowPasteboard* m_pasteboard = nullptr;
    MainWindowToolbar* m_toolbar = nullptr;
    SyncItemValidator m_syncItemValidator;
    EditWindowSync* m_sync = nullptr;
    WindowFrameAutosave* m_frameAutosave = nullptr;
    EditWindowImportExport* m_importExport = nullptr;
    EditWindowDocument* m_document = nullptr;
    std::unique_ptr<EditWindowMenus> m_menus;
    std::unique_ptr<EditWindowBanners> m_banners;
    std::unique_ptr<EditWindowToolbarCommands> m_toolbarCommands;
};
