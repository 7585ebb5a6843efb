#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Keeps a window's frame under a name in the user defaults: restored on demand, saved
// whenever the window moves, resizes or closes.
class WindowFrameAutosave : public QObject {
    Q_OBJECT
public:
    WindowFrameAutosave(QWidget* window, QString name);

    // Applies the saved frame; false when none is saved.
    bool restore();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_name;
};
