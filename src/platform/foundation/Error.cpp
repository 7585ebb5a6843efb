/*
 * Builds, prints, compares and hands out error values. Whether a value is an error depends on its
 * domain alone, so one with an empty domain prints as "no error" whatever its code.
 */
#include "platform/foundation/Error.h"

Error::Error(QString domain, int code, QString localizedDescription, QString failureReason, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_localizedDescription(std::move(localizedDescription)),
      m_failureReason(std::move(failureReason)), m_userInfo(std::move(userInfo)) {}

QString Error::toString() const {
    if (!isError())
        return QStringLiteral("no error");
    // Domain "disk", code 5, description "Read failed" and reason "timeout" give "disk (5): Read
    // failed: timeout".
    QString text = QStringLiteral("%1 (%2): %3").arg(m_domain).arg(m_code).arg(m_localizedDescription);
    if (!m_failureReason.isEmpty())
        text += QStringLiteral(": ") + m_failureReason;
    return text;
}

bool Error::operator==(const Error& other) const {
    return m_domain == other.m_domain && m_code == other.m_code &&
           m_localizedDescription == other.m_localizedDescription && m_failureReason == other.m_failureReason &&
           m_userInfo == other.m_userInfo;
}

bool Error::set(Error* out, const Error& error) {
    if (out)
        *out = error;
    return false;
}
