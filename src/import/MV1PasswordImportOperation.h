#pragma once

#include "import/VendorCSVImportOperation.h"

#include <QHash>
#include <QSet>

// Imports the CSV export of 1Password by its header: the Title column names the entry, the
// Type column its category, the Favorite column marks favourites, an item the Archived column
// marks gets an "Archived" field, and every other
// column gives fields of a label named after it (a few known names get a fixed label with a
// suitable mode). A reader failure reaches the delegate as the reader's own error.
class MV1PasswordImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 91;
    static inline const QString InvalidColumnCountException =
        QStringLiteral("MV1PasswordImportExceptionInvalidColumnCount");

    explicit MV1PasswordImportOperation(const QUrl& fileURL);

    QString operationName() const override;

    struct LabelRule {
        QString name; // the label's name, before localisation
        int mode;
        bool masked;
        bool localized;
    };
    // The label that the values of a column of this name get.
    static LabelRule labelRuleForColumn(const QString& columnName);

protected:
    void startFile() override;
    void readHeader(const CSVRow& header) override;
    void readRow(const CSVRow& row) override;

private:
    bool isDroppedColumn(qsizetype index) const;

    qsizetype m_entryColumnIndex = -1;
    qsizetype m_categoryColumnIndex = -1;
    qsizetype m_favoriteColumnIndex = -1;
    qsizetype m_archivedColumnIndex = -1;
    QSet<qsizetype> m_columnsToExclude;
    CSVRow m_headerRow;
    QHash<QString, DMTypePtr> m_labels; // by the column's name
    ImportCategory m_defaultCategory;
};
