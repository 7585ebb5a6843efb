/*
 * Presses the Sync pane's delete-data and delete-account buttons and checks the effect on a fake
 * cloud server as well as on the local settings. The server and the settings store are set up once
 * and shared by all tests, while each deletion test signs in to a new account holding one uploaded
 * changeset. The signed-in service reaches the pane through the shared session, so signInWithData
 * must run before the button is pressed. Alerts are answered from a script, and the server's high
 * number, 1 with data and 0 without, shows whether the deletion took place.
 */
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "support/FakeCloud.h"
#include "support/MemorySecretStore.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/URLOpener.h"
#include "support/ScriptedPrompts.h"
#include "platform/foundation/UserDefaults.h"
#include "preferences/OLSyncPreferenceViewController.h"
#include "sync/OLSyncDefaultsKeys.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>

// The Sync pane's Keyloft Cloud account actions against the fake cloud server.
class TestSyncPaneCloud : public QObject {
    Q_OBJECT

private:
    FakeCloud m_cloud;
    QTemporaryDir m_dir;
    // Created once and not cleared between tests, so a value stored by one test is still there in
    // the next. A test that depends on a key should set it first.
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<KFCloudHTTPService> m_service;
    // Raised for every sign-in so that each account gets its own address: pane1, then pane2, and
    // so on. A repeated address would bring in the files of an earlier test.
    int m_account = 0;

    // A signed-in account holding one changeset file.
    bool signInWithData() {
        m_service =
            std::make_shared<KFCloudHTTPService>(m_cloud.configuration(), std::make_shared<MemorySecretStore>());
        // The callback holds a reference to this promise, which stays valid because get() blocks
        // until the result has been set.
        std::promise<bool> created;
        m_service->createUserAccountForKeyloftCloudUser(
            MVKeyloftCloudUser::userWithEmail(QStringLiteral("pane%1@example.org").arg(++m_account),
                                              QStringLiteral("long enough password"), {}, {}),
            [&created](const MVSessionClientResult& r) { created.set_value(r.success); });
        if (!created.get_future().get())
            return false;
        // An upload needs the lock that the server hands out here. Its id comes back in the JSON
        // body and is sent with the file in the X-Keyloft-Lock header.
        const auto lock = m_service->send("POST", QStringLiteral("/v1/sync/lock"),
                                          R"({"device": "0123456789abcdef0123456789abcdef"})", "application/json");
        const QByteArray id = QJsonDocument::fromJson(lock.body).object().value("lock").toString().toLatin1();
        const auto put = m_service->send("PUT", QStringLiteral("/v1/sync/files/keyloft-changesets-1.db"), "sealed",
                                         "application/octet-stream", true, {{"X-Keyloft-Lock", id}});
        MVSession::sharedSession().sessionClient().setCloudService(m_service);
        // A failed lock request is not caught earlier: it leaves an empty id and shows up here.
        // The check of hwm() asks the server itself whether the file was counted.
        return !lock.error && !put.error && hwm() == 1;
    }

    qint64 hwm() { return m_service->checkForNewChangesets().hwm; }

    // Each logged request is an array with the method first and the path second. The count can
    // include deletions from earlier tests, so callers compare it before and after and do not
    // expect a fixed number.
    int deleteRequests() {
        int count = 0;
        for (const QJsonValue& request : m_cloud.requests())
            if (request.toArray().at(0).toString() == QLatin1String("DELETE") &&
                request.toArray().at(1).toString() == QLatin1String("/v1/sync/data"))
                ++count;
        return count;
    }

    // Presses the delete-data button with the answers given; the titles of the alerts answered.
    QStringList pressDeleteData(OLSyncPreferenceViewController& pane, QList<int> answers, int alerts) {
        // Each answer is the index of a button. {0, 0} confirms the deletion and closes the result
        // alert, while {1} cancels at the first alert, so alerts must match the number that the
        // path really raises.
        ScriptedPrompts answerer(std::move(answers));
        Prompts::install(&answerer);
        pane.deleteDataButton()->click();
        const bool done = QTest::qWaitFor([&] { return answerer.answeredTitles().size() == alerts; }, 30000);
        QTest::qWait(50); // the chosen action's handler runs from the event loop
        // The answerer is a local object, so it has to be uninstalled before the function returns.
        Prompts::install(nullptr);
        // On a timeout this stand-alone title makes the caller's comparison fail with a readable
        // difference.
        return done ? answerer.answeredTitles() : QStringList{QStringLiteral("no answer")};
    }

private slots:
    void initTestCase() {
        // The fake server depends on python3. A skip in initTestCase skips every test of the
        // class.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QVERIFY(m_cloud.start());
        QVERIFY(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("prefs.conf")));
        KeyloftSyncState::sharedState().setServerConfiguration(m_cloud.configuration());
    }

    // Runs after failed tests too, so a server left in error mode or a service left in the shared
    // session does not affect the next test.
    void cleanup() {
        m_cloud.normal();
        MVSession::sharedSession().sessionClient().setCloudService(nullptr);
    }

    void deleteDataRowShownForTheCloudOnly_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("shown");
        QTest::newRow("cloud") << "OLSyncTypeMorvane" << true;
        QTest::newRow("local folder") << "OLSyncTypeLocalFolder" << false;
        QTest::newRow("dropbox") << "OLSyncTypeDropbox" << false;
        QTest::newRow("none") << "OLSyncTypeNone" << false;
    }
    // isVisible() is true only when the parents are shown as well, hence the show() before the
    // check.
    void deleteDataRowShownForTheCloudOnly() {
        QFETCH(QString, type);
        QFETCH(bool, shown);
        m_defaults->setString(OLSyncTypePreferenceKey, type);
        OLSyncPreferenceViewController pane(nullptr, m_defaults.get());
        pane.show();
        QCOMPARE(pane.deleteDataStackView()->isVisible(), shown);
        if (shown) {
            QVERIFY(TestSupport::saveScreenshot(&pane, QStringLiteral("sync-pane-cloud.png")));
        }
    }

    void confirmedDeletionEmptiesTheCloudAndTurnsPushOff() {
        QVERIFY(signInWithData());
        m_defaults->setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeMorvane"));
        // Push is switched on first so that the later false can only come from the deletion.
        m_defaults->setBool(MVBackgroundSyncShouldPushKey, true);
        OLSyncPreferenceViewController pane(nullptr, m_defaults.get());
        QCOMPARE(pressDeleteData(pane, {0, 0}, 2),
                 (QStringList{QStringLiteral("Confirm Delete My Data"), QStringLiteral("Data Delete Successful")}));
        QCOMPARE(hwm(), 0);
        QCOMPARE(m_defaults->boolForKey(MVBackgroundSyncShouldPushKey), false);
        QVERIFY(pane.deleteDataButton()->isEnabled());
    }

    // Comparing the number of DELETE requests proves that nothing was sent, which is stricter than
    // finding the data still there.
    void cancelledDeletionChangesNothing() {
        QVERIFY(signInWithData());
        m_defaults->setBool(MVBackgroundSyncShouldPushKey, true);
        const int before = deleteRequests();
        OLSyncPreferenceViewController pane(nullptr, m_defaults.get());
        QCOMPARE(pressDeleteData(pane, {1}, 1), QStringList{QStringLiteral("Confirm Delete My Data")});
        QCOMPARE(deleteRequests(), before);
        QCOMPARE(hwm(), 1);
        QCOMPARE(m_defaults->boolForKey(MVBackgroundSyncShouldPushKey), true);
        QVERIFY(pane.deleteDataButton()->isEnabled());
    }

    void failedDeletionWarnsAndLeavesPushOff() {
        QVERIFY(signInWithData());
        m_defaults->setBool(MVBackgroundSyncShouldPushKey, true);
        OLSyncPreferenceViewController pane(nullptr, m_defaults.get());
        // The error mode starts only after signing in, because creating the account and uploading
        // the file need a working server. It ends before hwm() for the same reason.
        m_cloud.control({{QStringLiteral("mode"), QStringLiteral("error500")}});
        const QStringList titles = pressDeleteData(pane, {0, 0}, 2);
        m_cloud.normal();
        QCOMPARE(titles, (QStringList{QStringLiteral("Confirm Delete My Data"),
                                      QStringLiteral("Keyloft Cloud is not available right now.")}));
        QCOMPARE(hwm(), 1);
        // Push goes off even though the data is still on the server (hwm 1), so a failed deletion
        // does not restore the earlier setting.
        QCOMPARE(m_defaults->boolForKey(MVBackgroundSyncShouldPushKey), false);
        QVERIFY(pane.deleteDataButton()->isEnabled());
    }

    void deleteAccountOpensTheServersPage() {
        RecordingURLOpener opener;
        OLSyncPreferenceViewController pane(nullptr, m_defaults.get());
        // The recording opener takes the URL in place of a browser. It is declared before the pane
        // and so outlives it.
        pane.setURLOpener(&opener);
        pane.deleteAccountButton()->click();
        QCOMPARE(opener.opened(), QList<QUrl>{QUrl(m_cloud.origin() + QStringLiteral("/user/account/delete"))});
    }
};

KEYLOFT_TEST_MAIN(TestSyncPaneCloud)
#include "tst_syncpanecloud.moc"
