#pragma once

#include "Error.h"

#include <QString>
#include <QUrl>

// What the application delegate asks of the desktop. The application uses DesktopAppServices;
// tests put a recording stand-in in its place.
class AppServices {
public:
    virtual ~AppServices() = default;

    // A modal alert with a title and a text.
    virtual void runAlert(const QString& title, const QString& text) = 0;
    // The standard alert for an error.
    virtual void presentError(const Error& error) = 0;
    // Ends the application at the next turn of the event loop.
    virtual void terminate() = 0;
    // True when the helper agent runs.
    virtual bool isHelperAgentRunning() = 0;
    // Opens an address with the desktop's handler.
    virtual void openUrl(const QUrl& url) = 0;
    // True while a sync session is running.
    virtual bool isSessionRunning() { return false; }
};
