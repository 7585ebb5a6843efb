#pragma once

#include "util/WindowController.h"

#include <functional>
#include <memory>

class QMovie;
namespace Ui {
class GettingStartedWindow;
}

// The getting-started window of the helper agent: an animation of the quick-access panel at
// work and a check box that enables the agent at login. The box is off while Keyloft is locked.
class MVOGettingStartedWindowController : public WindowController {
    Q_OBJECT
public:
    explicit MVOGettingStartedWindowController(QObject* parent = nullptr);
    ~MVOGettingStartedWindowController() override;

    // Enabling the agent; the bridge's launchAtLogin unless replaced (tests).
    void setLaunchAtLogin(std::function<void(bool)> launch) { m_launchAtLogin = std::move(launch); }

    void toggleCheckbox();
    void dismiss();
    void showHelp();
    void setLocked(bool locked);

    QMovie* movie() const { return m_movie; }

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    std::unique_ptr<Ui::GettingStartedWindow> m_ui;
    std::function<void(bool)> m_launchAtLogin;
    QMovie* m_movie = nullptr;
    bool m_locked = true;
};
