/*
 * Manages one autostart desktop file, found by path() from the name given at construction. Nothing
 * is cached, so each call looks at the disk as it is then. install() writes the Exec line through
 * quotedExec, and executable() undoes that quoting, so a change to one must be matched in the
 * other.
 */
#include "platform/desktop/XdgAutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace {
// Quoting of the Exec key: the path in double quotes, with its special characters escaped.
QString quotedExec(const QString& path) {
    QString quoted = path;
    // The backslash must come first, or the backslashes added for the other characters would be
    // doubled as well. Percent signs are doubled because a single one starts a field code in Exec.
    // For example, /opt/a$b 5% becomes "/opt/a\$b 5%%", quotes included.
    for (const QString& special :
         {QStringLiteral("\\"), QStringLiteral("\""), QStringLiteral("`"), QStringLiteral("$")})
        quoted.replace(special, QStringLiteral("\\") + special);
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return QStringLiteral("\"%1\"").arg(quoted);
}
} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString name) : m_name(std::move(name)) {}

QString XdgAutostartEntry::path() const {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") +
           m_name + QStringLiteral(".desktop");
}

bool XdgAutostartEntry::exists() const {
    return QFileInfo::exists(path());
}

bool XdgAutostartEntry::install(const QString& executable, const QString& displayName, const QString& comment,
                                QString* error) const {
    const QString folder = QFileInfo(path()).absolutePath();
    // Noted before mkpath, so that only a folder created here is made owner-only and an existing
    // one keeps its permissions.
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    if (made)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QSaveFile writes to a temporary file that replaces the entry on commit, so a failure on the
    // way leaves an earlier entry as it was.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << displayName << "\n"
        << "Comment=" << comment << "\n"
        << "Exec=" << quotedExec(executable) << "\n"
        << "Terminal=false\n"
        << "NoDisplay=true\n"
        << "X-GNOME-Autostart-enabled=true\n";
    // Moves the text still buffered in the stream into the file before the commit.
    out.flush();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool XdgAutostartEntry::remove(QString* error) const {
    QFile file(path());
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

QString XdgAutostartEntry::executable() const {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("Exec=")))
            continue;
        QString value = line.mid(5);
        // The quotes are stripped only as a pair, so an unquoted command is accepted too.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("%%"), QStringLiteral("%"));
        QString unescaped;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == u'\\' && i + 1 < value.size())
                ++i;
            unescaped += value.at(i);
        }
        return unescaped;
    }
    return {};
}
