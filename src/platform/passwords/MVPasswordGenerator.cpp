/*
 * Builds passwords from random characters or random words and can announce their sizes. generate()
 * checks the length, picks generateCharacters() or generateWords() by type, and posts the
 * notification only after success. Both paths first reduce their source by the exclusions, then
 * draw indexes from MVRandomIndex; a failed draw gives a null string. Word lists are loaded on
 * first use and shared by all generators.
 */
#include "platform/passwords/MVPasswordGenerator.h"

#include "platform/passwords/MVRandomIndex.h"
#include "platform/foundation/NotificationCenter.h"

#include <QFile>
#include <QMutex>
#include <QSet>

#include <openssl/crypto.h>

#include <algorithm>
#include <map>
#include <vector>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one. The explicit
// call registers the word lists even when they are linked from a static library, where automatic
// registration can be dropped.
static void initPasswordsResources() {
    Q_INIT_RESOURCE(passwords);
}

namespace {
const QString Lowercase = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString Uppercase = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString Digits = QStringLiteral("0123456789");
// No quotes, backslash or space: they trip up the forms and shells the passwords end up in.
const QString Symbols = QStringLiteral("!#$%&()*+,-./:;<=>?@[]^_{|}~");
const QString Separators = QStringLiteral("-._ ");

QStringList loadWordList(const QString& name) {
    initPasswordsResources();
    QFile file(QStringLiteral(":/passwords/wordlists/%1.txt").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A word listed twice would be drawn twice as often and would inflate setSize().
    words.removeDuplicates();
    return words;
}

// Wipes the characters of a password being made.
void wipe(std::vector<QChar>& chars) {
    if (!chars.empty())
        OPENSSL_cleanse(chars.data(), chars.size() * sizeof(QChar));
}
} // namespace

MVPasswordGenerator::MVPasswordGenerator(MVPasswordGeneratorType type, int length, bool excludeSimilar,
                                         int dicewareLanguage, const QString& additionalCharsToExclude)
    : m_type(type), m_length(length), m_excludeSimilar(excludeSimilar), m_language(dicewareLanguage),
      m_additional(additionalCharsToExclude) {}

QString MVPasswordGenerator::similarCharacters() {
    return QStringLiteral("0Oo1lI|");
}

QStringList MVPasswordGenerator::characterSetsForType(MVPasswordGeneratorType type) {
    switch (type) {
    case MVPasswordGeneratorTypeRandom:
        return {Lowercase, Uppercase, Digits, Symbols};
    case MVPasswordGeneratorTypeLettersAndDigits:
        return {Lowercase, Uppercase, Digits};
    case MVPasswordGeneratorTypeDigits:
        return {Digits};
    default:
        return {};
    }
}

// The mutex covers both lookup and loading, so two threads asking for the same language load it
// once. The reference is used after unlocking, which works because an entry is not changed once it
// is in the map.
const QStringList& MVPasswordGenerator::wordList(int dicewareLanguage) {
    static QMutex mutex;
    static std::map<int, QStringList> lists; // nodes stay put: references handed out stay valid
    static const QStringList none;
    QMutexLocker locker(&mutex);
    auto it = lists.find(dicewareLanguage);
    if (it != lists.end())
        return it->second;
    QString name;
    switch (dicewareLanguage) {
    case MVPasswordDicewareLanguageEnglish:
        name = QStringLiteral("en");
        break;
    case MVPasswordDicewareLanguageGerman:
        name = QStringLiteral("de");
        break;
    case MVPasswordDicewareLanguagePortuguese:
        name = QStringLiteral("pt-br");
        break;
    default:
        // Unknown languages share one empty list and add nothing to the map.
        return none;
    }
    return lists.emplace(dicewareLanguage, loadWordList(name)).first->second;
}

bool MVPasswordGenerator::isExcluded(QChar c) const {
    return m_additional.contains(c) || (m_excludeSimilar && similarCharacters().contains(c));
}

// For the random type the sets hold 26 + 26 + 10 + 28 = 90 characters. Leaving out the look-alikes
// takes 2, 2, 2 and 1 of them, so 83 remain.
QStringList MVPasswordGenerator::effectiveCharacterSets() const {
    QStringList sets;
    for (const QString& set : characterSetsForType(m_type)) {
        QString kept;
        for (QChar c : set) {
            if (!isExcluded(c))
                kept.append(c);
        }
        // An emptied set must not stay: generateCharacters() would wait for a character from it
        // and never finish.
        if (!kept.isEmpty())
            sets.append(kept);
    }
    return sets;
}

// Takes the first candidate that the additional exclusions allow: with "-" excluded it is ".". A
// null QChar means that all four are excluded, and generateWords() then joins the words directly.
QChar MVPasswordGenerator::separator() const {
    for (QChar c : Separators) {
        if (!m_additional.contains(c))
            return c;
    }
    return QChar();
}

QList<QString> MVPasswordGenerator::availableWords() const {
    // Look-alike characters matter for single characters, not for whole words: only the
    // additional characters take words out. So do words holding the separator, so that a
    // password always splits back into its words.
    const QString unwanted = separator().isNull() ? m_additional : m_additional + separator();
    QList<QString> words;
    for (const QString& word : wordList(m_language)) {
        if (std::none_of(unwanted.begin(), unwanted.end(), [&word](QChar c) { return word.contains(c); }))
            words.append(word);
    }
    return words;
}

// Applies the same filters as generation, so the number is that of the choices really open to each
// draw: words for the word type, characters otherwise.
int MVPasswordGenerator::setSize() const {
    if (m_type == MVPasswordGeneratorTypeDiceware)
        return int(availableWords().size());
    int size = 0;
    for (const QString& set : effectiveCharacterSets())
        size += int(set.size());
    return size;
}

QString MVPasswordGenerator::generate() const {
    // Both generators rely on this range: the length sizes a vector in one and counts words in the
    // other.
    if (m_length < 1 || m_length > MVPasswordSuggestionMaximumLength)
        return QString();
    const QString password = m_type == MVPasswordGeneratorTypeDiceware ? generateWords() : generateCharacters();
    if (!password.isNull())
        postGenerated(setSize());
    return password;
}

QString MVPasswordGenerator::generateCharacters() const {
    const QStringList sets = effectiveCharacterSets();
    const QString alphabet = sets.join(QString());
    // Reached for a type without character sets as well as when every character is excluded.
    if (alphabet.isEmpty())
        return QString();
    // Three characters cannot cover four sets, so the rule is dropped for such lengths; enforcing
    // it would loop forever.
    const bool requireEverySet = m_length >= sets.size();
    MVRandomIndex random;
    // Sized once and overwritten in place, so no reallocation leaves an unwiped copy of the
    // characters behind.
    std::vector<QChar> chars(static_cast<size_t>(m_length));
    for (;;) {
        for (QChar& c : chars) {
            quint32 index = 0;
            if (!random.next(quint32(alphabet.size()), &index)) {
                wipe(chars);
                return QString();
            }
            c = alphabet.at(qsizetype(index));
        }
        // A miss redraws the whole password, since patching in a character would skew the odds.
        // With all four sets in use, "abc7" lacks an uppercase letter and a symbol and is drawn
        // again.
        const bool complete = !requireEverySet || std::all_of(sets.begin(), sets.end(), [&chars](const QString& set) {
            return std::any_of(chars.begin(), chars.end(), [&set](QChar c) { return set.contains(c); });
        });
        if (complete)
            break;
    }
    QString password(chars.data(), qsizetype(chars.size()));
    wipe(chars);
    return password;
}

QString MVPasswordGenerator::generateWords() const {
    const QList<QString> words = availableWords();
    if (words.isEmpty())
        return QString();
    // The same separator that availableWords() filtered by, so no word contains it.
    const QChar separator = this->separator();
    MVRandomIndex random;
    QString password;
    for (int i = 0; i < m_length; ++i) {
        quint32 index = 0;
        // A failed draw drops the words gathered so far, so no shortened password is returned.
        if (!random.next(quint32(words.size()), &index))
            return QString();
        // Separators go between words only: five words get four.
        if (i > 0 && !separator.isNull())
            password.append(separator);
        password.append(words.at(qsizetype(index)));
    }
    return password;
}

void MVPasswordGenerator::postGenerated(int setSize) const {
    if (!m_dispatch)
        return;
    // A set counts each character once: "0#" plus the seven look-alikes gives 8, because "0" is in
    // both.
    QSet<QChar> excluded(m_additional.begin(), m_additional.end());
    if (m_excludeSimilar) {
        const QString similar = similarCharacters();
        excluded.unite(QSet<QChar>(similar.begin(), similar.end()));
    }
    NotificationCenter::defaultCenter().post(MVPasswordGeneratedNotification, nullptr,
                                             {{MVPasswordGeneratedLengthKey, m_length},
                                              {MVPasswordGeneratedSetSizeKey, setSize},
                                              {MVPasswordGeneratedExcludeKey, int(excluded.size())},
                                              {MVPasswordGeneratedTypeKey, int(m_type)}});
}
