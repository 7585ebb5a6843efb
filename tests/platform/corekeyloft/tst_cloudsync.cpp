/*
 * Tests sign-in, token handling and the sync of changes against a local fake server whose
 * behaviour is switched through its control call. Answer turns the client's callbacks into
 * blocking calls, so the tests read as plain sequences. CloudHomes stands for two devices on one
 * account: a change goes from the database of one home through the server into that of the other.
 * The server and the shared sync configuration outlive a single test, so init resets the mode and
 * the configuration before each one, while tests that need an empty account take a new e-mail
 * address.
 */
#include "support/TestMain.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "support/FakeCloud.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVCloudSyncManager.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "support/MemorySecretStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/bioauth/SecretStore.h"
#include "support/SyncHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <QtTest>

#include <future>

namespace {

const QString Email = QStringLiteral("ada@example.org");
// Accounts made by createAccount get this password, so signedIn can open one again knowing just
// its e-mail address.
const QString AccountPassword = QStringLiteral("correct horse battery");

QString guid() {
    // Sixteen bytes of a new key give an id of 32 hex characters.
    return QString::fromLatin1(MVSessionManager::generateSyncKey().left(16).toHex());
}

// Turns one callback into a blocking call. The callback holds its own reference to the promise, so
// a late answer still finds it alive. It may set the value once, as a second set_value throws, and
// get may be called once, as it empties the future.
template <typename T> struct Answer {
    // Must stay above future, whose initialiser uses it; members are initialised in the order of
    // declaration.
    std::shared_ptr<std::promise<T>> promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    T get() {
        // The calling thread sleeps here without an event loop, so the callback has to come from
        // another thread or have run already. The limit of 60 s is far above the request timeouts
        // of 1 to 3 s set in this test; passing it ends the whole program.
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            qFatal("the cloud client did not answer");
        return future.get();
    }
};

MVSessionClientResult signIn(KFCloudHTTPService& service, const KFSignInCredentials& credentials) {
    Answer<MVSessionClientResult> answer;
    service.getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(
        credentials, [p = answer.promise](const MVSessionClientResult& r) { p->set_value(r); });
    return answer.get();
}

MVSessionClientResult createAccount(KFCloudHTTPService& service, const QString& email) {
    Answer<MVSessionClientResult> answer;
    service.createUserAccountForKeyloftCloudUser(
        MVKeyloftCloudUser::userWithEmail(email, AccountPassword, QStringLiteral("Ada"), QStringLiteral("Lovelace")),
        [p = answer.promise](const MVSessionClientResult& r) { p->set_value(r); });
    return answer.get();
}

std::pair<QVariantMap, Error> profile(KFCloudHTTPService& service) {
    Answer<std::pair<QVariantMap, Error>> answer;
    // A promise carries one value, so the two arguments of the callback travel as a pair.
    service.requestProfile([p = answer.promise](const QVariantMap& m, const Error& e) { p->set_value({m, e}); });
    return answer.get();
}

// Counts the notifications of one name (delivered on the main thread).
struct Counter {
    // The observer keeps a pointer to this counter, so a counter must stay where it was built
    // until it is destroyed.
    explicit Counter(const QString& name) {
        token = NotificationCenter::defaultCenter().addObserver(name, nullptr, nullptr,
                                                                [this](const Notification&) { ++count; });
    }
    // Without the removal a later notification would write into a destroyed counter.
    ~Counter() { NotificationCenter::defaultCenter().removeObserver(token); }
    // Rises when the main thread handles the delivery, so a test that expects a number polls with
    // QTRY_COMPARE, which keeps the event loop running.
    int count = 0;
    NotificationCenter::Token token = 0;
};

// Two homes with one sync key, both signed in to the same fresh account.
struct CloudHomes {
    explicit CloudHomes(QString account) : email(std::move(account)), a(Key, {}), b(Key, {}) {}
    static inline const QByteArray Key = QByteArray(32, 'k');
    QString email;
    SyncHome a, b;
    // Left empty by the constructor; homes() signs both in and connects them to a and b.
    std::shared_ptr<KFCloudHTTPService> cloudA, cloudB;
};

} // namespace

class TestCloudSync : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void accountAndSignIn();
    void signInLinkHandedToTheClient();
    void twoHomesSyncThroughTheCloud();
    void endOfSessionPushesWhenAutoSyncIsOn();
    void shouldPushRules_data();
    void shouldPushRules();
    void expiredTokenIsRefreshedAndARefusedOneSignsOut();
    void unauthorizedInTheMiddleOfARun();
    void failingServerLosesNothing_data();
    void failingServerLosesNothing();
    void serverThatStops();
    void canceledRunReleasesItsLock();
    void redirectToAnotherHostKeepsTheToken();
    void untrustedCertificateIsRefused();
    void restoreCheckOnAnEmptyAccount();
    void tokensLiveInTheKeyring();

private:
    // Without an argument the client gets a memory store of its own and starts signed out, sharing
    // no tokens with other clients. A test passes a store when it wants to look at the tokens or
    // open them with a second client.
    std::shared_ptr<KFCloudHTTPService> service(std::shared_ptr<SecretStore> store = {}) {
        auto made = std::make_shared<KFCloudHTTPService>(
            m_cloud.configuration(), store ? std::move(store) : std::make_shared<MemorySecretStore>());
        made->setRequestTimeoutMs(3000);
        return made;
    }
    // Works whether or not the account exists: the sign-in is tried first, and when it fails the
    // account is created, which also signs the client in.
    std::shared_ptr<KFCloudHTTPService> signedIn(const QString& email = Email) {
        auto made = service();
        if (!signIn(*made, KFSignInCredentials::withUsernamePassword(email, AccountPassword)).success &&
            !createAccount(*made, email).success)
            qFatal("cannot sign in to the fake cloud");
        return made;
    }
    // A home whose session client syncs through `cloud`.
    static void connect(SyncHome& home, const std::shared_ptr<KFCloudHTTPService>& cloud) {
        // The session client needs both parts before a run: the manager that belongs to this home
        // and the service that reaches the server.
        home.session.sessionClient().setSessionManager(home.sessionManager);
        home.session.sessionClient().setCloudService(cloud);
    }
    std::unique_ptr<CloudHomes> homes(const QString& name) {
        auto made = std::make_unique<CloudHomes>(QStringLiteral("%1%2@example.org").arg(name).arg(++m_account));
        made->cloudA = signedIn(made->email);
        made->cloudB = signedIn(made->email);
        connect(made->a, made->cloudA);
        connect(made->b, made->cloudB);
        return made;
    }
    // Inserts a row into the first category by id and returns the id of the new entry. The fixed
    // stamp in January 2026 lets a test make a newer edit by writing a later date.
    static QString addEntry(SyncHome& home, const QString& name) {
        const QString entry = guid();
        const QString stamp = QStringLiteral("2026-01-01 10:00:00");
        const QString category =
            home.value(QStringLiteral("SELECT id FROM categories ORDER BY id LIMIT 1;")).toString();
        home.exec(QStringLiteral(
                      "INSERT INTO entries (id, name, category_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?);"),
                  {entry, name, category, stamp, stamp});
        return entry;
    }
    // Counts the rows instead of just looking for one, so a change that arrives twice as two rows
    // shows as 2.
    static int entries(SyncHome& home, const QString& name) {
        return home.value(QStringLiteral("SELECT count(*) FROM entries WHERE name = ?;"), {name}).toInt();
    }

    FakeCloud m_cloud;
    QProcess m_keyring;
    // Becomes true once the keyring service is on the bus; tokensLiveInTheKeyring is skipped
    // without it.
    bool m_haveKeyring = false;
    // Not reset between tests, because a repeated number could bring back an account that already
    // holds files.
    int m_account = 0;
};

void TestCloudSync::initTestCase() {
    // Test mode moves the standard writable folders away from the user's own, so the file search
    // in tokensLiveInTheKeyring walks the test's folders.
    QStandardPaths::setTestModeEnabled(true);
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is not installed");
    QVERIFY(m_cloud.start());
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    // The keyring is optional here: without the program or a session bus the other tests still
    // run.
    if (!daemon.isEmpty() && QDBusConnection::sessionBus().isConnected()) {
        m_keyring.start(daemon, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (m_keyring.waitForStarted()) {
            m_keyring.write("\n");
            m_keyring.closeWriteChannel();
            m_keyring.waitForFinished(10000);
            QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                         QStringLiteral("org.freedesktop.secrets")),
                                     10000);
            // Reached after the wait above has passed; a failed wait leaves the function before
            // this line.
            m_haveKeyring = true;
        }
    }
}

void TestCloudSync::init() {
    // Undoes the failure mode a previous test may have left on the shared server, even one that
    // stopped halfway.
    m_cloud.normal();
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    configuration.setSyncServiceType(MVSyncConfiguration::KeyloftCloud);
    // With auto sync off a saved entry does not start a push by itself and get in the way of the
    // runs a test starts by hand.
    configuration.setEnabled(false);
    // A halting error left by an earlier test would keep shouldPush false.
    configuration.setHaltingError({});
    configuration.setOperation(1);
}

void TestCloudSync::cleanupTestCase() {
    m_cloud.stop();
}

void TestCloudSync::accountAndSignIn() {
    Counter authorized(MVSessionClientAuthorizedNotification);
    auto store = std::make_shared<MemorySecretStore>();
    auto cloud = service(store);
    const QString email = QStringLiteral("grace@example.org");

    Answer<MVSessionClientResult> before;
    cloud->doesAccountExistForEmail(email, [p = before.promise](const MVSessionClientResult& r) { p->set_value(r); });
    const MVSessionClientResult none = before.get();
    QVERIFY(!none.success);
    // An unknown address is a valid answer and not a failed request: success is false while the
    // error stays empty.
    QVERIFY(!none.error);

    QVERIFY(createAccount(*cloud, email).success);
    QVERIFY(cloud->isAuthorized());
    // Uses a client of its own, so the refused creation cannot touch the tokens of cloud, which
    // are needed further on.
    const MVSessionClientResult twice = createAccount(*service(), email);
    QVERIFY(!twice.success);
    QVERIFY(twice.error.failureReason().contains(QStringLiteral("already exists")));

    Answer<MVSessionClientResult> after;
    cloud->doesAccountExistForEmail(email, [p = after.promise](const MVSessionClientResult& r) { p->set_value(r); });
    QVERIFY(after.get().success);

    const auto [map, error] = profile(*cloud);
    QVERIFY2(!error, qPrintable(error.toString()));
    QCOMPARE(map.value(QString::fromLatin1(MVSessionClientProfileNameKey)).toString(), email);
    QCOMPARE(map.value(QString::fromLatin1(MVSessionClientProfileUserIdKey)).toString().size(), 32);

    // A wrong password is the user's mistake: no authorisation, a clear text.
    auto other = service();
    const MVSessionClientResult wrong =
        signIn(*other, KFSignInCredentials::withUsernamePassword(email, QStringLiteral("not the password")));
    QVERIFY(!wrong.success);
    QCOMPARE(wrong.error.localizedDescription(), QStringLiteral("The e-mail address or password is incorrect."));
    QVERIFY(!other->isAuthorized());
    QVERIFY(signIn(*other, KFSignInCredentials::withUsernamePassword(email, AccountPassword)).success);
    // Of the four attempts the repeated creation and the wrong password fail, and these two must
    // not post the notification.
    QTRY_COMPARE(authorized.count, 2); // the account creation and this sign-in

    // Signing out forgets the tokens here, whatever the server says.
    QVERIFY(store->contains(KFCloudHTTPService::KeyringAccount));
    Answer<Error> discarded;
    cloud->discardAuthorizationWithCompletion([p = discarded.promise](const Error& e) { p->set_value(e); });
    QVERIFY(!discarded.get());
    QVERIFY(!cloud->isAuthorized());
    QVERIFY(!store->contains(KFCloudHTTPService::KeyringAccount));
    // With the tokens gone, a request has to end with the same code as a refusal by the server.
    QCOMPARE(profile(*cloud).second.code(), KFCloudHTTPService::unauthorizedError().code());
}

void TestCloudSync::signInLinkHandedToTheClient() {
    signedIn(); // the account exists
    MVSessionClient client;
    auto cloud = service();
    client.setCloudService(cloud);
    QVERIFY(!client.handleURL(QUrl(QStringLiteral("keyloft://something/else?token=abc"))));
    // The address is right but has no token, so there is nothing to sign in with.
    QVERIFY(!client.handleURL(QUrl(QStringLiteral("keyloft://magic-link/email"))));

    // The server has to know the token and its account before the link is opened.
    m_cloud.control({{QStringLiteral("magic_token"), QStringLiteral("first-link")}, {QStringLiteral("email"), Email}});
    // True means that the link was accepted; the sign-in itself goes on in the background, hence
    // the wait.
    QVERIFY(client.handleURL(QUrl(QStringLiteral("keyloft://magic-link/email?token=first-link"))));
    QTRY_VERIFY_WITH_TIMEOUT(client.isAuthorized(), 10000);

    // A link is good once.
    auto again = service();
    const MVSessionClientResult reused = signIn(*again, KFSignInCredentials::withToken(QStringLiteral("first-link")));
    QVERIFY(!reused.success);
    QVERIFY(!again->isAuthorized());

    // The web form of the link counts only from the configured server.
    KeyloftSyncState::sharedState().setServerConfiguration(m_cloud.configuration());
    MVSessionClient web;
    web.setCloudService(again);
    // The first token is used up, so the web form gets a new one.
    m_cloud.control({{QStringLiteral("magic_token"), QStringLiteral("web-link")}, {QStringLiteral("email"), Email}});
    // Path and token are right and just the host is wrong. The refusal must leave the token
    // unspent, since the next line signs in with it.
    QVERIFY(!web.handleURL(QUrl(QStringLiteral("https://elsewhere.example/magic-link/email?token=web-link"))));
    QVERIFY(web.handleURL(QUrl(QStringLiteral("https://127.0.0.1/magic-link/email?token=web-link"))));
    QTRY_VERIFY_WITH_TIMEOUT(web.isAuthorized(), 10000);
    // init does not reset the server configuration, so it has to be cleared here for the tests
    // that follow.
    KeyloftSyncState::sharedState().setServerConfiguration({});
}

void TestCloudSync::twoHomesSyncThroughTheCloud() {
    const auto h = homes(QStringLiteral("homes"));
    const QString email = h->email;
    SyncHome &a = h->a, &b = h->b;

    addEntry(a, QStringLiteral("Bank of A"));
    // A runs first because B can fetch an entry once it is on the server.
    MVSessionClient::CloudRunResult run = a.session.sessionClient().runCloudOperation(1);
    QVERIFY2(run.success, qPrintable(run.error.toString()));
    run = b.session.sessionClient().runCloudOperation(1);
    QVERIFY2(run.success, qPrintable(run.error.toString()));
    QVERIFY(run.pulledChanges);
    QCOMPARE(entries(b, QStringLiteral("Bank of A")), 1);

    // The id is kept to find exactly this row on A later.
    const QString entry = addEntry(b, QStringLiteral("Mail of B"));
    // The stamp in February is later than the one addEntry wrote, which makes the rename the newer
    // state of the row.
    b.exec(QStringLiteral("UPDATE entries SET name = ?, updated_at = ? WHERE name = ?;"),
           {QStringLiteral("Bank of A (renamed on B)"), QStringLiteral("2026-02-01 10:00:00"),
            QStringLiteral("Bank of A")});
    // The order is turned round this time: B sends its two changes, then A fetches them.
    QVERIFY(b.session.sessionClient().runCloudOperation(1).success);
    QVERIFY(a.session.sessionClient().runCloudOperation(1).success);
    QCOMPARE(a.contents(), b.contents());
    QCOMPARE(entries(a, QStringLiteral("Bank of A (renamed on B)")), 1);
    QCOMPARE(a.value(QStringLiteral("SELECT name FROM entries WHERE id = ?;"), {entry}).toString(),
             QStringLiteral("Mail of B"));

    // The server holds only sealed files: no name of an entry reaches it.
    auto reader = signedIn(email);
    for (const QString& name : {MVSessionSyncManager::MetadataFileName, MVSessionSyncManager::changesetFileName(1),
                                MVSessionSyncManager::changesetFileName(2)}) {
        const auto file = reader->send("GET", QStringLiteral("/v1/sync/files/") + name, {}, {}, true, {}, 1 << 26);
        QVERIFY2(!file.error, qPrintable(name));
        // Checked before the names, as an empty or unrelated answer would also contain none of
        // them.
        QVERIFY(file.body.startsWith("KLSYNC01"));
        QVERIFY(!file.body.contains("Bank of A"));
        QVERIFY(!file.body.contains("Mail of B"));
    }

    // A device with another sync key cannot open the account's files: a halting error.
    SyncHome stranger(QByteArray(32, 'x'), {});
    // The account and password are right, so the run gets as far as the files and fails on the
    // key.
    connect(stranger, signedIn(email));
    run = stranger.session.sessionClient().runCloudOperation(1);
    QVERIFY(!run.success);
    QCOMPARE(run.error.code(), 13);
    QVERIFY(run.halting);
    // The failed run has stored its error in the shared configuration, where it holds back further
    // pushes until it is cleared; init does that before the next test.
    QVERIFY(KeyloftSyncState::sharedState().syncConfiguration().haltingError());
}

void TestCloudSync::endOfSessionPushesWhenAutoSyncIsOn() {
    const auto h = homes(QStringLiteral("auto"));
    SyncHome &a = h->a, &b = h->b;
    const auto cloudA = h->cloudA;
    KeyloftSyncState::sharedState().syncConfiguration().setEnabled(true);
    // Makes sure the conditions for a push hold before the change is saved, so a missing push
    // cannot be blamed on the setup.
    QVERIFY(a.session.sessionClient().shouldPush());

    // A saved change ends the session; the push follows on the session's worker.
    addEntry(a, QStringLiteral("Pushed by itself"));
    // Asks the server itself, as the arrival of the changeset is what counts and the session's
    // worker gives no callback here.
    QTRY_VERIFY_WITH_TIMEOUT(cloudA->checkForNewChangesets().hwm >= 1, 20000);
    // The changeset can be on the server before the session has finished its end, so this is
    // waited for before the setting changes.
    QTRY_VERIFY_WITH_TIMEOUT(!a.session.isEndingSession(), 20000);

    // The document's manual operation: the end with a restart runs the configured operation.
    KeyloftSyncState::sharedState().syncConfiguration().setEnabled(false);
    Answer<bool> done;
    // Auto sync is off by now, yet the restart still has to sync: B gets the entry although it has
    // not run before.
    b.session.endSessionAndRestart(true, [p = done.promise](bool ok) { p->set_value(ok); });
    QVERIFY2(done.get(), qPrintable(b.session.lastError().toString()));
    QCOMPARE(entries(b, QStringLiteral("Pushed by itself")), 1);
}

void TestCloudSync::shouldPushRules_data() {
    QTest::addColumn<int>("serviceType");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<bool>("syncKey");
    QTest::addColumn<bool>("autoSync");
    QTest::addColumn<bool>("halting");
    QTest::addColumn<bool>("push");
    // The first row meets every condition, and each row after it changes exactly one column of the
    // input, so a failing row names the rule that broke.
    QTest::newRow("everything on") << 0 << true << true << true << false << true;
    QTest::newRow("local folder") << 4 << true << true << true << false << false;
    QTest::newRow("signed out") << 0 << false << true << true << false << false;
    QTest::newRow("no sync key") << 0 << true << false << true << false << false;
    QTest::newRow("auto sync off") << 0 << true << true << false << false << false;
    QTest::newRow("halted") << 0 << true << true << true << true << false;
}

void TestCloudSync::shouldPushRules() {
    QFETCH(int, serviceType);
    QFETCH(bool, authorized);
    QFETCH(bool, syncKey);
    QFETCH(bool, autoSync);
    QFETCH(bool, halting);
    QFETCH(bool, push);
    SyncHome home(syncKey ? QByteArray(32, 's') : QByteArray(), {});
    // A client from service() has not signed in, which gives the signed-out case without touching
    // the server.
    connect(home, authorized ? signedIn() : service());
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    configuration.setSyncServiceType(serviceType);
    configuration.setEnabled(autoSync);
    configuration.setHaltingError(halting ? KFCloudHTTPService::unauthorizedError() : Error());
    // The answer comes from local state, so no run is started and nothing has to be awaited.
    QCOMPARE(home.session.sessionClient().shouldPush(), push);
    configuration.setEnabled(false);
}

void TestCloudSync::expiredTokenIsRefreshedAndARefusedOneSignsOut() {
    Counter deauthorized(MVSessionClientDeauthorizedNotification);
    auto store = std::make_shared<MemorySecretStore>();
    auto cloud = service(store);
    // The account exists if an earlier test made it; the second call lets this test run alone as
    // well.
    QVERIFY(signIn(*cloud, KFSignInCredentials::withUsernamePassword(Email, AccountPassword)).success ||
            createAccount(*cloud, Email).success);
    SecureBytes before;
    // Nothing waits here, so the test relies on the memory store calling back inside readSecret.
    store->readSecret(KFCloudHTTPService::KeyringAccount, [&](int, SecureBytes s) { before = std::move(s); });

    // The access token expires: the client refreshes it once and the request goes through.
    m_cloud.control({{QStringLiteral("expire_tokens"), true}});
    // The caller sees no error although its token had expired, as the refresh happens within the
    // one request.
    QVERIFY(!profile(*cloud).second);
    SecureBytes after;
    store->readSecret(KFCloudHTTPService::KeyringAccount, [&](int, SecureBytes s) { after = std::move(s); });
    QVERIFY(!after.isEmpty());
    QVERIFY(!after.equals(before)); // the new tokens replaced the old ones in the keyring
    // A refresh must not look like a sign-out to the rest of the program.
    QCOMPARE(deauthorized.count, 0);

    // The server no longer accepts this device at all: the authorisation is dropped.
    m_cloud.control({{QStringLiteral("mode"), QStringLiteral("unauthorized")}});
    const Error refused = profile(*cloud).second;
    QCOMPARE(refused, KFCloudHTTPService::unauthorizedError());
    QVERIFY(!cloud->isAuthorized());
    QVERIFY(!store->contains(KFCloudHTTPService::KeyringAccount));
    // Losing the authorisation is announced once, although more than one request may have been
    // refused.
    QTRY_COMPARE(deauthorized.count, 1);
    QCOMPARE(KeyloftSyncState::sharedState().keyloftCloudStatus().state, int(KFSyncStatus::Unauthorized));
}

void TestCloudSync::unauthorizedInTheMiddleOfARun() {
    const auto h = homes(QStringLiteral("middle"));
    const QString email = h->email;
    SyncHome &a = h->a, &b = h->b;
    const auto cloudA = h->cloudA;
    // Both homes are level with the server first, so the new entry is the one change that the
    // broken run has to send.
    QVERIFY(a.session.sessionClient().runCloudOperation(1).success);
    QVERIFY(b.session.sessionClient().runCloudOperation(1).success);

    addEntry(a, QStringLiteral("Made before the 401"));
    // Lock and metadata go through; the next request meets a 401, and so does the refresh.
    m_cloud.control({{QStringLiteral("mode"), QStringLiteral("unauthorized")}, {QStringLiteral("after"), 2}});
    const MVSessionClient::CloudRunResult run = a.session.sessionClient().runCloudOperation(1);
    QVERIFY(!run.success);
    QCOMPARE(run.error, KFCloudHTTPService::unauthorizedError());
    QVERIFY(run.halting);
    QVERIFY(!cloudA->isAuthorized());
    // Two rules of shouldPush now say no: the client is signed out and a halting error is stored.
    QVERIFY(!a.session.sessionClient().shouldPush());

    // Signed in again and resumed: the change that waited arrives, once.
    m_cloud.normal();
    // The same client object is signed in again, so home A stays connected to it.
    QVERIFY(signIn(*cloudA, KFSignInCredentials::withUsernamePassword(email, AccountPassword)).success);
    // Cleared by hand as the user's resume would do; while it is set, shouldPush stays false.
    KeyloftSyncState::sharedState().syncConfiguration().setHaltingError({});
    const MVSessionClient::CloudRunResult resumed = a.session.sessionClient().runCloudOperation(1);
    QVERIFY2(resumed.success, qPrintable(resumed.error.toString())); // its own lock left behind is retaken
    QVERIFY(b.session.sessionClient().runCloudOperation(1).success);
    // One row and not two: the broken run and the resumed one together deliver the entry once.
    QCOMPARE(entries(b, QStringLiteral("Made before the 401")), 1);
    QCOMPARE(a.contents(), b.contents());
}

void TestCloudSync::failingServerLosesNothing_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("code");
    // Chooses the expected status after the run: Offline for a server that may recover, Error for
    // an answer that cannot be used.
    QTest::addColumn<bool>("retryable");
    QTest::newRow("5xx") << QStringLiteral("error500") << KFCloudHTTPService::serverError(503).code() << true;
    QTest::newRow("slow") << QStringLiteral("slow") << KFCloudHTTPService::timedOutError().code() << true;
    QTest::newRow("malformed") << QStringLiteral("malformed") << KFCloudHTTPService::badResponseError().code() << false;
    QTest::newRow("oversized") << QStringLiteral("oversized") << KFCloudHTTPService::badResponseError().code() << false;
}

void TestCloudSync::failingServerLosesNothing() {
    QFETCH(QString, mode);
    QFETCH(int, code);
    QFETCH(bool, retryable);
    const auto h = homes(QStringLiteral("failing"));
    SyncHome &a = h->a, &b = h->b;
    const auto cloudA = h->cloudA;
    cloudA->setRequestTimeoutMs(1000);
    QVERIFY(a.session.sessionClient().runCloudOperation(1).success);

    addEntry(a, QStringLiteral("Kept through the failure"));
    // The slow server takes 3 s against the client's limit of 1 s, so the client gives up first.
    // The other rows ignore the number of seconds.
    m_cloud.control({{QStringLiteral("mode"), mode}, {QStringLiteral("slow_seconds"), 3}});
    // Tried as a single request first and then as a whole run, which must both report the same
    // code.
    const MVCloudChangesetCheck check = cloudA->checkForNewChangesets();
    QVERIFY(!check.success);
    QCOMPARE(check.error.code(), code);
    QVERIFY(!check.error.localizedDescription().isEmpty());
    QVERIFY(!check.error.failureReason().isEmpty());

    const MVSessionClient::CloudRunResult run = a.session.sessionClient().runCloudOperation(1);
    QVERIFY(!run.success);
    QCOMPARE(run.error.code(), code);
    // Not halting, so the run after the recovery needs no error cleared first.
    QVERIFY(!run.halting);
    QCOMPARE(KeyloftSyncState::sharedState().keyloftCloudStatus().state,
             int(retryable ? KFSyncStatus::Offline : KFSyncStatus::Error));
    QVERIFY(cloudA->isAuthorized()); // none of these signs the user out

    m_cloud.normal();
    QTest::qWait(mode == QLatin1String("slow") ? 3500 : 0); // let the slow answers drain
    QVERIFY(a.session.sessionClient().runCloudOperation(1).success);
    QVERIFY(b.session.sessionClient().runCloudOperation(1).success);
    QCOMPARE(entries(b, QStringLiteral("Kept through the failure")), 1);
}

void TestCloudSync::serverThatStops() {
    // A server of its own, because stopping m_cloud would take it away from the tests that follow.
    FakeCloud doomed;
    QVERIFY(doomed.start());
    // Built by hand, since service() ties its clients to m_cloud.
    auto cloud = std::make_shared<KFCloudHTTPService>(doomed.configuration(), std::make_shared<MemorySecretStore>());
    cloud->setRequestTimeoutMs(2000);
    QVERIFY(createAccount(*cloud, Email).success);
    SyncHome home(QByteArray(32, 'd'), {});
    connect(home, cloud);
    // Saved while the server still runs, so the failed run below has something to lose.
    addEntry(home, QStringLiteral("Waits for the server"));
    doomed.stop();

    const MVSessionClient::CloudRunResult run = home.session.sessionClient().runCloudOperation(1);
    QVERIFY(!run.success);
    QCOMPARE(run.error, MVSessionClient::serviceUnreachableError());
    QVERIFY(!run.halting);
    // A server that cannot be reached says nothing about the tokens, so they are kept.
    QVERIFY(cloud->isAuthorized());
    // The entry is already in the output queue when the network fails and stays there for a later
    // run.
    QVERIFY(home.sessionManager->metaDb()->numberOfChangesetsInOutputQ() > 0); // nothing was lost
}

void TestCloudSync::canceledRunReleasesItsLock() {
    const auto h = homes(QStringLiteral("cancel"));
    SyncHome &a = h->a, &b = h->b;
    addEntry(a, QStringLiteral("Sent after the cancel"));

    // The lock is slow to come; the lock sequence cancels the run meanwhile.
    m_cloud.control({{QStringLiteral("mode"), QStringLiteral("slow")}, {QStringLiteral("slow_seconds"), 1}});
    Answer<bool> done;
    // The run goes on in the background, which leaves this thread free to cancel it.
    a.session.endSessionAndRestart(true, [p = done.promise](bool ok) { p->set_value(ok); });
    // 300 ms lies well inside the server's delay of 1 s, so the run is still waiting for its lock
    // when the cancel comes.
    QTest::qWait(300);
    // Switched back before the cancel, so that requests sent from then on, such as giving up the
    // lock, are answered without the delay.
    m_cloud.normal();
    a.session.invalidateAndCancelPendingTasks();
    QVERIFY(!done.get());
    QVERIFY(a.session.userCanceled());
    // Cancelling is the user's choice, so it must not block later pushes as a halting error would.
    QVERIFY(!a.session.isLastErrorHaltingError());

    // The other device is not locked out, and the change still goes out with the next run.
    QVERIFY(b.session.sessionClient().runCloudOperation(1).success);
    QVERIFY(a.session.sessionClient().runCloudOperation(1).success);
    // B's run above came before A had sent the entry, so B needs this second run to fetch it.
    QVERIFY(b.session.sessionClient().runCloudOperation(1).success);
    QCOMPARE(entries(b, QStringLiteral("Sent after the cancel")), 1);
}

void TestCloudSync::redirectToAnotherHostKeepsTheToken() {
    // A second server with its own origin, which records the requests that reach it.
    FakeCloud elsewhere;
    QVERIFY(elsewhere.start());
    // Signed in before the redirect is switched on, as the sign-in would otherwise be redirected
    // too.
    auto cloud = signedIn();
    m_cloud.control(
        {{QStringLiteral("mode"), QStringLiteral("redirect")}, {QStringLiteral("redirect_to"), elsewhere.origin()}});
    const auto [map, error] = profile(*cloud);
    // The redirect is reported as an error and not followed.
    QCOMPARE(error, KFCloudHTTPService::redirectError());
    QVERIFY(map.isEmpty());
    QVERIFY(elsewhere.requests().isEmpty()); // the other host never saw the request or its token
    // A redirect is no refusal of the tokens, so the client stays signed in.
    QVERIFY(cloud->isAuthorized());
}

void TestCloudSync::untrustedCertificateIsRefused() {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl is not installed");
    // Declared before the server, so the certificate files are removed after the server object is
    // gone.
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem")), key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // Makes a self-signed certificate, which no authority known to the client vouches for. The key
    // is written without a passphrase, so the server can load it unattended.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert});
    // The exit code is read after the process has finished; a timeout already fails the first
    // half.
    QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
    FakeCloud tls;
    QVERIFY(tls.start({QStringLiteral("--tls"), cert, key}));
    CloudServerConfiguration configuration(QStringLiteral("127.0.0.1"), false, false, false); // https
    // The port is known once the server has started, so it is set here and not in the constructor
    // call.
    configuration.setPort(tls.port());
    KFCloudHTTPService cloud(configuration, std::make_shared<MemorySecretStore>());
    QCOMPARE(cloud.baseURL().scheme(), QStringLiteral("https"));
    const MVSessionClientResult result =
        signIn(cloud, KFSignInCredentials::withUsernamePassword(Email, AccountPassword));
    QVERIFY(!result.success);
    // This new server has no account for the address, so a sign-in would fail here in any case.
    // The text shows that the certificate was the reason.
    QCOMPARE(result.error.localizedDescription(), QStringLiteral("The Keyloft Cloud server could not be verified."));
    QVERIFY(!cloud.isAuthorized());
}

void TestCloudSync::restoreCheckOnAnEmptyAccount() {
    // Takes its number from the same counter as homes(), so the account is certain to be empty.
    const QString email = QStringLiteral("empty%1@example.org").arg(++m_account);
    auto cloud = signedIn(email);
    MVCloudChangesetCheck check = cloud->checkForNewChangesets();
    QVERIFY(check.success);
    // An empty account is a successful check with the mark at 0, not an error.
    QCOMPARE(check.hwm, 0);

    // A restore with nothing in the account fails and changes nothing locally.
    SyncHome home(QByteArray(32, 'r'), {});
    connect(home, cloud);
    addEntry(home, QStringLiteral("Stays put"));
    const MVSessionClient::CloudRunResult run = home.session.sessionClient().runCloudOperation(3);
    QVERIFY(!run.success);
    QCOMPARE(run.error.code(), 18);
    // The failed restore must not have cleared the local database on its way.
    QCOMPARE(entries(home, QStringLiteral("Stays put")), 1);

    // An ordinary run still works after the failed restore and sends the local entry as the first
    // changeset, which moves the mark from 0 to 1.
    QVERIFY(home.session.sessionClient().runCloudOperation(1).success);
    check = cloud->checkForNewChangesets();
    QCOMPARE(check.hwm, 1);
}

void TestCloudSync::tokensLiveInTheKeyring() {
    if (!m_haveKeyring)
        QSKIP("no gnome-keyring-daemon on a private session bus");
    auto keyring = std::make_shared<SecretServiceStore>(QStringLiteral("KeyloftCloudTest"));
    QVERIFY(keyring->isAvailable());
    {
        // The inner block ends the first client, so the tokens can come back from the keyring
        // alone and not from its memory.
        auto cloud = service(keyring);
        // There is no fallback to creating the account here: the sign-in needs the one that
        // earlier tests made on m_cloud.
        QVERIFY(signIn(*cloud, KFSignInCredentials::withUsernamePassword(Email, AccountPassword)).success);
    }
    // A new start finds the authorisation in the keyring, and it works.
    auto restarted = service(keyring);
    // Building a client does not read the keyring; that takes the call to loadAuthorization below.
    QVERIFY(!restarted->isAuthorized());
    QVERIFY(restarted->loadAuthorization());
    QVERIFY(!profile(*restarted).second);

    Answer<Error> discarded;
    restarted->discardAuthorizationWithCompletion([p = discarded.promise](const Error& e) { p->set_value(e); });
    QVERIFY(!discarded.get());
    // Another new client finds nothing to load, which shows that the tokens left the keyring and
    // not just the memory of restarted.
    QVERIFY(!service(keyring)->loadAuthorization());

    // No token was written anywhere else.
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        // Walks the subfolders as well, so a file deep below the two folders is read too.
        QDirIterator it(QStandardPaths::writableLocation(location), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.fileName().contains(QStringLiteral("keyrings")))
                continue; // the keyring's own encrypted store
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The test looks for a word and not for the token itself, so a file below these
            // folders that uses this word for something else fails it too.
            QVERIFY2(!file.readAll().contains("access"), qPrintable(file.fileName()));
        }
    }
}

KEYLOFT_TEST_GUILESS_MAIN(TestCloudSync)
#include "tst_cloudsync.moc"
