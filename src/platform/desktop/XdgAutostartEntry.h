#pragma once

#include <QString>

// The login item of the helper agent: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<name>.desktop, that the desktop session starts at login.
class XdgAutostartEntry {
public:
    explicit XdgAutostartEntry(QString name);

    QString path() const;
    bool exists() const;
    // Writes the entry (owner-only) to start `executable`; false with `error` on failure.
    bool install(const QString& executable, const QString& displayName, const QString& comment,
                 QString* error = nullptr) const;
    // Removes it; true when it is gone (also when it was never there).
    bool remove(QString* error = nullptr) const;
    // The command the entry starts, empty without an entry.
    QString executable() const;

private:
    QString m_name;
};
