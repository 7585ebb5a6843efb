#pragma once

#include "platform/foundation/Error.h"
#include "preferences/OLPreferenceViewController.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class URLOpener;
class UserDefaults;
namespace Ui {
class OLSyncPreferenceViewController;
}

// What the pane asks of the first document and the application.
struct OLSyncPaneHooks {
    std::function<void()> startSync;
    std::function<void()> unlinkCloudService;
    std::function<void()> setupSyncKey;
    std::function<void()> signIn;
    std::function<void()> openPrivacyPolicy;
    std::function<void(const QString& type)> syncTypeChosen;
    std::function<QString()> keyloftCloudAccountName;
    std::function<bool()> cloudAuthorized;
    // Google Drive (3) or Dropbox (2): whether this device is signed in, and the account name.
    std::function<bool(int service)> fileServiceLinked;
    std::function<QString(int service)> fileServiceAccountName;
};

// The Sync tab: the sync service, its status, the local sync folder and the cloud account.
class OLSyncPreferenceViewController : public OLPreferenceViewController {
    Q_OBJECT
public:
    explicit OLSyncPreferenceViewController(QWidget* parent = nullptr, UserDefaults* defaults = nullptr);
    ~OLSyncPreferenceViewController() override;

    static QString syncTypesResource();
    void setHooks(OLSyncPaneHooks hooks) { m_hooks = std::move(hooks); }

    QVariantList syncTypeOptions() const { return m_syncTypeOptions; }
    int syncServiceSelectedIndex() const { return m_selectedIndex; }
    QString selectedSyncType() const { return m_selectedSyncType; }
    QString currentSyncStatus() const { return m_currentSyncStatus; }
    bool isSyncLocal() const;
    bool isServiceKeyloftCloud() const { return m_selectedSyncType == QLatin1String("OLSyncTypeMorvane"); }
    bool isServiceNone() const { return m_selectedSyncType == QLatin1String("OLSyncTypeNone"); }
    bool shouldShowPitchView() const;

    QComboBox* syncServiceButton() const;
    QLineEdit* localFolderPathField() const;
    QPushButton* changeLocalFolderButton() const;
    QPushButton* deleteDataButton() const;
    QPushButton* deleteAccountButton() const;
    QWidget* deleteDataStackView() const;
    // Where the account-deletion page opens (the desktop's browser unless set).
    void setURLOpener(URLOpener* opener) { m_opener = opener; }

    // After a confirmation: automatic push off, then the cloud deletes the account's data.
    void deleteMyData();
    // Opens the cloud's account-deletion page; the deletion itself happens there.
    void deleteMyAccount();

    // The pop-up's action: stores the entry at `index` when it is another service.
    void syncPreferenceChanged(int index);
    // The folder chooser, then the stored folder.
    void changeLocalFolderPath();
    void updateLocalFolderTo(const QString& path);
    void updateSyncServiceStatus(const QString& type);
    // The shown Dropbox or Google Drive service is authorised.
    bool isCloudServiceLinked() const { return m_cloudServiceLinked; }
    // From the document, possibly from a background completion: the status is read again
    // after the current event.
    void cloudAccountLinked();
    void cloudAccountUnlinked();
    // Dropbox's sign-in came back.
    void dropboxAuthorized() { cloudAccountLinked(); }
    // From the document: an authorisation was asked of the pane's service.
    void requestAuthorizationWithUsername(const QString& user);

protected:
    void viewWillAppear() override;

private:
    void setupSyncOptions();
    void setupLocalFolderPath();
    void updateSelectedSyncTypeAndBindings(const QString& type);
    void setCurrentSyncStatus(const QString& status);
    void confirmedDeleteMyData();
    void deleteMyDataFinished(const Error& error);

    UserDefaults& m_defaults;
    std::unique_ptr<Ui::OLSyncPreferenceViewController> m_ui;
    OLSyncPaneHooks m_hooks;
    QVariantList m_syncTypeOptions;
    int m_selectedIndex = 0;
    QString m_selectedSyncType;
    QString m_currentSyncStatus;
    bool m_updating = false;
    bool m_cloudServiceLinked = false;
    URLOpener* m_opener = nullptr;
};
