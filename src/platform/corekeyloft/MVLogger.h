#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

class Clock;
class MVRollingLogDelegate;

// The sync log: a rolling text file in the application's data folder (Logs/sync.log, the
// previous part in sync.log.1 once the file passes its size limit), and error logs kept as
// separate files beside it. Thread-safe. Nothing secret is ever written to it.
class MVLogger {
public:
    // `folder` empty: <AppDataLocation>/Logs.
    explicit MVLogger(QString folder = {}, Clock* clock = nullptr);

    static MVLogger& sharedLogger();

    QString logFolder() const { return m_folder; }
    QString logFilePath() const;

    // Appends one time-stamped line while logging is on.
    void addTextToLog(const QString& text);
    void setLogging(bool logging) { m_logging = logging; }
    bool isLogging() const { return m_logging; }
    void clearLog();
    // The current file's text (the rolled-over part first).
    QString getLogContents() const;
    void setRollingLogDelegate(MVRollingLogDelegate* delegate);

    qint64 maximumFileSize() const { return m_maximumSize; }
    void setMaximumFileSize(qint64 bytes) { m_maximumSize = bytes; }

    // Error logs: one file per error, named "error-<UTC date and time>.log".
    QString writeErrorLog(const QString& text);
    bool doErrorLogsExist() const;
    QStringList errorLogFileNames() const; // newest first
    QString localizedDateDisplayForErrorLogFilename(const QString& fileName) const;
    QString fileContentsOfErrorLogFile(const QString& fileName) const;
    bool deleteErrorLogWithFilename(const QString& fileName);
    void deleteAllErrorLogs();

private:
    static QDateTime dateOfErrorLog(const QString& fileName);
    bool isErrorLogName(const QString& fileName) const;
    QDateTime now() const;

    QString m_folder;
    Clock* m_clock;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_logging{false};
    std::atomic<qint64> m_maximumSize{1024 * 1024};
    MVRollingLogDelegate* m_delegate = nullptr;
};
