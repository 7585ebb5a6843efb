/*
 * Builds the records the editor tests work on and counts their saves. makeBankEntry puts fields
 * from makeField into one saved entry, and a SaveCounter listens on the default notification
 * center for one record's modification notices as long as it lives.
 */
#include "EditorFixture.h"

#include "platform/datamodel/DMNotifications.h"
#include "platform/foundation/NotificationCenter.h"

QDateTime utcSeconds(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

DMFieldPtr makeField(const QString& label, int mode, bool masked, const QString& value) {
    auto field = DMFieldPtr::create(DMType::findOrCreateTypeWithName(label, mode, masked));
    field->setValue(value);
    return field;
}

DMEntryPtr makeBankEntry() {
    auto entry = DMEntryPtr::create();
    entry->setName(QStringLiteral("Bank"));
    entry->addFieldObject(makeField(QStringLiteral("Username"), DMModePlainText, false, QStringLiteral("ann")));
    entry->addFieldObject(makeField(QStringLiteral("Password"), DMModePasswordMode, true, QStringLiteral("hunter2")));
    entry->addFieldObject(makeField(QStringLiteral("PIN"), DMModePINMode, true, QStringLiteral("1234")));
    entry->addFieldObject(makeField(QStringLiteral("Website"), DMModeURLMode, false, QStringLiteral("example.com")));
    entry->addFieldObject(makeField(QStringLiteral("2-Step Code"), DMModeTOTPMode, false, kRfcSha1Secret));
    // Saved only after the last field is added, so a SaveCounter created on the returned entry
    // starts at 0.
    entry->save();
    return entry;
}

SaveCounter::SaveCounter(const void* record) {
    // The callback captures this, so a counter must not be copied or moved, and the destructor has
    // to remove the observer before m_count goes away.
    m_token = NotificationCenter::defaultCenter().addObserver(DataModelModifiedNotificationName, record, nullptr,
                                                              [this](const Notification&) { ++m_count; });
}

SaveCounter::~SaveCounter() {
    NotificationCenter::defaultCenter().removeObserver(m_token);
}
