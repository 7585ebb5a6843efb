// The rules under the quick-access panel and the helper agent: the typing-script parser, the
// entry's default action, the hot key's stored form and its X11 keys, the bus message.
#include "support/TestMain.h"
#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMType.h"
#include "quickaccess/OLHKEntryScripts.h"
#include "preferences/OLHotKeyCombination.h"
#include "quickaccess/OLSWKScript.h"
#include "platform/desktop/SidewickProtocol.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/desktop/X11KeySyms.h"
#include "platform/desktop/XdgAutostartEntry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <X11/X.h>
#include <X11/keysym.h>

namespace {
// Gives each field a type of its own, so label and mode belong to that field alone. Neither object
// is saved, so the rules are tested on fields that live in memory only.
DMFieldPtr field(const QString& label, int mode, const QString& value) {
    auto type = DMTypePtr::create();
    type->setName(label);
    type->setMode(mode);
    auto made = DMFieldPtr::create(type);
    made->setValue(value);
    return made;
}

// "text" for a text step, "|2.5|" for a pause.
QString describe(const OLSWKScript& script) {
    QString out;
    // arg() prints a double in its shortest form, so a pause of 2.0 reads "|2|" and one of 0.0
    // reads "|0|". Text steps are joined without a separator, so the result doesn't show where one
    // text step ends and the next begins.
    for (const OLSWKScript::Step& step : script.steps())
        out += step.isPause() ? QStringLiteral("|%1|").arg(step.pauseSeconds) : step.text;
    return out;
}

const QString kSecret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot of the same name without that ending runs once for each row, reading the
// columns with QFETCH.
class TestQuickAccessRules : public QObject {
    Q_OBJECT
private slots:
    // The scripts run against three fields, Username, Password and Note, which parsesScripts()
    // builds. Rows that expect an error leave the text empty and the total at 0, because the test
    // returns before it compares them.
    void parsesScripts_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("typed"); // describe() of the steps
        QTest::addColumn<double>("total");  // total pause
        QTest::addColumn<QString>("error"); // part of the error, empty when valid

        QTest::newRow("user, tab, password, enter") << "#[username]<tab>#[password]<enter>"
                                                    << "ann\thunter2\r" << 0.0 << "";
        QTest::newRow("tokens and labels ignore case") << "#[USERNAME]<TAB>#[Password]<Enter><SPACE>"
                                                       << "ann\thunter2\r " << 0.0 << "";
        // The bare <wait> counts as 5 s, so the total is 2 + 5 = 7.
        QTest::newRow("pauses: 2 s, then default 5 s") << "a<wait2>b<wait>c"
                                                       << "a|2|b|5|c" << 7.0 << "";
        QTest::newRow("pause rounded to hundredths") << "a<wait1.236>b"
                                                     << "a|1.24|b" << 1.24 << "";
        // 0.125 has an exact binary form, so this is a true tie at 12.5 hundredths. Rounding half
        // to even would give 0.12; the rule gives 0.13.
        QTest::newRow("pause half away from zero") << "a<wait0.125>b"
                                                   << "a|0.13|b" << 0.13 << "";
        // Each 0.004 is shown as 0 once rounded, but the total adds the exact values first: 0.008
        // rounds to 0.01. Adding the rounded steps would lose the pause and give 0.
        QTest::newRow("total sums exact values") << "a<wait0.004>b<wait0.004>c"
                                                 << "a|0|b|0|c" << 0.01 << "";
        // Two separate steps would be described as "|1||2|"; a single step of 1 + 2 s is expected.
        QTest::newRow("neighbouring pauses join") << "a<wait1><wait2>b"
                                                  << "a|3|b" << 3.0 << "";
        // With nothing left to type, the last pause makes no step, yet it still counts in the
        // total. The two must therefore not be derived from one another.
        QTest::newRow("pause at the end types the text only") << "a<wait3>"
                                                              << "a" << 3.0 << "";
        QTest::newRow("pause first") << "<wait1>a"
                                     << "|1|a" << 1.0 << "";
        // The value of Note looks like script itself. It has to be typed character by character;
        // if it were parsed again, the text of one field could press keys or type the password.
        QTest::newRow("values are never read as tokens") << "#[note]"
                                                         << "x<tab>#[password]" << 0.0 << "";
        // Covers a bracket followed by a space, an empty pair and a bracket at the very end. None
        // of them holds a key name, so they are typed as they stand, whereas "<tabb>" below is an
        // error.
        QTest::newRow("a lone angle bracket is text") << "a < b <> c<"
                                                      << "a < b <> c<" << 0.0 << "";
        QTest::newRow("a hash without bracket is text") << "#1 #x"
                                                        << "#1 #x" << 0.0 << "";
        QTest::newRow("empty script") << ""
                                      << "" << 0.0 << "";
        QTest::newRow("unknown key") << "a<tabb>b"
                                     << "" << 0.0 << "\"<tabb>\" is not a known key";
        QTest::newRow("wait with parentheses") << "<wait(2)>"
                                               << "" << 0.0 << "is not a known key";
        QTest::newRow("wait with two points") << "<wait1.2.3>"
                                              << "" << 0.0 << "is not a known key";
        // A lone point still counts as a wait, whose number then fails, so the message differs
        // from the one for "<wait1.2.3>", which isn't taken as a wait at all.
        QTest::newRow("wait with a point only") << "<wait.>"
                                                << "" << 0.0 << "no valid number";
        QTest::newRow("unknown label") << "#[pin]"
                                       << "" << 0.0 << "no field labelled \"pin\"";
        QTest::newRow("unclosed reference") << "#[username"
                                            << "" << 0.0 << "no closing";
    }
    void parsesScripts() {
        QFETCH(QString, script);
        QFETCH(QString, typed);
        QFETCH(double, total);
        QFETCH(QString, error);
        // The labels are capitalised while most scripts write them in lower case, so the rows also
        // depend on the lookup ignoring case.
        const QList<DMFieldPtr> fields{
            field(QStringLiteral("Username"), DMModePlainText, QStringLiteral("ann")),
            field(QStringLiteral("Password"), DMModePasswordMode, QStringLiteral("hunter2")),
            field(QStringLiteral("Note"), DMModeNoteMode, QStringLiteral("x<tab>#[password]"))};
        const OLSWKScript parsed = OLSWKScript::parse(script, OLHKEntryScripts::lookupForFields(fields));
        if (!error.isEmpty()) {
            QVERIFY2(!parsed.isValid(), qPrintable(describe(parsed)));
            QVERIFY2(parsed.error().contains(error), qPrintable(parsed.error()));
            // A script with an error must give no steps at all, or a caller could type the part
            // before the error.
            QVERIFY(parsed.steps().isEmpty());
            return;
        }
        QVERIFY2(parsed.isValid(), qPrintable(parsed.error()));
        QCOMPARE(describe(parsed), typed);
        // QCOMPARE compares doubles with a small tolerance, so sums such as 1.24 needn't match to
        // the last bit.
        QCOMPARE(parsed.totalPauseSeconds(), total);
    }

    // Two labels differ only in case here, so the order of the list decides: "USERNAME" finds
    // "first", not "second".
    void referencesFindTheFirstFieldOfALabelAndTheTwoStepAlias() {
        const QList<DMFieldPtr> fields{field(QStringLiteral("TOTP"), DMModeTOTPMode, kSecret),
                                       field(QStringLiteral("Username"), DMModePlainText, QStringLiteral("first")),
                                       field(QStringLiteral("username"), DMModePlainText, QStringLiteral("second"))};
        const auto lookup = OLHKEntryScripts::lookupForFields(fields);
        // The code depends on the time, so it is taken from the field itself and not written down
        // as a constant.
        const QString code = fields.at(0)->currentTOTPCode().value();
        QCOMPARE(code.size(), 6);
        QCOMPARE(lookup(QStringLiteral("totp")).value(), code);
        // No field has this label. The alias leads to the field in TOTP mode and gives the same
        // code as its own label.
        QCOMPARE(lookup(QStringLiteral("2-Step Code")).value(), code);
        QCOMPARE(lookup(QStringLiteral("USERNAME")).value(), QStringLiteral("first"));
        // An unknown label gives an empty result, which differs from a field that is found but has
        // an empty value.
        QVERIFY(!lookup(QStringLiteral("password")));
    }

    // The rows put fields in different orders and with different modes, as both decide the
    // outcome: the last fill script wins, and without one the action is user name, tab, password,
    // enter.
    void defaultActionPrefersTheLastFillScript_data() {
        QTest::addColumn<QList<DMFieldPtr>>("fields");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        const auto user = field(QStringLiteral("Username"), DMModePlainText, QStringLiteral("ann"));
        const auto password = field(QStringLiteral("Password"), DMModePasswordMode, QStringLiteral("pw"));
        const auto email = field(QStringLiteral("Email"), DMModeEmailMode, QStringLiteral("a@b.c"));
        const auto pin = field(QStringLiteral("PIN"), DMModePINMode, QStringLiteral("1234"));
        const auto login = field(QStringLiteral("Login"), DMModePlainText, QStringLiteral("bob"));
        const auto scriptA = field(QStringLiteral("Sidewick Action"), DMModePlainText, QStringLiteral("A#[username]"));
        // Written in lower case on purpose: a fill script is recognised by its label whatever the
        // case.
        const auto scriptB = field(QStringLiteral("sidewick action"), DMModePlainText, QStringLiteral("B<enter>"));
        const auto emptyFirst = field(QStringLiteral("Sidewick Action"), DMModePlainText, QStringLiteral("<wait1>x"));
        const auto broken = field(QStringLiteral("Sidewick Action"), DMModePlainText, QStringLiteral("#[nope]"));
        QTest::newRow("user name and password") << QList{user, password} << "ann\tpw\r" << true;
        // The mode lets an e-mail field serve as the user name and a PIN field as the password.
        QTest::newRow("e-mail and PIN") << QList{email, pin} << "a@b.c\t1234\r" << true;
        // Login stands after the password in the list and is a plain text field; its label makes
        // it the user name, and it is still typed first.
        QTest::newRow("a label named login") << QList{password, login} << "bob\tpw\r" << true;
        // scriptA would type "Aann". It is passed over because scriptB stands later in the list.
        QTest::newRow("the later of two fill scripts") << QList{user, scriptA, password, scriptB} << "B\r" << true;
        QTest::newRow("a script typing nothing at once") << QList{user, password, emptyFirst} << "|1|x" << true;
        // The user name and password are both present, yet the action doesn't fall back to them.
        // The entry's own script was meant to decide, so its error is reported.
        QTest::newRow("a broken fill script is an error") << QList{user, password, broken} << "" << false;
        QTest::newRow("no password") << QList{user} << "" << false;
        QTest::newRow("no fields") << QList<DMFieldPtr>{} << "" << false;
    }
    void defaultActionPrefersTheLastFillScript() {
        QFETCH(QList<DMFieldPtr>, fields);
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        const OLSWKScript script = OLHKEntryScripts::defaultAction(fields);
        QCOMPARE(script.isValid(), valid);
        QCOMPARE(describe(script), typed);
        if (!valid)
            QVERIFY(!script.error().isEmpty());
    }

    // Each row gives the stored map before and after conversion. An empty map means the key is
    // absent, and the conversion must not write a default in that case.
    void oldStoredHotKeysAreConvertedOnce_data() {
        QTest::addColumn<QVariantMap>("stored"); // empty: nothing stored
        QTest::addColumn<QVariantMap>("after");
        const auto plist = [](int key, int modifiers) {
            return QVariantMap{{QStringLiteral("keyCode"), key}, {QStringLiteral("modifiers"), modifiers}};
        };
        const QVariantMap linuxDefault = OLHotKeyCombination::linuxDefault().plist();
        QTest::newRow("the old default") << plist(42, 0x23FF) << linuxDefault;
        // The old key number 40 becomes Qt::Key_K, and the modifiers 0x0301 lose their lowest bit
        // and become 0x0300.
        QTest::newRow("old Command+Shift+K") << plist(40, 0x0300 | 0x0001) << plist(Qt::Key_K, 0x0300);
        // When the key has no counterpart the whole combination is replaced, modifiers included:
        // the result is the default's 0x1800, not 0x1000 with some other key.
        QTest::newRow("old unknown key") << plist(200, 0x1001) << linuxDefault;
        QTest::newRow("already ours") << plist(Qt::Key_K, 0x1800) << plist(Qt::Key_K, 0x1800);
        QTest::newRow("nothing stored") << QVariantMap() << QVariantMap();
    }
    void oldStoredHotKeysAreConvertedOnce() {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, after);
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath(QStringLiteral("Keyloft.conf")));
        const QString key = QStringLiteral("OLSidewickAgentHotKeyPreferenceKey");
        if (!stored.isEmpty())
            defaults.setValue(key, stored);
        OLHotKeyCombination::convertStoredValueOnce(defaults);
        // Reduces the stored map to its two numbers as ints, as is done for the expected map
        // below, so the comparison doesn't depend on the variant type in which the numbers come
        // back.
        const auto read = [&] {
            const QVariantMap map = defaults.dictionaryForKey(key);
            return map.isEmpty()
                       ? QVariantMap()
                       : QVariantMap{{QStringLiteral("keyCode"), map.value(QStringLiteral("keyCode")).toInt()},
                                     {QStringLiteral("modifiers"), map.value(QStringLiteral("modifiers")).toInt()}};
        };
        const QVariantMap expected =
            after.isEmpty()
                ? QVariantMap()
                : QVariantMap{{QStringLiteral("keyCode"), after.value(QStringLiteral("keyCode")).toInt()},
                              {QStringLiteral("modifiers"), after.value(QStringLiteral("modifiers")).toInt()}};
        QCOMPARE(read(), expected);
        // Once: a value stored later in the old form stays as it is.
        defaults.setValue(key, QVariantMap{{QStringLiteral("keyCode"), 42}, {QStringLiteral("modifiers"), 0x23FF}});
        // The old default is stored again, which the first row shows would be converted on a first
        // call. The second call must return false and leave it alone, so the conversion remembers
        // that it has run.
        QVERIFY(!OLHotKeyCombination::convertStoredValueOnce(defaults));
        QCOMPARE(defaults.dictionaryForKey(key).value(QStringLiteral("modifiers")).toInt(), 0x23FF);
    }

    void hotKeysMapToX11Keys_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<qulonglong>("keysym");
        // Qt names the key by its capital, 0x4B, but the expected keysym is that of the small
        // letter, 0x6B, which the key gives without Shift.
        QTest::newRow("letter") << int(Qt::Key_K) << qulonglong(XK_k);
        QTest::newRow("backslash") << int(Qt::Key_Backslash) << qulonglong(XK_backslash);
        QTest::newRow("digit") << int(Qt::Key_7) << qulonglong(XK_7);
        QTest::newRow("F12") << int(Qt::Key_F12) << qulonglong(XK_F12);
        QTest::newRow("space") << int(Qt::Key_Space) << qulonglong(XK_space);
        QTest::newRow("page down") << int(Qt::Key_PageDown) << qulonglong(XK_Page_Down);
        // Unlike K, this letter keeps its capital form: the Qt key and the keysym are both 0xC4.
        QTest::newRow("Latin-1 letter") << int(Qt::Key_Adiaeresis) << qulonglong(XK_Adiaeresis);
        // A modifier alone can't be a hot key, so 0 (no keysym) is expected.
        QTest::newRow("none") << int(Qt::Key_Shift) << qulonglong(0);
    }
    void hotKeysMapToX11Keys() {
        QFETCH(int, qtKey);
        QFETCH(qulonglong, keysym);
        QCOMPARE(qulonglong(X11KeySyms::keysymForQtKey(qtKey)), keysym);
    }

    void charactersMapToKeysymsAndBack() {
        // Latin-1 characters have their own code as keysym, so ß is 0xDF. Beyond that the keysym
        // is 0x1000000 plus the code point: ł, U+0142, gives 0x1000142 and 😀, U+1F600, gives
        // 0x101f600. Tab and Return are named keys.
        const std::pair<char32_t, unsigned long> table[] = {{U'a', XK_a},       {U'@', XK_at},     {U'\t', XK_Tab},
                                                            {U'\r', XK_Return}, {U'ß', XK_ssharp}, {U'ł', 0x1000142},
                                                            {U'漢', 0x1006f22}, {U'😀', 0x101f600}};
        for (const auto& [c, keysym] : table) {
            QCOMPARE(X11KeySyms::keysymForCharacter(c), keysym);
            // Tab and Return are checked in one direction only, as they are control characters
            // below 0x20.
            if (c >= 0x20)
                QCOMPARE(X11KeySyms::characterForKeysym(keysym), c);
        }
        QCOMPARE(X11KeySyms::keysymForCharacter(U'\x01'), 0UL);
        // This older keysym is 0x20AC without the 0x1000000 offset, so neither the Latin-1 rule
        // nor the offset rule yields its character.
        QCOMPARE(X11KeySyms::characterForKeysym(XK_EuroSign), U'€');
        QCOMPARE(X11KeySyms::characterForKeysym(XK_F1), char32_t(0));
        QCOMPARE(X11KeySyms::modifierMask(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier),
                 unsigned(ControlMask | Mod1Mask | Mod4Mask | ShiftMask));
    }

    // An X11 grab fires only when the modifier state matches exactly, so a hot key grabbed once
    // would fail while a lock is on. LockMask always takes part and each further lock mask doubles
    // the list: 2, 4, then 8. A mask of 0 adds nothing, so no combination is listed twice.
    void grabsCoverEveryLockCombination() {
        QCOMPARE(X11KeySyms::lockVariants(Mod2Mask, 0), (QList<unsigned>{0, LockMask, Mod2Mask, LockMask | Mod2Mask}));
        QCOMPARE(X11KeySyms::lockVariants(Mod2Mask, Mod5Mask).size(), 8);
        QCOMPARE(X11KeySyms::lockVariants(0, 0), (QList<unsigned>{0, LockMask}));
    }

    void hotKeyMessagesRoundTrip() {
        const QVariantMap hotKey = OLHotKeyCombination::linuxDefault().plist();
        const QString message = SidewickProtocol::encodeHotKey(hotKey);
        QCOMPARE(SidewickProtocol::decodeHotKey(message).value(QStringLiteral("keyCode")).toInt(),
                 int(Qt::Key_Backslash));
        QCOMPARE(SidewickProtocol::decodeHotKey(message).value(QStringLiteral("modifiers")).toInt(), 0x1800);
        // Whatever is wrong with a message, the answer is an empty map. The last one is proper
        // base64 and proper JSON, but holds an array where an object is needed.
        for (const QString& bad : {QStringLiteral("not base64!"), QStringLiteral("e30="), QString(),
                                   QString::fromLatin1(QByteArray("[1,2]").toBase64())})
            QVERIFY2(SidewickProtocol::decodeHotKey(bad).isEmpty(), qPrintable(bad));
    }

    void autostartEntryStartsTheAgent() {
        QTemporaryDir config;
        // Must be set before the entry is made, so that the file goes into the temporary directory
        // and not among the user's real autostart entries.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const XdgAutostartEntry entry(QStringLiteral("test.Sidewick"));
        // Removing an entry that doesn't exist counts as success.
        QVERIFY(entry.remove());
        // Space, quote, dollar and percent each have a meaning in the Exec line of a desktop
        // entry. They have to be escaped when written, and executable() has to give back the plain
        // path.
        const QString program = QStringLiteral("/opt/My \"Apps\"/Side$wick 100%");
        QVERIFY(entry.install(program, QStringLiteral("Sidewick"), QStringLiteral("hot key")));
        QVERIFY(entry.exists());
        QCOMPARE(entry.executable(), program);
        // The file must be readable neither by the group nor by others.
        QCOMPARE(QFile(entry.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        QVERIFY(entry.remove());
        QVERIFY(!entry.exists());
    }
};

KEYLOFT_TEST_MAIN(TestQuickAccessRules)
#include "tst_quickaccessrules.moc"
