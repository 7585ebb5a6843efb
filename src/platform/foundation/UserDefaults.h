#pragma once

#include <QObject>
#include <QSettings>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>

// Settings with registered fallbacks. Stored values win over registered ones; a change of
// what value(key) returns (through setValue, removeObject or registerDefaults) emits
// valueChanged(key). Every property-list type keeps its type in the file. Safe to use from
// any thread; the signal is emitted on the thread that made the change.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // `filePath` of the INI file that holds the stored values.
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // $XDG_CONFIG_HOME/Keyloft/Keyloft.conf, the application's own defaults.
    static UserDefaults& standard();
    // $XDG_CONFIG_HOME/Keyloft/Group.conf, shared with the helper agent.
    static UserDefaults& group();

    QString filePath() const;

    void registerDefaults(const QVariantMap& fallbacks);
    QVariantMap registeredDefaults() const;

    QVariant value(const QString& key) const; // stored, else registered, else invalid
    bool contains(const QString& key) const;  // stored or registered
    bool hasStoredValue(const QString& key) const;

    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void setBool(const QString& key, bool value) { setValue(key, value); }
    void setInteger(const QString& key, qint64 value) { setValue(key, value); }
    void setDouble(const QString& key, double value) { setValue(key, value); }
    void setString(const QString& key, const QString& value) { setValue(key, value); }
    void removeObject(const QString& key);

    void synchronize();

signals:
    void valueChanged(const QString& key);

private:
    QVariant valueLocked(const QString& key) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};
