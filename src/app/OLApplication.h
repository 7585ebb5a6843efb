#pragma once

#include <QApplication>

#include <functional>

// The application object. Every event it dispatches counts as user activity: the idle
// clock that auto-lock reads.
class OLApplication : public QApplication {
    Q_OBJECT
public:
    OLApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Called for each user-input event; the application delegate installs it.
    void setActivityHandler(std::function<void()> handler) { m_activityHandler = std::move(handler); }

    // Turns off core dumps of this process, so that no secret in memory reaches a core file.
    static void disableCoreDumps();

private:
    std::function<void()> m_activityHandler;
};
