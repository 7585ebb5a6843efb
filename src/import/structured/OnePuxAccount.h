/*
 * Keeps an account's attributes and vaults together by value. The default constructor is private,
 * so other code gets a filled record from fromJson() and reads it through const accessors.
 */
#pragma once

#include "import/structured/OnePuxAccountAttributes.h"
#include "import/structured/OnePuxVault.h"

#include <QList>

class JsonObjectReader;

// One exported account, with its vaults in file order.
class OnePuxAccount {
public:
    static OnePuxAccount fromJson(const JsonObjectReader& in);

    const OnePuxAccountAttributes& attributes() const { return m_attributes; }
    const QList<OnePuxVault>& vaults() const { return m_vaults; }

private:
    OnePuxAccount() = default;

    OnePuxAccountAttributes m_attributes;
    QList<OnePuxVault> m_vaults;
};
