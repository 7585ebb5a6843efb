#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

// A pasteboard known by name inside this process: the place copied entries and categories
// wait for a paste. Unlike the system clipboard its contents never leave the process.
// Any thread may use it. Clearing overwrites the bytes it held before letting them go.
class NamedPasteboard {
public:
    // The same pasteboard for the same name, until it is released.
    static std::shared_ptr<NamedPasteboard> withName(const QString& name);

    QString name() const { return m_name; }

    // Replaces the contents with one value per type; the change count goes up by one.
    void setContents(const QHash<QString, QByteArray>& contents);
    QByteArray dataForType(const QString& type) const;
    // True when the pasteboard holds a value of one of `types`.
    bool canReadType(const QStringList& types) const;
    QStringList types() const;
    int changeCount() const;

    // Wipes and drops the contents.
    void clearContents();
    // Forgets the pasteboard by name: the next withName() gives a new, empty one.
    void releaseGlobally();

    ~NamedPasteboard();

private:
    explicit NamedPasteboard(const QString& name) : m_name(name) {}
    void wipeLocked();

    const QString m_name;
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_contents;
    int m_changeCount = 0;
};
