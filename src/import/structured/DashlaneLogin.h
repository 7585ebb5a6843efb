/*
 * Holds one decoded login as five required texts and two optional ones, with no setters to change
 * them later.
 */
#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// A login of a Dashlane export (an element of "AUTHENTIFIANT").
class DashlaneLogin {
public:
    static DashlaneLogin fromJson(const JsonObjectReader& in);

    const QString& domain() const { return m_domain; }
    const QString& email() const { return m_email; }
    const QString& login() const { return m_login; }
    const std::optional<QString>& note() const { return m_note; }
    const QString& password() const { return m_password; }
    const std::optional<QString>& secondaryLogin() const { return m_secondaryLogin; }
    const QString& title() const { return m_title; }

private:
    DashlaneLogin() = default;

    QString m_domain;
    // Kept apart from m_login; nothing here compares the two or falls back from one to the other.
    QString m_email;
    QString m_login;
    std::optional<QString> m_note;
    QString m_password;
    std::optional<QString> m_secondaryLogin;
    QString m_title;
};
