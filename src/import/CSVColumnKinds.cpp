/*
 * Maps header cells to kinds by a linear search through the table of names, one result per cell,
 * so positions in the list equal column indexes.
 */
#include "import/CSVColumnKinds.h"

CSVColumnKinds::CSVColumnKinds(QList<std::pair<QString, int>> names, Qt::CaseSensitivity caseSensitivity, int other)
    : m_names(std::move(names)), m_caseSensitivity(caseSensitivity), m_other(other) {}

int CSVColumnKinds::kindOf(const CSVCell& name) const {
    // The first matching table entry wins, so the order matters when two names differ only in case
    // and case is ignored.
    if (name)
        for (const auto& [text, kind] : m_names)
            if (name->compare(text, m_caseSensitivity) == 0)
                return kind;
    return m_other;
}

QList<int> CSVColumnKinds::kindsOf(const CSVRow& header) const {
    QList<int> kinds;
    kinds.reserve(header.size());
    for (const CSVCell& cell : header)
        kinds << kindOf(cell);
    return kinds;
}

qsizetype CSVColumnKinds::lastIndexOf(const QList<int>& kinds, int kind) {
    return kinds.lastIndexOf(kind);
}
