/*
 * Runs the fingerprint verifier and the keychain item against a fake reader service on a private
 * D-Bus daemon. initTestCase starts the daemon, exports the two fake objects from a second thread
 * and connects the verifier as a separate client of the same bus. A test sets the fake's script or
 * finger list on that thread, starts a lookup and compares the answer with the claim and release
 * counters. The tests share one fixture, so a test that empties the finger list or switches the
 * store off puts a usable value back before it ends.
 */
#include "support/TestMain.h"
#include "platform/bioauth/FprintdVerifier.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/bioauth/MVKeychainItem.h"
#include "support/MemorySecretStore.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtTest>

// A stand-in for the fingerprint daemon's manager and reader objects.
class FakeDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Device")
public:
    // The last entry goes out with done set to true, the ones before it with false.
    QStringList script; // results to send after VerifyStart; empty waits forever
    QStringList fingers{QStringLiteral("right-index-finger")};
    // Atomic because the slots count on the service thread while the tests read on the main
    // thread.
    std::atomic<int> claims{0};
    std::atomic<int> releases{0};

public slots:
    void Claim(const QString&) { ++claims; }
    void Release() { ++releases; }
    QStringList ListEnrolledFingers(const QString&) { return fingers; }
    // Returns before a result is sent, so the caller has its reply first. The script is read when
    // the timer fires: "verify-retry-scan", "verify-match" gives one signal with done false and
    // then one with done true.
    void VerifyStart(const QString&) {
        QTimer::singleShot(10, this, [this] {
            for (int i = 0; i < script.size(); ++i)
                emit VerifyStatus(script.at(i), i == script.size() - 1);
        });
    }
    void VerifyStop() {}
signals:
    void VerifyStatus(const QString& result, bool done);
};

class FakeManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.reactivated.Fprint.Manager")
public slots:
    // The path must equal the one under which initTestCase registers m_device.
    QDBusObjectPath GetDefaultDevice() { return QDBusObjectPath(QStringLiteral("/net/reactivated/Fprint/Device/0")); }
};

class TestBioAuthFprintd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void availabilityNeedsReaderAndFinger();
    void lookupReleasesPasswordOnlyOnMatch_data();
    void lookupReleasesPasswordOnlyOnMatch();
    void cancelEndsTheCheck();

private:
    QProcess m_daemon;
    QThread m_serviceThread;
    FakeManager* m_manager = nullptr;
    FakeDevice* m_device = nullptr;
    std::shared_ptr<FprintdVerifier> m_verifier;
    std::shared_ptr<MemorySecretStore> m_store;
    MVBioAuthConfiguration m_config;
};

void TestBioAuthFprintd::initTestCase() {
    // A private bus in place of the system bus.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_daemon.waitForStarted());
    // The daemon prints its address on standard output, so the first output also tells that there
    // is a bus to connect to.
    QVERIFY(m_daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!address.isEmpty());

    // Service and client use two named connections, which makes them separate peers on the bus
    // although they live in one process.
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-fprintd"));
    QVERIFY(service.isConnected());
    m_manager = new FakeManager;
    m_device = new FakeDevice;
    QVERIFY(service.registerObject(QStringLiteral("/net/reactivated/Fprint/Manager"), m_manager,
                                   QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerObject(QStringLiteral("/net/reactivated/Fprint/Device/0"), m_device,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    // The name is claimed after both objects are registered, so a client that sees the name also
    // finds the objects.
    QVERIFY(service.registerService(FprintdVerifier::serviceName()));
    // The service answers from its own thread, so that blocking calls of the client work.
    m_manager->moveToThread(&m_serviceThread);
    // Neither object has a parent, which moveToThread requires. From here on their slots and
    // timers run on the service thread.
    m_device->moveToThread(&m_serviceThread);
    m_serviceThread.start();

    m_verifier = std::make_shared<FprintdVerifier>(QDBusConnection::connectToBus(address, QStringLiteral("client")));
    m_store = std::make_shared<MemorySecretStore>();
    m_config.setFingerprintVerifier(m_verifier);
    m_config.setSecretStore(m_store);
}

void TestBioAuthFprintd::cleanupTestCase() {
    m_verifier.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-fprintd"));
    // The fakes belong to the service thread; they may be deleted from here once that thread has
    // ended, hence quit and wait first.
    m_serviceThread.quit();
    m_serviceThread.wait();
    delete m_manager;
    delete m_device;
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
}

void TestBioAuthFprintd::availabilityNeedsReaderAndFinger() {
    Error error;
    QVERIFY(m_config.isBiometricAuthAvailable(&error));
    QVERIFY(!error);

    // The blocking queued call runs the lambda on the service thread and waits for it, so no slot
    // reads the list while it changes and the next query sees the new value. It would deadlock if
    // m_device lived on the calling thread.
    QMetaObject::invokeMethod(
        m_device, [this] { m_device->fingers.clear(); }, Qt::BlockingQueuedConnection);
    QVERIFY(!m_config.isBiometricAuthAvailable(&error));
    QCOMPARE(error.code(), int(MVBiometryErrorNotEnrolled));
    QMetaObject::invokeMethod(
        m_device, [this] { m_device->fingers = {QStringLiteral("left-thumb")}; }, Qt::BlockingQueuedConnection);

    // A finger is enrolled again at this point, so the missing keyring is what the error code has
    // to name.
    m_store->available = false;
    QVERIFY(!m_config.isBiometricAuthAvailable(&error));
    QCOMPARE(error.code(), int(MVBiometryErrorNoKeyring));
    m_store->available = true;
}

void TestBioAuthFprintd::lookupReleasesPasswordOnlyOnMatch_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("status");
    QTest::newRow("match") << QStringList{QStringLiteral("verify-match")} << int(MVBioAuthStatusSuccess);
    QTest::newRow("retry then match") << QStringList{QStringLiteral("verify-retry-scan"),
                                                     QStringLiteral("verify-match")}
                                      << int(MVBioAuthStatusSuccess);
    QTest::newRow("no match") << QStringList{QStringLiteral("verify-no-match")} << int(MVBioAuthStatusAuthFailed);
    QTest::newRow("reader lost") << QStringList{QStringLiteral("verify-disconnected")}
                                 << int(MVBioAuthStatusNotAvailable);
}

void TestBioAuthFprintd::lookupReleasesPasswordOnlyOnMatch() {
    QFETCH(QStringList, script);
    QFETCH(int, status);
    QMetaObject::invokeMethod(
        m_device, [&] { m_device->script = script; }, Qt::BlockingQueuedConnection);

    Error error;
    auto item =
        MVKeychainItem::create(OLTouchIDKeychainAccountName, QStringLiteral("Login to Keyloft"), &error, &m_config);
    QVERIFY(item);
    // The start value 1 means "not answered yet". No event loop runs before the comparison, so
    // addPassword must call back before it returns.
    int added = 1;
    item->addPassword(SecureBytes::fromString(QStringLiteral("master pw")), [&](int s) { added = s; });
    QCOMPARE(added, int(MVBioAuthStatusSuccess));

    // The counters run on through all data rows, so the test compares the difference and not the
    // total.
    const int claimsBefore = m_device->claims;
    int answered = 1;
    QString password;
    item->lookupPassword([&](int s, SecureBytes secret) {
        answered = s;
        password = secret.toString();
    });
    QTRY_COMPARE(answered, status);
    QCOMPARE(password, status == MVBioAuthStatusSuccess ? QStringLiteral("master pw") : QString());
    // A retry belongs to the same check: the "retry then match" row must also add exactly one
    // claim.
    QCOMPARE(m_device->claims.load(), claimsBefore + 1);
    // The release may reach the fake after the answer has reached the caller, so it is polled.
    QTRY_COMPARE(m_device->releases.load(), m_device->claims.load());

    int removed = 1;
    item->removePassword([&](int s) { removed = s; });
    QCOMPARE(removed, int(MVBioAuthStatusSuccess));
}

void TestBioAuthFprintd::cancelEndsTheCheck() {
    // With an empty script the fake sends no result, and the check stays open until it is
    // cancelled.
    QMetaObject::invokeMethod(
        m_device, [this] { m_device->script.clear(); }, Qt::BlockingQueuedConnection);
    auto item = MVKeychainItem::create(OLTouchIDKeychainAccountName, QString(), nullptr, &m_config);
    item->addPassword(SecureBytes::fromString(QStringLiteral("pw")), [](int) {});
    int answered = 1;
    bool released = false;
    item->lookupPassword([&](int s, SecureBytes secret) {
        answered = s;
        released = !secret.isEmpty();
    });
    // More claims than releases means the reader is held right now; cancelling earlier could miss
    // the claim.
    QTRY_VERIFY(m_device->claims > m_device->releases);
    // Longer than the fake's 10 ms timer, so a result sent by mistake would have arrived by now.
    QTest::qWait(50);
    QCOMPARE(answered, 1); // still waiting for a finger
    item->cancel();
    // Compared without a wait: cancel has to deliver the answer before it returns.
    QCOMPARE(answered, int(MVBioAuthStatusUserCancelled));
    QVERIFY(!released);
    QTRY_COMPARE(m_device->releases.load(), m_device->claims.load());
    item->removePassword([](int) {});
}

KEYLOFT_TEST_GUILESS_MAIN(TestBioAuthFprintd)
#include "tst_bioauth_fprintd.moc"
