#pragma once

class EditWindowController;

// Puts the unlocked content into the main window once it is loaded: the lists and detail pane
// with their commands, the private pasteboard, the import and export commands, the toolbar and the
// sync status button, and the signals that keep the window's validation and commands in step with
// them. What it makes is kept by the window controller.
class EditWindowContentWiring {
public:
    static void loadContent(EditWindowController& window);
};
