/*
 * Exercises clipboard, address-opening, password-rating and logging services through their public
 * calls. A hand-driven clock replaces waiting, and a recording opener shows which addresses would
 * be handed on, so results don't depend on real time or desktop handlers. Tests with a _data
 * partner run once per table row, with columns fetched by name. The clipboard belongs to the whole
 * process, so the tests that use it must set its text before judging it, while log files live in a
 * temporary folder made for each test.
 */
#include "support/TestMain.h"
#include "support/FakeClock.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVPasswordStrength.h"
#include "platform/corekeyloft/MVRollingLogDelegate.h"
#include "platform/corekeyloft/URLOpener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

class TestCoreKeyloftServices : public QObject {
    Q_OBJECT
private slots:
    void eraseboardMarksAndClearsItsOwnValue();
    void eraseboardLeavesAValueCopiedSince();
    void addressKeysResolveFromTheResource();
    void onlyWebAndMailAddressesOpen_data();
    void onlyWebAndMailAddressesOpen();
    void shippedAddressesAreOpenable();
    void mailAddressesKeepOnlyRecipientsSubjectAndBody_data();
    void mailAddressesKeepOnlyRecipientsSubjectAndBody();
    void passwordStrength_data();
    void passwordStrength();
    void loggerRollsAndFeedsItsDelegate();
    void errorLogsRefuseForeignNames();
};

void TestCoreKeyloftServices::eraseboardMarksAndClearsItsOwnValue() {
    // Declared before the board so that it is destroyed after it, since the board is given a
    // pointer to this clock.
    FakeClock clock;
    MVEraseboard board(&clock);
    board.setClearInterval(30000);
    QSignalSpy cleared(&board, &MVEraseboard::cleared);
    board.setString(QStringLiteral("s3cret value"));

    QClipboard* clipboard = QGuiApplication::clipboard();
    QCOMPARE(clipboard->text(), QStringLiteral("s3cret value"));
    // The hint travels in the same mime data as the text, under its own format, so setting plain
    // text alone would fail here.
    QCOMPARE(clipboard->mimeData()->data(MVEraseboard::passwordManagerHintType()), QByteArray("secret"));

    // One millisecond short of the 30000 interval. Events are processed first so that a clear
    // queued too early would show up in the next check.
    clock.advance(29999ms);
    QCoreApplication::processEvents();
    QCOMPARE(clipboard->text(), QStringLiteral("s3cret value"));
    clock.advance(1ms);
    // Retries while running the event loop, because the clear may arrive after advance() has
    // returned.
    QTRY_COMPARE(cleared.count(), 1);
    QVERIFY(clipboard->text().isEmpty());
}

void TestCoreKeyloftServices::eraseboardLeavesAValueCopiedSince() {
    FakeClock clock;
    MVEraseboard board(&clock);
    board.setClearInterval(30000);
    board.setString(QStringLiteral("first secret"));
    QGuiApplication::clipboard()->setText(QStringLiteral("copied by someone else"));
    clock.advance(30000ms);
    // No signal is expected, so there is nothing to wait for. A retrying check would pass at once
    // on the unchanged text and miss a late clear.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied by someone else"));

    // A second copy restarts the interval: the first timer must not clear the new value.
    board.setString(QStringLiteral("one"));
    // Counted from the first copy, "one" is due at 30000 and "two", copied at 20000, is due at
    // 50000. The check at 40000 falls between the two, and the last advance reaches 50000.
    clock.advance(20000ms);
    board.setString(QStringLiteral("two"));
    clock.advance(20000ms);
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("two"));
    clock.advance(10000ms);
    QTRY_VERIFY(QGuiApplication::clipboard()->text().isEmpty());
}

void TestCoreKeyloftServices::addressKeysResolveFromTheResource() {
    MVBundledURLHandler handler(QStringLiteral(":/test/testurls.json"));
    QCOMPARE(handler.stringForKey(QStringLiteral("HelpKey")), QStringLiteral("https://help.example.org/start"));
    QCOMPARE(handler.URLforKey(QStringLiteral("HelpKey")), QUrl(QStringLiteral("https://help.example.org/start")));
    // A failed lookup gives an empty string or an invalid QUrl, not an error or a default address.
    QVERIFY(handler.stringForKey(QStringLiteral("NumberKey")).isEmpty());
    QVERIFY(!handler.URLforKey(QStringLiteral("MissingKey")).isValid());
}

void TestCoreKeyloftServices::onlyWebAndMailAddressesOpen_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "HelpKey" << true;
    QTest::newRow("http") << "PlainKey" << true;
    QTest::newRow("mailto") << "MailKey" << true;
    QTest::newRow("file") << "FileKey" << false;
    QTest::newRow("javascript") << "ScriptKey" << false;
    // An accepted scheme is not enough: a web address must also name a host.
    QTest::newRow("https without host") << "NoHostKey" << false;
    QTest::newRow("unknown key") << "MissingKey" << false;
}

void TestCoreKeyloftServices::onlyWebAndMailAddressesOpen() {
    QFETCH(QString, key);
    QFETCH(bool, opened);
    RecordingURLOpener opener;
    MVBundledURLHandler handler(QStringLiteral(":/test/testurls.json"), &opener);
    QCOMPARE(handler.openURLForKey(key), opened);
    // Checks what reached the opener as well as the return value, so a refused address that was
    // still handed over would fail.
    QCOMPARE(opener.opened().size(), opened ? 1 : 0);
}

void TestCoreKeyloftServices::shippedAddressesAreOpenable() {
    RecordingURLOpener opener;
    // Reads the default resource instead of the test one, so a key that is absent or has a refused
    // address fails, with the key as the message.
    MVBundledURLHandler handler(MVBundledURLHandler::defaultResourcePath(), &opener);
    for (const char* key : {"OLDocumentationURLKey", "OLPrivacyPolicyURLKey", "OLPasswordReviewHelpURLKey",
                            "MVAnonymousStatisticsDetailsURLKey", "OLUpdaterReleaseFeedKey"})
        QVERIFY2(handler.openURLForKey(QString::fromLatin1(key)), key);
}

void TestCoreKeyloftServices::mailAddressesKeepOnlyRecipientsSubjectAndBody_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("handed");
    QTest::newRow("plain") << "mailto:ann@example.org"
                           << "mailto:ann@example.org";
    QTest::newRow("attach") << "mailto:ann@example.org?attach=/home/ann/.ssh/id_rsa"
                            << "mailto:ann@example.org";
    // Parameter names match regardless of case, so Attach goes, and so does cc. The body must keep
    // %26 encoded: decoded to a plain &, it would split a&b into two parameters.
    QTest::newRow("attach among subject and body")
        << "mailto:ann@example.org?subject=Hi%20there&Attach=file:///etc/shadow&body=a%26b&cc=eve@example.org"
        << "mailto:ann@example.org?subject=Hi%20there&body=a%26b";
    // Both recipients stay. With its one parameter removed the query disappears along with its
    // question mark, and the fragment is dropped too.
    QTest::newRow("attachment, fragment") << "mailto:a@example.org,b@example.org?attachment=%2Fetc%2Fpasswd#x"
                                          << "mailto:a@example.org,b@example.org";
    // The filter applies to mail addresses; the same parameter and a fragment pass through on a
    // web address.
    QTest::newRow("web address unchanged") << "https://example.org/?attach=1#top"
                                           << "https://example.org/?attach=1#top";
}

void TestCoreKeyloftServices::mailAddressesKeepOnlyRecipientsSubjectAndBody() {
    QFETCH(QString, given);
    QFETCH(QString, handed);
    // Checks the filter directly, then again through openURL() to prove it is applied on the way
    // to the opener. Full encoding keeps escapes such as %20 visible in the comparison.
    QCOMPARE(MVBundledURLHandler::handedOverURL(QUrl(given)).toString(QUrl::FullyEncoded), handed);
    RecordingURLOpener opener;
    MVBundledURLHandler handler(QStringLiteral(":/test/testurls.json"), &opener);
    QVERIFY(handler.openURL(QUrl(given)));
    QCOMPARE(opener.opened().size(), 1);
    QCOMPARE(opener.opened().first().toString(QUrl::FullyEncoded), handed);
}

void TestCoreKeyloftServices::passwordStrength_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("warns");
    QTest::newRow("password") << "password" << 0 << 1 << true;
    QTest::newRow("keyboard row") << "qwertyuiop" << 0 << 1 << true;
    // Must reach exactly 4 without a warning, while the weak rows accept a range of 0 to 1.
    QTest::newRow("five-word passphrase") << "correct horse battery staple lantern" << 4 << 4 << false;
    QTest::newRow("empty") << "" << 0 << 0 << true;
}

void TestCoreKeyloftServices::passwordStrength() {
    QFETCH(QString, password);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(bool, warns);
    const QVariantMap result = MVPasswordStrength().strengthOfPassword(password);
    const int score = result.value(MVPasswordStrengthScoreKey).toInt();
    QVERIFY2(score >= minimum && score <= maximum, qPrintable(QString::number(score)));
    // Compares whether a warning is present, not its wording.
    QCOMPARE(!result.value(MVPasswordStrengthWarningTextKey).toString().isEmpty(), warns);
}

namespace {
// Keeps texts in the order they arrive, so the test can count how many the logger passed on.
struct CollectingDelegate final : MVRollingLogDelegate {
    QStringList texts;
    void appendTextToRollingLog(const QString& text) override { texts.append(text); }
};
} // namespace

void TestCoreKeyloftServices::loggerRollsAndFeedsItsDelegate() {
    QTemporaryDir dir;
    FakeClock clock;
    MVLogger logger(dir.path(), &clock);
    // Text added while logging is off is discarded, not held back for later.
    logger.addTextToLog(QStringLiteral("before logging is on"));
    QVERIFY(logger.getLogContents().isEmpty());

    CollectingDelegate delegate;
    logger.setRollingLogDelegate(&delegate);
    logger.setLogging(true);
    // Twenty lines of 19 or 20 bytes, newline included, make at least 390 bytes, well over this
    // limit, so the file has to roll.
    logger.setMaximumFileSize(200);
    for (int i = 0; i < 20; ++i)
        logger.addTextToLog(QStringLiteral("step %1 of the sync").arg(i));
    QCOMPARE(delegate.texts.size(), 20);
    // The 60 spare bytes allow for a line that crosses the limit. A file that never rolled would
    // still exceed 260.
    QVERIFY(QFileInfo(logger.logFilePath()).size() <= 200 + 60);
    QVERIFY(QFile::exists(logger.logFilePath() + QStringLiteral(".1")));
    // Rolling must not lose the newest line, which has to end the contents.
    QVERIFY(logger.getLogContents().endsWith(QStringLiteral("step 19 of the sync\n")));

    logger.clearLog();
    QVERIFY(logger.getLogContents().isEmpty());
}

void TestCoreKeyloftServices::errorLogsRefuseForeignNames() {
    QTemporaryDir dir;
    // Sits one level above the logger's Logs folder, so ../keep.txt names a real file and a
    // refusal below can't be explained by a missing one.
    QFile outside(dir.filePath(QStringLiteral("keep.txt")));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    FakeClock clock;
    MVLogger logger(dir.filePath(QStringLiteral("Logs")), &clock);
    // The test has not created the Logs folder, so this also covers asking before it exists.
    QVERIFY(!logger.doErrorLogsExist());
    // The returned name is what the listing, reading, date and delete calls use to identify the
    // log.
    const QString name = logger.writeErrorLog(QStringLiteral("Sync error"));
    QVERIFY(logger.doErrorLogsExist());
    QCOMPARE(logger.errorLogFileNames(), QStringList{name});
    QCOMPARE(logger.fileContentsOfErrorLogFile(name), QStringLiteral("Sync error"));
    QVERIFY(!logger.localizedDateDisplayForErrorLogFilename(name).isEmpty());

    QVERIFY(!logger.deleteErrorLogWithFilename(QStringLiteral("../keep.txt")));
    // The file holds text, so an empty result means the read was refused.
    QVERIFY(logger.fileContentsOfErrorLogFile(QStringLiteral("../keep.txt")).isEmpty());
    QVERIFY(outside.exists());
    // Shows that deletion works for a name the logger issued, so the earlier false came from the
    // name itself.
    QVERIFY(logger.deleteErrorLogWithFilename(name));
    QVERIFY(!logger.doErrorLogsExist());
}

// A Q_OBJECT class defined in a .cpp file needs its generated moc source included after the class,
// as done below.
KEYLOFT_TEST_MAIN(TestCoreKeyloftServices)
#include "tst_corekeyloft_services.moc"
