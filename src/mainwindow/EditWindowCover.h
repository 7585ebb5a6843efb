#pragma once

#include <QObject>

class EditWindowController;
class QStackedWidget;
class QWidget;

// The plain cover over the window's screens while the window is minimised and unlocked, so that its
// miniature (and any preview the desktop takes of it then) shows nothing of the database. Watches
// the window for its minimise and the screens for their size. Owned by the window controller; the
// cover widget, made on first use, belongs to the screens.
class EditWindowCover : public QObject {
    Q_OBJECT
public:
    explicit EditWindowCover(EditWindowController& window);

    // Starts watching the loaded window and its screens.
    void watch(QWidget* window, QStackedWidget* screens);
    QWidget* blockerView() const { return m_blockerView; }
    void windowWillMiniaturize();
    void windowDidDeminiaturize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditWindowController& m_window;
    QWidget* m_watchedWindow = nullptr;
    QStackedWidget* m_screens = nullptr;
    QWidget* m_blockerView = nullptr;
};
