/*
 * Keeps the reason both as a QString and as the std::string whose buffer `what()` hands out.
 */
#include "import/ISDataFormatException.h"

ISDataFormatException::ISDataFormatException(QString reason, QVariantMap userInfo)
    : m_reason(std::move(reason)), m_userInfo(std::move(userInfo)), m_what(m_reason.toStdString()) {}
