#pragma once

#include "import/MVCSVProcessorDelegate.h"

#include <QList>
#include <QString>

#include <utility>

// Tells the kind of each column of a header by the column's name, from a table of known
// names; a name not in the table (or a null cell) is of the `other` kind.
class CSVColumnKinds {
public:
    CSVColumnKinds(QList<std::pair<QString, int>> names, Qt::CaseSensitivity caseSensitivity, int other);

    int kindOf(const CSVCell& name) const;
    QList<int> kindsOf(const CSVRow& header) const;
    // The index of the last column of that kind, -1 when none.
    static qsizetype lastIndexOf(const QList<int>& kinds, int kind);

private:
    QList<std::pair<QString, int>> m_names;
    Qt::CaseSensitivity m_caseSensitivity;
    int m_other;
};
