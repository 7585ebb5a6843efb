#pragma once

class EditWindowController;
class QWidget;

// The plain cover over the window's screens while the window is minimised and unlocked, so that its
// miniature (and any preview the desktop takes of it then) shows nothing of the database. Owned by
// the window controller; the cover widget, made on first use, belongs to the screens.
class EditWindowCover {
public:
    explicit EditWindowCover(EditWindowController& window);

    QWidget* blockerView() const { return m_blockerView; }
    void windowWillMiniaturize();
    void windowDidDeminiaturize();
    // The screens changed size: a shown cover follows them.
    void screensResized();

private:
    EditWindowController& m_window;
    QWidget* m_blockerView = nullptr;
};
