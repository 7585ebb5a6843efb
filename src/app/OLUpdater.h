#pragma once

#include "platform/corekeyloft/MVReleaseFeed.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Tells the user of a newer Keyloft: reads the release feed that the updater delegate names,
// compares its newest version with this one and shows the answer with a link to the release's
// page. It never downloads or runs anything. When a Debian package installed Keyloft, the
// system's package manager updates it, and the window says so instead of reading the feed.
class OLUpdater : public QObject {
    Q_OBJECT
public:
    struct Message {
        QString title;
        QString text;
        QUrl link;                    // the release page, when a newer release has one
        MVReleaseFeed::Release newer; // the newer release, which the user may skip
        bool failed = false;          // the check could not be made
    };
    using Presenter = std::function<void(const Message&)>;

    explicit OLUpdater(QObject* parent = nullptr);

    // Starts the updater: a scheduled check when automatic checks are on and allowed.
    void start(bool applicationLaunchedAgent);
    // "Check for Updates…": always answers the user.
    void checkForUpdates();

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    void setCurrentVersion(const QString& version) { m_currentVersion = version; }
    QString currentVersion() const { return m_currentVersion; }
    // Where dpkg keeps its file lists and which program is ours (tests point these elsewhere).
    void setPackageDatabase(const QString& dpkgInfoFolder, const QString& executablePath);
    bool isInstalledByPackage() const;
    bool isChecking() const { return m_checking; }

    // The user chose to skip `release` in the window.
    void skipVersion(const MVReleaseFeed::Release& release);

signals:
    void checkFinished(const OLUpdater::Message& message);

private:
    void check(bool userInitiated);
    void present(const Message& message);

    MVReleaseFeed* m_feed;
    Presenter m_presenter;
    QString m_currentVersion;
    QString m_dpkgInfoFolder;
    QString m_executablePath;
    bool m_checking = false;
};
