#pragma once

#include "import/ImportOperationBase.h"

#include <initializer_list>

class DashlaneExport;

// Imports one Dashlane JSON export. The file is decoded whole before anything is written;
// then every record of its thirteen lists becomes one entry, in a category named by the kind
// of record, all in one transaction. A file that does not decode is reported with the
// loader's own error.
class OLDashlaneImportOperation : public ImportOperationBase {
public:
    static constexpr int StatisticsAction = 120;

    explicit OLDashlaneImportOperation(const QUrl& importURL);

    QString operationName() const override;
    QUrl importURL() const { return fileURL(); }

    // A field of the label found or made by `name` alone, which brings its own mode and masking.
    static DMFieldPtr fieldForValue(const QString& value, const QString& name);

protected:
    void importFile() override;

private:
    struct LabelledText {
        const char* label; // looked up in the string table unless `fixed`
        QString text;
        bool fixed = false;
    };
    // Saves one entry of the non-empty texts, in order.
    void saveTypedEntry(const DMCategoryPtr& category, const QString& name, std::initializer_list<LabelledText> fields);
    void importExport(const DashlaneExport& data);
};
