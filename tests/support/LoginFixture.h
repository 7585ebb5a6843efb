#pragma once

#include "support/ScriptedPrompts.h"
#include "util/ApplicationDelegate.h"
#include "mainwindow/EditWindowController.h"
#include "platform/bioauth/FingerprintVerifier.h"
#include "support/ScriptedFingerprintVerifier.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "support/MemorySecretStore.h"
#include "support/TestDatabase.h"
#include "document/OLDocument.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/corekeyloft/SyncServer.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// Records what the document and the main window ask of the application's delegate.
class RecordingAppDelegate final : public ApplicationDelegate {
public:
    RecordingAppDelegate() { ApplicationDelegate::setShared(this); }
    ~RecordingAppDelegate() override { ApplicationDelegate::setShared(nullptr); }

    bool isLocked() const override { return locked; }
    void setIsLocked(bool on) override { locked = on; }
    void startObservingScreenNotifications() override { calls << QStringLiteral("screenLockObservation"); }
    bool loadAutolockConfiguration() override {
        calls << QStringLiteral("loadAutolockConfiguration");
        return autolockEnabled;
    }
    void startAutolockTimer() override { calls << QStringLiteral("autolockTimer"); }
    void enableStatistics() override { calls << QStringLiteral("enableStatistics"); }
    void lockApplication() override { calls << QStringLiteral("lockApplication"); }
    unsigned buildVariant() const override { return variant; }
    void terminate() override { ++terminations; }
    bool applicationLaunchedAgent() const override { return launchedAgent; }
    bool hasOpenFileRequest() const override { return pendingFile; }
    void respondToOpenFileRequest() override {
        pendingFile = false;
        calls << QStringLiteral("respondToOpenFileRequest");
    }
    bool useMagicLinkTokenToSignInToKFIfAvailable() override {
        if (!pendingToken)
            return false;
        pendingToken = false;
        calls << QStringLiteral("signInWithLink");
        return true;
    }

    bool launchedAgent = false;
    bool pendingFile = false;
    bool pendingToken = false;
    bool locked = true;
    bool autolockEnabled = true;
    unsigned variant = 1;
    int terminations = 0;
    QStringList calls;
};

// The Desktop WiFi listener that a document may start listens on a port free now, not on
// its usual one, which another test (or test run) on this machine may hold at the same time.
inline void useFreeWiFiSyncPort() {
    QTcpServer probe;
    if (probe.listen(QHostAddress::Any, 0))
        QSettings().setValue(SyncServer::PortSetting, int(probe.serverPort()));
}

// A temporary database folder, a fake keyring and fingerprint reader, scripted alerts, and
// a document pointed at the package in the folder.
struct LoginFixture {
    static constexpr int FastIterations = 2000;
    static inline const QString Password = QStringLiteral("correct horse battery staple");

    QTemporaryDir dir;
    RecordingAppDelegate app;
    ScriptedPrompts alerts;
    std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
    std::shared_ptr<ScriptedFingerprintVerifier> fingerprint = std::make_shared<ScriptedFingerprintVerifier>();
    std::unique_ptr<OLDocument> document;

    LoginFixture() {
        useFreeWiFiSyncPort();
        Prompts::install(&alerts);
        MVBioAuthConfiguration& bio = MVBioAuthConfiguration::sharedConfiguration();
        bio.setSecretStore(store);
        bio.setFingerprintVerifier(fingerprint);
        QDir().mkpath(packagePath());
        for (const char* key : {"OLTouchIDEnabledKey", "OLTouchIDAutoPromptKey", "OLPreferenceIDFixKey",
                                "OLAnonymousStatisticsPreference", "OLPreferenceEnablePwnedDetection"})
            UserDefaults::standard().removeObject(QString::fromLatin1(key));
    }
    ~LoginFixture() {
        document.reset();
        Prompts::install(nullptr);
    }

    QString packagePath() const { return dir.filePath(QStringLiteral("keyloft.orlith")); }
    QString databasePath() const { return QDir(packagePath()).filePath(QStringLiteral("orlith.db")); }

    void setBiometryAvailable(bool available) {
        fingerprint->unavailable = available ? Error()
                                             : Error(MVBiometryErrorDomain, MVBiometryErrorNotAvailable,
                                                     QStringLiteral("No fingerprint reader"));
    }

    // A database of the current schema at the package's place, closed again.
    void makeDatabase(const QString& password = Password) {
        createTestDatabase(databasePath(), password, FastIterations);
    }
    // Such a database holding the standard data a new database starts with; false when it could
    // not be made.
    bool makeDatabaseWithInitialData() {
        return createTestDatabase(databasePath(), Password, FastIterations, TestDatabaseData::Initial);
    }

    // The document with its main window loaded (the set-up when no database exists).
    OLDocument* openDocument(const QString& package = QString()) {
        document = std::make_unique<OLDocument>();
        document->sealbaseManager()->setKdfIterations(FastIterations);
        document->setFileURL(QUrl::fromLocalFile(package.isEmpty() ? packagePath() : package));
        document->makeWindowControllers();
        document->editWindowController()->window();
        return document.get();
    }
};
