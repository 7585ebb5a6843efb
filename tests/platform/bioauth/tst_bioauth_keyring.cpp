/*
 * Takes one secret through write, read, delete and a last read that must find nothing. The store
 * answers through callbacks, so each step waits for its status before the next one starts.
 * initTestCase first unlocks a keyring daemon on the session bus, and the whole test is skipped
 * when that program is not installed.
 */
#include "support/TestMain.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/bioauth/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The Secret Service store against a real gnome-keyring-daemon on this test's private
// session bus.
class TestBioAuthKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void storeReadDelete();

private:
    QProcess m_keyring;
};

void TestBioAuthKeyring::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (daemon.isEmpty())
        QSKIP("gnome-keyring-daemon is not installed");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs its private session bus");
    // The daemon forks into the background and ends with this test's bus; an empty password
    // on its input creates and unlocks the login keyring.
    m_keyring.start(daemon, {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    QVERIFY(m_keyring.waitForStarted());
    m_keyring.write("\n"); // an empty password line
    // Closing the channel marks the end of the input after the one password line.
    m_keyring.closeWriteChannel();
    // This sees the end of the started process; the service name can appear on the bus later,
    // which is why it is polled next.
    QVERIFY(m_keyring.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")),
        10000);
}

void TestBioAuthKeyring::cleanupTestCase() {
    if (m_keyring.state() != QProcess::NotRunning) {
        m_keyring.terminate();
        m_keyring.waitForFinished(3000);
    }
}

void TestBioAuthKeyring::storeReadDelete() {
    SecretServiceStore store(QStringLiteral("KeyloftTest"));
    QVERIFY(store.isAvailable());
    const QString account = QStringLiteral("Keyloft Master Password");

    // Set back to 1 before each step, as the success left by one step would otherwise satisfy the
    // wait of the next at once.
    int status = 1;
    store.writeSecret(account, SecureBytes::fromString(QStringLiteral("correct horse")), [&](int s) { status = s; });
    QTRY_COMPARE_WITH_TIMEOUT(status, int(MVBioAuthStatusSuccess), 10000);

    status = 1;
    QString read;
    // Status and text are set in the same callback, so the text is ready as soon as the wait for
    // the status passes.
    store.readSecret(account, [&](int s, SecureBytes secret) {
        status = s;
        read = secret.toString();
    });
    QTRY_COMPARE_WITH_TIMEOUT(status, int(MVBioAuthStatusSuccess), 10000);
    QCOMPARE(read, QStringLiteral("correct horse"));

    status = 1;
    store.deleteSecret(account, [&](int s) { status = s; });
    QTRY_COMPARE_WITH_TIMEOUT(status, int(MVBioAuthStatusSuccess), 10000);

    status = 1;
    store.readSecret(account, [&](int s, SecureBytes) { status = s; });
    // A deleted secret has to be reported as not found, not as a success with an empty value.
    QTRY_COMPARE_WITH_TIMEOUT(status, int(MVBioAuthStatusItemNotFound), 10000);

    // Nothing may have been written beside the keyring.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Compares file names directly in the configuration folder; subfolders and file contents are
    // not searched.
    QVERIFY(QDir(config).entryList({QStringLiteral("*KeyloftTest*")}, QDir::Files).isEmpty());
}

KEYLOFT_TEST_GUILESS_MAIN(TestBioAuthKeyring)
#include "tst_bioauth_keyring.moc"
