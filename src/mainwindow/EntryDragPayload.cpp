/*
 * Packs index and key pairs into bytes and turns them back into records in three steps. encode()
 * writes a header and the pairs, decode() reads the same fields in the same order and widths, and
 * resolve() looks its result up in a list. The last two are all or nothing: one bad item rejects
 * the whole drag.
 */
#include "mainwindow/EntryDragPayload.h"

#include <QDataStream>
#include <QIODevice>

namespace {
constexpr quint32 kMagic = 0x4b4c4452; // "KLDR"
constexpr quint16 kFormat = 1;
constexpr quint32 kMaxItems = 1u << 20;
} // namespace

QByteArray EntryDragPayload::encode(const QList<Item>& items) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << kFormat << quint32(items.size());
    for (const Item& item : items)
        out << qint32(item.index) << item.key;
    return bytes;
}

std::optional<QList<EntryDragPayload::Item>> EntryDragPayload::decode(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, count = 0;
    quint16 format = 0;
    in >> magic >> format >> count;
    // An empty list encodes but does not decode. The count is checked here so that a damaged one
    // cannot drive the loop below.
    if (in.status() != QDataStream::Ok || magic != kMagic || format != kFormat || count == 0 || count > kMaxItems)
        return std::nullopt;
    QList<Item> items;
    for (quint32 i = 0; i < count; ++i) {
        qint32 index = -1;
        QString key;
        in >> index >> key;
        if (in.status() != QDataStream::Ok || key.isEmpty())
            return std::nullopt;
        items.append({index, key});
    }
    if (!in.atEnd())
        return std::nullopt;
    return items;
}

std::optional<QList<DMEntryPtr>> EntryDragPayload::resolve(const QList<Item>& items, const QList<DMEntryPtr>& list) {
    QList<DMEntryPtr> found;
    for (const Item& item : items) {
        // An index past the end rejects the drag, even when the key still stands at a lower index.
        if (item.index < 0 || item.index >= list.size())
            return std::nullopt;
        DMEntryPtr entry = list.at(item.index);
        // The index is a first guess: an entry dragged from 2 and now at 5 is found by the scan.
        if (!entry || entry->key() != item.key) {
            entry.reset();
            for (const DMEntryPtr& candidate : list)
                if (candidate && candidate->key() == item.key)
                    entry = candidate;
        }
        if (!entry)
            return std::nullopt;
        found.append(entry);
    }
    return found;
}
