/*
 * Holds one decoded bank account, filled by fromJson() and without setters to change it later.
 */
#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// A bank account of a Dashlane export (an element of "BANKSTATEMENT").
class DashlaneBankAccount {
public:
    static DashlaneBankAccount fromJson(const JsonObjectReader& in);

    const QString& routingNumber() const { return m_routingNumber; }
    const QString& identifier() const { return m_identifier; }
    const QString& number() const { return m_number; }
    const QString& name() const { return m_name; }
    const QString& owner() const { return m_owner; }
    const std::optional<QString>& personalNote() const { return m_personalNote; }

private:
    DashlaneBankAccount() = default;

    // The text of "BankAccountBIC", kept as read with no check of its form.
    QString m_routingNumber;
    QString m_identifier;
    QString m_number;
    QString m_name;
    QString m_owner;
    // The type keeps an absent note (none) apart from an empty one.
    std::optional<QString> m_personalNote;
};
