/*
 * Replaces three process-wide hooks with recorders for the length of a test: the shared
 * preferences delegate, the statistics messenger's callbacks and the prompt answerer. Each type
 * installs itself in its constructor and clears the hook in its destructor, so a local object has
 * to outlive the panes that report to it. Clearing sets the hook to null or empty; whatever was
 * installed before does not come back.
 */
#pragma once

#include "support/ScriptedPrompts.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "preferences/OLPreferencesDelegate.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

// Records what the panes ask of the application, with auto-lock settings kept in memory.
class RecordingPreferencesDelegate final : public OLPreferencesDelegate {
public:
    RecordingPreferencesDelegate() { OLPreferencesDelegate::setShared(this); }
    ~RecordingPreferencesDelegate() override { OLPreferencesDelegate::setShared(nullptr); }

    bool isAutolockEnabled() const override { return enabled; }
    void setAutolockEnabled(bool on) override { enabled = on; }
    float autolockTimerInterval() const override { return interval; }
    void setAutolockTimerInterval(float seconds) override { interval = seconds; }
    bool saveAutolockConfiguration() override {
        ++saves;
        return true;
    }
    void checkForUpdates() override { calls << QStringLiteral("checkForUpdates"); }
    bool isHelperAgentRunning() const override { return agentRunning; }
    void launchAtLogin(bool on) override {
        calls << (on ? QStringLiteral("launchAtLogin:1") : QStringLiteral("launchAtLogin:0"));
    }
    void registerHotKey(const QVariantMap& combination) override { hotKeys << combination; }
    QString hotKeyUnavailableReason() const override { return unavailableReason; }

    bool enabled = true;
    float interval = 300.0f;
    int saves = 0;
    bool agentRunning = false;
    QString unavailableReason;
    QStringList calls;
    QList<QVariantMap> hotKeys;
};

// The statistics actions posted while it lives.
struct StatisticsRecorder {
    QStringList names;
    QList<QVariantMap> objects;
    StatisticsRecorder() {
        // Both callbacks capture this, so the recorder must stay at one address until its
        // destructor empties them.
        MVStatisticsMessenger::sharedMessenger().setSink(
            [this](const QString& name, int type) { names << QStringLiteral("%1/%2").arg(name).arg(type); });
        MVStatisticsMessenger::sharedMessenger().setDelivery([this](const QVariantMap& m, int) { objects << m; });
    }
    ~StatisticsRecorder() {
        MVStatisticsMessenger::sharedMessenger().setSink({});
        MVStatisticsMessenger::sharedMessenger().setDelivery({});
    }
    // Builds the same name/type text as the sink does, with type 3: action(22) is the name of
    // action 22 followed by "/3".
    static QString action(int number) { return MVStatisticsMessenger::nameForStatisticsAction(number) + "/3"; }
};

// Alerts answered by script while it lives.
struct ScriptedAlerts {
    ScriptedPrompts answerer;
    // The answerer is fully built before its address is installed, so the script is ready for the
    // first prompt.
    explicit ScriptedAlerts(QList<int> answers = {}) : answerer(std::move(answers)) { Prompts::install(&answerer); }
    ~ScriptedAlerts() { Prompts::install(nullptr); }
    QStringList titles() const { return answerer.answeredTitles(); }
};
