/*
 * Turns rows of the modes table into objects and back, and supplies names and masking for the
 * standard modes. Reads go through fromRow, which builds an object, restores its stamps and marks
 * it as stored. When no row has the wanted value, modeWithValue falls back to an object built in
 * memory, and writeRecord chooses between insert and update by isNewRecord.
 */
#include "platform/datamodel/DMMode.h"

#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"

#include <QCoreApplication>

namespace {
// The order must match the values list in writeRecord, which is bound by position; fromRow looks
// the columns up by name.
const QString kColumns = QStringLiteral("id, value, name, is_masked, created_at, updated_at");
}

DMMode::DMMode(QObject* parent) : DataModel(parent) {}

void DMMode::setName(const QString& name) {
    if (assign(m_name, name, QStringLiteral("name")))
        emit nameChanged(m_name);
}

QList<int> DMMode::standardValues() {
    return {DMModePlainText, DMModePasswordMode, DMModePINMode, DMModeNoteMode,  DMModeDateMode,
            DMModeEmailMode, DMModeTOTPMode,     DMModeURLMode, DMModePhoneMode, DMModeNumberMode};
}

QString DMMode::standardName(int value) {
    switch (value) {
    case DMModePasswordMode:
        return QCoreApplication::translate("DMMode", "Password");
    case DMModePINMode:
        return QCoreApplication::translate("DMMode", "PIN");
    case DMModeNoteMode:
        return QCoreApplication::translate("DMMode", "Note");
    case DMModeDateMode:
        return QCoreApplication::translate("DMMode", "Date");
    case DMModeEmailMode:
        return QCoreApplication::translate("DMMode", "Email");
    case DMModeTOTPMode:
        return QCoreApplication::translate("DMMode", "2-Step Code");
    case DMModeURLMode:
        return QCoreApplication::translate("DMMode", "URL");
    case DMModePhoneMode:
        return QCoreApplication::translate("DMMode", "Phone");
    case DMModeNumberMode:
        return QCoreApplication::translate("DMMode", "Number");
    // An unknown value gets this name too: with no row for 42, modeWithValue(42) yields a mode
    // whose value is 42 and whose name is Plain Text.
    default:
        return QCoreApplication::translate("DMMode", "Plain Text");
    }
}

bool DMMode::isMaskedByDefault(int value) {
    return value == DMModePasswordMode || value == DMModePINMode || value == DMModeTOTPMode;
}

DMModePtr DMMode::fromRow(const QVariantMap& row) {
    auto mode = DMModePtr::create();
    mode->setKeyInternal(row.value(QStringLiteral("id")).toString());
    mode->m_value = row.value(QStringLiteral("value")).toInt();
    mode->m_name = row.value(QStringLiteral("name")).toString();
    mode->m_masked = row.value(QStringLiteral("is_masked")).toInt() != 0;
    mode->setStamps(row.value(QStringLiteral("created_at")).toString(),
                    row.value(QStringLiteral("updated_at")).toString());
    mode->markStored();
    return mode;
}

void DMMode::load() {
    const SqlRows rows = DMSql::rows(QStringLiteral("SELECT %1 FROM modes WHERE id = ?;").arg(kColumns), {key()});
    if (rows.isEmpty())
        throw DataModelException(DataModelException::NotFound, QStringLiteral("No such mode."));
    // Decodes through a temporary object so that the column handling stays in fromRow. The name is
    // then assigned directly, so nameChanged is not emitted here.
    DMModePtr stored = fromRow(rows.first());
    m_value = stored->m_value;
    m_name = stored->m_name;
    m_masked = stored->m_masked;
    setStamps(stored->created_at(), stored->updated_at());
    markStored();
}

QList<DMModePtr> DMMode::getModes() {
    QList<DMModePtr> modes;
    for (const SqlRow& row : DMSql::rows(QStringLiteral("SELECT %1 FROM modes;").arg(kColumns)))
        modes << fromRow(row);
    return modes;
}

DMModePtr DMMode::modeWithValue(int value) {
    const SqlRows rows =
        DMSql::rows(QStringLiteral("SELECT %1 FROM modes WHERE value = ? LIMIT 1;").arg(kColumns), {value});
    if (!rows.isEmpty())
        return fromRow(rows.first());
    // Built without markStored, unlike the objects from fromRow, and no row is inserted here.
    auto mode = DMModePtr::create();
    mode->m_value = value;
    mode->m_name = standardName(value);
    mode->m_masked = isMaskedByDefault(value);
    return mode;
}

// An update writes only the name and updated_at; value, is_masked and created_at keep what the
// insert stored.
void DMMode::writeRecord() {
    const QVariantList values{key(), m_value, m_name, m_masked ? 1 : 0, created_at(), updated_at()};
    if (isNewRecord())
        DMSql::exec(QStringLiteral("INSERT INTO modes (%1) VALUES (?, ?, ?, ?, ?, ?);").arg(kColumns), values);
    else
        DMSql::exec(QStringLiteral("UPDATE modes SET name = ?, updated_at = ? WHERE id = ?;"),
                    {m_name, updated_at(), key()});
}
