/*
 * Connects the sync engine to the main window: it reloads changed data, shows the progress of
 * large batches, and tells the user about sync trouble through the status button, its popover and
 * banner requests. Notifications observed in the constructor drive the reloads and messages, while
 * the engine reports a batch through willApplyChangesetsOfSize(), numberOfChangesetBytesApplied()
 * and finishedApplyingChangeset(), in that order. Widget work is posted to the main thread with a
 * guarded pointer, because the window may be gone by the time it runs. State that is also read
 * outside those posted blocks is atomic or under a mutex. The EditWindowController methods at the
 * end forward to this object.
 */
#include "mainwindow/EditWindowSync.h"

#include "util/ApplicationDelegate.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/KFSyncStatus.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "editor/OLEntryViewController.h"
#include "mainwindow/SyncStatusButton.h"
#include "util/ThemeIcons.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_ChangesetBusySheet.h"
#include "ui_OLPopoverViewController.h"

#include <QDialog>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Size of the current large batch in bytes. Written on the main thread when the batch starts and
// read by numberOfChangesetBytesApplied() on its caller's thread, hence atomic.
std::atomic<quint64> largeTotal{0};

// Work the sync engine waits for runs off the main thread, ahead of other queued work.
void runWithHighPriority(std::function<void()> block) {
    if (!block)
        return;
    // Priority 1 puts the block ahead of work queued at QThreadPool's default of 0; it does not
    // interrupt blocks already running.
    QThreadPool::globalInstance()->start(std::move(block), 1);
}

bool applicationLocked() {
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    // Without an application delegate this answers unlocked, so sync messages and reloads are not
    // held back.
    return app && app->isLocked();
}

// The topmost window-modal sheet over `window`, else the window itself.
QWidget* sheetParent(QWidget* window) {
    QWidget* parent = window;
    for (QDialog* sheet : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (sheet->isVisible() && sheet->windowModality() == Qt::WindowModal)
            parent = sheet;
    }
    return parent;
}
} // namespace

// The observers are registered under `this`, which is what lets the destructor remove them all in
// one call. Their lambdas capture `this` unguarded and rely on that removal.
EditWindowSync::EditWindowSync(EditWindowController* window) : QObject(window), m_window(window) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(MVBackgroundSyncNotification, nullptr, this,
                       [this](const Notification&) { backgroundSyncChangedData(); });
    center.addObserver(MVSyncConfigurationChangeNotification, nullptr, this,
                       [this](const Notification&) { syncConfigurationChanged(); });
    center.addObserver(MVKeyloftCloudStatusNotification, nullptr, this,
                       [this](const Notification& n) { syncStateChanged(n); });
    center.addObserver(MVSessionNotifyUserOfLongRunningSyncNotificationKey, nullptr, this,
                       [this](const Notification& n) { notifyUserOfLongRunningSync(n); });
}

EditWindowSync::~EditWindowSync() {
    NotificationCenter::defaultCenter().removeObserversFor(this);
    // The popover's parent is the button's window and not this object, so it would otherwise stay
    // on screen after its owner is gone.
    if (m_popover)
        delete m_popover.data();
}

quint64 EditWindowSync::largeChangesetTotal() {
    return largeTotal.load();
}

void EditWindowSync::backgroundSyncChangedData() {
    // An unloaded or locked window skips the reload, but the notification at the end is still
    // posted for other listeners.
    if (m_window->isWindowLoaded() && !applicationLocked()) {
        EditWindowContent* content = m_window->content();
        if (!content->isEditing()) {
            MVLogger::sharedLogger().addTextToLog(
                QStringLiteral("Got the notification that background sync changed some data, let's reload!"));
            content->reloadDataLater();
        } else {
            // The edit ends first; the lists are read again then.
            content->setDataNeedsReload(true);
        }
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("OLDatabaseMutatedOutsideOfModelNotification"));
}

// `completion` lets the engine go on, so it is run on both paths, even when this object is already
// gone. A size of exactly LargeChangesetBytes is not yet large, and a further batch during a large
// one neither opens a second sheet nor changes the total.
void EditWindowSync::willApplyChangesetsOfSize(quint64 size, std::function<void()> completion) {
    QPointer<EditWindowSync> self(this);
    MainThread::post([self, size, completion = std::move(completion)]() mutable {
        if (!self || size <= LargeChangesetBytes || self->m_applyingLargeChangeset) {
            runWithHighPriority(std::move(completion));
            return;
        }
        // Set before the sheet opens and before the completion starts, so that progress reports
        // are measured against this batch.
        largeTotal = size;
        MVLogger::sharedLogger().addTextToLog(
            QStringLiteral("Got the notification that we're applying a large changeset"));
        self->m_applyingLargeChangeset = true;
        self->showChangesetBusyAlert();
        self->m_window->validateToolbar();
        // Started last: the flag, the sheet and the toolbar are in place before the engine begins
        // to apply changes.
        runWithHighPriority(std::move(completion));
    });
}

void EditWindowSync::showChangesetBusyAlert() {
    QWidget* window = m_window->window();
    // Parented to a sheet that is already open, if there is one, so that the busy sheet comes
    // above it and not behind it.
    auto* sheet = new QDialog(sheetParent(window));
    sheet->setObjectName(QStringLiteral("changesetBusyAlert"));
    sheet->setWindowTitle(tr("Applying changes from Keyloft Cloud"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* content = new QWidget(sheet);
    Ui::ChangesetBusySheet ui;
    ui.setupUi(content);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    ui.iconLabel->setPixmap(ThemeIcons::icon(QStringLiteral("view-refresh")).pixmap(48, 48));
    ui.messageLabel->setText(tr("Applying changes from Keyloft Cloud"));
    ui.informativeLabel->setText(tr("Please wait"));
    ui.progressBar->setRange(0, 1000);
    ui.progressBar->setValue(0);
    // These widgets belong to the sheet, which deletes itself on close;
    // finishedApplyingChangeset() clears the pointers together with m_busyAlert.
    m_busyText = ui.informativeLabel;
    m_busyProgress = ui.progressBar;
    m_busyCancel = ui.cancelButton;
    // Cancel only asks: the sheet stays until the session reports the end of the batch.
    connect(ui.cancelButton, &QPushButton::clicked, this, [this] {
        m_busyCancel->setEnabled(false);
        emit changesetApplicationCancelRequested();
    });
    // Escape and the close box do not end the sheet: the batch goes on behind it.
    connect(sheet, &QDialog::rejected, sheet, [sheet] {
        // finishedApplyingChangeset() sets this property before it closes the sheet, which is how
        // its own close is told from the user's.
        if (sheet->property("ended").toBool())
            return;
        // Shown again from the event loop, after the dialog has finished closing. With the sheet
        // as context, the timer does nothing if the sheet is destroyed first.
        QTimer::singleShot(0, sheet, [sheet] { sheet->show(); });
    });
    m_busyAlert = sheet;
    m_busyAlertShown = true;
    sheet->show();
    ui.cancelButton->setFocus();
}

// May run on the engine's thread: it touches only atomics and the session here, formats the text,
// and leaves the widgets to updateChangesetBusyAlert(). Reports outside a large batch stop at the
// first test.
void EditWindowSync::numberOfChangesetBytesApplied(quint64 applied) {
    if (!m_busyAlertShown.load())
        return;
    // At most one update waits on the main thread: a newer count replaces none that is pending.
    if (m_busyUpdatePending.exchange(true))
        return;
    const QLocale locale;
    const QString done = locale.formattedDataSize(qint64(applied));
    const QString total = locale.formattedDataSize(qint64(largeTotal.load()));
    const QString text = MVSession::sharedSession().performingDiff()
                             ? tr("Determining differences (%1/%2)").arg(done, total)
                             : tr("Applying changes (%1/%2)").arg(done, total);
    QPointer<EditWindowSync> self(this);
    MainThread::post([self, applied, text] {
        if (self)
            self->updateChangesetBusyAlert(applied, text);
    });
}

void EditWindowSync::updateChangesetBusyAlert(quint64 applied, const QString& text) {
    // Cleared before the sheet is checked. If it stayed set after a late update found no sheet,
    // the next batch would never show any progress.
    m_busyUpdatePending = false;
    if (!m_busyAlert)
        return;
    m_busyText->setText(text);
    const quint64 total = largeTotal.load();
    // The bar runs in thousandths: 2,000,000 of 8,000,000 bytes gives 250. Multiplying before
    // dividing keeps the integer division from rounding down to 0, the minimum holds an overshoot
    // at 1000, and a total of 0 shows an empty bar instead of dividing by zero.
    m_busyProgress->setValue(total ? int(std::min<quint64>(applied, total) * 1000 / total) : 0);
}

// Also fine after a small batch, when no sheet was opened: the flags are reset and the toolbar is
// validated all the same.
void EditWindowSync::finishedApplyingChangeset() {
    QPointer<EditWindowSync> self(this);
    MainThread::post([self] {
        if (!self)
            return;
        self->m_applyingLargeChangeset = false;
        self->m_busyAlertShown = false;
        if (QDialog* sheet = self->m_busyAlert) {
            // Must come before close(), whose rejected signal would otherwise bring the sheet
            // back.
            sheet->setProperty("ended", true);
            sheet->close();
            self->m_busyAlert = nullptr;
            self->m_busyText = nullptr;
            self->m_busyProgress = nullptr;
            self->m_busyCancel = nullptr;
        }
        self->m_window->validateToolbar();
    });
}

// A new configuration makes old messages worth showing again, so the memory of shown ones is
// emptied even while locked. The steps after that, which end polling and sessions, run only when
// unlocked.
void EditWindowSync::syncConfigurationChanged() {
    QPointer<EditWindowSync> self(this);
    MainThread::post([self] {
        if (!self)
            return;
        self->m_window->refreshSyncStatus();
        {
            // syncStateChanged() uses this hash on the thread that posts the notification. The
            // inner scope releases the lock before any signal is emitted.
            std::lock_guard lock(self->m_displayedMutex);
            self->m_displayedPopoverMessagesInThisSession.clear();
        }
        if (applicationLocked())
            return;
        emit self->endSessionPollingRequested();
        runWithHighPriority([] {
            KeyloftSyncState& state = KeyloftSyncState::sharedState();
            const MVSyncConfiguration& configuration = state.syncConfiguration();
            if (configuration.initializing())
                return;
            // A status other than Initializing ends the session. The second branch is reached only
            // when the status was Initializing, and for the cloud service it moves the status on
            // to ready without ending a session.
            if (state.keyloftCloudStatus().state != KFSyncStatus::Initializing)
                MVSession::sharedSession().endSession();
            else if (configuration.syncServiceType() == MVSyncConfiguration::KeyloftCloud &&
                     state.keyloftCloudStatus().state != KFSyncStatus::Ready)
                state.setKeyloftCloudStatus(KFSyncStatus::statusReady());
        });
        if (KeyloftSyncState::sharedState().syncConfiguration().syncServiceType() != MVSyncConfiguration::KeyloftCloud)
            self->closePopover();
    });
}

// Runs on the notifying thread: the decisions are made here and only the widget work is posted.
void EditWindowSync::syncStateChanged(const Notification& notification) {
    QPointer<EditWindowSync> self(this);
    MainThread::post([self] {
        if (self)
            self->m_window->refreshSyncStatus();
    });
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    const QVariant posted = notification.userInfo.value(MVKeyloftCloudStatusNotificationInfoKey);
    // The status carried by the notification wins over the current one, which may have moved on
    // since it was posted.
    const int status = posted.isValid() ? posted.toInt() : state.keyloftCloudStatus().state;
    MVSession& session = MVSession::sharedSession();
    if (status == KFSyncStatus::Error) {
        if (session.isLastErrorHaltingError()) {
            // Copied now, so the main thread reports this error even if the session records
            // another one in the meantime.
            const Error error = session.lastError();
            // Code 401 is HTTP's "unauthorized", answered below with a request to sign in, and
            // only while unlocked. A halting error takes precedence and gets its own report.
            MainThread::post([self, error] {
                if (self)
                    SyncStatusButton::reportHaltingError(error, self->m_window->window());
            });
        } else if (session.lastError().code() == 401) {
            MainThread::post([self] {
                if (self && !applicationLocked())
                    emit self->cloudSignInBannerRequested();
            });
        }
    }
    MVSyncConfiguration& configuration = state.syncConfiguration();
    // The user has something to do when there is a halting error, no sync key, or the cloud is the
    // service without authorization. In all other cases an open popover is closed at the end.
    const bool due = bool(configuration.haltingError()) || !configuration.hasSyncKey() ||
                     (configuration.syncServiceType() == MVSyncConfiguration::KeyloftCloud &&
                      !session.sessionClient().isAuthorized());
    const QString message = state.cloudServiceStateMessage();
    if (due) {
        // Nothing to say yet, so an open popover is left as it is.
        if (state.keyloftCloudStatus().state == KFSyncStatus::Initializing || message.isEmpty())
            return;
        {
            // Test and insert share one lock, so two notifications at once cannot both show the
            // same message. Each text appears once until syncConfigurationChanged() empties the
            // hash.
            std::lock_guard lock(m_displayedMutex);
            if (m_displayedPopoverMessagesInThisSession.contains(message))
                return;
            m_displayedPopoverMessagesInThisSession.insert(message, 1);
        }
        MainThread::post([self, message] {
            // A negative duration starts no timer, so this popover stays until something closes
            // it.
            if (self)
                self->presentPopoverOverKeyloftCloudButtonWithText(message, -1.0);
        });
        return;
    }
    MainThread::post([self] {
        if (self)
            self->closePopover();
    });
}

void EditWindowSync::notifyUserOfLongRunningSync(const Notification& notification) {
    // The text travels in the user info: a notification's object is only compared.
    const QVariant text = notification.userInfo.value(QStringLiteral("text"));
    const QString message = text.typeId() == QMetaType::QString ? text.toString() : QString();
    QPointer<EditWindowSync> self(this);
    MainThread::post([self, message] {
        if (!self)
            return;
        // Closed first so that the new popover replaces the one on screen instead of lying over
        // it.
        self->closePopover();
        self->presentPopoverOverKeyloftCloudButtonWithText(message);
    });
}

void EditWindowSync::presentPopoverOverKeyloftCloudButtonWithText(const QString& text, double seconds) {
    SyncStatusButton* button = m_statusButton;
    // With no visible button to point at, the text waits for presentQueuedPopover(). There is one
    // place in the queue, so a later text replaces an earlier one, and `seconds` is not kept with
    // it.
    if (!button || !button->window() || !button->window()->isVisible() || !button->isVisible()) {
        m_queuedPopoverText = text;
        return;
    }
    // A tool window that neither activates nor takes focus, so it can appear while the user types
    // in the main window.
    auto* popover = new QFrame(button->window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    popover->setAttribute(Qt::WA_ShowWithoutActivating);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    Ui::OLPopoverViewController ui;
    ui.setupUi(popover);
    ui.textLabel->setText(text);
    popover->setObjectName(QStringLiteral("keyloftCloudPopover"));
    popover->adjustSize();
    // Above the button, its right edge on the button's.
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), 0));
    // A button whose top right corner is at (1000, 700) puts a 240 by 60 popover at (760, 636),
    // which leaves 4 pixels between them. adjustSize() has to run earlier for the width and height
    // to be right.
    popover->move(corner.x() - popover->width(), corner.y() - popover->height() - 4);
    m_popover = popover;
    popover->show();
    if (seconds > 0) {
        // Only this popover goes: one shown since in its place keeps its own time.
        QPointer<EditWindowSync> self(this);
        QPointer<QFrame> shown(popover);
        QTimer::singleShot(int(seconds * 1000), this, [self, shown] {
            if (self && shown && self->m_popover == shown)
                self->closePopover();
        });
    }
}

void EditWindowSync::presentQueuedPopover() {
    if (m_queuedPopoverText.isNull())
        return;
    const QString text = m_queuedPopoverText;
    // Emptied before presenting: if the button is still not visible, the call below queues the
    // text again, and clearing afterwards would lose it.
    m_queuedPopoverText = QString();
    presentPopoverOverKeyloftCloudButtonWithText(text);
}

void EditWindowSync::closePopover() {
    if (QFrame* popover = m_popover)
        popover->close();
    m_popover = nullptr;
}

void EditWindowSync::toggleKeyloftCloudAutoSync() {
    // The new value is the opposite of what the configuration reports, not of the value stored
    // under this key.
    UserDefaults::standard().setBool(QStringLiteral("MVBackgroundSyncShouldPushKey"),
                                     !KeyloftSyncState::sharedState().syncConfiguration().isEnabled());
}

void EditWindowSync::installStatusButton(QMainWindow* window) {
    m_statusButton = new SyncStatusButton(window);
    m_statusButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    window->statusBar()->addPermanentWidget(m_statusButton);
    m_statusButton->setVisible(!EditWindowController::keyloftCloudStatusHidden());
    // The button's requests go straight to the window's signals or slots and do not pass through
    // this object.
    connect(m_statusButton, &SyncStatusButton::setupSyncKeyRequested, m_window,
            &EditWindowController::setupSyncKeyRequested);
    connect(m_statusButton, &SyncStatusButton::signInRequested, m_window, &EditWindowController::cloudSignInRequested);
}

// Visibility is worked out again with each refresh, because a change of sync service can hide or
// reveal the button. Before installStatusButton() has run there is nothing to do.
void EditWindowSync::refreshStatusButton() {
    if (!m_statusButton)
        return;
    m_statusButton->refresh();
    m_statusButton->setVisible(!EditWindowController::keyloftCloudStatusHidden());
}

int EditWindowSync::configuredSyncServiceType() {
    // A fresh install carries the cloud only as the setting's default: no service is set up
    // until the user picks one or signs in to the cloud.
    if (!UserDefaults::standard().hasStoredValue(QStringLiteral("OLSyncTypePreferenceKey")) &&
        !MVSession::sharedSession().sessionClient().isAuthorized())
        return MVSyncConfiguration::NotConfigured;
    return KeyloftSyncState::sharedState().syncConfiguration().syncServiceType();
}

// Pairs with finishedSync(): the open editor ignores attribute changes for as long as sync itself
// is writing them. A missing editor, or one of another type, makes the cast null and is skipped.
void EditWindowSync::startedSync() {
    if (EditWindowContent* content = m_window->m_content.get())
        if (auto* editor = qobject_cast<OLEntryViewController*>(content->detailPane()->entryEditor()))
            editor->stopObservingEntryAttributeChanges();
    qCInfo(lcMainWindow) << "Started sync...";
}

void EditWindowSync::finishedSync() {
    if (EditWindowContent* content = m_window->m_content.get())
        if (auto* editor = qobject_cast<OLEntryViewController*>(content->detailPane()->entryEditor()))
            editor->startObservingEntryAttributeChanges();
    if (KeyloftSyncState::sharedState().syncConfiguration().syncServiceType() != MVSyncConfiguration::KeyloftCloud)
        emit m_window->cloudPitchRequested(); // the document knows whether a cloud account is known
}

// The main window's side of sync.

int EditWindowController::configuredSyncServiceType() {
    return EditWindowSync::configuredSyncServiceType();
}

SyncStatusButton* EditWindowController::syncStatusButton() const {
    return m_sync->statusButton();
}

void EditWindowController::refreshSyncStatus() {
    m_sync->refreshStatusButton();
}

// Goes by the service actually set up and not by the raw setting, so the cloud being a mere
// default does not count as a configured service.
bool EditWindowController::keyloftCloudStatusHidden() {
    return SyncStatusButton::isHidden(configuredSyncServiceType());
}

bool EditWindowController::applyingLargeChangeset() const {
    return m_sync->applyingLargeChangeset();
}

// The completion is moved along; EditWindowSync takes over the duty to run it.
void EditWindowController::willApplyChangesetsOfSize(quint64 size, std::function<void()> completion) {
    m_sync->willApplyChangesetsOfSize(size, std::move(completion));
}

void EditWindowController::numberOfChangesetBytesApplied(quint64 applied) {
    m_sync->numberOfChangesetBytesApplied(applied);
}

void EditWindowController::finishedApplyingChangeset() {
    m_sync->finishedApplyingChangeset();
}

void EditWindowController::startedSync() {
    m_sync->startedSync();
}

void EditWindowController::finishedSync() {
    m_sync->finishedSync();
}
