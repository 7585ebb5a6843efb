/*
 * Keeps one field of an entry in memory and in the fields table, together with the label it refers
 * to. Setters go through assign and act further only when it reports a change, while fromRow, load
 * and copy write the members directly. Rows come from selectStatement, which joins the label, so
 * one query fills both the field and its DMType. writeRecord then inserts or updates the field's
 * own columns; the label is stored only by its key.
 */
#include "platform/datamodel/DMField.h"

#include "platform/datamodel/DMOneTimePassword.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {
// Both tables have id, created_at and updated_at. The "t_" aliases keep the label's values apart
// in a map keyed by column name, and fromRow passes the same prefix to DMType::fromRow.
const QString kFieldColumns =
    QStringLiteral("f.id, f.entry_id, f.type_id, f.value, f.idx, f.created_at, f.updated_at, "
                   "t.id AS t_id, t.name AS t_name, t.mode AS t_mode, t.is_masked AS t_is_masked, "
                   "t.created_at AS t_created_at, t.updated_at AS t_updated_at");
// Counted in UTF-16 units, not in visible characters.
constexpr int kTitleLength = 64;
} // namespace

DMField::DMField(QObject* parent) : DataModel(parent) {}

DMField::DMField(const DMTypePtr& type, QObject* parent) : DataModel(parent) {
    setType(type);
}

void DMField::setValue(const QString& value) {
    if (assign(m_value, value, QStringLiteral("value")))
        emit valueChanged(m_value);
}

// A location equal to the text's size is allowed and appends. The length is cut to what is left:
// with "abcdef", location 4 and length 10, only the 2 characters "ef" are replaced.
void DMField::changeTextInRange(int location, int length, const QString& replacement) {
    if (location < 0 || location > m_value.size())
        return;
    QString text = m_value;
    text.replace(location, qMin<qsizetype>(length, text.size() - location), replacement);
    setValue(text);
}

void DMField::setType(const DMTypePtr& type) {
    const QString typeKey = type ? type->key() : QString();
    // The label object is replaced even when its key is the same. The masked display is reset only
    // if the key changed, so a value the user has revealed stays revealed when the same label is
    // set again.
    m_type = type;
    if (assign(m_typeId, typeKey, QStringLiteral("type_id")) && m_type)
        m_displayedMasked = m_type->isMasked();
}

void DMField::setType_id(const QString& typeKey) {
    setType(typeKey.isEmpty() ? DMTypePtr() : DMType::typeWithKey(typeKey));
    if (!m_type)
        assign(m_typeId, QString(), QStringLiteral("type_id"));
}

void DMField::setEntry_id(const QString& entryKey) {
    assign(m_entryId, entryKey, QStringLiteral("entry_id"));
}

void DMField::setIdx(int idx) {
    assign(m_idx, idx, QStringLiteral("idx"));
}

// This is display state only: it bypasses assign, and writeRecord does not store it. With
// observers off the flag still changes, but no signal goes out.
void DMField::setDisplayedMasked(bool masked) {
    if (m_displayedMasked == masked)
        return;
    m_displayedMasked = masked;
    if (notifyObservers())
        emit displayedMaskedChanged(masked);
}

// Returns the attribute's name when it was handled and an empty string when it was not. Going
// through the setters keeps their change checks and signals.
QString DMField::applyAttribute(const QString& attribute, const QVariant& value) {
    if (attribute == QLatin1String("value"))
        setValue(value.toString());
    else if (attribute == QLatin1String("idx"))
        setIdx(value.toInt());
    else if (attribute == QLatin1String("type_id"))
        setType_id(value.toString());
    else
        return {};
    return attribute;
}

QString DMField::swkActionLabelName() {
    return QCoreApplication::translate("DMField", "Sidewick Action");
}

bool DMField::isSWKAction() const {
    // The label marks the field, so an empty one is offered the fill templates too.
    if (!m_type)
        return false;
    const QString name = m_type->name();
    return name.compare(swkActionLabelName(), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Sidewick Action"), Qt::CaseInsensitive) == 0;
}

QString DMField::title() const {
    return titleForText(m_value);
}

QString DMField::titleForText(const QString& text) {
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Never half a surrogate pair at the cut.
        qsizetype length = qMin<qsizetype>(kTitleLength, trimmed.size());
        // Only a text that is really cut needs this. If unit 64 is the first half of a pair, the
        // title ends after 63 units.
        if (length < trimmed.size() && trimmed.at(length - 1).isHighSurrogate())
            --length;
        return trimmed.left(length);
    }
    return {};
}

std::optional<QString> DMField::currentTOTPCode() const {
    return totpCodeAt(QDateTime::currentDateTimeUtc());
}

// The value is parsed again on each call, so a code always follows the current text. The label's
// mode is not consulted here.
std::optional<QString> DMField::totpCodeAt(const QDateTime& instant) const {
    const std::optional<DMOneTimePassword> otp = DMOneTimePassword::fromValue(m_value);
    if (!otp)
        return std::nullopt;
    return otp->codeAt(instant);
}

DMFieldPtr DMField::fromRow(const QVariantMap& row) {
    auto field = DMFieldPtr::create();
    field->adopt(row.value(QStringLiteral("id")).toString(), true);
    field->m_entryId = row.value(QStringLiteral("entry_id")).toString();
    field->m_typeId = row.value(QStringLiteral("type_id")).toString();
    field->m_value = row.value(QStringLiteral("value")).toString();
    field->m_idx = row.value(QStringLiteral("idx")).toInt();
    field->setStamps(row.value(QStringLiteral("created_at")).toString(),
                     row.value(QStringLiteral("updated_at")).toString());
    // t_id is NULL when the join found no label; m_type then stays null.
    if (!row.value(QStringLiteral("t_id")).isNull()) {
        field->m_type = DMType::fromRow(row, QStringLiteral("t_"));
        field->m_displayedMasked = field->m_type->isMasked();
    }
    return field;
}

QString DMField::selectStatement() {
    return QStringLiteral("SELECT %1 FROM fields f LEFT JOIN types t ON t.id = f.type_id").arg(kFieldColumns);
}

void DMField::load() {
    const SqlRows rows = DMSql::rows(selectStatement() + QStringLiteral(" WHERE f.id = ?;"), {key()});
    // Thrown before any member is written, so a field whose row is gone keeps its values.
    if (rows.isEmpty())
        throw DataModelException(DataModelException::NotFound, QStringLiteral("No such field."));
    const DMFieldPtr stored = fromRow(rows.first());
    m_entryId = stored->m_entryId;
    m_typeId = stored->m_typeId;
    m_value = stored->m_value;
    m_idx = stored->m_idx;
    m_type = stored->m_type;
    m_displayedMasked = isMasked();
    setStamps(stored->created_at(), stored->updated_at());
    markStored();
}

// The statement has no ORDER BY, so callers can't rely on the order of the fields.
QList<DMFieldPtr> DMField::fieldsForType(const DMType& type) {
    QList<DMFieldPtr> fields;
    for (const SqlRow& row : DMSql::rows(selectStatement() + QStringLiteral(" WHERE f.type_id = ?;"), {type.key()}))
        fields << fromRow(row);
    return fields;
}

// The entry key is not copied, so the caller has to assign the copy to an entry. The label object
// is shared, and the masked display starts from the label, not from this field's current state.
DMFieldPtr DMField::copy() const {
    auto field = DMFieldPtr::create(m_type);
    field->m_typeId = m_typeId;
    field->m_value = m_value;
    field->m_idx = m_idx;
    // The direct writes above bypass assign, so the copy is marked as changed by hand.
    field->setDirty(true);
    return field;
}

void DMField::writeRecord() {
    // A field without a label is stored with NULL, not with an empty key.
    const QVariant typeId = m_typeId.isEmpty() ? QVariant() : QVariant(m_typeId);
    if (isNewRecord())
        DMSql::exec(QStringLiteral("INSERT INTO fields (id, entry_id, type_id, value, idx, created_at, updated_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?);"),
                    {key(), m_entryId, typeId, m_value, m_idx, created_at(), updated_at()});
    else
        DMSql::exec(QStringLiteral("UPDATE fields SET entry_id = ?, type_id = ?, value = ?, idx = ?, updated_at = ? "
                                   "WHERE id = ?;"),
                    {m_entryId, typeId, m_value, m_idx, updated_at(), key()});
}
