#pragma once

class EditWindowController;
struct MainWindowState;

// Reads what the main window's menu and toolbar rules look at now (lock, set-up, sync, the lists'
// selection, the private pasteboard, the entry editor's fields) into one state for validation.
class EditWindowStateReader {
public:
    static MainWindowState read(const EditWindowController& window);
};
