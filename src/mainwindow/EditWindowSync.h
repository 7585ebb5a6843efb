#pragma once

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class EditWindowController;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class SyncStatusButton;
struct Notification;

// How the main window follows sync: the reload after a background sync, the sheet while a
// large batch of changes is applied (with Cancel), the status notifications of the sync
// configuration and the cloud, the status button and the popovers over it, and the entry
// editor's pause around a manual sync.
class EditWindowSync : public QObject {
    Q_OBJECT
public:
    // Batches up to this many bytes apply without a sheet.
    static constexpr quint64 LargeChangesetBytes = 0x100000;

    explicit EditWindowSync(EditWindowController* window);
    ~EditWindowSync() override;

    // The session's apply callbacks; any thread.
    void willApplyChangesetsOfSize(quint64 size, std::function<void()> completion);
    void numberOfChangesetBytesApplied(quint64 applied);
    void finishedApplyingChangeset();

    bool applyingLargeChangeset() const { return m_applyingLargeChangeset; }
    // The total of the batch under way (one for the process).
    static quint64 largeChangesetTotal();
    QDialog* changesetBusyAlert() const { return m_busyAlert; }
    QLabel* changesetBusyText() const { return m_busyText; }
    QProgressBar* changesetBusyProgress() const { return m_busyProgress; }
    QPushButton* changesetBusyCancelButton() const { return m_busyCancel; }

    // The status button's popover: shown for `seconds` (0 or less: until closed); queued while
    // the button is in no shown window.
    void presentPopoverOverKeyloftCloudButtonWithText(const QString& text, double seconds = 5.0);
    void presentQueuedPopover();
    void closePopover();
    QFrame* keyloftCloudPopover() const { return m_popover; }
    QString queuedPopoverText() const { return m_queuedPopoverText; }

    // Menu commands of the cloud's automatic sync.
    static void toggleKeyloftCloudAutoSync();

    // The status button, made with the content at the right end of the window's status bar.
    void installStatusButton(QMainWindow* window);
    SyncStatusButton* statusButton() const { return m_statusButton; }
    void refreshStatusButton();
    // The service type, or -1 while none is configured (the cloud only as the default).
    static int configuredSyncServiceType();
    // Around a manual sync: the entry editor stops and starts observing its entry.
    void startedSync();
    void finishedSync();

signals:
    // The Cancel button of the large-changeset sheet was pressed.
    void changesetApplicationCancelRequested();
    // A new sync configuration: the document polls for session ends again.
    void endSessionPollingRequested();
    // The cloud answered 401: the sign-in banner.
    void cloudSignInBannerRequested();

private:
    void backgroundSyncChangedData();
    void syncConfigurationChanged();
    void syncStateChanged(const Notification& notification);
    void notifyUserOfLongRunningSync(const Notification& notification);
    void showChangesetBusyAlert();
    void updateChangesetBusyAlert(quint64 applied, const QString& text);

    EditWindowController* m_window;
    bool m_applyingLargeChangeset = false;
    QPointer<QDialog> m_busyAlert;
    QLabel* m_busyText = nullptr;
    QProgressBar* m_busyProgress = nullptr;
    QPushButton* m_busyCancel = nullptr;
    std::atomic<bool> m_busyAlertShown{false};
    std::atomic<bool> m_busyUpdatePending{false};

    SyncStatusButton* m_statusButton = nullptr;
    QPointer<QFrame> m_popover;
    QString m_queuedPopoverText;
    std::mutex m_displayedMutex;
    QHash<QString, int> m_displayedPopoverMessagesInThisSession;
};
