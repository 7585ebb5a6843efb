/*
 * Turns the loader's answers into the rows, titles and texts of the completion pop-up, without any
 * state that changes between calls. For a password, displayedPasswordRows() adds the placeholder
 * and counts the rows, and passwordList() then puts the titles in, at the places isGroupRow()
 * expects. Both look at isPwnedWarning on the first row to tell whether the breach check's row is
 * there. The other functions rank suggestions, build fill scripts and word the warnings.
 */
#include "editor/OLAutoCompleteRows.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {
QString tr(const char* text) {
    // The translation context is the text view's name, so translations of these texts must be
    // filed under it and not under this class.
    return QCoreApplication::translate("OLAutoCompleteTextView", text);
}

MVCompletionResult line(int type, const QString& value, bool pwned = false) {
    MVCompletionResult result;
    result.type = type;
    result.value = value;
    // These must be the same three types for which imageNameForType() has a name.
    result.hasImage = type == MVCompletionResult::NoLeaks || type == MVCompletionResult::Leaks ||
                      type == MVCompletionResult::PwnedWarning;
    result.isPwnedWarning = pwned;
    return result;
}

// Passwords that every cracking list tries first.
const QSet<QString>& commonPasswords() {
    // Entries must be in lower case: weaknessWarnings() looks up the lower-cased password, so an
    // entry with a capital would never be found.
    static const QSet<QString> passwords = {
        QStringLiteral("password"),  QStringLiteral("123456"),    QStringLiteral("12345678"),
        QStringLiteral("qwerty"),    QStringLiteral("abc123"),    QStringLiteral("111111"),
        QStringLiteral("letmein"),   QStringLiteral("monkey"),    QStringLiteral("dragon"),
        QStringLiteral("iloveyou"),  QStringLiteral("admin"),     QStringLiteral("welcome"),
        QStringLiteral("sunshine"),  QStringLiteral("princess"),  QStringLiteral("football"),
        QStringLiteral("baseball"),  QStringLiteral("master"),    QStringLiteral("shadow"),
        QStringLiteral("password1"), QStringLiteral("qwerty123"), QStringLiteral("1234567890"),
        QStringLiteral("hunter2"),   QStringLiteral("trustno1"),  QStringLiteral("passw0rd"),
    };
    return passwords;
}

// Three or more characters that each follow the last by one code point, up or down.
bool hasRun(const QString& text) {
    // Case is folded first, so "aBc" counts as a run. Neighbours are judged by character code
    // alone, so "89:" counts too. Texts shorter than three characters never enter the loop.
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        const int a = text.at(i).toLower().unicode();
        const int b = text.at(i + 1).toLower().unicode();
        const int c = text.at(i + 2).toLower().unicode();
        if ((b - a == 1 && c - b == 1) || (a - b == 1 && b - c == 1))
            return true;
    }
    return false;
}
} // namespace

MVCompletionResults OLAutoCompleteRows::displayedPasswordRows(const MVCompletionResults& answer, bool breachCheckOn,
                                                              bool breachRow, int* rowCount) {
    MVCompletionResults rows = answer;
    const qsizetype n = answer.size();
    int r = int(n);
    // The breach row stands first in the answer when it is there, so an answer of one row then
    // holds no weakness warning; without it, an empty answer means the same.
    const bool b = breachRow || (n > 0 && answer.first().isPwnedWarning);
    const bool warningsMissing = b ? n == 1 : n == 0;
    // Counts the rows passwordList() puts around the answer: two titles with the check on, plus a
    // status row while the breach row is absent, or one title with the check off. With the check
    // on and an empty answer this gives 0 + 3, and the placeholder makes it 4: title, status,
    // title, placeholder.
    r += b ? (breachCheckOn ? 2 : 1) : (breachCheckOn ? 3 : 1);
    if (warningsMissing) {
        rows.append(line(MVCompletionResult::Suggestion, tr("No weakness warnings")));
        ++r;
    }
    if (rowCount)
        *rowCount = r;
    return rows;
}

MVCompletionResults OLAutoCompleteRows::passwordList(const MVCompletionResults& rows, int completeType,
                                                     bool breachCheckOn) {
    MVCompletionResults list;
    const MVCompletionResult warningsGroup = line(MVCompletionResult::Group, tr("Password Warnings"));
    if (!breachCheckOn) {
        if (rows.isEmpty())
            return list;
        list.append(warningsGroup);
        list.append(rows);
        return list;
    }
    list.append(line(MVCompletionResult::Group, tr("Password Review")));
    // The breach row goes under the first title and the rest under the second, which is left out
    // when it would have nothing below it.
    if (!rows.isEmpty() && rows.first().isPwnedWarning) {
        list.append(rows.first());
        if (rows.size() >= 2) {
            list.append(warningsGroup);
            list.append(rows.mid(1));
        }
        return list;
    }
    // Until there is a breach row, a status row holds its place at 1, which keeps the second title
    // at 2.
    list.append(line(MVCompletionResult::Status, completeType == PasswordReview ? tr("Loading...") : tr("Typing...")));
    list.append(warningsGroup);
    list.append(rows);
    return list;
}

bool OLAutoCompleteRows::isGroupRow(int row, bool breachCheckOn) {
    return row == 0 || (breachCheckOn && row == 2);
}

QSize OLAutoCompleteRows::windowSize(int completeType, int rowCount, int widestText) {
    // Five rows are 5 * 22 + 2 = 112 high, or 137 for the helper agent. A text 590 wide would need
    // 612 and is held at 600.
    const int height = rowCount * RowHeight + 2 + (completeType == HelperAgentAction ? 25 : 0);
    return {qMin(widestText + RowHeight, MaximumWidth), height};
}

QList<OLAutoCompleteRows::FillTemplate> OLAutoCompleteRows::fillTemplates(const QStringList& labelNames) {
    // The lookup is case-sensitive, so lower-casing has to come after it.
    const auto name = [&labelNames](const char* english) {
        const QString local = tr(english);
        return (labelNames.contains(local) ? local : QString::fromLatin1(english)).toLower();
    };
    const QString u = name("Username");
    const QString e = name("Email");
    const QString p = name("Password");
    const QString c = name("2-Step Code");
    const QString twoPages = QStringLiteral("#[%1]<enter><wait2>#[%2]<enter>");
    const QString oneThenCode = QStringLiteral("#[%1]<tab>#[%2]<enter><wait3>#[%3]<enter>");
    const QString threePages = QStringLiteral("#[%1]<enter><wait2>#[%2]<enter><wait3>#[%3]<enter>");
    // The names are filled in with arg() calls that take them all at once. Chained calls would
    // also expand a %1 or %2 standing inside a label's name. With English names the first script
    // is #[username]<tab>#[password]<enter>.
    return {
        {tr("Username & Password"), QStringLiteral("#[%1]<tab>#[%2]<enter>").arg(u, p)},
        {tr("Email & Password"), QStringLiteral("#[%1]<tab>#[%2]<enter>").arg(e, p)},
        {tr("Page 1: Username, Page 2: Password"), twoPages.arg(u, p)},
        {tr("Page 1: Email, Page 2: Password"), twoPages.arg(e, p)},
        {tr("Page 1: Password, Page 2: 2-Step Code"), twoPages.arg(p, c)},
        {tr("Page 1: Username & Password, Page 2: 2-Step Code"), oneThenCode.arg(u, p, c)},
        {tr("Page 1: Email & Password, Page2: 2-Step Code"), oneThenCode.arg(e, p, c)},
        {tr("Page 1: Username, Page 2: Password, Page 3: 2-Step Code"), threePages.arg(u, p, c)},
        {tr("Page 1: Email, Page 2: Password, Page 3: 2-Step Code"), threePages.arg(e, p, c)},
    };
}

QStringList OLAutoCompleteRows::standardSuggestions(const QStringList& values, const QString& text, int limit) {
    QHash<QString, int> uses;
    // Counts by exact spelling, so "Bob" and "bob" are two suggestions. Asking for longer values
    // leaves out the text itself; an empty text lets every non-empty value in.
    for (const QString& value : values)
        if (value.size() > text.size() && value.startsWith(text, Qt::CaseInsensitive))
            ++uses[value];
    QStringList suggestions = uses.keys();
    // QHash gives its keys in no set order, so equal counts are settled by name: anna 2, abel 1,
    // adam 2 become adam, anna, abel. Cutting to the limit comes after the sort, so that the least
    // used are lost.
    std::sort(suggestions.begin(), suggestions.end(), [&uses](const QString& a, const QString& b) {
        const int ua = uses.value(a), ub = uses.value(b);
        return ua != ub ? ua > ub : a.localeAwareCompare(b) < 0;
    });
    if (suggestions.size() > limit)
        suggestions.resize(limit);
    return suggestions;
}

// The tests are independent and can add up: "123456" is reported as common, short, digits only and
// a sequence. An empty password returns early, which also makes the later at(0) valid.
QStringList OLAutoCompleteRows::weaknessWarnings(const QString& password) {
    QStringList warnings;
    if (password.isEmpty())
        return warnings;
    if (commonPasswords().contains(password.toLower()))
        warnings.append(tr("This is one of the most common passwords"));
    if (password.size() < 8)
        warnings.append(tr("Shorter than 8 characters"));
    bool letters = false, digits = false, others = false, upper = false, lower = false;
    for (const QChar c : password) {
        letters = letters || c.isLetter();
        digits = digits || c.isDigit();
        others = others || (!c.isLetterOrNumber());
        upper = upper || c.isUpper();
        lower = lower || c.isLower();
    }
    if (digits && !letters && !others)
        warnings.append(tr("Only digits"));
    else if (letters && !digits && !others)
        warnings.append(tr("Only letters"));
    // True when just one of the two cases occurs. Letters of a script without case set neither
    // flag and give no warning, nor do passwords of 12 or more characters.
    if (letters && (upper != lower) && password.size() < 12)
        warnings.append(tr("Letters of one case only"));
    // A single character does not count as repeated; the length warning already covers it.
    if (password.count(password.at(0)) == password.size() && password.size() > 1)
        warnings.append(tr("One character repeated"));
    else if (hasRun(password))
        warnings.append(tr("Contains a sequence such as abc or 123"));
    return warnings;
}

MVCompletionResult OLAutoCompleteRows::breachedRow(qint64 count) {
    // One has its own wording. Other counts are written with the locale's digit grouping, so 1234
    // reads 1,234 in US English.
    const QString text =
        count == 1 ? tr("Seen once in a data breach: change this password")
                   : tr("Seen %1 times in data breaches: change this password").arg(QLocale().toString(count));
    return line(MVCompletionResult::Leaks, text, true);
}

MVCompletionResult OLAutoCompleteRows::notBreachedRow() {
    return line(MVCompletionResult::NoLeaks, tr("Not found in any known data breach"), true);
}

MVCompletionResult OLAutoCompleteRows::unreachableRow() {
    // A failed check carries the same flag as a result, so passwordList() puts it in the place of
    // the "Typing..." or "Loading..." row.
    return line(MVCompletionResult::PwnedWarning,
                tr("Could not check for breaches: the service cannot be reached. Check your connection."), true);
}

MVCompletionResult OLAutoCompleteRows::badAnswerRow() {
    return line(MVCompletionResult::PwnedWarning,
                tr("Could not check for breaches: the service's answer could not be read."), true);
}

QString OLAutoCompleteRows::imageNameForType(int type) {
    switch (type) {
    case MVCompletionResult::NoLeaks:
        return QStringLiteral("pwned_no_leaks");
    case MVCompletionResult::Leaks:
        return QStringLiteral("pwned_leaks");
    case MVCompletionResult::PwnedWarning:
        return QStringLiteral("pwned_warning");
    default:
        return {};
    }
}
