/*
 * Layers values stored in an INI file over fallbacks registered in memory. Reads go through
 * valueLocked(), which decodes the stored form and falls back to m_registered; writes go through
 * encode(). m_mutex guards both layers. Each change compares what valueLocked() returns before and
 * after, then emits valueChanged once the lock is released.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Logging.h"
#include "platform/foundation/PropertyList.h"

#include <QStandardPaths>

// Stored form of a value in the INI file. QSettings keeps strings and byte arrays exactly but
// turns numbers, booleans and lists into plain text, losing their type; those are stored as
// "@Plist(<xml fragment>)" instead. A string that starts with '@' gets one more '@' in front,
// so no string can pass for an encoded value.
namespace {

const QString kPlistPrefix = QStringLiteral("@Plist(");

// The string "@home" is stored as "@@home", and decode() drops one '@' again. A number becomes a
// fragment between "@Plist(" and ")", so its type survives the file.
QVariant encode(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.startsWith(u'@') ? QVariant(u'@' + text) : value;
    }
    case QMetaType::QByteArray:
        return value;
    default:
        break;
    }
    Error error;
    const QString fragment = PropertyList::writeFragment(value, &error);
    if (error)
        return value; // not a property-list type: QSettings' own encoding is the best we have
    return QVariant(kPlistPrefix + fragment + u')');
}

QVariant decode(const QString& key, const QVariant& stored) {
    if (stored.typeId() != QMetaType::QString)
        return stored;
    const QString text = stored.toString();
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    // Plain text, and whatever encode() passed through unencoded, comes back as QSettings gives
    // it.
    if (!text.startsWith(kPlistPrefix) || !text.endsWith(u')'))
        return text;
    Error error;
    // Cuts out what lies between the prefix of 7 characters and the closing bracket: "@Plist(abc)"
    // has 11 characters, so 11 - 7 - 1 = 3 are taken from position 7.
    QVariant value =
        PropertyList::readFragment(text.mid(kPlistPrefix.size(), text.size() - kPlistPrefix.size() - 1), &error);
    if (error)
        qCWarning(lcFoundation) << "ignoring the unreadable stored default" << key << ":" << error.toString();
    return value;
}

QString configPath(const QString& fileName) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Keyloft/") +
           fileName;
}

} // namespace

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    // Built on the first call and shared from then on; initialisation of a local static is
    // thread-safe.
    static UserDefaults defaults(configPath(QStringLiteral("Keyloft.conf")));
    return defaults;
}

UserDefaults& UserDefaults::group() {
    static UserDefaults defaults(configPath(QStringLiteral("Group.conf")));
    return defaults;
}

QString UserDefaults::filePath() const {
    return m_settings->fileName();
}

// Merges into the fallbacks already registered: a key given again is replaced, other keys stay. A
// key with a readable stored value keeps its result and so causes no signal.
void UserDefaults::registerDefaults(const QVariantMap& fallbacks) {
    QStringList changed;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = fallbacks.begin(); it != fallbacks.end(); ++it) {
            const QVariant before = valueLocked(it.key());
            m_registered.insert(it.key(), it.value());
            if (valueLocked(it.key()) != before)
                changed.append(it.key());
        }
    }
    // Emitted after the lock is released: std::mutex is not recursive, so a directly connected
    // slot that called value() would otherwise deadlock.
    for (const QString& key : changed)
        emit valueChanged(key);
}

QVariantMap UserDefaults::registeredDefaults() const {
    std::lock_guard lock(m_mutex);
    return m_registered;
}

// The caller must hold m_mutex; the public methods that need a value together with another step
// call this instead of value(), which would lock again.
QVariant UserDefaults::valueLocked(const QString& key) const {
    if (m_settings->contains(key)) {
        QVariant stored = decode(key, m_settings->value(key));
        // A stored entry that decodes to an invalid value counts as absent here, though contains()
        // and hasStoredValue() still report its key.
        if (stored.isValid())
            return stored;
    }
    return m_registered.value(key);
}

QVariant UserDefaults::value(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return valueLocked(key);
}

bool UserDefaults::contains(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_settings->contains(key) || m_registered.contains(key);
}

bool UserDefaults::hasStoredValue(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_settings->contains(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
    return value(key).toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const {
    return value(key).toLongLong();
}

double UserDefaults::doubleForKey(const QString& key) const {
    return value(key).toDouble();
}

QString UserDefaults::stringForKey(const QString& key) const {
    return value(key).toString();
}

QByteArray UserDefaults::dataForKey(const QString& key) const {
    const QVariant v = value(key);
    // The type is checked because toByteArray() would also convert strings and numbers; those give
    // empty bytes here.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
    return value(key).toList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
    return value(key).toMap();
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    // An invalid value stands for "no value", so it removes the stored entry and lets the fallback
    // show through.
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    bool changed;
    {
        std::lock_guard lock(m_mutex);
        const QVariant before = valueLocked(key);
        m_settings->setValue(key, encode(value));
        // Compares effective values, not stored ones: storing 5 over a registered 5 writes the
        // entry but emits nothing.
        changed = valueLocked(key) != before;
    }
    if (changed)
        emit valueChanged(key);
}

void UserDefaults::removeObject(const QString& key) {
    bool changed;
    {
        std::lock_guard lock(m_mutex);
        if (!m_settings->contains(key))
            return;
        const QVariant before = valueLocked(key);
        m_settings->remove(key);
        // Removal uncovers the registered fallback, so a signal follows only if that differs from
        // the removed value.
        changed = valueLocked(key) != before;
    }
    if (changed)
        emit valueChanged(key);
}

void UserDefaults::synchronize() {
    std::lock_guard lock(m_mutex);
    // sync() writes pending changes and also loads those other processes have made to the file.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        qCWarning(lcFoundation) << "could not save the defaults in" << m_settings->fileName();
}
