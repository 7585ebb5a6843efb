/*
 * Tests sign-in and sync with Dropbox and Google Drive against the fake services, most of them
 * once per service through services_data(). initTestCase() starts the server and points the
 * settings at it, and init() resets it before each test. A test then signs a manager in through
 * the fake browser, runs syncs between a SyncHome and the server, and judges by the run's error,
 * the home's database and the server's own state. The fake server, the in-memory keyring and the
 * settings are shared by all tests, so a test that changes them puts them back. serverThatStops()
 * ends the server and has to stay last.
 */
#include "support/TestMain.h"
#include "FakeFileServices.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/corekeyloft/MVChangesetApplier.h"
#include "platform/corekeyloft/MVDriveSyncManager.h"
#include "platform/corekeyloft/MVDropboxSyncManager.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVOAuthSession.h"
#include "platform/corekeyloft/MVRemoteFileStore.h"
#include "sync/MVSyncController.h"
#include "support/MemorySecretStore.h"
#include "support/SyncHome.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/foundation/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

using Manager = MVRemoteStoreSyncManager;

// Takes the service names of services_data(); a name other than dropbox gives the Drive manager.
std::unique_ptr<Manager> makeManager(const QString& service) {
    if (service == QLatin1String("dropbox"))
        return std::make_unique<MVDropboxSyncManager>();
    return std::make_unique<MVDriveSyncManager>();
}

QString keyringAccount(const QString& service) {
    return service == QLatin1String("dropbox") ? MVDropboxSyncManager::configuration().keyringAccount
                                               : MVDriveSyncManager::configuration().keyringAccount;
}

// Blocks until the run is over, because startOperation() does its work on the calling thread; a
// test that wants to act during a run has to start it on another thread. Operation 1 is the
// ordinary sync, and 2 is the overwrite that twoHomesSyncThroughTheService uses.
Error runSync(Manager& manager, SyncHome& home, int operation = 1) {
    manager.setDbManager(home.db.get());
    manager.setSessionManager(home.sessionManager);
    manager.setSelectedOperation(operation);
    manager.startOperation();
    return manager.lastError();
}

// The run's error as text, empty for none.
QString syncText(Manager& manager, SyncHome& home, int operation = 1) {
    const Error error = runSync(manager, home, operation);
    return error ? error.toString() : QString();
}

// Set in the environment of the child process of quitDuringARunEndsIt.
constexpr const char* QuitChildVariable = "KEYLOFT_DRIVES_QUIT_CHILD";

// An id in the form the database rows use here: 16 bytes of a generated key written as 32 hex
// digits.
QString guid() {
    return QString::fromLatin1(MVSessionManager::generateSyncKey().left(16).toHex());
}

// Writes straight to the database, the category first because the entry refers to it. The stamp is
// fixed, so a test can make a later edit by using a later date, as twoHomesSyncThroughTheService
// does with 2026-02-01.
QString addEntry(SyncHome& home, const QString& name) {
    const QString stamp = QStringLiteral("2026-01-01 10:00:00");
    const QString category = guid(), entry = guid();
    home.exec(QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES (?, ?, ?, ?);"),
              {category, name + QStringLiteral(" things"), stamp, stamp});
    home.exec(
        QStringLiteral("INSERT INTO entries (id, name, category_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?);"),
        {entry, name, category, stamp, stamp});
    return entry;
}

} // namespace

class TestDrives : public QObject {
    Q_OBJECT

    FakeServices m_fake;
    // Takes the place of the system keyring for every session in the process, which is how a
    // second manager finds the tokens the first one stored.
    MemorySecretStore m_keyring;
    QTemporaryDir m_scratch;

    // Signs the manager in through the browser and the loopback listener.
    bool signIn(Manager& manager) {
        RecordingURLOpener opener;
        bool done = false, ok = false;
        if (!manager.startAuthorization(opener, [&](bool success, const Error&) { done = true, ok = success; }))
            return false;
        // The opener only records the address, so the page is loaded by browse() below and no real
        // browser appears.
        if (opener.opened().size() != 1)
            return false;
        browse(opener.opened().constFirst(), true);
        // The callback may come after browse() has returned, so the event loop runs on for up to
        // 10 seconds; a sign-in that ends in an error gives false as well.
        return QTest::qWaitFor([&] { return done; }, 10000) && ok;
    }

    // The controller works on `home` with Dropbox chosen and signed in.
    bool chooseDropbox(MVSyncController& controller, SyncHome& home) {
        // The session client and the sync type preference below are shared by the whole process. A
        // test that goes on to others afterwards has to undo both, as
        // controllerRunsTheChosenService does.
        MVSession::sharedSession().sessionClient().setSessionManager(home.sessionManager);
        controller.setSealbaseManager(home.db.get());
        // Only type 2, the Dropbox account, has a name; other types get an empty one.
        controller.setAccountNameSource(
            [](int type) { return type == 2 ? QStringLiteral("dropbox.user@example.org") : QString(); });
        if (!signIn(*controller.dropboxSyncManager()))
            return false;
        controller.dropboxSyncManager()->setSessionManager(home.sessionManager);
        UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeDropbox"));
        return true;
    }

    // The Dropbox files on the fake service, by name.
    QStringList dropboxNames() {
        QStringList names;
        // The last part of the path is the name: /folder/file.json gives file.json.
        for (const QJsonValue& f : m_fake.state().value(QStringLiteral("dropbox_files")).toArray())
            names << f.toString().section(u'/', -1);
        return names;
    }

private slots:
    void initTestCase() {
        // The port has to be known before pointSettingsHere() builds the addresses. When this
        // check fails, Qt Test runs none of the test functions.
        QVERIFY(m_fake.start());
        MVOAuthSession::setSecretStore(&m_keyring);
        MVLogger::sharedLogger().setLogging(true);
        m_fake.pointSettingsHere();
    }

    void init() {
        // Runs before each test function and each data row, so a test that stopped at a failed
        // check does not leave its faults to the next one. The lifetime set with expires_in is not
        // named here; expiredTokenIsRenewed puts it back itself.
        m_fake.control({{QStringLiteral("reset"), true},
                        {QStringLiteral("fail_next"), 0},
                        {QStringLiteral("slow"), 0},
                        {QStringLiteral("huge_listing"), false},
                        {QStringLiteral("redirect_download"), false},
                        {QStringLiteral("revoke_after"), 0}});
    }

    // Shared rows: each test's own _data function calls this one. Only the first sign-in test
    // fetches the account column; the others need just the service. Qt Test does not take a slot
    // ending in _data for a test.
    void services_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("account");
        QTest::newRow("dropbox") << "dropbox"
                                 << "dropbox.user@example.org";
        QTest::newRow("drive") << "drive"
                               << "drive.user@example.org";
    }

    void signInWithTheRedirectHandedBack_data() { services_data(); }
    void signInWithTheRedirectHandedBack() {
        QFETCH(QString, service);
        QFETCH(QString, account);
        auto manager = makeManager(service);
        // Holds only while no earlier row has left its sign-in behind, one reason why the tests
        // unlink at their end.
        QVERIFY(!manager->isAuthorized());
        RecordingURLOpener opener;
        bool done = false, ok = false;
        QVERIFY(manager->startAuthorization(opener, [&](bool success, const Error&) { done = true, ok = success; }));
        QCOMPARE(opener.opened().size(), 1);
        const QUrlQuery page(opener.opened().constFirst());
        QCOMPARE(page.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        // The S256 challenge is a SHA-256 hash in unpadded base64url: 32 bytes are 256 bits, and
        // at 6 bits a character that makes 43 characters.
        QCOMPARE(page.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
        QVERIFY(page.queryItemValue(QStringLiteral("redirect_uri")).startsWith(QStringLiteral("http://127.0.0.1:")));
        // The verifier proves later that the same program asks for the tokens, so it must not show
        // up in the browser's address.
        QVERIFY(!page.hasQueryItem(QStringLiteral("code_verifier")));

        // An answer of another sign-in (another state) is refused and ends this one.
        const QUrl redirect = browse(opener.opened().constFirst(), false);
        QUrl forged = redirect;
        QUrlQuery forgedQuery(forged);
        // Only the state is exchanged; the code stays the real one, so a refusal can come from
        // nothing but the state.
        forgedQuery.removeQueryItem(QStringLiteral("state"));
        forgedQuery.addQueryItem(QStringLiteral("state"), QStringLiteral("not-this-one"));
        forged.setQuery(forgedQuery);
        manager->takeRedirect(forged);
        QTRY_VERIFY(done);
        QVERIFY(!ok);
        QVERIFY(!manager->isAuthorized());

        // The real answer, handed over as the application's scheme would.
        done = ok = false;
        RecordingURLOpener again;
        QVERIFY(manager->startAuthorization(again, [&](bool success, const Error&) { done = true, ok = success; }));
        // The redirect is not followed, so it reaches the manager through takeRedirect() and not
        // through the loopback listener.
        manager->takeRedirect(browse(again.opened().constFirst(), false));
        QTRY_VERIFY(done);
        QVERIFY(ok);
        QVERIFY(manager->isAuthorized());
        QVERIFY(m_keyring.contains(keyringAccount(service)));

        // The tokens come back from the keyring in a new session.
        auto reopened = makeManager(service);
        bool loaded = false;
        // The wait below needs an answer of true; an answer of false leaves loaded as it was, and
        // the check fails when the time is up.
        reopened->loadAuthorization([&](bool authorized) { loaded = authorized; });
        QTRY_VERIFY(loaded);
        QString name;
        bool named = false;
        reopened->loadAccountInfo([&](const QString& n, const Error&) { name = n, named = true; });
        QTRY_VERIFY(named);
        QCOMPARE(name, account);

        // Signing out removes the keyring item.
        bool out = false;
        reopened->unlink([&] { out = true; });
        QTRY_VERIFY(out);
        QVERIFY(!reopened->isAuthorized());
        QVERIFY(!m_keyring.contains(keyringAccount(service)));
    }

    void dropboxRedirectThroughTheBrowserListener() {
        MVDropboxSyncManager manager;
        RecordingURLOpener opener;
        // Stands for no answer yet, so that the comparison below waits for the callback's own
        // value.
        int result = -1;
        QVERIFY(manager.authorizeFromWorkspace(opener, [&](int r) { result = r; }));
        browse(opener.opened().constFirst(), true);
        QTRY_COMPARE(result, int(MVDropboxSyncManager::AuthResultSuccess));
        QVERIFY(manager.authorizedClientExists());
        // A redirect with no sign-in under way is an error, not a crash.
        result = -1;
        manager.authResultUsingRedirectURL(QUrl(QStringLiteral("http://127.0.0.1:1/?code=x&state=y")),
                                           [&](int r) { result = r; });
        QTRY_COMPARE(result, int(MVDropboxSyncManager::AuthResultError));
        manager.unlinkAndResetClients();
    }

    void twoHomesSyncThroughTheService_data() { services_data(); }
    void twoHomesSyncThroughTheService() {
        QFETCH(QString, service);
        auto a = makeManager(service), b = makeManager(service);
        QVERIFY(signIn(*a));
        QVERIFY(signIn(*b));
        // Both homes get the same 32 bytes, so they belong to one sync and can read each other's
        // data; the other tests use a different letter each.
        SyncHome homeA(QByteArray(32, 's'), QString()), homeB(QByteArray(32, 's'), QString());
        addEntry(homeA, QStringLiteral("From A"));
        // The order matters: A has to send its entry before B's run can fetch it.
        QCOMPARE(syncText(*a, homeA), QString());
        QCOMPARE(syncText(*b, homeB), QString());
        QVERIFY(b->pulledChanges());
        QCOMPARE(homeB.value(QStringLiteral("SELECT count(*) FROM entries WHERE name = 'From A';")).toInt(), 1);
        addEntry(homeB, QStringLiteral("From B"));
        // The edit's date is later than the 2026-01-01 that addEntry() wrote, which makes B's row
        // the newer one when the homes are merged.
        homeB.exec(QStringLiteral("UPDATE entries SET name = 'From A, edited on B', updated_at = '2026-02-01 10:00:00' "
                                  "WHERE name = 'From A';"));
        // B sends first and A fetches after it; the other way round A would still lack B's changes
        // when the contents are compared.
        QCOMPARE(syncText(*b, homeB), QString());
        QCOMPARE(syncText(*a, homeA), QString());
        QCOMPARE(homeA.contents(), homeB.contents());
        // Equal contents alone would also hold if both homes had lost the entry, so its presence
        // is checked separately.
        QCOMPARE(homeA.value(QStringLiteral("SELECT count(*) FROM entries WHERE name = 'From B';")).toInt(), 1);

        // Looks at the files the server really holds, not at what the managers report.
        const QJsonObject state = m_fake.state();
        const QJsonArray files = state
                                     .value(service == QLatin1String("dropbox") ? QStringLiteral("dropbox_files")
                                                                                : QStringLiteral("drive_files"))
                                     .toArray();
        QStringList names;
        for (const QJsonValue& f : files)
            names << f.toString().section(u'/', -1);
        QVERIFY2(names.contains(MVSessionSyncManager::MetadataFileName), qPrintable(names.join(u',')));
        QVERIFY2(!names.contains(MVSessionSyncManager::SyncLockFileName), "the lock is released");
        QVERIFY(names.size() >= 4); // more files than one listing page: the pages were followed

        // An overwrite from B leaves only B's snapshot; A takes it.
        QCOMPARE(syncText(*b, homeB, 2), QString());
        QCOMPARE(syncText(*a, homeA), QString());
        QCOMPARE(homeA.contents(), homeB.contents());
        a->unlink();
        b->unlink();
        QTRY_VERIFY(!m_keyring.contains(keyringAccount(service)));
    }

    void expiredTokenIsRenewed_data() { services_data(); }
    void expiredTokenIsRenewed() {
        QFETCH(QString, service);
        auto manager = makeManager(service);
        QVERIFY(signIn(*manager));
        const QString before = manager->oauthSession().accessToken();
        SyncHome home(QByteArray(32, 'e'), QString());
        // Taken as a starting value, so the check below counts only this run's renewals: from 2
        // the count has to go to 3, one renewal for the whole run and not one per request.
        const int refreshes = m_fake.state().value(QStringLiteral("refresh_count")).toInt();
        // The server stops accepting the token while the manager still takes it for valid, so the
        // renewal has to come from a refused request.
        m_fake.control({{QStringLiteral("expire_access"), true}});
        QCOMPARE(syncText(*manager, home), QString());
        QCOMPARE(m_fake.state().value(QStringLiteral("refresh_count")).toInt(), refreshes + 1);
        QVERIFY(manager->oauthSession().accessToken() != before);
        // The renewed token is what the keyring holds now.
        QString stored;
        // QTRY_VERIFY calls the lambda again at each poll, and each call starts a new read. stored
        // lies outside the lambda, so an answer that comes late is still seen by the next poll.
        QTRY_VERIFY([&] {
            m_keyring.readSecret(keyringAccount(service), [&](int status, SecureBytes secret) {
                if (status == MVBioAuthStatusSuccess)
                    stored = QJsonDocument::fromJson(secret.toString().toUtf8())
                                 .object()
                                 .value(QStringLiteral("access_token"))
                                 .toString();
            });
            return stored == manager->oauthSession().accessToken();
        }());

        // A token that the service says has run out (no 401 needed) is renewed first.
        m_fake.control({{QStringLiteral("expires_in"), 30}});
        // A new sign-in is needed for the short lifetime to apply. The token has 30 seconds left,
        // yet the next check wants it treated as expired, so the session has to renew some time
        // ahead of the real end.
        QVERIFY(signIn(*manager));
        QVERIFY(manager->oauthSession().accessTokenExpired());
        // If this count stays the same over the run, the token was renewed before the first
        // request and not after a refusal.
        const int refused = m_fake.state().value(QStringLiteral("unauthorized")).toInt();
        QCOMPARE(syncText(*manager, home), QString());
        QCOMPARE(m_fake.state().value(QStringLiteral("unauthorized")).toInt(), refused);
        // Back to four hours (14400 seconds), or later sign-ins would also get tokens that count
        // as expired.
        m_fake.control({{QStringLiteral("expires_in"), 14400}});
        manager->unlink();
        QTRY_VERIFY(!m_keyring.contains(keyringAccount(service)));
    }

    void revokedSignInMidRunUnlinks_data() { services_data(); }
    void revokedSignInMidRunUnlinks() {
        QFETCH(QString, service);
        auto manager = makeManager(service);
        QVERIFY(signIn(*manager));
        SyncHome home(QByteArray(32, 'v'), QString());
        addEntry(home, QStringLiteral("Before the revocation"));
        // The sign-in is revoked after a few requests: inside the run, with the lock taken.
        m_fake.control({{QStringLiteral("revoke_after"), 3}});
        const Error error = runSync(*manager, home);
        // A refused sign-in comes out with the HTTP status domain, whereas the failures in
        // serviceFailures() carry the sync manager's own domain.
        QCOMPARE(error.domain(), MVRemoteHTTPStatusErrorDomain);
        QCOMPARE(error.code(), 401);
        QVERIFY(!manager->isAuthorized());
        // The keyring item may go a little after the run has returned, hence the wait.
        QTRY_VERIFY(!m_keyring.contains(keyringAccount(service)));
        // Nothing was lost: the entry is still here and still queued for the next sync.
        QCOMPARE(
            home.value(QStringLiteral("SELECT count(*) FROM entries WHERE name = 'Before the revocation';")).toInt(),
            1);
        // The next run without a sign-in asks for one again at once.
        const Error again = runSync(*manager, home);
        QCOMPARE(again.domain(), MVRemoteHTTPStatusErrorDomain);
        QCOMPARE(again.code(), 401);
    }

    void serviceFailures_data() {
        // change goes to the server's control() as it stands, and reason is a piece of text that
        // the error's failure reason has to contain; it is empty for the rows that succeed.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("reason");
        // Five rows for each service, ten in all.
        for (const char* s : {"dropbox", "drive"}) {
            // One failed answer is covered by a retry; the 50 of the next row outlast the retries,
            // so the error reaches the caller.
            QTest::addRow("%s, one 5xx is tried again", s) << s << QJsonObject{{"fail_next", 1}} << true << "";
            QTest::addRow("%s, 5xx that goes on", s)
                << s << QJsonObject{{"fail_next", 50}} << false << "HTTP status 503";
            // Longer than the timeout that pointSettingsHere() sets, so the request is given up.
            QTest::addRow("%s, answers too slow", s)
                << s << QJsonObject{{"slow", 3.5}} << false << "did not answer in time";
            QTest::addRow("%s, oversized listing", s)
                << s << QJsonObject{{"huge_listing", true}} << false << "larger than allowed";
            QTest::addRow("%s, redirect elsewhere", s)
                << s << QJsonObject{{"redirect_download", true}} << false << "redirect to another host";
        }
    }
    void serviceFailures() {
        QFETCH(QString, service);
        QFETCH(QJsonObject, change);
        QFETCH(bool, succeeds);
        QFETCH(QString, reason);
        auto manager = makeManager(service);
        QVERIFY(signIn(*manager));
        SyncHome home(QByteArray(32, 'f'), QString());
        addEntry(home, QStringLiteral("Failure case"));
        // The redirect only touches downloads, and a first run on an empty service has nothing to
        // fetch, so a normal run fills it beforehand.
        if (change.contains(QStringLiteral("redirect_download")))
            QCOMPARE(syncText(*manager, home), QString()); // a metadata file to download next time
        // Set after the sign-in, so that the fault meets the sync and not the authorisation.
        m_fake.control(change);
        const Error error = runSync(*manager, home);
        // Put back before the checks, because a failed check returns from the test at once and the
        // later requests need a server that works.
        m_fake.control({{QStringLiteral("fail_next"), 0},
                        {QStringLiteral("slow"), 0},
                        {QStringLiteral("huge_listing"), false},
                        {QStringLiteral("redirect_download"), false}});
        if (succeeds) {
            QVERIFY2(!error, qPrintable(error.toString()));
        } else {
            QCOMPARE(error.domain(), MVSessionSyncManager::ErrorDomain);
            QVERIFY2(error.failureReason().contains(reason), qPrintable(error.toString()));
            QVERIFY(manager->isAuthorized()); // only a refused sign-in signs out
        }
        // Matters to the redirect rows: the access token must not travel on to the other host.
        QVERIFY(m_fake.state().value(QStringLiteral("sink_authorization")).toArray().isEmpty());
        // The service's lock is released after a failure (the next run is not locked out).
        QCOMPARE(syncText(*manager, home), QString());
        manager->unlink();
        QTRY_VERIFY(!m_keyring.contains(keyringAccount(service)));
    }

    void cancelStopsATransferAndReleasesTheLock_data() { services_data(); }
    void cancelStopsATransferAndReleasesTheLock() {
        QFETCH(QString, service);
        auto manager = makeManager(service);
        QVERIFY(signIn(*manager));
        SyncHome home(QByteArray(32, 'q'), QString());
        addEntry(home, QStringLiteral("Not sent"));
        m_fake.control({{QStringLiteral("slow"), 1.5}}); // every answer takes its time
        // Written by the thread and read only after join(), so the two never touch it at the same
        // time.
        Error error;
        // runSync() blocks, so it gets a thread of its own, while this one stays free to watch for
        // the lock and cancel.
        std::thread run([&] { error = runSync(*manager, home); });
        // Canceled once the run holds the lock (a cancel during the lock's own upload may end that
        // exchange before the run learns that the lock is stored).
        const bool holdsLock = QTest::qWaitFor([&] { return manager->holdsLock(); }, 10000);
        manager->cancelSync();
        run.join();
        m_fake.control({{QStringLiteral("slow"), 0}});
        QVERIFY(holdsLock);
        // A canceled run has an error domain of its own, different from that of a failed one.
        QCOMPARE(error.domain(), MVSessionSyncErrorDomain);
        QCOMPARE(error.code(), int(MVSessionSyncErrorCanceled));
        const QJsonArray files = m_fake.state()
                                     .value(service == QLatin1String("dropbox") ? QStringLiteral("dropbox_files")
                                                                                : QStringLiteral("drive_files"))
                                     .toArray();
        // Only the lock's absence is checked; which other files the canceled run had already
        // stored is left open.
        for (const QJsonValue& f : files)
            QVERIFY2(!f.toString().endsWith(MVSessionSyncManager::SyncLockFileName), "the lock is released");
        QCOMPARE(syncText(*manager, home), QString()); // and the next run goes through
        manager->unlink();
        QTRY_VERIFY(!m_keyring.contains(keyringAccount(service)));
    }

    void controllerRunsTheChosenService() {
        SyncHome home(QByteArray(32, 'k'), QString());
        // Declared after home, so it is destroyed first and does not outlive the database it works
        // on.
        MVSyncController controller;
        QVERIFY(chooseDropbox(controller, home));
        Error error;
        // Returns once the run has begun; the run itself goes on in the background, which is why
        // the next line waits for up to 20 seconds.
        QVERIFY(controller.startSync(&error));
        QTRY_VERIFY_WITH_TIMEOUT(!controller.syncInProgress(), 20000);
        QVERIFY2(!controller.dropboxSyncManager()->lastError(),
                 qPrintable(controller.dropboxSyncManager()->lastError().toString()));
        QCOMPARE(controller.syncProgress(), 100.0);
        // Undoes what chooseDropbox() set for the whole process. The session manager belongs to
        // home, which goes at the end of this test, so the shared client must not keep it.
        controller.dropboxSyncManager()->unlinkAndResetClients();
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
        MVSession::sharedSession().sessionClient().setSessionManager(nullptr);
    }

    void transportGoingDuringARunWaitsForIt() {
        auto manager = makeManager(QStringLiteral("dropbox"));
        QVERIFY(signIn(*manager));
        SyncHome home(QByteArray(32, 'g'), QString());
        addEntry(home, QStringLiteral("Not sent either"));
        // The same set-up as in runSync(), but the run is started on a pool thread so that this
        // one can destroy the manager meanwhile.
        manager->setDbManager(home.db.get());
        manager->setSessionManager(home.sessionManager);
        m_fake.control({{QStringLiteral("slow"), 1.5}});
        // The task holds a plain pointer and does not keep the manager alive; the manager's
        // destructor has to wait until startOperation() has returned.
        QThreadPool::globalInstance()->start([run = manager.get()] { run->startOperation(); });
        // Waits for the lock, since without it there would be nothing to release and the check at
        // the end would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(manager->holdsLock(), 10000);
        QVERIFY(manager->isRunning());
        // Destroys the manager in the middle of its run; this has to cancel the run and block
        // until it has ended.
        manager.reset();
        // The run was canceled and is over: the lock it took is gone again.
        m_fake.control({{QStringLiteral("slow"), 0}});
        QVERIFY2(!dropboxNames().contains(MVSessionSyncManager::SyncLockFileName), "the lock is released");
        // The manager is gone and can no longer unlink, so its tokens are removed from the keyring
        // directly.
        m_keyring.deleteSecret(keyringAccount(QStringLiteral("dropbox")), [](int) {});
    }

    void quitDuringARunEndsIt() {
        // The application ends in a process of its own, while a run through the controller
        // is under way.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without this variable quitChild() skips itself.
        environment.insert(QString::fromLatin1(QuitChildVariable), QStringLiteral("1"));
        // If the variable were inherited, isolate() in the child would keep this process's home
        // and settings, and the child would point those at its own server.
        environment.remove(QStringLiteral("KEYLOFT_TEST_PRIVATE_HOME")); // a home of its own
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The same executable, told to run a single test function. initTestCase() runs there too,
        // so the child starts a fake server of its own.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("quitChild")});
        QVERIFY(child.waitForFinished(90000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // A skipped test also ends with exit code 0, so only the PASS line shows that the body
        // really ran.
        QVERIFY2(output.contains("PASS   : TestDrives::quitChild()"), output.constData());
    }

    // The body of quitDuringARunEndsIt, in the child process only.
    void quitChild() {
        // As a slot this is also called in the ordinary run, where quitting the application would
        // disturb the tests after it.
        if (qEnvironmentVariable(QuitChildVariable).isEmpty())
            QSKIP("runs as the child process of quitDuringARunEndsIt");
        SyncHome home(QByteArray(32, 'z'), QString());
        MVSyncController controller;
        QVERIFY(chooseDropbox(controller, home));
        addEntry(home, QStringLiteral("Not sent at the quit"));
        m_fake.control({{QStringLiteral("slow"), 1.5}});
        Error error;
        QVERIFY(controller.startSync(&error));
        // The quit has to come while the lock is on the server, or its release could not be seen.
        QTRY_VERIFY_WITH_TIMEOUT(controller.dropboxSyncManager()->holdsLock(), 10000);
        // A quit() called before exec() has no effect, so it is queued and arrives as soon as the
        // loop runs.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        // Before the application object goes, the run is over and its lock released.
        QVERIFY(!controller.dropboxSyncManager()->isRunning());
        // The canceled error shows that the quit cut the run short; a run that had simply finished
        // would have none.
        QCOMPARE(controller.dropboxSyncManager()->lastError().code(), int(MVSessionSyncErrorCanceled));
        m_fake.control({{QStringLiteral("slow"), 0}});
        QVERIFY2(!dropboxNames().contains(MVSessionSyncManager::SyncLockFileName), "the lock is released");
    }

    void serverThatStops() {
        // Last: the fake goes away for good.
        auto manager = makeManager(QStringLiteral("drive"));
        // The sign-in needs the server, so it comes before the stop. Qt Test runs the slots in the
        // order of their declaration, so a test added below this one would find no server.
        QVERIFY(signIn(*manager));
        SyncHome home(QByteArray(32, 'x'), QString());
        m_fake.stop();
        const Error error = runSync(*manager, home);
        QCOMPARE(error.domain(), MVSessionSyncManager::ErrorDomain);
        QCOMPARE(error.code(), 18);
        // A server that cannot be reached, unlike a 401, leaves the sign-in in place.
        QVERIFY(manager->isAuthorized());
    }
};

// The test class is declared in a .cpp file, so the .moc file generated for its Q_OBJECT has to be
// included after it.
KEYLOFT_TEST_MAIN(TestDrives)
#include "tst_drives.moc"
