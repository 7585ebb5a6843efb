#pragma once

#include "app/AppServices.h"
#include "platform/foundation/Error.h"

#include <QStringList>
#include <QUrl>

// Application services for a new user's runs: alerts are noted instead of shown, nothing is
// opened and no helper agent runs.
class QuietAppServices final : public AppServices {
public:
    void runAlert(const QString& title, const QString&) override { alerts << title; }
    void presentError(const Error& error) override { alerts << error.localizedDescription(); }
    void terminate() override { ++terminations; }
    bool isHelperAgentRunning() override { return false; }
    void openUrl(const QUrl&) override {}
    QStringList alerts;
    int terminations = 0;
};
