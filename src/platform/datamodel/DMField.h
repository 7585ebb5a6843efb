#pragma once

#include "platform/datamodel/DMType.h"

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <optional>

class DMField;
using DMFieldPtr = QSharedPointer<DMField>;

// One value of an entry, with its label (`type`) and its place (`idx`) in the entry.
class DMField : public DataModel {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int idx READ idx WRITE setIdx)
    Q_PROPERTY(bool displayedMasked READ isDisplayedMasked WRITE setDisplayedMasked NOTIFY displayedMaskedChanged)
public:
    explicit DMField(QObject* parent = nullptr);
    explicit DMField(const DMTypePtr& type, QObject* parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString& value);
    // Replaces `length` characters at `location` (the note editor's edits).
    void changeTextInRange(int location, int length, const QString& replacement);

    DMTypePtr type() const { return m_type; }
    void setType(const DMTypePtr& type);
    QString type_id() const { return m_typeId; }
    void setType_id(const QString& typeKey); // empty: no label
    QString entry_id() const { return m_entryId; }
    void setEntry_id(const QString& entryKey);
    int idx() const { return m_idx; }
    void setIdx(int idx);

    int mode() const { return m_type ? m_type->mode() : DMModePlainText; }
    bool isMasked() const { return m_type && m_type->isMasked(); }
    bool isDisplayedMasked() const { return m_displayedMasked; }
    void setDisplayedMasked(bool masked);

    bool isTOTP() const { return mode() == DMModeTOTPMode; }
    bool isURL() const { return mode() == DMModeURLMode; }
    bool isEmail() const { return mode() == DMModeEmailMode; }
    bool isPhone() const { return mode() == DMModePhoneMode; }
    bool isPassword() const { return mode() == DMModePasswordMode; }
    bool isPIN() const { return mode() == DMModePINMode; }
    bool isNote() const { return mode() == DMModeNoteMode; }
    bool isBlank() const { return m_value.trimmed().isEmpty(); }
    // The field holds a typing script for the quick-access panel: its label is named
    // swkActionLabelName() (or its English form), whatever the letter case.
    bool isSWKAction() const;
    static QString swkActionLabelName(); // "Sidewick Action", localised
    bool supportsAutoComplete() const { return !isMasked() && !isNote() && !isTOTP(); }

    // The first non-blank line of a note text, trimmed, at most 64 characters.
    QString title() const;
    static QString titleForText(const QString& text);

    // The one-time code of the current period, or none when the value holds no usable
    // secret (shown as "Invalid Key").
    std::optional<QString> currentTOTPCode() const;
    std::optional<QString> totpCodeAt(const QDateTime& instant) const;

    void load() override;

    static QList<DMFieldPtr> fieldsForType(const DMType& type);
    static DMFieldPtr fromRow(const QVariantMap& row);
    // "SELECT <field and label columns> FROM fields f LEFT JOIN types t ...", no condition.
    static QString selectStatement();
    // A deep copy with a new key (for pasting and duplicating).
    DMFieldPtr copy() const;

signals:
    void valueChanged(const QString& value);
    void displayedMaskedChanged(bool masked);

protected:
    QString tableName() const override { return QStringLiteral("fields"); }
    void writeRecord() override;
    QString applyAttribute(const QString& attribute, const QVariant& value) override;

private:
    friend class DMEntry;
    friend class DMPasteboard;
    void adopt(const QString& key, bool stored) {
        setKeyInternal(key);
        if (stored)
            markStored();
    }

    QString m_value;
    DMTypePtr m_type;
    QString m_typeId;
    QString m_entryId;
    int m_idx = 0;
    bool m_displayedMasked = true;
};
