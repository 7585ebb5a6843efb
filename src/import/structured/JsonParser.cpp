/*
 * Turns UTF-8 text into a tree of JsonValue by recursive descent. `parse` decodes the whole text
 * first, then `value` picks a reader by the next character, and containers call `value` again for
 * their members. All of them share `m_text` and `m_pos`: a reader starts on the first character of
 * its token and leaves `m_pos` just after it, while the callers skip the space around it. Errors
 * are thrown by `fail` and caught in `parse`. At the end of the text `peek` gives a null
 * character, which matches no expected one.
 */
#include "import/structured/JsonParser.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace {
struct ParseError {
    QString message;
    qsizetype offset;
};

QString tr(const char* text) {
    return QCoreApplication::translate("JsonParser", text);
}

// ASCII digits only, unlike QChar::isDigit; `exactInteger` subtracts '0' from each and relies on
// that.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The integer that the digits `digits` followed by `zeros` zeros stand for, with `negative`
// applied, when it lies within the signed 64-bit range.
bool exactInteger(QStringView digits, qint64 zeros, bool negative, qint64* out) {
    // The negative side reaches one further: 9223372036854775808 against 9223372036854775807. That
    // magnitude does not fit a qint64, so the sum is kept unsigned.
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    // The limit has 19 digits, so a longer number cannot fit. This also bounds the loop over
    // `zeros`, which a large exponent can make huge.
    if (digits.size() + zeros > 19)
        return false;
    quint64 value = 0;
    auto append = [&](unsigned digit) {
        // Tests before multiplying, so nothing overflows. With the positive limit and value
        // 922337203685477580, digit 7 gives a bound of 922337203685477580 and passes; digit 8
        // gives 922337203685477579 and is refused.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
        return true;
    };
    for (QChar c : digits) {
        if (!append(unsigned(c.unicode() - '0')))
            return false;
    }
    for (qint64 i = 0; i < zeros; ++i) {
        if (!append(0))
            return false;
    }
    *out = negative ? qint64(0 - value) : qint64(value);
    return true;
}
} // namespace

JsonValue JsonParser::parse(const QByteArray& utf8, Failure* failure) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // `decode` returns a lazy proxy; the conversion runs when it becomes a QString, so `hasError`
    // has a meaning only after this line.
    QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        if (failure)
            *failure = {tr("the text is not valid UTF-8"), 0};
        return {};
    }
    JsonParser parser(std::move(text));
    try {
        parser.skipSpace();
        JsonValue root = parser.value(0);
        parser.skipSpace();
        if (!parser.atEnd())
            parser.fail(tr("unexpected text after the document"));
        return root;
    } catch (const ParseError& error) {
        if (failure)
            *failure = {error.message, error.offset};
    }
    return {};
}

// Reports the current `m_pos`, so a caller that has read past the fault must step back first.
void JsonParser::fail(const QString& message) const {
    throw ParseError{message, m_pos};
}

void JsonParser::skipSpace() {
    while (!atEnd()) {
        const char16_t c = m_text.at(m_pos).unicode();
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return;
        ++m_pos;
    }
}

// `depth` counts the containers already open around this value. The root passes 0, so 512 nested
// containers are read and the 513th fails, which bounds the recursion.
JsonValue JsonParser::value(int depth) {
    if (atEnd())
        fail(tr("unexpected end of the document"));
    switch (peek().unicode()) {
    case u'{':
        return objectValue(depth + 1);
    case u'[':
        return arrayValue(depth + 1);
    case u'"':
        return JsonValue::string(stringValue());
    case u't':
        literal(u"true");
        return JsonValue::boolean(true);
    case u'f':
        literal(u"false");
        return JsonValue::boolean(false);
    case u'n':
        literal(u"null");
        return JsonValue::null();
    default:
        break;
    }
    if (peek() == QLatin1Char('-') || isDigit(peek()))
        return numberValue();
    fail(tr("unexpected character"));
}

// `mid` stops at the end of the text, so a cut-off "tru" just compares unequal. What follows the
// word is left to the caller: "truex" fails there on the x.
void JsonParser::literal(QStringView word) {
    if (QStringView(m_text).mid(m_pos, word.size()) != word)
        fail(tr("unexpected character"));
    m_pos += word.size();
}

JsonValue JsonParser::objectValue(int depth) {
    if (depth > maxDepth)
        fail(tr("the document is nested too deeply"));
    ++m_pos; // {
    JsonObject members;
    QHash<QString, qsizetype> index; // used once an object grows beyond a few members
    skipSpace();
    if (peek() == QLatin1Char('}')) {
        ++m_pos;
        return JsonValue::object(std::move(members));
    }
    for (;;) {
        skipSpace();
        // Also refuses a trailing comma: in {"a":1,} the loop comes back here and finds the brace.
        if (peek() != QLatin1Char('"'))
            fail(tr("expected a key"));
        QString key = stringValue();
        skipSpace();
        if (peek() != QLatin1Char(':'))
            fail(tr("expected a colon after a key"));
        ++m_pos;
        skipSpace();
        JsonValue member = value(depth);

        qsizetype earlier = -1;
        // Looks for an earlier member with the same key. The first eight are found by scanning;
        // the ninth builds the index, so that large objects do not take quadratic time.
        if (members.size() < 8) {
            for (qsizetype i = 0; i < members.size() && earlier < 0; ++i) {
                if (members.at(i).first == key)
                    earlier = i;
            }
        } else {
            if (index.isEmpty()) {
                for (qsizetype i = 0; i < members.size(); ++i)
                    index.insert(members.at(i).first, i);
            }
            earlier = index.value(key, -1);
        }
        if (earlier >= 0) {
            // The last value wins but keeps the first one's place: {"a":1,"b":2,"a":3} gives a =
            // 3, then b = 2.
            members[earlier].second = std::move(member);
        } else {
            // Must come before the append: the size is still the new member's position, and `key`
            // has not been moved from.
            if (!index.isEmpty())
                index.insert(key, members.size());
            members.append({std::move(key), std::move(member)});
        }

        skipSpace();
        if (peek() == QLatin1Char(',')) {
            ++m_pos;
            continue;
        }
        if (peek() == QLatin1Char('}')) {
            ++m_pos;
            return JsonValue::object(std::move(members));
        }
        fail(tr("expected a comma or the end of the object"));
    }
}

JsonValue JsonParser::arrayValue(int depth) {
    if (depth > maxDepth)
        fail(tr("the document is nested too deeply"));
    ++m_pos; // [
    JsonArray elements;
    skipSpace();
    if (peek() == QLatin1Char(']')) {
        ++m_pos;
        return JsonValue::array(std::move(elements));
    }
    for (;;) {
        skipSpace();
        // After a comma `value` needs a real value, so the bracket in [1,] is an unexpected
        // character.
        elements.append(value(depth));
        skipSpace();
        if (peek() == QLatin1Char(',')) {
            ++m_pos;
            continue;
        }
        if (peek() == QLatin1Char(']')) {
            ++m_pos;
            return JsonValue::array(std::move(elements));
        }
        fail(tr("expected a comma or the end of the array"));
    }
}

QString JsonParser::stringValue() {
    ++m_pos; // "
    QString text;
    auto hex4 = [this]() {
        if (m_pos + 4 > m_text.size())
            fail(tr("invalid escape"));
        bool ok = false;
        const uint code = QStringView(m_text).mid(m_pos, 4).toUInt(&ok, 16);
        // `toUInt` alone would also take forms such as "+041" or "0x41"; each of the four
        // characters must be a hex digit.
        for (qsizetype i = m_pos; i < m_pos + 4; ++i) {
            if (!isDigit(m_text.at(i)) && !QStringView(u"abcdefABCDEF").contains(m_text.at(i)))
                ok = false;
        }
        if (!ok)
            fail(tr("invalid escape"));
        m_pos += 4;
        return char16_t(code);
    };
    for (;;) {
        if (atEnd())
            fail(tr("unterminated string"));
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('"')) {
            ++m_pos;
            return text;
        }
        if (c.unicode() < 0x20)
            fail(tr("control character in a string"));
        if (c != QLatin1Char('\\')) {
            // A run of plain characters at once.
            const qsizetype runStart = m_pos;
            while (!atEnd()) {
                const char16_t u = m_text.at(m_pos).unicode();
                if (u == u'"' || u == u'\\' || u < 0x20)
                    break;
                ++m_pos;
            }
            text.append(QStringView(m_text).mid(runStart, m_pos - runStart));
            continue;
        }
        ++m_pos;
        if (atEnd())
            fail(tr("unterminated string"));
        const char16_t escape = m_text.at(m_pos++).unicode();
        switch (escape) {
        case u'"':
            text.append(u'"');
            break;
        case u'\\':
            text.append(u'\\');
            break;
        case u'/':
            text.append(u'/');
            break;
        case u'b':
            text.append(u'\b');
            break;
        case u'f':
            text.append(u'\f');
            break;
        case u'n':
            text.append(u'\n');
            break;
        case u'r':
            text.append(u'\r');
            break;
        case u't':
            text.append(u'\t');
            break;
        case u'u': {
            const char16_t unit = hex4();
            if (QChar::isLowSurrogate(unit))
                fail(tr("unpaired surrogate escape"));
            if (QChar::isHighSurrogate(unit)) {
                if (QStringView(m_text).mid(m_pos, 2) != u"\\u")
                    fail(tr("unpaired surrogate escape"));
                m_pos += 2;
                const char16_t low = hex4();
                if (!QChar::isLowSurrogate(low))
                    fail(tr("unpaired surrogate escape"));
                text.append(QChar(unit));
                text.append(QChar(low));
            } else {
                text.append(QChar(unit));
            }
            break;
        }
        default:
            // Back onto the escape letter, so that the error points at it.
            --m_pos;
            fail(tr("invalid escape"));
        }
    }
}

// Checks the grammar by hand, then reads the same text twice: as a double, and as an integer
// worked out from the digits, since a double cannot hold every 64-bit integer.
JsonValue JsonParser::numberValue() {
    const qsizetype start = m_pos;
    const bool negative = peek() == QLatin1Char('-');
    if (negative)
        ++m_pos;
    const qsizetype intStart = m_pos;
    // A leading zero stands alone: "012" reads as 0 and the caller fails on the 1.
    if (peek() == QLatin1Char('0')) {
        ++m_pos;
    } else if (isDigit(peek())) {
        while (isDigit(peek()))
            ++m_pos;
    } else {
        fail(tr("invalid number"));
    }
    const QStringView intDigits = QStringView(m_text).mid(intStart, m_pos - intStart);
    QStringView fracDigits;
    if (peek() == QLatin1Char('.')) {
        const qsizetype fracStart = ++m_pos;
        while (isDigit(peek()))
            ++m_pos;
        fracDigits = QStringView(m_text).mid(fracStart, m_pos - fracStart);
        if (fracDigits.isEmpty())
            fail(tr("invalid number"));
    }
    qint64 exponent = 0;
    if (peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) {
        ++m_pos;
        bool negativeExponent = false;
        if (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))
            negativeExponent = m_text.at(m_pos++) == QLatin1Char('-');
        if (!isDigit(peek()))
            fail(tr("invalid number"));
        while (isDigit(peek())) {
            // Saturates: a larger exponent can only make the number overflow or vanish.
            if (exponent < 1000000)
                exponent = exponent * 10 + (m_text.at(m_pos).unicode() - '0');
            ++m_pos;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // The exact value is digits x 10^shift; it is an integer when no digit stands after the point.
    QString digits = intDigits.toString() + fracDigits.toString();
    // For 12.5e1 the digits are "125" and the shift is 1 - 1 = 0, so the value is the integer 125.
    qint64 shift = exponent - fracDigits.size();
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    qsizetype end = digits.size();
    // Moves trailing zeros into the shift: 1.50e1 starts as "150" with shift -1 and becomes "15"
    // with shift 0, an integer.
    while (end > first && digits.at(end - 1) == QLatin1Char('0')) {
        --end;
        ++shift;
    }
    const QStringView significant = QStringView(digits).mid(first, end - first);
    // A number too small for a double reads as the nearest one (zero or subnormal); one too large
    // for a double is an error.
    bool ok = false;
    const double number = QStringView(m_text).mid(start, m_pos - start).toDouble(&ok);
    // The value is below 1 when its digits end up wholly after the point, so a failed conversion
    // is then an underflow. 1e-400 gives 1 - 400 = -399 and is kept; 1e400 gives 401 and is an
    // error.
    const bool vanishes = !significant.isEmpty() && significant.size() + shift <= 0;
    if (!std::isfinite(number) || (!ok && !vanishes)) {
        m_pos = start;
        fail(tr("number out of range"));
    }

    // A negative shift leaves a digit after the point, so 1.5 is not exact. 9223372036854775808
    // has shift 0 but `exactInteger` refuses it, and only its double is kept.
    qint64 integer = 0;
    bool exact = false;
    if (significant.isEmpty())
        exact = true; // zero, however written
    else if (shift >= 0)
        exact = exactInteger(significant, shift, negative, &integer);
    return JsonValue::number(number, exact, integer);
}
