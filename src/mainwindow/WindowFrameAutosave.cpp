/*
 * Watches a window's events and writes its geometry to the user defaults under the given name;
 * restore() reads it back.
 */
#include "mainwindow/WindowFrameAutosave.h"

#include "platform/foundation/UserDefaults.h"

#include <QEvent>
#include <QWidget>

// Being a child of the window, the object is deleted along with it, so m_window needs no null
// check.
WindowFrameAutosave::WindowFrameAutosave(QWidget* window, QString name)
    : QObject(window), m_window(window), m_name(std::move(name)) {
    m_window->installEventFilter(this);
}

bool WindowFrameAutosave::restore() {
    const QByteArray saved = UserDefaults::standard().dataForKey(m_name);
    return !saved.isEmpty() && m_window->restoreGeometry(saved);
}

void WindowFrameAutosave::save() {
    UserDefaults::standard().setValue(m_name, m_window->saveGeometry());
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event) {
    // Moves and resizes before the window is shown are ignored, so its initial layout cannot
    // overwrite the stored frame.
    if (watched == m_window && m_window->isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Close))
        save();
    return QObject::eventFilter(watched, event);
}
