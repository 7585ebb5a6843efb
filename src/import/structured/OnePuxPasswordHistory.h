#pragma once

#include <QString>
#include <QtGlobal>

class JsonObjectReader;

// One earlier password of an item (an element of the details' "passwordHistory").
class OnePuxPasswordHistory {
public:
    static OnePuxPasswordHistory fromJson(const JsonObjectReader& in);

    const QString& value() const { return m_value; }
    qint64 time() const { return m_time; }

private:
    OnePuxPasswordHistory() = default;

    QString m_value;
    qint64 m_time = 0;
};
