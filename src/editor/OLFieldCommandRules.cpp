/*
 * Works out where moved fields land, supplies label texts and their fallbacks, and packs dragged
 * rows into bytes and back. The two index functions are inverses, and the encoder and decoder must
 * agree on marker, stream version and field order.
 */
#include "editor/OLFieldCommandRules.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("OLEntryViewController", text);
}
// Marks the row data, so that data from elsewhere is told apart.
constexpr quint32 RowIndexesMagic = 0x4f4c5249; // "OLRI"
} // namespace

int OLFieldCommandRules::movedIndex(int from, int dropRow) {
    // Taking the field out shifts the rows below it up by one: from 1 dropped above 4 ends at 3,
    // while from 3 dropped above 1 ends at 1.
    return dropRow > from ? dropRow - 1 : dropRow;
}

int OLFieldCommandRules::restoringDropRow(int former, int current) {
    // Undoes movedIndex(): to return from 1 to 3 the drop row is 4, since movedIndex(1, 4) is 3;
    // from 3 back to 1 it is simply 1.
    return former > current ? former + 1 : former;
}

QString OLFieldCommandRules::addMenuTitle(const QString& labelName) {
    return labelName.isEmpty() ? tr("Untitled") : labelName;
}

QString OLFieldCommandRules::undoNameSubject(const QString& labelName) {
    return labelName.isEmpty() ? tr("Field") : labelName;
}

QString OLFieldCommandRules::trimmedLabelName(const QString& name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    const auto blank = [&name](qsizetype i) { return name.at(i) == u' ' || name.at(i) == u'\t'; };
    while (begin < end && blank(begin))
        ++begin;
    // For a name of blanks only, the first loop has already brought begin up to end, so this one
    // does not run and the result is empty.
    while (end > begin && blank(end - 1))
        --end;
    return name.mid(begin, end - begin);
}

std::optional<QString> OLFieldCommandRules::newLabelError(const QString& trimmedName, int modePosition) {
    // The name is checked first, so its error shows when both are lacking; mode position 0 is a
    // valid choice.
    if (trimmedName.isEmpty())
        return tr("Enter a name for the new label.");
    if (modePosition < 0)
        return tr("Choose a mode for the new label.");
    return std::nullopt;
}

QByteArray OLFieldCommandRules::encodeRowIndexes(const DraggedRows& dragged) {
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << RowIndexesMagic << dragged.source << dragged.rows;
    return data;
}

std::optional<OLFieldCommandRules::DraggedRows> OLFieldCommandRules::decodeRowIndexes(const QByteArray& data) {
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    DraggedRows dragged;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != RowIndexesMagic)
        return std::nullopt;
    stream >> dragged.source >> dragged.rows;
    // Leftover bytes are refused as well as short data, so only an exact encoding is accepted.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return dragged;
}
