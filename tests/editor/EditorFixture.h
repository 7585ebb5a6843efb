#pragma once

#include "platform/datamodel/DMEntry.h"
#include "editor/OLEditingViewControllerDelegate.h"

#include <QDateTime>
#include <QStringList>

// The RFC 6238 seeds ("12345678901234567890" repeated to each hash's key length), in Base32.
// Inline, so that they are made before the tests' own tables built from them.
inline const QString kRfcSha1Secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
inline const QString kRfcSha256Secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA");
inline const QString kRfcSha512Secret = QStringLiteral(
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA");

QDateTime utcSeconds(qint64 seconds);
// A field with a label of that name, mode and masking, found or made.
DMFieldPtr makeField(const QString& label, int mode, bool masked, const QString& value);
// A saved entry "Bank" with, in order: Username, Password (masked), PIN (masked), Website and
// a one-time-password field over the RFC SHA1 seed.
DMEntryPtr makeBankEntry();

// Records what an editor tells its owner.
class RecordingEditorOwner : public OLEditingViewControllerDelegate {
public:
    void editingViewControllerDidUpdateEntry(OLEditingViewController*, const DMEntryPtr&) override { ++updates; }
    void editingViewControllerDidFinishSavingEntry(OLEditingViewController*, const DMEntryPtr&) override { ++finishes; }
    int updates = 0;
    int finishes = 0;
};

// Counts the saves of one record (its modification notices).
class SaveCounter {
public:
    explicit SaveCounter(const void* record);
    ~SaveCounter();
    int count() const { return m_count; }

private:
    quint64 m_token;
    int m_count = 0;
};
