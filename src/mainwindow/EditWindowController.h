#pragma once

#include "LoginDelegate.h"
#include "WindowController.h"

class QMainWindow;
class QStackedWidget;

// The main window of the database document. Until an unlock it shows one of two screens: the
// first-run set-up of a new database, or the unlock screen of an existing one.
class EditWindowController : public WindowController {
    Q_OBJECT
public:
    enum class Screen { Unlock, Setup };

    explicit EditWindowController(QObject* parent = nullptr);
    ~EditWindowController() override;

    QMainWindow* mainWindow();

    LoginDelegate* loginDelegate() const { return m_loginDelegate; }
    void setLoginDelegate(LoginDelegate* delegate) { m_loginDelegate = delegate; }

    // True when no database exists yet: the window shows the set-up screen.
    bool setupNewDatabase() const { return m_setupNewDatabase; }
    void setSetupNewDatabase(bool on);
    bool checkIfInSetupMode() const { return m_setupNewDatabase; }

    Screen currentScreen() const { return m_setupNewDatabase ? Screen::Setup : Screen::Unlock; }
    // The widget of the screen on show (for the set-up and unlock views that replace these).
    QWidget* setupView() const { return m_setupView; }
    QWidget* unlockView() const { return m_unlockView; }
    QWidget* currentView() const;

    // An entry is being edited.
    bool isEditing() const { return m_editing; }

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    void showCurrentScreen();

    LoginDelegate* m_loginDelegate = nullptr;
    bool m_setupNewDatabase = false;
    bool m_editing = false;
    QStackedWidget* m_screens = nullptr;
    QWidget* m_setupView = nullptr;
    QWidget* m_unlockView = nullptr;
};
