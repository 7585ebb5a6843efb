/*
 * Checks how an open document learns the name and user id of its cloud account and forgets them
 * again. A test stores an identity or sets the profile that the fake service returns, then runs
 * the loader through initialize() or posts an authorisation notification, and compares the
 * document with what the session manager has stored. The session and the sync state are shared by
 * the whole process, so init() and cleanup() install and remove the fake around each test.
 */
#include "support/TestMain.h"
#include "support/LoginFixture.h"
#include "support/FakeCloudService.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/foundation/NotificationCenter.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>

// The document's Keyloft Cloud account: where its name and user id come from and what a
// change of the authorisation does.
class TestDocumentCloud : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LoginFixture> f;
    std::shared_ptr<FakeCloudService> service;
    // Looked up on each call instead of being kept, because init() may put a new manager into the
    // shared session.
    std::shared_ptr<MVSessionManager> sessionManager() {
        return MVSession::sharedSession().sessionClient().sessionManager();
    }

    // Runs the loader and answers how often its block ran.
    int initialize() {
        // The counter is shared with the block, not captured by reference, because the block could
        // still run after this function has given up and returned. It is atomic in case that
        // happens on another thread.
        auto runs = std::make_shared<std::atomic<int>>(0);
        f->document->initializeKeyloftCloudServiceWithCompletion([runs] { ++*runs; });
        // A return of 0 means that the block did not run within five seconds.
        if (!QTest::qWaitFor([&] { return runs->load() > 0; }, 5000))
            return 0;
        QTest::qWait(50); // a second run of the block would show now
        return runs->load();
    }

private slots:
    void init() {
        f = std::make_unique<LoginFixture>();
        f->makeDatabase();
        f->openDocument();
        // The database has to be open before the tests store an identity through the session
        // manager. A manager is made from this document's database when the session has none.
        QVERIFY(f->document->sealbaseManager()->openKeyloftDatabaseWithPassword(LoginFixture::Password));
        if (!sessionManager())
            MVSession::sharedSession().sessionClient().setSessionManager(
                std::make_shared<MVSessionManager>(f->document->sealbaseManager()));
        f->app.locked = false;
        // Signed in; the profile names the account.
        service = std::make_shared<FakeCloudService>();
        service->setAuthorized(true);
        service->profile = {{QString::fromLatin1(MVSessionClientProfileNameKey), QStringLiteral("ada@example.org")},
                            {QString::fromLatin1(MVSessionClientProfileUserIdKey), QStringLiteral("u-42")}};
        service->changesetAnswer = {true, 0, {}};
        MVSession::sharedSession().sessionClient().setCloudService(service);
    }
    void cleanup() {
        // The fake leaves the shared session before the fixture is destroyed, so the session does
        // not hold on to it after the test.
        MVSession::sharedSession().sessionClient().setCloudService(nullptr);
        f.reset();
    }

    void storedIdentityIsUsedWithoutAskingTheCloud() {
        QVERIFY(sessionManager()->setSyncUsername(QStringLiteral("stored@example.org")));
        QVERIFY(sessionManager()->setKeyloftCloudUserId(QStringLiteral("u-7")));
        QSignalSpy linked(f->document.get(), &OLDocument::cloudAccountLinked);
        QCOMPARE(initialize(), 1);
        QCOMPARE(service->profileRequests.load(), 0);
        QCOMPARE(f->document->keyloftCloudAccountName(), QStringLiteral("stored@example.org"));
        QTRY_COMPARE(linked.count(), 1);
        QCOMPARE(sessionManager()->getSyncUsername(), QStringLiteral("stored@example.org"));
    }

    void profileFillsAndStoresTheIdentityOnce() {
        QCOMPARE(initialize(), 1);
        QCOMPARE(service->profileRequests.load(), 1);
        QCOMPARE(f->document->keyloftCloudAccountName(), QStringLiteral("ada@example.org"));
        QCOMPARE(sessionManager()->getSyncUsername(), QStringLiteral("ada@example.org"));
        QCOMPARE(sessionManager()->getKeyloftCloudUserId(), QStringLiteral("u-42"));
        QCOMPARE(initialize(), 1); // known now: the block runs at once, nothing is asked
        QCOMPARE(service->profileRequests.load(), 1);
    }

    void failedProfileOrLockedApplicationOnlyRunsTheBlock() {
        // First case: the request fails. The block must still run once, and nothing may be stored.
        service->profileFailure = MVSessionClient::serviceUnreachableError();
        QCOMPARE(initialize(), 1);
        QVERIFY(f->document->keyloftCloudAccountName().isEmpty());
        QVERIFY(sessionManager()->getSyncUsername().isEmpty());

        // Second case: the profile would be answered again and no name is known yet, so the lock
        // alone must keep the request from being made.
        service->profileFailure = {};
        f->app.locked = true;
        const int before = service->profileRequests;
        QCOMPARE(initialize(), 1);
        QCOMPARE(service->profileRequests.load(), before);
        QVERIFY(f->document->keyloftCloudAccountName().isEmpty());
    }

    void authorisationChangesFollowTheSessionClient() {
        // Cleared first, so that the error compared at the end can only come from the
        // deauthorisation.
        KeyloftSyncState::sharedState().syncConfiguration().setHaltingError({});
        NotificationCenter::defaultCenter().post(MVSessionClientAuthorizedNotification);
        QTRY_COMPARE(f->document->keyloftCloudAccountName(), QStringLiteral("ada@example.org"));

        NotificationCenter::defaultCenter().post(MVSessionClientDeauthorizedNotification);
        QTRY_VERIFY(f->document->keyloftCloudAccountName().isEmpty());
        // The stored copy must go as well as the name in memory, or the next run of the loader
        // would bring back the old account.
        QVERIFY(sessionManager()->getSyncUsername().isEmpty());
        QVERIFY(sessionManager()->getKeyloftCloudUserId().isEmpty());
        QCOMPARE(KeyloftSyncState::sharedState().keyloftCloudStatus().state, int(KFSyncStatus::Unauthorized));
        QCOMPARE(KeyloftSyncState::sharedState().syncConfiguration().haltingError(),
                 KFCloudHTTPService::unauthorizedError());
        // The sync state is shared, so the halting error must not stay behind for later tests.
        KeyloftSyncState::sharedState().syncConfiguration().setHaltingError({});
    }
};

KEYLOFT_TEST_MAIN(TestDocumentCloud)
#include "tst_documentcloud.moc"
