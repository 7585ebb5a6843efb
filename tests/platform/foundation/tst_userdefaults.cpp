/*
 * Checks a settings store in which explicitly stored values, kept in a file, win over fallbacks
 * registered at run time. The cases that touch a file name it inside one temporary directory held
 * by the test object, so nothing lands in the user's configuration. valueChanged is held to what
 * value() returns, not to what is stored: a store or removal that leaves the visible value alone
 * must stay silent. The round-trip case writes with one instance, destroys it and reads with
 * another, so a value that lived only in memory cannot pass.
 */
#include "FoundationTests.h"

#include "platform/foundation/UserDefaults.h"

#include <QtTest>

class TestUserDefaults : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before each test function and each data row, so a missing directory
    // fails the test before path() is used.
    void init() { QVERIFY(m_dir.isValid()); }

    void storedValuesWinOverFallbacks() {
        UserDefaults defaults(path(QStringLiteral("fallback.conf")));
        QSignalSpy changed(&defaults, &UserDefaults::valueChanged);
        defaults.registerDefaults({{QStringLiteral("interval"), 30}, {QStringLiteral("name"), QStringLiteral("a")}});
        // Both keys go from no value to a fallback, which counts as a change for each.
        QCOMPARE(changed.count(), 2);
        changed.clear();

        QCOMPARE(defaults.integerForKey(QStringLiteral("interval")), 30);
        // contains() also counts fallbacks; hasStoredValue() looks only at what was set.
        QVERIFY(defaults.contains(QStringLiteral("interval")));
        QVERIFY(!defaults.hasStoredValue(QStringLiteral("interval")));
        QVERIFY(!defaults.contains(QStringLiteral("missing")));
        QVERIFY(!defaults.value(QStringLiteral("missing")).isValid());

        defaults.setInteger(QStringLiteral("interval"), 60);
        QCOMPARE(defaults.integerForKey(QStringLiteral("interval")), 60);
        QVERIFY(defaults.hasStoredValue(QStringLiteral("interval")));
        QCOMPARE(changed.count(), 1);
        // takeFirst() also empties the spy, so the next count starts from zero again.
        QCOMPARE(changed.takeFirst().at(0).toString(), QStringLiteral("interval"));

        // The same value again, or a new fallback under a stored value, changes nothing.
        defaults.setInteger(QStringLiteral("interval"), 60);
        defaults.registerDefaults({{QStringLiteral("interval"), 45}});
        QCOMPARE(changed.count(), 0);

        defaults.removeObject(QStringLiteral("interval"));
        // Removing the stored 60 uncovers 45, not 30: the second registration replaced the
        // fallback although it was silent at the time.
        QCOMPARE(defaults.integerForKey(QStringLiteral("interval")), 45);
        QCOMPARE(changed.count(), 1);
        changed.clear();

        // Storing what the fallback already says is stored, but value() did not change.
        defaults.setString(QStringLiteral("name"), QStringLiteral("a"));
        QVERIFY(defaults.hasStoredValue(QStringLiteral("name")));
        defaults.removeObject(QStringLiteral("name"));
        defaults.removeObject(QStringLiteral("never-stored"));
        QCOMPARE(changed.count(), 0);
    }

    void valuesKeepTheirTypeOnDisk_data() {
        QTest::addColumn<QVariant>("value");
        const QDateTime when(QDate(2023, 5, 17), QTime(8, 30, 15), Qt::UTC);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        // This is -(2^53 + 1), which a double cannot hold; a detour through floating point would
        // return a neighbouring number.
        QTest::newRow("integer") << QVariant(qlonglong(-9007199254740993LL));
        QTest::newRow("real") << QVariant(0.1);
        QTest::newRow("string") << QVariant(QStringLiteral("plain, with comma = and ; \u00e9"));
        QTest::newRow("string like a number") << QVariant(QStringLiteral("42"));
        QTest::newRow("string like true") << QVariant(QStringLiteral("true"));
        QTest::newRow("string with @") << QVariant(QStringLiteral("@ByteArray(x)"));
        QTest::newRow("string like an encoded value") << QVariant(QStringLiteral("@Plist(<true/>)"));
        QTest::newRow("empty string") << QVariant(QString());
        // The explicit length matters: the first byte is zero, so the array would otherwise come
        // out empty.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff@\n", 5));
        QTest::newRow("date") << QVariant(when);
        QTest::newRow("list") << QVariant(QVariantList{1LL, QStringLiteral("two"), true, 4.5});
        // Must not collapse into the bare number 7.
        QTest::newRow("one-item list") << QVariant(QVariantList{7LL});
        QTest::newRow("nested map") << QVariant(
            QVariantMap{{QStringLiteral("list"), QVariantList{QVariantMap{{QStringLiteral("k"), QByteArray("v")}}}},
                        {QStringLiteral("when"), when},
                        {QStringLiteral("n"), 3LL}});
    }

    void valuesKeepTheirTypeOnDisk() {
        QFETCH(QVariant, value);
        const QString file = path(QStringLiteral("types.conf"));
        {
            // The inner scope destroys the writer before the file is read again.
            UserDefaults defaults(file);
            defaults.setValue(QStringLiteral("group/key"), value);
            defaults.synchronize();
        }
        UserDefaults reread(file);
        const QVariant back = reread.value(QStringLiteral("group/key"));
        // QVariant compares numbers by value, so an int 3 would equal a qlonglong 3; the type
        // needs its own check.
        QCOMPARE(back.typeId(), value.typeId());
        QCOMPARE(back, value);
    }

    void typedGettersConvertOrGiveEmpty() {
        UserDefaults defaults(path(QStringLiteral("typed.conf")));
        defaults.setValue(QStringLiteral("number"), 12LL);
        defaults.setValue(QStringLiteral("text"), QStringLiteral("hello"));
        defaults.setValue(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(defaults.stringForKey(QStringLiteral("number")), QStringLiteral("12"));
        QCOMPARE(defaults.doubleForKey(QStringLiteral("number")), 12.0);
        QVERIFY(defaults.boolForKey(QStringLiteral("number")));
        QCOMPARE(defaults.arrayForKey(QStringLiteral("list")),
                 (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));
        // Text is not passed off as bytes or as a dictionary; a getter that cannot convert gives
        // its empty value.
        QVERIFY(defaults.dataForKey(QStringLiteral("text")).isNull());
        QVERIFY(defaults.dictionaryForKey(QStringLiteral("text")).isEmpty());
        QCOMPARE(defaults.integerForKey(QStringLiteral("missing")), 0);
        QVERIFY(!defaults.boolForKey(QStringLiteral("missing")));
    }

    void damagedStoredValueFallsBack() {
        const QString file = path(QStringLiteral("damaged.conf"));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::WriteOnly));
        // "12x" is no integer. Reading just the digits would give 12 and a failed conversion 0, so
        // the 5 below can only come from the fallback.
        raw.write("[General]\nlimit=@@Plist(<integer>12x</integer>)\n");
        raw.close();
        UserDefaults defaults(file);
        defaults.registerDefaults({{QStringLiteral("limit"), 5}});
        QCOMPARE(defaults.integerForKey(QStringLiteral("limit")), 5);
    }

    void sharedInstancesLiveInTheConfigFolder() {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QCOMPARE(UserDefaults::standard().filePath(), folder + QStringLiteral("/Keyloft/Keyloft.conf"));
        QCOMPARE(UserDefaults::group().filePath(), folder + QStringLiteral("/Keyloft/Group.conf"));
        QVERIFY(&UserDefaults::standard() != &UserDefaults::group());
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

int runUserDefaultsTests(int argc, char** argv) {
    TestUserDefaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_userdefaults.moc"
