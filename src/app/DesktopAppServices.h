#pragma once

#include "app/AppServices.h"

// The desktop's alerts (through the prompts: a termination waits until they are closed),
// event loop, session bus and URL handler.
class DesktopAppServices : public AppServices {
public:
    void runAlert(const QString& title, const QString& text) override;
    void presentError(const Error& error) override;
    void terminate() override;
    void quit() override;
    bool isHelperAgentRunning() override;
    void openUrl(const QUrl& url) override;
};
