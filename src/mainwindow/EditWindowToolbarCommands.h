#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>

class EditWindowController;
class ToolbarCustomizationSheet;
struct MainWindowState;

// The main window's toolbar commands: validating the items for the window's state, carrying out
// a chosen item, showing and hiding the toolbar and the sheet that chooses its items. Owned by
// the window controller.
class EditWindowToolbarCommands {
    Q_DECLARE_TR_FUNCTIONS(EditWindowController)
public:
    explicit EditWindowToolbarCommands(EditWindowController& window);
    ~EditWindowToolbarCommands();

    void validateToolbar();
    void performCommand(const QString& action);
    bool isToolbarShown() const;
    void toggleToolbarShown();
    ToolbarCustomizationSheet* toolbarCustomizationSheet() const;
    void runToolbarCustomizationPalette();

private:
    // Whether the shown entry editor enables its toolbar items (the masking item); off without one.
    bool entryToolbarItemAllowed() const;
    void toolbarCopy(const MainWindowState& state);
    // A short message at the foot of the window, gone after a few seconds.
    void showStatusMessage(const QString& text);
    static constexpr int StatusMessageMs = 4000;

    EditWindowController& m_window;
    bool m_statusBarWired = false;
    QPointer<ToolbarCustomizationSheet> m_customizationSheet; // while open
};
