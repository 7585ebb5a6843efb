#pragma once

#include "platform/datamodel/DMEntry.h"
#include "quickaccess/OLHotKeyPanelControllerDelegate.h"
#include "util/WindowController.h"

#include <QList>
#include <QString>

#include <memory>

class OLHKAutoType;
class OLHKEntryActions;
class OLHKEntryLists;
class OLHKUnlockForm;
namespace Ui {
class OLHotKeyPanel;
}

// The quick-access panel that the helper agent's hot key brings up over other applications.
// It takes the keyboard focus, unlocks the database with the master password or the
// fingerprint, searches as the user types, and copies, opens or types the fields of the chosen
// entry into the window the user came from. It shows nothing of the database while it is
// locked (only its unlock form), and it hides as soon as it loses the focus.
//
// Keys: in the search field Up and Down move through the results, Return types the entry's
// fill script or its user name, Tab, password and Return, Right (or Ctrl+Return) shows the
// entry's fields; in the field list Return types or opens the field, Ctrl+C copies it, Left or
// Backspace goes back; Ctrl+E edits the entry in the main window; Escape closes the panel.
class OLHotKeyPanelController : public WindowController {
    Q_OBJECT
public:
    // The level of pop-up menus: above ordinary windows.
    static constexpr int PopUpMenuWindowLevel = 101;
    static constexpr int LoginHeight = 180;
    static constexpr int ResultsHiddenHeight = 58;
    static constexpr int ResultsShownHeight = 314;

    enum class ContentView { Login, Results, Details };

    explicit OLHotKeyPanelController(QObject* parent = nullptr);
    ~OLHotKeyPanelController() override;

    OLHotKeyPanelControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLHotKeyPanelControllerDelegate* delegate) { m_delegate = delegate; }

    // The panel was already shown for the current activation; the panel clears it when it goes away.
    bool showWindowCalled() const { return m_showWindowCalled; }
    void setShowWindowCalled(bool called) { m_showWindowCalled = called; }

    int windowLevel() const { return m_windowLevel; }
    void setWindowLevel(int level);

    // Prepares the content for the lock state, remembers the window that had the focus and
    // shows the panel with the focus in it.
    void showWindow() override;
    void close() override;

    ContentView currentView() const { return m_currentView; }
    QString searchString() const { return m_searchString; }
    QList<DMEntryPtr> searchResults() const;
    bool isShowingResults() const { return m_showingResults; }
    DMEntryPtr selectedEntry() const;
    DMFieldPtr selectedField() const;
    // The window the user came from, which typing goes to (0 when unknown).
    unsigned long previousWindow() const { return m_previousWindow; }
    // The message shown under the content (a script error, a failed unlock), empty when none.
    QString message() const;

    // Actions.
    void submitPassword();
    void selectEntryResult();
    void goBackToResults();
    void useSelectedField();
    void fireDefaultAction();
    void copy();
    void editEntry();

    OLHKAutoType* autoType() const { return m_autoType.get(); }

signals:
    // A typing command ended: typed, or the reason it was not.
    void typingFinished(bool typed, const QString& error);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isDatabaseUnlocked() const;
    void setCurrentView(ContentView view);
    void showLoginView();
    void clearContents();
    void loginSucceeded();
    void populateSearchResults();
    void setResultsShown(bool shown);
    void updateHeight();
    // The entry the panel acts on: the one shown in detail, else the selected result.
    DMEntryPtr chosenEntry() const;
    void showMessage(const QString& text);
    void orderOut();
    void windowResignedKey();
    bool handleKey(QObject* watched, class QKeyEvent* key);

    OLHotKeyPanelControllerDelegate* m_delegate = nullptr;
    bool m_showWindowCalled = false;
    int m_windowLevel = 0;
    std::unique_ptr<Ui::OLHotKeyPanel> m_ui;
    std::unique_ptr<OLHKAutoType> m_autoType;
    // The results and fields lists; the unlock form, made with the window.
    std::unique_ptr<OLHKEntryLists> m_lists;
    std::unique_ptr<OLHKUnlockForm> m_unlock;
    // Typing, opening, copying and editing the chosen entry or field.
    std::unique_ptr<OLHKEntryActions> m_actions;
    ContentView m_currentView = ContentView::Results;
    QString m_searchString;
    bool m_showingResults = true;
    bool m_entriesTableNeedsReload = false;
    unsigned long m_previousWindow = 0;
};
