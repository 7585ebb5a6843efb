#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class OLDocument;
class OLEndSessionPoller;
class QWidget;
class SealbaseManager;

// The document's work after every successful unlock: the autolock and screen-lock observation,
// the session, the staged autofill websites, the sync configuration, the main window's content,
// the lists, the older-database warning, the old sync settings, the entry to select or edit and
// the end-session polling. Owned by the document.
class OLPostLoginStartup {
public:
    explicit OLPostLoginStartup(OLDocument* document);
    ~OLPostLoginStartup();

    // The steps above, in their order; each one run is named in postLoginLog.
    void postLogin();
    // The steps of the last run, in order.
    QStringList postLoginLog() const { return m_postLoginLog; }

    // The unlock came from the quick-access panel (the search field then keeps no focus).
    bool loggedInFromSWK() const { return m_loggedInFromSWK; }
    void setLoggedInFromSWK(bool on) { m_loggedInFromSWK = on; }
    // The entry to open in the editor after the next unlock, in place of the last one selected.
    QString editEntryAfterLogin() const { return m_editEntryAfterLogin; }
    void setEditEntryAfterLogin(const QString& guid) { m_editEntryAfterLogin = guid; }

    // A whole older copy of the database was put in place of the one last opened here.
    void warnAboutOlderDatabase();
    // The sync settings of older versions become the sync type (asked when both were in use).
    void checkForOldSyncSettings();
    // Adds the websites the browser helper staged in "staged_autofill.db" beside the database,
    // then removes that file.
    void insertStagedAutoFillWebsitesUsingDM(SealbaseManager* manager);
    // A member of the package changed on disk: a staged autofill file is taken in while unlocked.
    void presentedSubitemDidChange(const QString& path);
    // Once per installation: removes "orlith.db.rollback" of older versions.
    void deleteRollbackDatabaseInOldLocationIfPresent();
    // The main window's prompts after an unlock are over; `promptShown` when one was shown.
    void windowControllerPostLoginPromptsComplete(bool promptShown);

    OLEndSessionPoller* endSessionPoller();
    void startEndSessionPolling();
    void stopEndSessionPolling();

private:
    // The main window, or none before it was made.
    QWidget* mainWindow() const;

    OLDocument* m_document;
    QStringList m_postLoginLog;
    QString m_editEntryAfterLogin;
    bool m_loggedInFromSWK = false;
    std::unique_ptr<OLEndSessionPoller> m_endSessionPoller;
};
