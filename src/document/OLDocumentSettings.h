#pragma once

#include <QMetaObject>
#include <QString>
#include <QtGlobal>

class OLDocument;

// What the document follows of the settings while it is open: the sync type and flag, which
// make the sync configuration (the toolbar, the main window's status and the file and cloud
// services follow them), and while unlocked the labels and Journal orders, which apply at once.
// Also the sync configuration made after an unlock. Owned by the document.
class OLDocumentSettings {
public:
    explicit OLDocumentSettings(OLDocument* document) : m_document(document) {}
    ~OLDocumentSettings();
    OLDocumentSettings(const OLDocumentSettings&) = delete;
    OLDocumentSettings& operator=(const OLDocumentSettings&) = delete;

    QString currentSyncType() const { return m_currentSyncType; }
    bool currentSyncFlag() const { return m_currentSyncFlag; }
    // Reads the sync type and flag into the sync configuration (the main window was loaded).
    void readSyncSettings();
    // Once: from now on settingsChanged hears every change of a setting.
    void observeSettings();
    void settingsChanged(const QString& key);
    // After an unlock: whether a sync key exists, and for Keyloft Cloud its service and status.
    void prepareSyncConfiguration();

private:
    OLDocument* m_document;
    QString m_currentSyncType;
    bool m_currentSyncFlag = false;
    qint64 m_journalSortType = 0;
    QMetaObject::Connection m_observer;
};
