#pragma once

#include "LoginDelegate.h"
#include "MVSessionApplyDelegate.h"
#include "WindowController.h"

class QMainWindow;
class QStackedWidget;

// The main window of the database document. Until an unlock it shows one of two screens: the
// first-run set-up of a new database, or the unlock screen of an existing one; then its content.
class EditWindowController : public WindowController, public MVSessionApplyDelegate {
    Q_OBJECT
public:
    enum class Screen { Unlock, Setup, Content };

    explicit EditWindowController(QObject* parent = nullptr);
    ~EditWindowController() override;

    QMainWindow* mainWindow();

    LoginDelegate* loginDelegate() const { return m_loginDelegate; }
    void setLoginDelegate(LoginDelegate* delegate) { m_loginDelegate = delegate; }

    // True when no database exists yet: the window shows the set-up screen.
    bool setupNewDatabase() const { return m_setupNewDatabase; }
    void setSetupNewDatabase(bool on);
    bool checkIfInSetupMode() const { return m_setupNewDatabase; }

    Screen currentScreen() const;
    // The widget of the screen on show (for the set-up and unlock views that replace these).
    QWidget* setupView() const { return m_setupView; }
    QWidget* unlockView() const { return m_unlockView; }
    QWidget* contentView() const { return m_contentView; }
    QWidget* currentView() const;
    // Puts the document's set-up, unlock or content view in place of the current one.
    void setSetupView(QWidget* view);
    void setUnlockView(QWidget* view);
    void setContentView(QWidget* view);

    // Replaces the unlock screen by the content; the application counts as unlocked.
    void showContentView();
    // Back to the unlock screen; the application counts as locked.
    void showLoginView();
    // The set-up over the unlock screen.
    void showSetupView();
    // The set-up created the database: the content replaces it and the first unlock completes.
    void setupFinished();

    // An entry is being edited.
    bool isEditing() const { return m_editing; }

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    void showCurrentScreen();
    void replaceView(QWidget*& slot, QWidget* view);

    LoginDelegate* m_loginDelegate = nullptr;
    bool m_setupNewDatabase = false;
    bool m_editing = false;
    QStackedWidget* m_screens = nullptr;
    QWidget* m_setupView = nullptr;
    QWidget* m_unlockView = nullptr;
    QWidget* m_contentView = nullptr;
    bool m_showingContent = false;
};
