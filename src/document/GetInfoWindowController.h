#pragma once

#include "document/OLSheetController.h"

#include <functional>

class MVSession;
class QLabel;
class SealbaseManager;

// The database information sheet: schema version, file size, the record counts and the
// cipher version. While loaded it follows changes of the data.
class GetInfoWindowController : public OLSheetController {
    Q_OBJECT
public:
    explicit GetInfoWindowController(SealbaseManager* manager, QObject* parent = nullptr);
    ~GetInfoWindowController() override;

    QLabel* schemaVersion() const { return m_schemaVersion; }
    QLabel* databaseSize() const { return m_databaseSize; }
    QLabel* categoriesCount() const { return m_categoriesCount; }
    QLabel* entriesCount() const { return m_entriesCount; }
    QLabel* fieldsCount() const { return m_fieldsCount; }
    QLabel* imagesCount() const { return m_imagesCount; }
    QLabel* sealbaseVersion() const { return m_sealbaseVersion; }
    SealbaseManager* sealbaseManager() const { return m_manager; }
    // The session ended before the figures are read; the shared one unless set.
    void setSession(MVSession* session) { m_session = session; }

    // Ends the session, reads the figures on a worker thread and fills the fields (unless the
    // application is locked); `completion` then runs on the main thread.
    void updateStatisticsWithCompletion(std::function<void()> completion);
    void dismiss();
    // Follows DataModelModifiedNotificationName while the sheet is on show; the sheet's
    // begin starts it, and it stops when the sheet ends or is hidden.
    void startObserving();
    bool isObserving() const { return m_observing; }

protected:
    void buildContent(QDialog* sheet) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopObserving();

    QLabel* m_schemaVersion = nullptr;
    QLabel* m_databaseSize = nullptr;
    QLabel* m_categoriesCount = nullptr;
    QLabel* m_entriesCount = nullptr;
    QLabel* m_fieldsCount = nullptr;
    QLabel* m_imagesCount = nullptr;
    QLabel* m_sealbaseVersion = nullptr;
    SealbaseManager* m_manager;
    MVSession* m_session = nullptr;
    bool m_observing = false;
};
