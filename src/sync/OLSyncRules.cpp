/*
 * Turns a snapshot of the sync state into the enabled state, title, tool tip and image of the sync
 * commands, and keeps the chosen sync folder in a form that can be checked later. The rules hold
 * no state between calls. Start Sync, the operations and the unlink item go through
 * passesCommonChecks(), while the toolbar item has its own condition. The folder part writes the
 * path with its device and inode numbers as JSON, and resolve() compares them with what is at that
 * path now.
 */
#include "sync/OLSyncRules.h"

#include "platform/corekeyloft/ui/Prompts.h"
#include "sync/MVSyncController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// OLSyncRules is no QObject and has no tr() of its own. The context here must stay the one given
// to QT_TRANSLATE_NOOP below, or those titles are not found in the translations.
QString tr(const char* text) {
    return QCoreApplication::translate("OLSyncRules", text);
}
} // namespace

int OLSyncRules::serviceTypeForSyncType(const QString& type) {
    // The position in this list is the service number that the switches rely on, so the order must
    // not change: "OLSyncTypeDropbox" stands third and gives 2. A string that is not in the list
    // gives -1.
    static const QStringList types{QStringLiteral("OLSyncTypeMorvane"),     QStringLiteral("OLSyncTypeWiFi"),
                                   QStringLiteral("OLSyncTypeDropbox"),     QStringLiteral("OLSyncTypeDrive"),
                                   QStringLiteral("OLSyncTypeLocalFolder"), QStringLiteral("OLSyncTypeNone")};
    return int(types.indexOf(type));
}

QString OLSyncRules::syncTypeName(const QString& type) {
    switch (serviceTypeForSyncType(type)) {
    case 0:
        return QStringLiteral("Keyloft Cloud");
    case 1:
        return tr("Desktop WiFi");
    case 2:
        return tr("Dropbox");
    case 3:
        return tr("Google Drive");
    case 4:
        return tr("local sync folder");
    // Reached by 5, the type for no service, as well as by -1, so both have an empty name.
    default:
        return {};
    }
}

int OLSyncRules::operationForTag(int tag) {
    // The operations do not follow the order of the tags: tag minus 19 would swap Restore and
    // Overwrite.
    switch (tag) {
    case 20:
        return 1;
    case 21:
        return 3;
    case 22:
        return 2;
    case 23:
        return 4;
    default:
        return 0;
    }
}

bool OLSyncRules::passesCommonChecks(const OLSyncItemState& s) {
    if (s.locked || s.applyingLargeChangeset || s.blockingOperation)
        return false;
    // actionValidDuringSync lifts only this second condition; a lock, a large changeset or a
    // blocking operation disables the item regardless.
    if ((s.syncInProgress || s.sessionBlocksDatabase) && !s.actionValidDuringSync)
        return false;
    return true;
}

OLSyncItemValidation OLSyncRules::startSyncItem(const OLSyncItemState& s,
                                                const std::function<QString(int)>& operationTitle) {
    OLSyncItemValidation out;
    out.title = tr("Start Sync");
    // The title is set before this check, so a disabled item still reads "Start Sync".
    if (!passesCommonChecks(s))
        return out;
    switch (s.serviceType) {
    case -1:
        return out;
    case 1:
        out.title = tr("Initiate Sync from your mobile device");
        return out;
    case 0:
        out.hasShortcut = true;
        // A state message replaces the title whether or not the item is enabled; only cloud state
        // 3 enables it.
        out.title = s.cloudStateMessage.isEmpty() ? out.title : s.cloudStateMessage;
        out.enabled = s.cloudState == 3;
        return out;
    default:
        out.hasShortcut = true;
        // Operation 1, or a missing callback, gives the fixed title. Another operation is named by
        // the callback, so 3 shows operationTitle(3).
        out.title = s.syncOperation == 1 || !operationTitle ? tr("Start Sync") : operationTitle(s.syncOperation);
        // The common checks let a running sync pass when actionValidDuringSync is set, so it is
        // tested again here.
        out.enabled = !s.syncInProgress;
        return out;
    }
}

OLSyncItemValidation OLSyncRules::operationItem(int tag, const OLSyncItemState& s,
                                                const std::function<QString(int)>& operationDescription) {
    OLSyncItemValidation out;
    // The macro only marks the strings for extraction. tr() translates them on each call, so the
    // static table does not fix the language.
    static const QHash<int, const char*> titles{{20, QT_TRANSLATE_NOOP("OLSyncRules", "Sync")},
                                                {21, QT_TRANSLATE_NOOP("OLSyncRules", "Restore")},
                                                {22, QT_TRANSLATE_NOOP("OLSyncRules", "Overwrite")},
                                                {23, QT_TRANSLATE_NOOP("OLSyncRules", "Merge…")}};
    // Title and tool tip are filled in before the checks, so a disabled item has them too. An
    // unknown tag leaves both empty.
    if (titles.contains(tag)) {
        out.title = tr(titles.value(tag));
        if (operationDescription)
            out.toolTip = operationDescription(operationForTag(tag));
    }
    if (!passesCommonChecks(s))
        return out;
    // WiFi sync is started from the mobile device, so no operation can be chosen here.
    out.enabled = s.serviceType != 1;
    return out;
}

OLSyncItemValidation OLSyncRules::unlinkItem(const OLSyncItemState& s) {
    OLSyncItemValidation out;
    const bool named = !s.accountName.isEmpty();
    // Enables the item and picks its title: for Dropbox, the account name "work" gives "Unlink
    // Dropbox (work)", an empty one "Unlink Dropbox".
    const auto linked = [&](const char* plain, const char* withName) {
        out.enabled = true;
        out.title = named ? tr(withName).arg(s.accountName) : tr(plain);
    };
    switch (serviceTypeForSyncType(s.syncType)) {
    case 3:
        if (!s.serviceAuthorized)
            out.title = tr("Google Drive Sync");
        else
            linked(QT_TRANSLATE_NOOP("OLSyncRules", "Unlink Google Drive"),
                   QT_TRANSLATE_NOOP("OLSyncRules", "Unlink Google Drive (%1)"));
        break;
    case 2:
        if (!s.serviceAuthorized)
            out.title = tr("Dropbox Sync");
        else
            linked(QT_TRANSLATE_NOOP("OLSyncRules", "Unlink Dropbox"),
                   QT_TRANSLATE_NOOP("OLSyncRules", "Unlink Dropbox (%1)"));
        break;
    case 1:
        out.title = tr("Desktop WiFi Sync");
        break;
    case 4:
        out.title = tr("Local Folder Sync");
        break;
    case 0:
        if (!s.serviceAuthorized)
            out.title = tr("Keyloft Cloud Sync");
        else
            linked(QT_TRANSLATE_NOOP("OLSyncRules", "Sign Out of Keyloft Cloud"),
                   QT_TRANSLATE_NOOP("OLSyncRules", "Sign Out of Keyloft Cloud (%1)"));
        break;
    default:
        out.title = tr("No Sync Service");
        break;
    }
    // Comes last and only takes the enabled state back, so that the title still names the service
    // while the item is off.
    if (!passesCommonChecks(s))
        out.enabled = false;
    return out;
}

OLSyncItemValidation OLSyncRules::haltingErrorItem(int serviceType, bool haltingError) {
    OLSyncItemValidation out;
    out.title = tr("Show Auto Sync Error…");
    out.hidden = serviceType != 0 || !haltingError;
    out.enabled = !out.hidden;
    if (out.enabled)
        out.imageName = QStringLiteral("kfcloud.status.error.red");
    return out;
}

OLSyncItemValidation OLSyncRules::autoSyncToggleItem(int serviceType, bool autoSyncEnabled) {
    OLSyncItemValidation out;
    out.hidden = serviceType != 0;
    out.enabled = !out.hidden;
    //: autoSyncToggleTitleDisable / autoSyncToggleTitleEnable
    out.title = autoSyncEnabled ? tr("Pause Keyloft Cloud Auto Sync") : tr("Resume Keyloft Cloud Auto Sync");
    // Title and image both show what the click leads to: while auto sync is on, the item offers
    // the pause with the offline image.
    if (out.enabled)
        out.imageName =
            autoSyncEnabled ? QStringLiteral("kfcloud.status.offline") : QStringLiteral("kfcloud.status.okay");
    return out;
}

OLSyncItemValidation OLSyncRules::toolbarItem(const OLSyncItemState& s) {
    OLSyncItemValidation out;
    // Setup mode counts here, unlike in passesCommonChecks(), and actionValidDuringSync is not
    // looked at.
    bool enabled = !s.locked && !s.setupMode && !s.applyingLargeChangeset;
    // Tests for -1, 0 and 1 in one comparison: WiFi's 1 becomes 2 and is caught, Dropbox's 2
    // becomes 3 and is not.
    if (unsigned(s.serviceType + 1) < 3u)
        enabled = false;
    // The main window's own rule for the item: nothing runs while a sync or a bulk operation does.
    if (enabled && (s.syncInProgress || s.blockingOperation || s.sessionBlocksDatabase))
        enabled = false;
    out.enabled = enabled;
    if (enabled)
        out.toolTip = tr("Start sync");
    else if (s.serviceType == 0)
        out.toolTip = tr("Keyloft Cloud Sync is enabled, no need to trigger sync manually");
    else if (s.serviceType == 1)
        out.toolTip = tr("Start sync command is disabled for Desktop WiFi, initiate sync from Keyloft on your mobile "
                         "device or switch your sync method in Preferences");
    else
        out.toolTip = tr("Sync is currently disabled, open Preferences to enable");
    return out;
}

QByteArray OLSyncFolderBookmark::bookmarkDataForPath(const QString& path) {
    struct stat info {};
    const QString absolute = QDir(path).absolutePath();
    // The empty path is tested by itself, because QDir turns it into the current directory, which
    // exists. stat() follows symbolic links, so a link to a folder is stored with the identity of
    // its target.
    if (path.isEmpty() || ::stat(QFile::encodeName(absolute).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    // The numbers are kept as strings because a double holds whole numbers exactly only up to
    // 2^53; 9007199254740993 could come back as 9007199254740992.
    QJsonObject object{{QStringLiteral("path"), absolute},
                       {QStringLiteral("device"), QString::number(quint64(info.st_dev))},
                       {QStringLiteral("inode"), QString::number(quint64(info.st_ino))}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString OLSyncFolderBookmark::resolve(const QByteArray& data, bool* stale) {
    // Data that is not valid JSON gives an empty object, and so an empty path that counts as
    // stale.
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    const QString path = object.value(QStringLiteral("path")).toString();
    struct stat info {};
    const QByteArray encoded = QFile::encodeName(path);
    const bool usable = !path.isEmpty() && ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
                        ::access(encoded.constData(), R_OK | W_OK | X_OK) == 0;
    // `usable` is tested first, so device and inode are compared only after stat() has filled them
    // in.
    const bool same = usable &&
                      object.value(QStringLiteral("device")).toString() == QString::number(quint64(info.st_dev)) &&
                      object.value(QStringLiteral("inode")).toString() == QString::number(quint64(info.st_ino));
    if (stale)
        *stale = !same;
    // Returned even when stale, so the caller must look at the flag before using the folder.
    return path;
}

void OLSyncFolderBookmark::chooseFolder(QWidget* window, const QString& title, const QString& message,
                                        std::function<void(const QString&)> chosen) {
    auto* dialog = new QFileDialog(window, title, QDir::homePath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setLabelText(QFileDialog::Accept, tr("Choose"));
    dialog->setToolTip(message);
    Prompts::shared().filePanel(dialog, [chosen = std::move(chosen)](const QStringList& folders) {
        // Anything but exactly one folder is passed on as an empty path. `chosen` is called
        // without a test, so it must not be an empty function.
        chosen(folders.size() == 1 ? folders.constFirst() : QString());
    });
}
