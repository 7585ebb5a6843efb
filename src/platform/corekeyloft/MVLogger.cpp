/*
 * Writes the rolling sync log and the separate error logs, both in one folder. A log line is
 * stamped, appended under the mutex after a roll-over if one is due, and then handed to the
 * delegate outside it. An error log carries its time only in its file name, so listing, display,
 * reading and deleting all parse that name and turn away others.
 */
#include "platform/corekeyloft/MVLogger.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVRollingLogDelegate.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Gives eight digits, a dash and nine digits, the last three being milliseconds. The pattern in
// `dateOfErrorLog` must change together with it. The fixed width makes the order of names the
// order of time.
const QString kErrorLogFormat = QStringLiteral("yyyyMMdd-HHmmsszzz");

QString readAll(const QString& path) {
    QFile file(path);
    // A missing file reads as empty text, so `getLogContents` works before the first roll-over.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

MVLogger::MVLogger(QString folder, Clock* clock)
    : m_folder(folder.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Logs")
                   : std::move(folder)),
      m_clock(clock) {}

MVLogger& MVLogger::sharedLogger() {
    static MVLogger logger;
    return logger;
}

QString MVLogger::logFilePath() const {
    return m_folder + QStringLiteral("/sync.log");
}

QDateTime MVLogger::now() const {
    // A null clock means the shared one, looked up on each call.
    return (m_clock ? *m_clock : Clock::shared()).currentDateTime();
}

void MVLogger::addTextToLog(const QString& text) {
    if (!m_logging)
        return;
    const QString line = now().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + text + QLatin1Char('\n');
    // Copied under the lock but called after its release, since the mutex is not recursive and a
    // delegate that calls `getLogContents` would deadlock. Setting another delegate does not wait
    // for a call in progress, so the old one has to outlive it.
    MVRollingLogDelegate* delegate = nullptr;
    {
        std::lock_guard lock(m_mutex);
        QDir().mkpath(m_folder);
        const QString path = logFilePath();
        // Checked before the write, so the file can pass the limit by one line: at 1048575 bytes
        // it takes another, at 1048576 it rolls over first.
        if (QFileInfo(path).size() >= m_maximumSize) {
            // `QFile::rename` does not overwrite, so the older part has to go first.
            QFile::remove(path + QStringLiteral(".1"));
            QFile::rename(path, path + QStringLiteral(".1"));
        }
        QFile file(path);
        if (!file.open(QIODevice::Append | QIODevice::Text) || file.write(line.toUtf8()) < 0)
            qCWarning(lcSync) << "Unable to write the sync log" << path;
        delegate = m_delegate;
    }
    if (delegate)
        delegate->appendTextToRollingLog(line);
}

void MVLogger::clearLog() {
    std::lock_guard lock(m_mutex);
    QFile::remove(logFilePath());
    QFile::remove(logFilePath() + QStringLiteral(".1"));
}

QString MVLogger::getLogContents() const {
    // Both parts are read under one lock; a roll-over in between would otherwise lose or repeat
    // text.
    std::lock_guard lock(m_mutex);
    return readAll(logFilePath() + QStringLiteral(".1")) + readAll(logFilePath());
}

void MVLogger::setRollingLogDelegate(MVRollingLogDelegate* delegate) {
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

QString MVLogger::writeErrorLog(const QString& text) {
    std::lock_guard lock(m_mutex);
    QDir().mkpath(m_folder);
    // UTC keeps the names in order when the local clock changes for daylight saving.
    const QString name = QStringLiteral("error-%1.log").arg(now().toUTC().toString(kErrorLogFormat));
    QFile file(m_folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        qCWarning(lcSync) << "Unable to write the error log" << name;
        return {};
    }
    // Returns the bare name, not the path, as the other error log methods expect it; an empty
    // string means the write failed.
    return name;
}

QDateTime MVLogger::dateOfErrorLog(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral("^error-(\\d{8}-\\d{9})\\.log$"));
    const auto match = pattern.match(fileName);
    if (!match.hasMatch())
        return {};
    // The pattern lets a month 13 through, but this yields an invalid date for it.
    QDateTime date = QDateTime::fromString(match.captured(1), kErrorLogFormat);
    // The parsed value is taken as local time; this relabels it as UTC without shifting the
    // digits.
    date.setTimeSpec(Qt::UTC);
    return date;
}

bool MVLogger::isErrorLogName(const QString& fileName) const {
    // Only names this logger makes, so a name from outside can never reach another file.
    return dateOfErrorLog(fileName).isValid();
}

QStringList MVLogger::errorLogFileNames() const {
    QStringList names =
        QDir(m_folder).entryList({QStringLiteral("error-*.log")}, QDir::Files, QDir::Name | QDir::Reversed);
    // The wildcard also lets names like error-old.log through; they are dropped here, so
    // `deleteAllErrorLogs` leaves such files alone.
    names.removeIf([this](const QString& name) { return !isErrorLogName(name); });
    return names;
}

bool MVLogger::doErrorLogsExist() const {
    return !errorLogFileNames().isEmpty();
}

QString MVLogger::localizedDateDisplayForErrorLogFilename(const QString& fileName) const {
    const QDateTime date = dateOfErrorLog(fileName);
    return date.isValid() ? QLocale().toString(date.toLocalTime(), QLocale::ShortFormat) : QString();
}

QString MVLogger::fileContentsOfErrorLogFile(const QString& fileName) const {
    if (!isErrorLogName(fileName))
        return {};
    return readAll(m_folder + QLatin1Char('/') + fileName);
}

bool MVLogger::deleteErrorLogWithFilename(const QString& fileName) {
    // Checked before the path is joined: a name such as ../sync.log does not match and nothing is
    // deleted.
    if (!isErrorLogName(fileName))
        return false;
    return QFile::remove(m_folder + QLatin1Char('/') + fileName);
}

void MVLogger::deleteAllErrorLogs() {
    for (const QString& name : errorLogFileNames())
        QFile::remove(m_folder + QLatin1Char('/') + name);
}
