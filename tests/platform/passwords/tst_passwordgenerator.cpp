/*
 * Tests password generation by its results: which characters or words may and must appear, which
 * inputs give no password, and whether the random choices are even. The rule checks repeat each
 * generator many times, because a single password can satisfy a rule by luck. The evenness checks
 * count many draws and compare their chi-square statistic with a fixed limit, so they judge
 * frequencies rather than exact outputs. The last case checks that the notification is off until
 * asked for and does not carry the password.
 */
#include "support/TestMain.h"
#include "ChiSquare.h"
#include "platform/MVPasswords.h"
#include "platform/passwords/MVRandomIndex.h"
#include "platform/foundation/NotificationCenter.h"

#include <QSet>
#include <QTest>

class TestPasswordGenerator : public QObject {
    Q_OBJECT
private slots:
    void characterRules_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("excludeSimilar");
        QTest::addColumn<QString>("additional");
        QTest::addColumn<QString>("allowed");      // every character comes from these
        QTest::addColumn<QStringList>("required"); // each set has at least one character
        const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        const QString digits = QStringLiteral("0123456789");
        // The symbols are taken from the generator itself, as the last of its sets for this type,
        // while letters and digits are spelled out here. Reordering the sets would break this
        // line.
        const QString symbols = MVPasswordGenerator::characterSetsForType(MVPasswordGeneratorTypeRandom).last();
        QTest::newRow("random, default length") << 1 << 16 << false << QString() << lower + upper + digits + symbols
                                                << QStringList{lower, upper, digits, symbols};
        // Four characters for four sets: each position has to come from a different set.
        QTest::newRow("random, shortest length keeps every set")
            << 1 << 4 << false << QString() << lower + upper + digits + symbols
            << QStringList{lower, upper, digits, symbols};
        // Two characters cannot cover four sets, so nothing is required, but the length must still
        // be exactly 2.
        QTest::newRow("random, shorter than the sets")
            << 1 << 2 << false << QString() << lower + upper + digits + symbols << QStringList{};
        QTest::newRow("letters and digits")
            << 2 << 32 << false << QString() << lower + upper + digits << QStringList{lower, upper, digits};
        QTest::newRow("digits") << 3 << 6 << false << QString() << digits << QStringList{digits};
        QTest::newRow("look-alikes left out")
            << 2 << 24 << true << QString()
            << QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789")
            << QStringList{QStringLiteral("abcdefghijkmnpqrstuvwxyz"), QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ"),
                           QStringLiteral("23456789")};
        QTest::newRow("extra characters left out")
            << 3 << 12 << false << QStringLiteral("01234") << QStringLiteral("56789") << QStringList{"56789"};
        // With all digits excluded that set is empty; still demanding a digit would make every
        // password impossible.
        QTest::newRow("a set excluded entirely is not required")
            << 1 << 8 << false << digits << lower + upper + symbols << QStringList{lower, upper, symbols};
        // The answer must be 77777, so repeats have to be allowed.
        QTest::newRow("one character left")
            << 3 << 5 << false << QStringLiteral("012345689") << QStringLiteral("7") << QStringList{"7"};
    }
    void characterRules() {
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(bool, excludeSimilar);
        QFETCH(QString, additional);
        QFETCH(QString, allowed);
        QFETCH(QStringList, required);
        const MVPasswordGenerator generator(MVPasswordGeneratorType(type), length, excludeSimilar, 1, additional);
        // setSize() counts what is left after the exclusions, such as 56 in the look-alikes row.
        QCOMPARE(generator.setSize(), int(allowed.size()));
        // At length 4 a password may hold all four sets by chance; 300 in a row would not.
        for (int i = 0; i < 300; ++i) {
            const QString password = generator.generate();
            QCOMPARE(password.size(), qsizetype(length));
            for (QChar c : password)
                QVERIFY2(allowed.contains(c), qPrintable(QStringLiteral("unexpected character %1").arg(c)));
            for (const QString& set : required)
                QVERIFY2(std::any_of(password.begin(), password.end(), [&set](QChar c) { return set.contains(c); }),
                         qPrintable(QStringLiteral("no character of %1").arg(set)));
        }
    }

    void noPassword_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("additional");
        QTest::newRow("length 0") << 1 << 0 << 1 << QString();
        QTest::newRow("negative length") << 2 << -3 << 1 << QString();
        QTest::newRow("above the maximum") << 1 << MVPasswordSuggestionMaximumLength + 1 << 1 << QString();
        // The cast lets a number without a matching enumerator through, so the generator has to
        // reject it itself.
        QTest::newRow("unknown type") << 9 << 16 << 1 << QString();
        QTest::newRow("every digit excluded") << 3 << 6 << 1 << QStringLiteral("0123456789");
        // For type 4 the length is a number of words, not of characters.
        QTest::newRow("no words of zero count") << 4 << 0 << 1 << QString();
        QTest::newRow("unknown language") << 4 << 5 << 7 << QString();
        QTest::newRow("every word excluded") << 4 << 5 << 1 << QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    }
    void noPassword() {
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(int, language);
        QFETCH(QString, additional);
        const MVPasswordGenerator generator(MVPasswordGeneratorType(type), length, false, language, additional);
        // isNull() is stricter than isEmpty(): an empty but non-null string would not pass as a
        // refusal.
        QVERIFY(generator.generate().isNull());
    }

    void wordLists() {
        for (int language : {1, 2, 3}) {
            const QStringList& words = MVPasswordGenerator::wordList(language);
            // 7776 is 6 to the power of 5, one word for each outcome of five dice. The set below
            // has to be just as large, because a word listed twice would be picked twice as often.
            QCOMPARE(words.size(), 7776);
            QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), 7776);
            for (const QString& word : words)
                QVERIFY2(!word.contains(QLatin1Char(' ')) && !word.at(0).isDigit(), qPrintable(word));
        }
    }

    void wordPasswords_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("additional");
        QTest::addColumn<QString>("separator");
        QTest::newRow("english") << 5 << 1 << QString() << "-";
        QTest::newRow("german, ten words") << 10 << 2 << QString() << "-";
        QTest::newRow("portuguese, four") << 4 << 3 << QString() << "-";
        // With the hyphen excluded the separator has to change too, here to a full stop.
        QTest::newRow("hyphen excluded") << 6 << 1 << QStringLiteral("-") << ".";
        QTest::newRow("letter excluded") << 6 << 1 << QStringLiteral("e") << "-";
    }
    void wordPasswords() {
        QFETCH(int, count);
        QFETCH(int, language);
        QFETCH(QString, additional);
        QFETCH(QString, separator);
        const QStringList& list = MVPasswordGenerator::wordList(language);
        const QSet<QString> known(list.begin(), list.end());
        const MVPasswordGenerator generator(MVPasswordGeneratorTypeDiceware, count, false, language, additional);
        for (int i = 0; i < 100; ++i) {
            const QStringList words = generator.generate().split(separator);
            // This also shows that no chosen word holds the separator itself, since such a word
            // would split into two pieces.
            QCOMPARE(words.size(), qsizetype(count));
            for (const QString& word : words) {
                QVERIFY2(known.contains(word), qPrintable(word));
                // With nothing excluded this loop has no rounds, so it matters only in the last
                // two rows.
                for (QChar c : additional)
                    QVERIFY(!word.contains(c));
            }
        }
    }

    void randomIndexesAreUniform_data() {
        QTest::addColumn<quint32>("bound");
        // 200 is far from a power of two: indexes from a byte taken modulo 200 would make 0-55
        // twice as likely; 7776 is the word-list size.
        QTest::newRow("200") << quint32(200);
        QTest::newRow("7776") << quint32(7776);
        QTest::newRow("3") << quint32(3);
    }
    void randomIndexesAreUniform() {
        QFETCH(quint32, bound);
        MVRandomIndex random;
        QList<qint64> counts(bound, 0);
        // On average 200 hits per index. For the bound 200 that is 40,000 draws: a byte taken
        // modulo 200 would give about 312 hits to each of 0-55 and 156 to the others, a statistic
        // near 4,900 against a limit of about 315.
        const qint64 draws = qint64(bound) * 200;
        for (qint64 i = 0; i < draws; ++i) {
            quint32 index = 0;
            QVERIFY(random.next(bound, &index));
            QVERIFY(index < bound);
            ++counts[index];
        }
        const double chi = ChiSquare::statistic(counts);
        // The counts must add up to the number of draws, so one of them is not free: bound - 1
        // degrees of freedom.
        QVERIFY2(chi < ChiSquare::criticalValue(int(bound) - 1),
                 qPrintable(QStringLiteral("chi-square %1 over %2 bins").arg(chi).arg(bound)));
    }

    void zeroBoundGivesNoIndex() {
        MVRandomIndex random;
        quint32 index = 0;
        // No index is below 0, so the call has to report failure instead of dividing by zero or
        // drawing forever.
        QVERIFY(!random.next(0, &index));
    }

    void charactersAreUniformWithinEachSet() {
        // The rule that every set appears skews how often each set is used, but within a set
        // every character must stay equally likely.
        const MVPasswordGenerator generator(MVPasswordGeneratorTypeRandom, 32, false);
        const QStringList sets = generator.effectiveCharacterSets();
        QHash<QChar, qint64> counts;
        for (int i = 0; i < 6000; ++i) {
            for (QChar c : generator.generate())
                ++counts[c];
        }
        // Each set is measured against its own total, so a set that is used more often than
        // another does not disturb the result.
        for (const QString& set : sets) {
            QList<qint64> setCounts;
            // value() gives 0 for a character that never came up, which keeps its bin in the
            // statistic.
            for (QChar c : set)
                setCounts.append(counts.value(c));
            const double chi = ChiSquare::statistic(setCounts);
            QVERIFY2(chi < ChiSquare::criticalValue(int(set.size()) - 1),
                     qPrintable(QStringLiteral("chi-square %1 in %2").arg(chi).arg(set)));
        }
    }

    void digitsAreUniform() {
        // With a single set the appearance rule cannot skew anything, so all 200,000 digits are
        // judged together: 20,000 expected for each, and a limit of about 49.
        const MVPasswordGenerator generator(MVPasswordGeneratorTypeDigits, 20, false);
        QList<qint64> counts(10, 0);
        for (int i = 0; i < 10000; ++i) {
            for (QChar c : generator.generate())
                ++counts[c.digitValue()];
        }
        QVERIFY(ChiSquare::statistic(counts) < ChiSquare::criticalValue(9));
    }

    void generatedNotificationTellsSizesOnly() {
        QList<QVariantMap> posted;
        QObject context;
        NotificationCenter::defaultCenter().addObserver(
            MVPasswordGeneratedNotification, nullptr, &context,
            [&posted](const Notification& n) { posted.append(n.userInfo); });
        MVPasswordGenerator generator(MVPasswordGeneratorTypeLettersAndDigits, 20, true, 1, QStringLiteral("xyz"));
        const QString quiet = generator.generate();
        QVERIFY(!quiet.isEmpty());
        // Without the opt-in below, generating posts nothing.
        QVERIFY(posted.isEmpty());

        generator.setDispatchGeneratedNotification(true);
        const QString password = generator.generate();
        QCOMPARE(posted.size(), 1);
        const QVariantMap info = posted.first();
        QCOMPARE(info.value(MVPasswordGeneratedLengthKey).toInt(), 20);
        QCOMPARE(info.value(MVPasswordGeneratedSetSizeKey).toInt(), generator.setSize());
        // The excluded count is the look-alikes plus the three of "xyz", none of which is a
        // look-alike.
        QCOMPARE(info.value(MVPasswordGeneratedExcludeKey).toInt(),
                 int(MVPasswordGenerator::similarCharacters().size()) + 3);
        QCOMPARE(info.value(MVPasswordGeneratedTypeKey).toInt(), 2);
        // Whatever else the notification carries, no value may contain the password as text.
        for (const QVariant& value : info)
            QVERIFY(!value.toString().contains(password));
    }
};

KEYLOFT_TEST_GUILESS_MAIN(TestPasswordGenerator)
#include "tst_passwordgenerator.moc"
