#pragma once

#include "import/ImportOperationBase.h"

#include <QHash>

#include <optional>

class PasswordBossExport;
class PasswordBossFolder;
class PasswordBossItem;

// Imports one Password Boss JSON export: every folder becomes a category named by its folder
// path ("Top/Inner"), every item an entry whose fields come from its identifiers. The file is
// decoded whole first; a file that does not decode is reported with the loader's own error.
// No statistics action is reported.
class OLPasswordBossImportOperation : public ImportOperationBase {
public:
    explicit OLPasswordBossImportOperation(const QUrl& importURL);

    QString operationName() const override;
    QUrl importURL() const { return fileURL(); }

    // The label name of an identifiers key; none for the keys that give no field.
    static std::optional<QString> labelNameForKey(const QString& key);

protected:
    void importFile() override;

private:
    // The folder path of `folder`, top-level folder first; throws for a parent that no folder
    // has, and for a chain of parents that comes back to a folder on the path.
    static QString folderPath(const PasswordBossFolder& folder, const QList<PasswordBossFolder>& folders);
    void importItem(const PasswordBossItem& item, const QHash<QString, QString>& folderPaths);
};
