/*
 * Joins name and reason into the stored text that what() points into.
 */
#include "platform/datamodel/DataModelException.h"

DataModelException::DataModelException(QString name, QString reason)
    : m_name(std::move(name)), m_reason(std::move(reason)),
      m_what((m_name + QStringLiteral(": ") + m_reason).toStdString()) {}
