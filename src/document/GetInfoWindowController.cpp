/*
 * Fills a sheet with figures about the database file. An update crosses threads: the session is
 * ended, the database reopened and the session started again, then a pool thread reads the figures
 * and the main thread writes them into the labels. While the sheet is visible, each data change
 * notification starts another update. The m_observing flag keeps registering and removing the
 * observer in pairs.
 */
#include "document/GetInfoWindowController.h"

#include "util/ApplicationDelegate.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/datamodel/OrlithInfo.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"
#include "ui_GetInfoWindowController.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

GetInfoWindowController::GetInfoWindowController(SealbaseManager* manager, QObject* parent)
    : OLSheetController(QStringLiteral("GetInfo"), parent), m_manager(manager) {
    // Observing goes with the sheet on show: Done, Escape, the lock taking the sheet off
    // and the window's close all end it.
    window()->installEventFilter(this);
    connect(this, &OLSheetController::sheetEnded, this, &GetInfoWindowController::stopObserving);
}

// Hiding can be followed or preceded by sheetEnded, so stopObserving() may run twice; its flag
// makes the second call do nothing. The event still goes on to the base class.
bool GetInfoWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == window())
        stopObserving();
    return OLSheetController::eventFilter(watched, event);
}

GetInfoWindowController::~GetInfoWindowController() {
    // The observer's lambda holds a bare this, so it must be removed before the object is gone.
    stopObserving();
}

void GetInfoWindowController::buildContent(QDialog* sheet) {
    Ui::GetInfoWindowController ui;
    ui.setupUi(addContentWidget(sheet));
    sheet->setWindowTitle(tr("Database Info"));
    m_schemaVersion = ui.schemaVersion;
    m_databaseSize = ui.databaseSize;
    m_categoriesCount = ui.categoriesCount;
    m_entriesCount = ui.entriesCount;
    m_fieldsCount = ui.fieldsCount;
    m_imagesCount = ui.imagesCount;
    m_sealbaseVersion = ui.SealbaseVersion;
    QPushButton* done = ui.doneButton;
    connect(done, &QPushButton::clicked, this, &GetInfoWindowController::dismiss);
}

void GetInfoWindowController::startObserving() {
    // A second registration would start two updates for each change.
    if (m_observing)
        return;
    m_observing = true;
    NotificationCenter::defaultCenter().addObserver(DataModelModifiedNotificationName, nullptr, this,
                                                    [this](const Notification&) {
                                                        // A change that finds the sheet off screen ends the
                                                        // observing instead of restarting the session for
                                                        // figures that are not shown.
                                                        if (isSheetVisible())
                                                            updateStatisticsWithCompletion({});
                                                        else
                                                            stopObserving();
                                                    });
}

void GetInfoWindowController::stopObserving() {
    if (!m_observing)
        return;
    m_observing = false;
    NotificationCenter::defaultCenter().removeObserversFor(this);
}

void GetInfoWindowController::dismiss() {
    // Stopped first, so a change announced while the sheet closes starts no update.
    stopObserving();
    endSheet(1);
}

void GetInfoWindowController::updateStatisticsWithCompletion(std::function<void()> completion) {
    // The controller may be deleted before the figures arrive, which the last step detects through
    // this pointer. The manager and the session are captured as bare pointers and must outlive the
    // whole chain.
    QPointer<GetInfoWindowController> self(this);
    SealbaseManager* manager = m_manager;
    MVSession* session = m_session ? m_session : &MVSession::sharedSession();
    session->endSessionAndRestart(false, [self, manager, session, completion](bool) {
        // The figures are read from the file as the ended session left it.
        manager->reopenDatabase();
        // Comes after the reopening, so the new session starts on the reopened database.
        session->startSession();
        // The lock state is read on the main thread and handed to the worker as a plain bool, so
        // the worker does not touch the application delegate.
        MainThread::post([self, manager, completion] {
            const ApplicationDelegate* app = ApplicationDelegate::shared();
            const bool locked = app && app->isLocked();
            QThreadPool::globalInstance()->start(
                [self, manager, completion, locked] {
                    // When locked the map stays empty, which tells the last step to leave the
                    // labels alone. The cipher version and provider are read in both cases.
                    const QVariantMap info = locked ? QVariantMap() : OrlithInfo::dictionaryForManager(manager);
                    const QString version = manager->cipherVersion();
                    const QString provider = manager->cipherProvider();
                    MainThread::post([self, info, version, provider, completion] {
                        // Labels are written only if the controller still exists and figures were
                        // read. The completion below is outside this check, so it runs even when
                        // locked or when the sheet is gone.
                        if (self && !info.isEmpty()) {
                            const qint64 bytes = info.value(OrlithInfo::OrlithInfoKeyDatabaseSize).toLongLong();
                            self->m_schemaVersion->setText(QString::number(OrlithSchemaManager::CurrentSchemaVersion));
                            // The size is written in the user's locale with binary units: 1572864
                            // bytes gives 1.50 MiB in English.
                            self->m_databaseSize->setText(QLocale().formattedDataSize(bytes));
                            // A key missing from the map yields an invalid QVariant, which shows
                            // as 0.
                            const auto count = [&info](const QString& key) {
                                return QString::number(info.value(key).toLongLong());
                            };
                            self->m_categoriesCount->setText(count(OrlithInfo::OrlithInfoKeyCategoryCount));
                            self->m_entriesCount->setText(count(OrlithInfo::OrlithInfoKeyEntryCount));
                            self->m_fieldsCount->setText(count(OrlithInfo::OrlithInfoKeyFieldCount));
                            self->m_imagesCount->setText(count(OrlithInfo::OrlithInfoKeyImageCount));
                            // Both parts are needed; if either is empty the label keeps its
                            // earlier text.
                            if (!version.isEmpty() && !provider.isEmpty())
                                self->m_sealbaseVersion->setText(QStringLiteral("%1 %2").arg(version, provider));
                        }
                        if (completion)
                            completion();
                    });
                },
                QThread::HighPriority);
        });
    });
}
