#pragma once

#include "import/structured/OnePuxEmailValue.h"
#include "import/structured/OnePuxPostalAddressValue.h"
#include "import/structured/OnePuxSSHKey.h"
#include "import/structured/OnePuxSSOLoginValue.h"
#include "import/structured/OnePuxSectionValueType.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class JsonObjectReader;

// The "value" of a section field: at most one of fourteen kinds is meant to be present, and
// valueType() tells which one the import maps. A kind is present when its key holds a non-null
// value (an empty string counts); the two integer kinds are read through dateValue() and
// monthYearValue().
class OnePuxSectionFieldValue {
public:
    static OnePuxSectionFieldValue fromJson(const JsonObjectReader& in);

    const std::optional<QString>& string() const { return m_string; }
    const std::optional<QString>& concealed() const { return m_concealed; }
    const std::optional<QString>& phone() const { return m_phone; }
    const std::optional<QString>& url() const { return m_url; }
    const std::optional<QString>& menu() const { return m_menu; }
    const std::optional<QString>& totp() const { return m_totp; }
    const std::optional<OnePuxSSOLoginValue>& ssoLogin() const { return m_ssoLogin; }
    const std::optional<OnePuxEmailValue>& email() const { return m_email; }
    const std::optional<OnePuxPostalAddressValue>& address() const { return m_address; }
    const std::optional<QString>& creditCardType() const { return m_creditCardType; }
    const std::optional<QString>& creditCardNumber() const { return m_creditCardNumber; }
    const std::optional<OnePuxSSHKey>& sshKey() const { return m_sshKey; }

    // The "date" or "monthYear" integer, -1 when absent (so a present -1 reads as absent here).
    qint64 dateValue() const { return m_date.value_or(-1); }
    qint64 monthYearValue() const { return m_monthYear.value_or(-1); }
    // The first present kind in the order string, concealed, phone, url, menu, totp, ssoLogin,
    // email, address, date, monthYear, creditCardType, creditCardNumber, sshKey; none without one.
    OnePuxSectionValueType valueType() const;

private:
    friend class OnePuxSectionField; // holds one by value
    OnePuxSectionFieldValue() = default;

    std::optional<QString> m_string;
    std::optional<QString> m_concealed;
    std::optional<QString> m_phone;
    std::optional<QString> m_url;
    std::optional<QString> m_menu;
    std::optional<QString> m_totp;
    std::optional<OnePuxSSOLoginValue> m_ssoLogin;
    std::optional<OnePuxEmailValue> m_email;
    std::optional<OnePuxPostalAddressValue> m_address;
    std::optional<QString> m_creditCardType;
    std::optional<QString> m_creditCardNumber;
    std::optional<OnePuxSSHKey> m_sshKey;
    std::optional<qint64> m_date;
    std::optional<qint64> m_monthYear;
};
