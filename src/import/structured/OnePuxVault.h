#pragma once

#include "import/structured/OnePuxItem.h"
#include "import/structured/OnePuxVaultAttributes.h"

#include <QList>

class JsonObjectReader;

// One vault of an account, with its items in file order.
class OnePuxVault {
public:
    static OnePuxVault fromJson(const JsonObjectReader& in);

    const OnePuxVaultAttributes& attributes() const { return m_attributes; }
    const QList<OnePuxItem>& items() const { return m_items; }

private:
    OnePuxVault() = default;

    OnePuxVaultAttributes m_attributes;
    QList<OnePuxItem> m_items;
};
