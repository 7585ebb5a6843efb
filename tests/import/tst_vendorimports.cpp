/*
 * Runs each vendor's importer over a small file and compares what ends up in the database.
 * importAs writes the bytes to a file, builds the operation for the kind, runs it with a recording
 * delegate and collects the statistics posted meanwhile; the tests then read entries, labels and
 * categories back as text. Imports that go through IMPORT_OK must also end with "completed" and
 * post exactly one statistics action. The progress test looks only at the delegate's events, and
 * the malformed-file test requires a failed import to leave the stored data as it was.
 */
#include "import/CSVReader.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMType.h"
#include "import/ImportServiceErrorDomain.h"
#include "support/ImportTestSupport.h"
#include "ImportTests.h"
#include "import/MV1PasswordImportOperation.h"
#include "import/MVBitwardenImportOperation.h"
#include "import/MVEnpassImportOperation.h"
#include "import/MVKeepassImportOperation.h"
#include "import/MVKeeperImportOperation.h"
#include "import/MVLastPassImportOperation.h"
#include "import/MVRoboformImportOperation.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "import/MVmSecureImportOperation.h"

#include <QTest>

using namespace ImportTestSupport;

namespace {

// The kind is compared exactly, including case, and is also the name the data rows use. A new
// importer needs a branch here before a test can name it.
std::shared_ptr<ImportOperationBase> makeOperation(const QString& kind, const QString& path) {
    const QUrl url = QUrl::fromLocalFile(path);
    if (kind == QLatin1String("LastPass"))
        return std::make_shared<MVLastPassImportOperation>(url);
    if (kind == QLatin1String("1Password"))
        return std::make_shared<MV1PasswordImportOperation>(url);
    if (kind == QLatin1String("Bitwarden"))
        return std::make_shared<MVBitwardenImportOperation>(url);
    if (kind == QLatin1String("mSecure"))
        return std::make_shared<MVmSecureImportOperation>(url);
    if (kind == QLatin1String("KeePass"))
        return std::make_shared<MVKeepassImportOperation>(url);
    if (kind == QLatin1String("Enpass"))
        return std::make_shared<MVEnpassImportOperation>(url);
    if (kind == QLatin1String("Keeper"))
        return std::make_shared<MVKeeperImportOperation>(url);
    if (kind == QLatin1String("Roboform"))
        return std::make_shared<MVRoboformImportOperation>(url);
    // qFatal ends the program, so no call leaves this function without an operation, and a
    // mistyped kind can't pass as a failed import.
    qFatal("unknown importer");
}

// Imports `input` with the importer of that kind; returns the statistics names it posted.
QStringList importAs(const QString& kind, const QByteArray& input, RecordingDelegate& delegate) {
    QStringList statistics;
    // The sink fills the local list through a reference. A post becomes name, slash, type, such as
    // "action-N/3" for action N with type 3.
    MVStatisticsMessenger::sharedMessenger().setSink(
        [&](const QString& name, int type) { statistics << QStringLiteral("%1/%2").arg(name).arg(type); });
    const bool reported = run(makeOperation(kind, writeFile(kind + QStringLiteral(".csv"), input)), delegate);
    // The messenger is shared by the whole program and its sink refers to a local list, so it has
    // to be cleared before either return. Otherwise a later post would write into a list that no
    // longer exists.
    MVStatisticsMessenger::sharedMessenger().setSink({});
    // The marker text can match neither an expected action nor an empty list, so a run without a
    // report fails wherever a caller compares the result.
    if (!reported)
        return {QStringLiteral("no report")};
    return statistics;
}

// Imports a file that must succeed and reports the statistics action `action`.
#define IMPORT_OK(kind, input, action)                                                                                 \
    do {                                                                                                               \
        RecordingDelegate delegate_;                                                                                   \
        const QStringList statistics_ = importAs(kind, input, delegate_);                                              \
        QVERIFY2(!delegate_.error, qPrintable(delegate_.error.toString()));                                            \
        QCOMPARE(delegate_.events.last(), QStringLiteral("completed"));                                                \
        QCOMPARE(statistics_, QStringList{QStringLiteral("action-%1/3").arg(action)});                                 \
    } while (false)

// Lists categories from the table itself, so it also shows ones that no entry belongs to.
QStringList categoryNames() {
    return column(QStringLiteral("SELECT name FROM categories ORDER BY name;"));
}

} // namespace

// Qt Test calls this before each test function, and again before each row of a data-driven one.
void TestVendorImports::init() {
    setUp();
}

// Qt Test calls this after a failed test too, so the state made by init does not outlive a run
// that stopped at a failed check.
void TestVendorImports::cleanup() {
    cleanUp();
}

void TestVendorImports::lastPass() {
    // IMPORT_OK is a macro and not a function because QVERIFY2 and QCOMPARE return from the
    // function they stand in; here a failure ends the test itself. The first row is a typed note
    // inside one quoted cell that spans several lines.
    IMPORT_OK("LastPass",
              "url,username,password,totp,extra,name,grouping,fav,Account Number,URL\n"
              "http://sn,,,,\"NoteType:Credit Card\nLanguage:en-US\nNumber:42\nSecurity Code:123\n"
              "Expiration Date:01:25\nNotes:first\nsecond\",Visa,Cards,1,,\n"
              "https://a.example,jo,pw,JBSWY3DP,\"Plain note\nline 2\",Mail,,0,A-1,https://b.example\n"
              ",,,,,Bare,Work\\Sub,x,,\n",
              MVLastPassImportOperation::StatisticsAction);
    // The typed note in Visa is split into its own values, and its placeholder address and
    // Language are left out. Mail has ordinary text in the same column, so that stays whole as
    // Note. An empty grouping becomes Untitled, a backslash in a grouping does not split it, and a
    // fav of "x" counts as 0.
    QCOMPARE(
        importedEntries(),
        (QStringList{"entry 'Visa' in 'Cards' (category_default) fav 1 icon '': Number=42; Security Code=123; "
                     "Expiration Date=01:25; Notes=first\nsecond",
                     "entry 'Mail' in 'Untitled' (category_default) fav 0 icon '': Website=https://a.example; "
                     "Username=jo; Password=pw; 2-Step Code=JBSWY3DP; Note=Plain note\nline 2; Account Number=A-1; "
                     "URL=https://b.example",
                     "entry 'Bare' in 'Work\\Sub' (category_default) fav 0 icon '': "}));
    // Of the labels taken from the typed note, Number and Security Code are masked while
    // Expiration Date is not. The column headed URL keeps a label of its own, apart from Website,
    // which the lower-case url column fills.
    QCOMPARE(labels(),
             (QStringList{"2-Step Code mode 0 masked 0", "Account Number mode 0 masked 0",
                          "Expiration Date mode 0 masked 0", "Note mode 0 masked 0", "Notes mode 3 masked 0",
                          "Number mode 0 masked 1", "Password mode 0 masked 0", "Security Code mode 0 masked 1",
                          "URL mode 0 masked 0", "Username mode 5 masked 0", "Website mode 0 masked 0"}));
    QCOMPARE(fixture().session.ends, 0); // the import's end ends the session, not its saves
}

// A header without rows still completes and makes the fixed labels, even for columns the file
// lacks. The extra column Other gets no label, and no maximum is announced.
void TestVendorImports::lastPassHeaderOnlyKeepsTheFixedLabels() {
    RecordingDelegate delegate;
    importAs(QStringLiteral("LastPass"), "url,name,Other\n", delegate);
    QCOMPARE(delegate.events, (QStringList{"started", "step 1", "completed"}));
    QCOMPARE(labels(), (QStringList{"2-Step Code mode 0 masked 0", "Note mode 0 masked 0", "Password mode 0 masked 0",
                                    "Username mode 5 masked 0", "Website mode 0 masked 0"}));
    QCOMPARE(importedEntries(), QStringList{});
}

void TestVendorImports::onePassword() {
    // The header mixes cases on purpose: title and favorite are recognised in lower case, but
    // notes is not taken for Notes and becomes a label of its own. Two different columns supply
    // the one-time code, one per row.
    IMPORT_OK("1Password",
              "title,URL,username,Notes,favorite,Password,OTPAuth,First One-time Password,Type,,notes,Archived\n"
              "GitHub,https://github.com,octo,\"line1\nline2\",1,s3cret,otpauth://totp/x?secret=JBSWY3DP,,Login,"
              "orphan,lower,yes\n"
              "Empty type,,,,,,,123456,,,,\n"
              "Short\n",
              MV1PasswordImportOperation::StatisticsAction);
    // An empty Type cell and a missing one differ: 'Empty type' goes into a category with an empty
    // name, while 'Short' ends before that column and falls back to 1Password Import. The Archived
    // value "yes" is stored as "Yes".
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'GitHub' in 'Login' (category_default) fav 1 icon '': Website=https://github.com; "
                          "username=octo; Note=line1\nline2; Password=s3cret; "
                          "2-Step Code=otpauth://totp/x?secret=JBSWY3DP; Unknown=orphan; notes=lower; Archived=Yes",
                          "entry 'Empty type' in '' (category_default) fav 0 icon '': 2-Step Code=123456",
                          "entry 'Short' in '1Password Import' (category_default) fav 0 icon '': "}));
    // The empty header found or made "Untitled", but its values go to "Unknown".
    QCOMPARE(labels(), (QStringList{"2-Step Code mode 6 masked 0", "Archived mode 0 masked 0", "Note mode 3 masked 0",
                                    "Password mode 1 masked 1", "Unknown mode 0 masked 0", "Untitled mode 0 masked 0",
                                    "Website mode 7 masked 0", "notes mode 0 masked 0", "username mode 0 masked 0"}));
}

void TestVendorImports::onePasswordWithoutTypeColumn() {
    // The last Title column names the entry; an earlier one is an ordinary column.
    IMPORT_OK("1Password", "Title,Username,Title,Tags\nfirst,me,second,a b\n,,,\n",
              MV1PasswordImportOperation::StatisticsAction);
    // A row of commas is still a record and gives an entry with an empty name. Without a Type
    // column both rows land in the fallback category.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'second' in '1Password Import' (category_default) fav 0 icon '': Title=first; "
                          "Username=me; Tags=a b",
                          "entry '' in '1Password Import' (category_default) fav 0 icon '': "}));
    QCOMPARE(labels(), (QStringList{"Tags mode 0 masked 0", "Title mode 0 masked 0", "Username mode 0 masked 0"}));
}

void TestVendorImports::bitwarden() {
    // The fields cell holds one custom field per line and follows the rules for colon lines: "x:
    // null", the line with two separators and the line without one are dropped, and a field
    // without a name becomes Hidden Field.
    IMPORT_OK("Bitwarden",
              "folder,favorite,type,name,notes,fields,login_uri,login_username,login_password,login_totp\n"
              "Work,1,login,Mail,Remember,\"Color: blue\nx: null\n: extra\na: b: c\nplain\",https://mail.example,me,pw,"
              "JBSWY3DP\n"
              ",-1,NOTE,Shopping,eggs,,,,,\n"
              ",true,note,,,,,,,\n"
              "Work,0,login,Zero,,,,,,\n",
              MVBitwardenImportOperation::StatisticsAction);
    // The favorite cell is read as an integer, so "-1" sets it but "true" does not. Rows without a
    // folder go to Bitwarden Unfiled, and the type cell doesn't decide between entry and note,
    // whatever its case.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'Mail' in 'Work' (category_default) fav 1 icon '': Note=Remember; Color=blue; "
                          "Hidden Field=extra; Website=https://mail.example; Username=me; Password=pw; "
                          "2-Step Code=JBSWY3DP",
                          // A note row stays an entry; its name is not held a second time.
                          "entry 'Shopping' in 'Bitwarden Unfiled' (category_default) fav 1 icon '': Note=eggs",
                          "entry '' in 'Bitwarden Unfiled' (category_default) fav 0 icon '': ",
                          "entry 'Zero' in 'Work' (category_default) fav 0 icon '': "}));
}

// The mark stands in a string literal of its own because a hex escape takes in all hex digits that
// follow: joined to "folder", the last escape would swallow the f. The literals are merged only
// after escapes are read.
void TestVendorImports::bitwardenWithReprompt() {
    // Bitwarden's export today: `reprompt` after `fields`, CRLF line ends, a UTF-8 mark, and
    // the addresses of one login one per line.
    IMPORT_OK(
        "Bitwarden",
        "\xEF\xBB\xBF"
        "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\r\n"
        "Caf\xC3\xA9,1,login,\"Mail, \"\"home\"\"\",\"two\r\nlines\",,0,\"https://a.example\nhttps://b.example/x,y\","
        "me,pw,otpauth://totp/x?secret=JBSWY3DP\r\n"
        ",,login,Plain,,,1,https://c.example,,,\r\n",
        MVBitwardenImportOperation::StatisticsAction);
    // Values are positioned by the longer header, so the reprompt cell shifts nothing and leaves
    // no value. The line break inside the quoted notes keeps its CRLF, and only the line break
    // splits the addresses: the comma in the second one stays in it.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'Mail, \"home\"' in 'Caf\u00E9' (category_default) fav 1 icon '': Note=two\r\nlines; "
                          "Website=https://a.example; Website=https://b.example/x,y; Username=me; Password=pw; "
                          "2-Step Code=otpauth://totp/x?secret=JBSWY3DP",
                          "entry 'Plain' in 'Bitwarden Unfiled' (category_default) fav 0 icon '': "
                          "Website=https://c.example"}));
}

void TestVendorImports::mSecure() {
    // Row widths vary on purpose: three cells, seven cells and twelve under a header of seven.
    // This importer accepts all three.
    IMPORT_OK("mSecure",
              "Group,Type,Description,Notes,URL,Login,Password\n"
              "Work,x,Bank\n"
              ",,Empty cells,,,,\n"
              "Personal,Login,Mail,note text,https://m,me,pw,extra1,extra2,extra3,extra4,extra5\n",
              MVmSecureImportOperation::StatisticsAction);
    // Cells that exist but are empty are stored as empty values, so 'Empty cells' has four of
    // them, while 'Bank' ends before those columns and has none. The Type cell and the cells
    // beyond the seventh are not kept. The Login column is stored under Email.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'Bank' in 'Work' (category_default) fav 0 icon '': ",
                          "entry 'Empty cells' in '' (category_default) fav 0 icon '': Note=; Website=; Email=; "
                          "Password=",
                          "entry 'Mail' in 'Personal' (category_default) fav 0 icon '': Note=note text; "
                          "Website=https://m; Email=me; Password=pw"}));
    // An empty Group makes a category with an empty name. The category mSecure exists as well,
    // although none of the three entries is in it.
    QCOMPARE(categoryNames(), (QStringList{"", "Personal", "Work", "mSecure"}));
    QVERIFY(labels().contains(QStringLiteral("Email mode 5 masked 0")));
}

void TestVendorImports::keepass() {
    // The second row is nothing but commas. It has the required five cells, so it is imported and
    // not skipped as blank.
    IMPORT_OK("KeePass",
              "Account,Login Name,Password,Web Site,Comments\n"
              "Bank,jo,,,Call first\n"
              ",,,,\n"
              "\"Mail\",\"me@example.com\",\"p,w\",\"https://mail\",\"multi\nline\"\n",
              MVKeepassImportOperation::StatisticsAction);
    // Here empty cells give no value at all, unlike in the mSecure import. The format has no
    // folder column, so the entries share the category KeePass. The quoted comma and line break
    // must arrive unchanged.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'Bank' in 'KeePass' (category_default) fav 0 icon '': Email=jo; Note=Call first",
                          "entry '' in 'KeePass' (category_default) fav 0 icon '': ",
                          "entry 'Mail' in 'KeePass' (category_default) fav 0 icon '': Email=me@example.com; "
                          "Password=p,w; Website=https://mail; Note=multi\nline"}));
    QVERIFY(labels().contains(QStringLiteral("Email mode 5 masked 0")));
}

void TestVendorImports::enpass() {
    // There is no header, so the first line is already an entry. After the name, cells alternate
    // between label and value, and a row of exactly two cells is a note.
    IMPORT_OK("Enpass",
              "Club,Account,123,*Membership,A-17\n"
              "Shopping,\"eggs and milk\"\n"
              "Club2,Account,123,Extra\n"
              "Stars,**,x,,y,Gone,\n"
              "Solo\n",
              MVEnpassImportOperation::StatisticsAction);
    // One leading star is removed from a label, so "**" becomes "*". The label Extra has no
    // partner and Gone has an empty value, so neither gives a value, but an empty label with the
    // value y is kept. A note takes its name from its text and goes into a separate category.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'Club' in 'Enpass Import' (category_default) fav 0 icon '': Account=123; "
                          "Membership=A-17",
                          "note 'eggs and milk' in 'Enpass Notes Import' (category_default) fav 0 icon '': "
                          "=eggs and milk",
                          "entry 'Club2' in 'Enpass Import' (category_default) fav 0 icon '': Account=123",
                          "entry 'Stars' in 'Enpass Import' (category_default) fav 0 icon '': *=x; =y",
                          "entry 'Solo' in 'Enpass Import' (category_default) fav 0 icon '': "}));
    QCOMPARE(categoryNames(), (QStringList{"Enpass Import", "Enpass Notes Import"}));
    // The removed star survives as masking: Membership and "*" are masked, Account is not. Extra
    // and Gone are absent, so a label is not created for a pair that is dropped.
    QCOMPARE(labels(), (QStringList{" mode 0 masked 0", "* mode 0 masked 1", "Account mode 0 masked 0",
                                    "Membership mode 0 masked 1"}));
    QCOMPARE(categoryNames(), (QStringList{"Enpass Import", "Enpass Notes Import"}));
}

void TestVendorImports::keeper() {
    // Seven fixed cells come first: category, name, login, password, address, note and a second
    // folder. Label and value pairs follow from the eighth. There is no header, and rows may stop
    // early.
    IMPORT_OK("Keeper",
              "Banking,Bank,jo,pw,https://bank,call first,Shared\n"
              ",Mail,me,,,,Team\n"
              ",,,,,,\n"
              "Work,Nine,,,,,,Pin,1234\n"
              "Work,Eight,,,,,,Lonely\n"
              "Personal,call the bank\n"
              ",quick note\n"
              "Solo\n"
              ",Custom,,,,,,*Hidden,x,Empty,\n"
              "Work,\"Two, step\",me,pw,,,,TFC:Keeper,otpauth://totp/K?secret=JBSWY3DP\n",
              MVKeeperImportOperation::StatisticsAction);
    // The seventh cell names the category only if the first is empty, so Mail goes to Team but
    // Bank stays in Banking; with both empty it is Keeper Import. A row of two cells is a note. A
    // single cell is read as the category, which leaves 'Solo' an entry without a name.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'Bank' in 'Banking' (category_default) fav 0 icon '': Login=jo; Password=pw; "
                          "Website=https://bank; Note=call first",
                          "entry 'Mail' in 'Team' (category_default) fav 0 icon '': Login=me",
                          "entry '' in 'Keeper Import' (category_default) fav 0 icon '': ",
                          "entry 'Nine' in 'Work' (category_default) fav 0 icon '': Pin=1234",
                          "entry 'Eight' in 'Work' (category_default) fav 0 icon '': ",
                          "note 'call the bank' in 'Personal' (category_default) fav 0 icon '': =call the bank",
                          "note 'quick note' in 'Keeper Import' (category_default) fav 0 icon '': =quick note",
                          "entry '' in 'Solo' (category_default) fav 0 icon '': ",
                          "entry 'Custom' in 'Keeper Import' (category_default) fav 0 icon '': *Hidden=x",
                          // Keeper's one-time-password address is a one-time code.
                          "entry 'Two, step' in 'Work' (category_default) fav 0 icon '': Login=me; Password=pw; "
                          "2-Step Code=otpauth://totp/K?secret=JBSWY3DP"}));
    // Unlike in the Enpass import, the star in *Hidden remains part of the name and masks nothing.
    // The labels Lonely and Empty have no value and are not created.
    QCOMPARE(labels(), (QStringList{"*Hidden mode 0 masked 0", "2-Step Code mode 6 masked 1", "Login mode 5 masked 0",
                                    "Note mode 0 masked 0", "Password mode 0 masked 0", "Pin mode 0 masked 0",
                                    "Website mode 0 masked 0"}));
}

void TestVendorImports::roboform() {
    // Data rows may be narrower than the header of eight, as most here have seven cells, or wider,
    // as the one with nine. The MatchUrl cell gives no value.
    IMPORT_OK("Roboform",
              "Name,Url,MatchUrl,Login,Pwd,Note,Folder,RfFieldsV2\n"
              "Bank,https://bank,https://match,jo,pw,,/Banking\n"
              "Deep,https://deep,,,,,//Banking\n"
              "Idea,,,,,\"Buy milk\ntoday\",\n"
              "Folder note,,,,,kept,/Ideas,extra,more\n"
              "Just a name,,,,,,\n"
              "Web only,https://web,,,,,\n",
              MVRoboformImportOperation::StatisticsAction);
    // Exactly one leading slash is taken off the folder, so "//Banking" becomes "/Banking". A row
    // with neither address, login, password nor folder is a note, even if its text is empty; an
    // address or a folder is enough to keep a row an entry.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'Bank' in 'Banking' (category_default) fav 0 icon '': Website=https://bank; "
                          "Username=jo; Password=pw",
                          "entry 'Deep' in '/Banking' (category_default) fav 0 icon '': Website=https://deep",
                          // A Safenote keeps its name and holds its text once.
                          "note 'Idea' in 'Roboform Notes' (category_default) fav 0 icon '': =Buy milk\ntoday",
                          "entry 'Folder note' in 'Ideas' (category_default) fav 0 icon '': Note=kept",
                          "note 'Just a name' in 'Roboform Notes' (category_default) fav 0 icon '': =",
                          "entry 'Web only' in 'Roboform Unfiled' (category_default) fav 0 icon '': "
                          "Website=https://web"}));
}

void TestVendorImports::existingLabelsAreReused() {
    // These labels are made before the import, with a mode and masking the import has to leave
    // alone.
    DMType::findOrCreateTypeWithName(QStringLiteral("Email"), DMModeEmailMode, false);
    DMType::findOrCreateTypeWithName(QStringLiteral("Password"), DMModePasswordMode, true);
    // The query has no filter while the one after the import names the two labels, so the lists
    // agree only if these two were the whole table at this point. Equal ids show that the import
    // took the existing rows and did not replace them.
    const QStringList before = column(QStringLiteral("SELECT id FROM types ORDER BY name;"));
    // The header holds arbitrary letters: this importer goes by the number and position of
    // columns, not by their names.
    IMPORT_OK("KeePass", "a,b,c,d,e\nBank,jo,pw,,\n", MVKeepassImportOperation::StatisticsAction);
    QCOMPARE(importedEntries(),
             QStringList{"entry 'Bank' in 'KeePass' (category_default) fav 0 icon '': Email=jo; Password=pw"});
    QCOMPARE(column(QStringLiteral("SELECT id FROM types WHERE name IN ('Email', 'Password') ORDER BY name;")), before);
    // Password keeps mode 1 and its masking from before. Note and Website are created although the
    // row has no value for them.
    QCOMPARE(labels(), (QStringList{"Email mode 5 masked 0", "Note mode 0 masked 0", "Password mode 1 masked 1",
                                    "Website mode 0 masked 0"}));
}

// The expected lists fix the whole order of delegate calls. The maximum counts data rows, but
// several importers also report a step for the header, so the steps can exceed the maximum by one.
void TestVendorImports::progress_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("events");
    const QString s = QStringLiteral("step 1");
    // Headerless files: the row counter still takes the first record for a header.
    QTest::newRow("Keeper, three rows") << "Keeper" << QByteArray("a,b,c\nd,e,f\ng\n")
                                        << QStringList{"started", "maximum 2", s, s, s, "completed"};
    // After the first record is taken for a header no rows remain to count, so no maximum is
    // announced, yet the row itself makes its step.
    QTest::newRow("Keeper, one row") << "Keeper" << QByteArray("a,b,c\n") << QStringList{"started", s, "completed"};
    // An empty file is reported as an error after the start, not as an import of nothing.
    QTest::newRow("Enpass, empty file") << "Enpass" << QByteArray() << QStringList{"started", "error"};
    // mSecure makes no step for its header.
    QTest::newRow("mSecure, two rows") << "mSecure" << QByteArray("h\na,b,c\nd\n")
                                       << QStringList{"started", "maximum 2", s, s, "completed"};
    QTest::newRow("mSecure, header only") << "mSecure" << QByteArray("h\n") << QStringList{"started", "completed"};
    // The header and two rows make three steps against a maximum of 2.
    QTest::newRow("KeePass, two rows") << "KeePass" << QByteArray("a,b,c,d,e\n1,,,,\n2,,,,\n")
                                       << QStringList{"started", "maximum 2", s, s, s, "completed"};
    QTest::newRow("Roboform, one row") << "Roboform" << QByteArray("1,2,3,4,5,6,7,8\nn,u,,,,,\n")
                                       << QStringList{"started", "maximum 1", s, s, "completed"};
    QTest::newRow("1Password, one row") << "1Password" << QByteArray("Title\nx\n")
                                        << QStringList{"started", "maximum 1", s, s, "completed"};
}

void TestVendorImports::progress() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, events);
    RecordingDelegate delegate;
    // The statistics are left unread here because one of the rows ends in an error and posts none.
    importAs(kind, input, delegate);
    QCOMPARE(delegate.events, events);
}

// Many inputs have a good row before the bad one, often with the category New, so that the import
// has already made something when it fails. Row numbers in the messages start at 1 and include the
// header.
void TestVendorImports::malformedFilesLeaveNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("reason");
    const QString format = QStringLiteral("Format error reading import data");
    const QString unexpected = QStringLiteral("An unexpected error occurred during import");
    // The shared cause of the reader failures is an x straight after a closing quote, where only a
    // delimiter or the end of the row may follow.
    const QString stray = QStringLiteral("Unexpected delimiter. Expected ',' (0x2C), but got 'x' (0x78)");
    const QString I = ImportServiceErrorDomain;

    // The header sets the width: the second row fits its three columns, the third has two.
    QTest::newRow("LastPass, row of another width")
        << "LastPass" << QByteArray("url,name,grouping\nu,a,New\nu,b\n") << I << 1 << format
        << "The header row has 3 columns, but row 3 has 2, unable to proceed";
    // When the reader fails, code -13 goes with a description that names the importer, and the
    // reader's own message moves into the reason.
    QTest::newRow("LastPass, reader failure") << "LastPass" << QByteArray("name,grouping\na,New\nb,\"New\"x\n") << I
                                              << -13 << "Unable to process LastPass CSV" << stray;
    QTest::newRow("1Password, no Title column") << "1Password" << QByteArray("Name,URL\nx,y\n") << I << 1 << format
                                                << "Header row missing a column named Title";
    // The first two data rows are narrower than or equal to the header and import normally; the
    // fifth cell in row 4 is one too many.
    QTest::newRow("1Password, row wider than the header")
        << "1Password" << QByteArray("Title,Type,B,C\n1,New,b,c\n2,New,b,c\n3,New,b,c,d\n") << I << 2 << unexpected
        << "Invalid number of columns at row 4. Expected maximum of 4 columns (to match header columns).";
    // Short rows are allowed only if they reach the Title column. Title is third here and row 3
    // has a single cell.
    QTest::newRow("1Password, row short of the Title") << "1Password" << QByteArray("Type,B,Title\nNew,y,t\nNew\n") << I
                                                       << 2 << unexpected << "Row 3 has no cell in the Title column";
    // 1Password passes the reader's own error on.
    QTest::newRow("1Password, reader failure")
        << "1Password" << QByteArray("Title,Type\na,New\nb,\"New\"x\n") << CSVReaderErrorDomain << 1 << stray << "";
    QTest::newRow("Bitwarden, header of 12") << "Bitwarden" << QByteArray("1,2,3,4,5,6,7,8,9,10,11,12\n") << I << 1
                                             << format << "Header row should have 10 or 11 columns not 12";
    // The header decides between the two accepted widths for the whole file, so a row of ten cells
    // is refused here although ten is valid under a header of ten.
    QTest::newRow("Bitwarden of 11, row of 10")
        << "Bitwarden" << QByteArray("1,2,3,4,5,6,7,8,9,10,11\nNew,,,,,,,,,,\n,,,,,,,,,\n") << I << 1 << format
        << "Row 3 should have 11 columns not 10";
    QTest::newRow("LastPass, empty file") << "LastPass" << QByteArray() << I << 1 << format << "The file is empty.";
    // The length is given because the bytes contain zeros, at which a QByteArray made from a plain
    // C string would stop. The count is 8 bytes up to the second line feed, 4 more up to the
    // carriage return and 4 letters, 16 in all.
    QTest::newRow("Keeper, a PNG renamed .csv")
        << "Keeper" << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << I << 1 << format
        << "The file is not a text file. Choose the CSV file that was exported.";
    // The message names the row in which the open cell begins, row 2, although the text runs on to
    // a third line.
    QTest::newRow("Bitwarden, cut inside a quoted cell")
        << "Bitwarden" << QByteArray("1,2,3,4,5,6,7,8,9,10\nNew,,,,\"notes\nmore") << I << 1 << format
        << "The file ends inside a quoted cell that begins in row 2.";
    QTest::newRow("Bitwarden, row of 9") << "Bitwarden" << QByteArray("1,2,3,4,5,6,7,8,9,10\nNew,,,,,,,,,\n,,,,,,,,\n")
                                         << I << 1 << format << "Row 3 should have 10 columns not 9";
    QTest::newRow("Bitwarden, reader failure")
        << "Bitwarden" << QByteArray("1,2,3,4,5,6,7,8,9,10\nNew,,,,,,,,,\"a\"x\n") << I << -13
        << "Unable to process Bitwarden CSV" << stray;
    QTest::newRow("KeePass, header of 6")
        << "KeePass" << QByteArray("1,2,3,4,5,6\n") << I << 1 << format << "Header row should have 5 columns not 6";
    QTest::newRow("KeePass, row of 4") << "KeePass" << QByteArray("1,2,3,4,5\na,b,c,d,e\na,b,c,d\n") << I << 1 << format
                                       << "The header row has 5 columns, but row 3 has 4, unable to proceed";
    QTest::newRow("KeePass, reader failure") << "KeePass" << QByteArray("1,2,3,4,5\na,b,c,d,\"e\"x\n") << I << -13
                                             << "Unable to process KeePass CSV" << stray;
    QTest::newRow("Roboform, header of 7")
        << "Roboform" << QByteArray("1,2,3,4,5,6,7\n") << I << 1 << format << "Header row should have 8 columns not 7";
    QTest::newRow("Roboform, header of 9") << "Roboform" << QByteArray("1,2,3,4,5,6,7,8,9\n") << I << 1 << format
                                           << "Header row should have 8 columns not 9";
    // The header must have exactly eight columns but a row needs only seven, so six is the first
    // width refused.
    QTest::newRow("Roboform, row of 6") << "Roboform" << QByteArray("1,2,3,4,5,6,7,8\nn,u,,,,,New\nn,,,,,\n") << I << 1
                                        << format << "Row 3 should have at least 7 columns not 6";
    QTest::newRow("Roboform, reader failure") << "Roboform" << QByteArray("1,2,3,4,5,6,7,8\nn,u,,,,,\"New\"x\n") << I
                                              << -13 << "Unable to process Roboform CSV" << stray;
    // mSecure sets no width, so only the stray x can stop this file; the row before it has already
    // been read.
    QTest::newRow("mSecure, reader failure")
        << "mSecure" << QByteArray("h\nNew,,n\nNew,,\"n\"x\n") << I << -13 << "Unable to process mSecure CSV" << stray;
    QTest::newRow("Enpass, reader failure")
        << "Enpass" << QByteArray("a,L,v\nb,\"c\"x\n") << I << -13 << "Unable to process Enpass CSV" << stray;
    // Keeper has no header, so the good row that comes first is already data with the category
    // New.
    QTest::newRow("Keeper, reader failure")
        << "Keeper" << QByteArray("New,a,L\nNew,\"b\"x\n") << I << -13 << "Unable to process Keeper CSV" << stray;
}

void TestVendorImports::malformedFilesLeaveNothing() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QFETCH(QString, domain);
    QFETCH(int, code);
    QFETCH(QString, description);
    QFETCH(QString, reason);
    // Gives the snapshot something that was there before the import, so the test also notices a
    // failure that wipes existing data.
    DMCategory::categoryWithName(QStringLiteral("Existing"));
    const QStringList before = snapshot();

    RecordingDelegate delegate;
    const QStringList statistics = importAs(kind, input, delegate);
    QCOMPARE(delegate.events.last(), QStringLiteral("error"));
    // The last event alone would not rule out a completion reported before the error.
    QVERIFY(!delegate.events.contains(QStringLiteral("completed")));
    // A failed import must not be counted, so no statistics may be posted.
    QCOMPARE(statistics, QStringList{});
    QCOMPARE(delegate.error.domain(), domain);
    QCOMPARE(delegate.error.code(), code);
    QCOMPARE(delegate.error.localizedDescription(), description);
    // The reason is compared only for errors of the import service. The row with the reader's own
    // error leaves it empty and is judged by domain, code and description.
    if (domain == ImportServiceErrorDomain)
        QCOMPARE(delegate.error.failureReason(), reason);
    QCOMPARE(snapshot(), before); // also the labels and categories the import made on its way
    // A transaction still open after the failure would draw later writes into it, which the
    // snapshot alone might not reveal.
    QVERIFY(!fixture().manager()->inTransaction());
}
