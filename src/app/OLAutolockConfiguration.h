#pragma once

#include <QObject>
#include <QString>

// The auto-lock settings: whether the application locks itself after a time without user
// activity, and after how long. Each change posts OLAutolockConfigurationChangeNotification.
class OLAutolockConfiguration : public QObject {
    Q_OBJECT
public:
    static constexpr double DefaultInterval = 300.0;
    static QString changeNotification(); // "OLAutolockConfigurationChangeNotification"

    explicit OLAutolockConfiguration(QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    double interval() const { return m_interval; } // seconds
    void setInterval(double seconds);

private:
    void changed();

    bool m_enabled = true;
    double m_interval = DefaultInterval;
};
