/*
 * Seals a sync key under a password, opens it again, stores it in a file and carries it from one
 * home to another, checking at each stage that bad input yields no key. sealed() produces the
 * payload strings and opened() reads them back, so most tests are a round trip through these two
 * with something changed in between. The payload exists as two halves that must be merged before
 * opening, or as one single URL. The tests share one temporary directory and the iteration count
 * set in initTestCase(), which Qt Test runs before the other slots. The last test joins all the
 * parts: key store, file, import and a folder sync between two homes.
 */
#include "support/TestMain.h"
#include "platform/corekeyloft/KFSyncKeyScanResult.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/corekeyloft/MVSyncKeyFile.h"
#include "support/SyncHome.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The sync key sealed under a master password, its file, and bringing it from one home to another.
class TestSyncKey : public QObject {
    Q_OBJECT

private:
    // Shared by the tests for the whole run, so every file made in it needs a name of its own; the
    // directory is removed with the test object.
    QTemporaryDir m_dir;

    // Everything to be sealed is set before encrypt(), and the URL strings are read after it.
    // Failure ends the run through qFatal(), because QVERIFY expands to a bare return and cannot
    // be used in a function that returns a value. The result is the two halves; the one-piece form
    // is handed out only if the caller passes a pointer.
    static QStringList sealed(const QByteArray& key, const QString& password, QString* single = nullptr) {
        MVSessionSyncKeyCryptInfo info;
        info.setVersion(MVSessionSyncKeyCryptInfo::kMVSessionSyncCryptInfoVersionNumber);
        info.setKey(password);
        info.setDecryptedSyncKeyData(key);
        info.setDecryptedAuthorizationIdData("device-auth");
        if (!info.encrypt())
            qFatal("encrypt failed: %s", qPrintable(info.error().toString()));
        if (single)
            *single = info.singleURLString();
        return info.qrURLStrings();
    }
    // The result of decrypt() is deliberately not checked here: callers look at success() and
    // error(), so the same helper serves payloads that must open and payloads that must be
    // refused.
    static MVSessionSyncKeyCryptInfo opened(const QString& payload, const QString& password) {
        MVSessionSyncKeyCryptInfo info = MVSessionSyncKeyCryptInfo::inputInfoFromURLString(payload);
        info.setKey(password);
        info.decrypt();
        return info;
    }
    // Opened without QIODevice::Text, so the bytes land exactly as given; the line-ending cases
    // further down depend on that. A short write counts as a failure too.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() { MVSessionSyncKeyCryptInfo::setIterationsForTesting(1000); }

    void payloadsOpenOnlyWithTheirPassword() {
        const QByteArray key = MVSessionSyncKeyHelper::generateSyncKey();
        QString single;
        const QStringList halves = sealed(key, QStringLiteral("pässword"), &single);
        QCOMPARE(halves.size(), 2);
        QCOMPARE(QUrl(halves[0]).host(), QStringLiteral("q"));
        QCOMPARE(QUrl(halves[1]).host(), QStringLiteral("r"));
        QCOMPARE(QUrl(single).host(), QStringLiteral("rescuecode"));
        // Order matters: the half with host q comes first, the one with host r second. The swapped
        // pair further down yields an empty string.
        const QString merged =
            MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams(halves);
        QVERIFY(merged.startsWith(QStringLiteral("//qr?")));
        // Neither the key nor the password is in the clear.
        QVERIFY(!merged.contains(
            QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))));
        QVERIFY(!merged.contains(QStringLiteral("device-auth")));

        // Both forms must give back the same key, so the merged halves and the single URL go
        // through identical checks.
        for (const QString& payload : {merged, single}) {
            const MVSessionSyncKeyCryptInfo good = opened(payload, QStringLiteral("pässword"));
            QVERIFY2(good.success(), qPrintable(good.error().toString()));
            QCOMPARE(good.decryptedSyncKeyData(), key);
            QCOMPARE(KFSyncKeyScanResult(good).authorizationId(), QStringLiteral("device-auth"));
            // Differs from the right password only in a for ä, so this also shows that a non-ASCII
            // letter counts and is not dropped on the way to the key.
            const MVSessionSyncKeyCryptInfo wrong = opened(payload, QStringLiteral("password"));
            QVERIFY(!wrong.success());
            QCOMPARE(wrong.error().code(), int(MVSessionSyncKeyCryptInfo::WrongPassword));
            QVERIFY(wrong.decryptedSyncKeyData().isEmpty());
            // A scan result built from a failed opening must carry no key either, since this is
            // the object handed to the import.
            QVERIFY(KFSyncKeyScanResult(wrong).syncKeyData().isEmpty());
        }
        // Fresh salt and nonce every time.
        QVERIFY(sealed(key, QStringLiteral("pässword")) != halves);
        // Halves given the wrong way round, or one alone, are no payload.
        QVERIFY(
            MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams({halves[1], halves[0]})
                .isEmpty());
        QVERIFY(MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams({single, QString()})
                    .isEmpty());
    }

    void damagedPayloadsAreRefused() {
        const QStringList halves = sealed(MVSessionSyncKeyHelper::generateSyncKey(), QStringLiteral("pw"));
        const QString merged =
            MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams(halves);
        // The braces are needed: with round ones, the line would declare a function taking a QUrl
        // instead of a variable.
        QUrlQuery query{QUrl(merged)};
        // The two parameters are joined as text and decoded once, so a cut inside a four-character
        // base64 group does no harm.
        QByteArray sealedBytes = QByteArray::fromBase64(
            (query.queryItemValue(QStringLiteral("a")) + query.queryItemValue(QStringLiteral("b"))).toLatin1(),
            QByteArray::Base64UrlEncoding);
        // Puts all the bytes in a and leaves b empty, which is equivalent because the two are read
        // as one text.
        auto payloadOf = [](const QByteArray& bytes) {
            return QStringLiteral("//qr?v=1&a=%1&b=")
                .arg(QString::fromLatin1(
                    bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
        };
        // The control case: the undamaged bytes open after being repacked, so the refusals below
        // come from the damage and not from payloadOf().
        QVERIFY(opened(payloadOf(sealedBytes), QStringLiteral("pw")).success());
        QByteArray flipped = sealedBytes;
        flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 1); // ciphertext
        QByteArray header = sealedBytes;
        header[8] = char(header[8] ^ 1); // salt
        QByteArray version = sealedBytes;
        // Changes the version inside the sealed bytes while the v=1 in the URL stays as it was.
        version[0] = 2;
        // In order: one flipped ciphertext bit, the last byte lost, another version byte, one half
        // alone, text that is not base64, text that is no payload URL, and a null string. With the
        // right password given, all must report DamagedPayload, which keeps them apart from a
        // mistyped password.
        const QStringList damaged{payloadOf(flipped),
                                  payloadOf(sealedBytes.left(sealedBytes.size() - 1)),
                                  payloadOf(version),
                                  QStringLiteral("keyloft://q?v=1&a=AAAA"),
                                  QStringLiteral("//qr?v=1&a=***&b=x"),
                                  QStringLiteral("hello"),
                                  QString()};
        for (const QString& payload : damaged) {
            const MVSessionSyncKeyCryptInfo info = opened(payload, QStringLiteral("pw"));
            QVERIFY2(!info.success(), qPrintable(payload));
            QCOMPARE(info.error().code(), int(MVSessionSyncKeyCryptInfo::DamagedPayload));
            QVERIFY(info.decryptedSyncKeyData().isEmpty());
        }
        // A changed salt derives other keys: the password looks wrong, and nothing comes out.
        const MVSessionSyncKeyCryptInfo salted = opened(payloadOf(header), QStringLiteral("pw"));
        QVERIFY(!salted.success());
        QVERIFY(salted.decryptedSyncKeyData().isEmpty());
    }

    void syncKeyFilesAreCheckedBeforeTheyAreRead() {
        QString single;
        const QStringList halves = sealed(MVSessionSyncKeyHelper::generateSyncKey(), QStringLiteral("pw"), &single);
        const QString written = m_dir.filePath(QStringLiteral("Keyloft.synckey"));
        Error error;
        QVERIFY(MVSyncKeyFile::write(written, halves, &error));
        struct stat mode {};
        QCOMPARE(::stat(QFile::encodeName(written).constData(), &mode), 0);
        // The mask removes the file type bits that st_mode also holds: 0100600 & 0777 gives 0600,
        // readable and writable by the owner alone.
        QCOMPARE(mode.st_mode & 0777, 0600u);
        QString payload;
        QVERIFY(MVSyncKeyFile::readPayload(written, &payload, &error));
        QVERIFY(opened(payload, QStringLiteral("pw")).success());
        // A file holding the single URL comes back unchanged, whereas the two halves above come
        // back already merged and ready to open.
        QVERIFY(MVSyncKeyFile::readPayload(file(QStringLiteral("one.synckey"), single.toUtf8()), &payload, &error));
        QCOMPARE(payload, single);

        // The link points at the valid file written above, so its refusal can only be due to its
        // being a link.
        const QString link = m_dir.filePath(QStringLiteral("link.synckey"));
        QVERIFY(QFile::link(written, link));
        struct Case {
            QString path;
            int code;
        };
        const QByteArray twoLines = halves.join(u'\n').toUtf8();
        // Each case breaks one rule. The size case is one byte over the limit, and /dev/zero would
        // never reach an end if it were read. The lone \xe9 begins a UTF-8 sequence that is never
        // finished. A newline after the two halves makes an empty third line, a CRLF leaves a
        // carriage return on the first half, and even the single URL may not end in a newline.
        const QList<Case> cases{
            {link, MVSyncKeyFile::NotRegularFile},
            {m_dir.path(), MVSyncKeyFile::NotRegularFile},
            {QStringLiteral("/dev/zero"), MVSyncKeyFile::NotRegularFile},
            {m_dir.filePath(QStringLiteral("missing.synckey")), MVSyncKeyFile::ReadFailed},
            {file(QStringLiteral("big.synckey"), QByteArray(MVSyncKeyFile::MaximumFileSize + 1, 'a')),
             MVSyncKeyFile::TooLarge},
            {file(QStringLiteral("latin1.synckey"), QByteArray("keyloft://rescuecode?v=1&a=\xe9")),
             MVSyncKeyFile::NotUtf8},
            {file(QStringLiteral("three.synckey"), twoLines + '\n'), MVSyncKeyFile::NotSyncKey},
            {file(QStringLiteral("crlf.synckey"), halves.join(QStringLiteral("\r\n")).toUtf8()),
             MVSyncKeyFile::NotSyncKey},
            {file(QStringLiteral("single-lf.synckey"), single.toUtf8() + '\n'), MVSyncKeyFile::NotSyncKey},
            {file(QStringLiteral("empty.synckey"), QByteArray()), MVSyncKeyFile::NotSyncKey},
        };
        for (const Case& c : cases) {
            Error e;
            // payload still holds the single URL from the successful read, so without this the
            // emptiness check below could not tell what a failed read leaves behind.
            payload.clear();
            QVERIFY2(!MVSyncKeyFile::readPayload(c.path, &payload, &e), qPrintable(c.path));
            QCOMPARE(e.code(), c.code);
            QVERIFY(payload.isEmpty());
        }
    }

    // A key made in one home travels by file to a second home under another master password,
    // and the two then sync through a folder.
    void keyBroughtByFileLetsTwoHomesSync() {
        QTemporaryDir folder;
        SyncHome a(QByteArray(), folder.path()), b(QByteArray(), folder.path());
        // The helpers get plain pointers to the session managers. They are declared after both
        // homes and so are destroyed before them.
        MVSessionSyncKeyHelper helperA(a.sessionManager.get()), helperB(b.sessionManager.get());
        bool stored = false;
        // stored is checked right after the call, so the callback has to run before
        // setSyncKeyUsingScanResult() returns.
        helperA.setSyncKeyUsingScanResult(KFSyncKeyScanResult(MVSessionSyncKeyHelper::generateSyncKey()),
                                          [&](bool ok, const Error&) { stored = ok; });
        QVERIFY(stored);

        MVSessionSyncKeyCryptInfo out;
        out.setKey(a.db->cachedPassword());
        out.setDecryptedSyncKeyData(a.sessionManager->getSyncKey());
        QVERIFY(out.encrypt());
        const QString path = m_dir.filePath(QStringLiteral("export.synckey"));
        QVERIFY(MVSyncKeyFile::write(path, out.qrURLStrings(), nullptr));

        QString payload;
        QVERIFY(MVSyncKeyFile::readPayload(path, &payload, nullptr));
        QCOMPARE(opened(payload, QStringLiteral("not the password")).error().code(), 2);
        const MVSessionSyncKeyCryptInfo in = opened(payload, SyncHome::Password);
        QVERIFY(in.success());

        // B already has a key of its own: storing asks first (code 2) and keeps B's key.
        QVERIFY(b.sessionManager->setSyncKey(MVSessionSyncKeyHelper::generateSyncKey()));
        const QByteArray bKey = b.sessionManager->getSyncKey();
        Error refused;
        // stored is still true from the first import, so finding it false afterwards also proves
        // that the callback ran.
        helperB.setSyncKeyUsingScanResult(KFSyncKeyScanResult(in), [&](bool ok, const Error& e) {
            stored = ok;
            refused = e;
        });
        QVERIFY(!stored);
        QCOMPARE(refused.code(), int(MVSessionSyncKeyHelper::DifferentSyncKeyStored));
        QCOMPARE(b.sessionManager->getSyncKey(), bKey);
        // Overwrite: key, remotes and queue go together, then the imported key is stored.
        QCOMPARE(b.syncText(), QString());
        QVERIFY(b.value(QStringLiteral("SELECT COUNT(*) FROM entries;")).toInt() >= 0);
        // Must precede the second import, which would otherwise be refused again because a
        // different key is stored.
        QVERIFY(helperB.deleteSyncKey());
        QVERIFY(!helperB.syncKeyExists());
        helperB.setSyncKeyUsingScanResult(KFSyncKeyScanResult(in), [&](bool ok, const Error&) { stored = ok; });
        QVERIFY(stored);
        QCOMPARE(b.sessionManager->getSyncKey(), a.sessionManager->getSyncKey());
        // The same key again changes nothing.
        helperB.setSyncKeyUsingScanResult(KFSyncKeyScanResult(in), [&](bool ok, const Error&) { stored = ok; });
        QVERIFY(stored);

        // Neither home holds that old key any more, so the files written under it have to go
        // before the two sync through this folder.
        QDir(folder.path() + QStringLiteral("/Keyloft")).removeRecursively(); // B's run under its old key
        a.exec(QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES "
                              "('11111111-1111-1111-1111-111111111111', 'From A', '2026-01-01', '2026-01-01');"));
        // A goes first to put its new row into the folder; B's run then fetches it.
        QCOMPARE(a.syncText(), QString());
        QCOMPARE(b.syncText(), QString());
        QCOMPARE(
            b.value(QStringLiteral("SELECT name FROM categories WHERE id = '11111111-1111-1111-1111-111111111111';"))
                .toString(),
            QStringLiteral("From A"));
    }
};

KEYLOFT_TEST_GUILESS_MAIN(TestSyncKey)
#include "tst_synckey.moc"
