#pragma once

#include "sync/OLSyncDefaultsKeys.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

// What the sync commands of the menus and the toolbar are validated against.
struct OLSyncItemState {
    bool locked = false;
    bool applyingLargeChangeset = false;
    bool blockingOperation = false;
    bool setupMode = false;
    bool syncInProgress = false;
    bool sessionBlocksDatabase = false;
    bool actionValidDuringSync = false;
    int serviceType = -1;           // -1, or 0 cloud, 1 WiFi, 2 Dropbox, 3 Drive, 4 local folder, 5 none
    QString syncType;               // the stored service string
    int syncOperation = 1;          // the document's pending operation
    bool serviceAuthorized = false; // Drive, Dropbox or the cloud client, for the chosen one
    QString accountName;            // of the chosen service
    int cloudState = 0;
    QString cloudStateMessage;
};

struct OLSyncItemValidation {
    bool enabled = false;
    QString title;   // empty: left as it is
    QString toolTip; // empty: left as it is
    bool hasShortcut = false;
    bool hidden = false;
    QString imageName; // empty: none
};

// The rules of the sync items: Start Sync, the four operations (tags 20 to 23), the unlink item
// and the toolbar's Start Sync item. The titles of operation-specific items come from
// `operationTitle` / `operationDescription` (the sync controller's).
class OLSyncRules {
public:
    static int serviceTypeForSyncType(const QString& type);
    // "local sync folder", "Google Drive", ... for the log; empty for an unknown type.
    static QString syncTypeName(const QString& type);
    // 20 → 1, 21 → 3, 22 → 2, 23 → 4; 0 for another tag.
    static int operationForTag(int tag);

    // The checks every document item goes through first (lock, large changeset, blocking
    // operation, sync running); false when they disable it.
    static bool passesCommonChecks(const OLSyncItemState& s);
    static OLSyncItemValidation startSyncItem(const OLSyncItemState& s,
                                              const std::function<QString(int)>& operationTitle);
    static OLSyncItemValidation operationItem(int tag, const OLSyncItemState& s,
                                              const std::function<QString(int)>& operationDescription);
    static OLSyncItemValidation unlinkItem(const OLSyncItemState& s);
    // The toolbar item: enabled state and its tool tip.
    static OLSyncItemValidation toolbarItem(const OLSyncItemState& s);
    // The cloud's items of the Sync menu, hidden and off unless Keyloft Cloud is the service:
    // the halting error's alert while one is set, and the switch of automatic push.
    static OLSyncItemValidation haltingErrorItem(int serviceType, bool haltingError);
    static OLSyncItemValidation autoSyncToggleItem(int serviceType, bool autoSyncEnabled);
};

// The chosen local sync folder as stored in the settings. Linux has no security-scoped
// bookmarks: the data keeps the path and the folder's identity (device and inode), so a
// folder that was moved, replaced, removed or made unreadable resolves as stale.
class OLSyncFolderBookmark {
public:
    // Empty when the folder does not exist.
    static QByteArray bookmarkDataForPath(const QString& path);
    // The folder's path, empty when the data holds none; `stale` when the folder is not the
    // one that was chosen any more or cannot be used.
    static QString resolve(const QByteArray& data, bool* stale);

    // The folder chooser (a directory panel over `window`, through the prompts): `chosen` gets
    // the folder, or an empty path on Cancel.
    static void chooseFolder(QWidget* window, const QString& title, const QString& message,
                             std::function<void(const QString&)> chosen);
};
