#pragma once

#include <QCoreApplication>

class EditWindowController;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The three screens of the main window in one stack: the first-run set-up, the unlock screen and
// the unlocked content, under the slot where a banner goes. Keeps which screen is on show (the
// set-up flag, then unlocked or locked) and swaps in the document's own views for the placeholders
// it starts with. Owned by the window controller; the widgets belong to the window.
class EditWindowScreens {
    Q_DECLARE_TR_FUNCTIONS(EditWindowController)
public:
    enum class Screen { Unlock, Setup, Content };

    explicit EditWindowScreens(EditWindowController& window);

    // Makes the window's central widget: the banner slot above the stack of the three placeholder
    // screens.
    QWidget* build(QWidget* window);
    QStackedWidget* stack() const { return m_stack; }
    QVBoxLayout* bannerSlot() const { return m_bannerSlot; }

    bool setupNewDatabase() const { return m_setupNewDatabase; }
    void setSetupNewDatabase(bool on);
    bool showingContent() const { return m_showingContent; }

    Screen currentScreen() const;
    QWidget* setupView() const { return m_setupView; }
    QWidget* unlockView() const { return m_unlockView; }
    QWidget* contentView() const { return m_contentView; }
    QWidget* currentView() const;
    void setSetupView(QWidget* view);
    void setUnlockView(QWidget* view);
    void setContentView(QWidget* view);

    void showContentView();
    void showLoginView();
    void setupFinished();
    // Brings the stack to the screen the state asks for.
    void showCurrentScreen();

private:
    void replaceView(QWidget*& slot, QWidget* view);
    // Unlocked or locked: the screen follows and the application is told.
    void setShowingContent(bool on);

    EditWindowController& m_window;
    bool m_setupNewDatabase = false;
    bool m_showingContent = false;
    QStackedWidget* m_stack = nullptr;
    QVBoxLayout* m_bannerSlot = nullptr;
    QWidget* m_setupView = nullptr;
    QWidget* m_unlockView = nullptr;
    QWidget* m_contentView = nullptr;
};
