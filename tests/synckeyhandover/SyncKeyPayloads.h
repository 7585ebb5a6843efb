#pragma once

#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"

#include <QStringList>
#include <QtGlobal>

// The two QR strings of one real encryption of a fixed sync key under a fixed master password,
// made once per test program (with a cheap key derivation).
namespace SyncKeyPayloads {

inline const QString Password = QStringLiteral("hand-over password");

inline QByteArray syncKey() {
    return QByteArray::fromHex("5a1fe0c2d4b6987a6c5e4f3a2b1c0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c");
}

inline const QStringList& halves() {
    static const QStringList strings = [] {
        MVSessionSyncKeyCryptInfo::setIterationsForTesting(1000);
        MVSessionSyncKeyCryptInfo info;
        info.setVersion(MVSessionSyncKeyCryptInfo::kMVSessionSyncCryptInfoVersionNumber);
        info.setKey(Password);
        info.setDecryptedSyncKeyData(syncKey());
        if (!info.encrypt() || info.qrURLStrings().size() != 2)
            qFatal("the sync key could not be encrypted");
        return info.qrURLStrings();
    }();
    return strings;
}

} // namespace SyncKeyPayloads
