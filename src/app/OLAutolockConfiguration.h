#pragma once

#include <QObject>
#include <QString>

class SealbaseManager;

// The auto-lock settings of the open database: whether the application locks itself after a
// time without user activity, and after how long. Each change posts
// OLAutolockConfigurationChangeNotification with the configuration as object and
// {OLAutolockConfigurationWhatChangedKey: "enabled" | "timerInterval"}.
// The values live in the database's `preferences` table, one row each; until a database is
// unlocked the defaults apply.
class OLAutolockConfiguration : public QObject {
    Q_OBJECT
public:
    static constexpr float DefaultTimerInterval = 300.0f;
    static QString changeNotification();        // "OLAutolockConfigurationChangeNotification"
    static QString whatChangedKey();            // "OLAutolockConfigurationWhatChangedKey"
    static QString dbStorageKeyIsEnabled();     // "OLAutolockEnabledPreferenceKey"
    static QString dbStorageKeyTimerDuration(); // "OLAutolockTimerDurationPreferenceKey"

    explicit OLAutolockConfiguration(QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    float timerInterval() const { return m_timerInterval; } // seconds
    void setTimerInterval(float seconds);

    // Reads both rows through `manager` (the shared manager when null). A missing row keeps
    // the current value.
    void loadConfiguration(SealbaseManager* manager = nullptr);
    // Writes both rows, each in its own transaction; every save leaves one row per name.
    // False when the database refused a write.
    bool saveConfiguration(SealbaseManager* manager = nullptr) const;

    // The text a value is stored as: "1"/"0", the shortest decimal form of the interval.
    static QString storedText(bool enabled);
    static QString storedText(float seconds);

private:
    void changed(const QString& what);

    bool m_enabled = true;
    float m_timerInterval = DefaultTimerInterval;
};
