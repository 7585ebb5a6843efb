#include "export/OLCSVExportOperation.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DataModelException.h"
#include "export/ExportFile.h"
#include "platform/datamodel/KeyloftCSVFormat.h"
#include "platform/foundation/Logging.h"

#include <QHash>

#include <vector>

namespace {

// The error of a file that cannot be made or written; never holds a value.
struct FileFailure {
    QString reason;
};

// The label columns: every label's header text by the label's key. Labels that share a name
// get texts of their own, so that each column holds only its own label's values.
QHash<QString, QString> labelColumns() {
    const QList<DMTypePtr> types = DMType::getTypesAlphabeticalSort();
    QList<KeyloftCSVFormat::LabelColumn> labels;
    for (const DMTypePtr& type : types)
        labels << KeyloftCSVFormat::LabelColumn{type->name(), type->mode(), type->isMasked()};
    const QStringList headers = KeyloftCSVFormat::labelHeaders(labels);
    QHash<QString, QString> columns;
    for (qsizetype i = 0; i < types.size(); ++i)
        columns.insert(types.at(i)->key(), headers.at(i));
    return columns;
}

} // namespace

void OLCSVExportOperation::main() {
    tellStarted(Delivery::Posted);
    try {
        writeFile();
    } catch (const FileFailure& failure) {
        tellFailed(ExportException(ExportException::ExportFailed, failure.reason), Delivery::Posted);
        return;
    } catch (const DataModelException& exception) {
        qCWarning(lcExport) << "An unexpected error occurred:" << exception.reason();
        tellFailed(ExportException(ExportException::ExportFailed, exception.reason()), Delivery::Posted);
        return;
    } catch (const std::exception& exception) {
        qCWarning(lcExport) << "An unexpected error occurred:" << exception.what();
        tellFailed(ExportException(ExportException::ExportFailed, QString::fromUtf8(exception.what())),
                   Delivery::Posted);
        return;
    }
    reportStatistics(m_orlithCSV ? KeyloftCSVStatisticsAction : PlainCSVStatisticsAction);
    tellCompleted(Delivery::Posted);
}

void OLCSVExportOperation::writeFile() {
    using namespace KeyloftCSVFormat;
    const QString where = exportURL().toDisplayString(QUrl::PreferLocalFile);
    ExportFile file(exportPath());
    if (!file.open())
        throw FileFailure{tr("The export file cannot be created or opened at %1: %2").arg(where, file.errorString())};
    auto writeLine = [&](const QStringList& cells) {
        if (!file.write(cells.join(u',') + u'\n'))
            throw FileFailure{tr("The export file at %1 cannot be written: %2").arg(where, file.errorString())};
    };

    const QHash<QString, QString> labels = labelColumns();
    QStringList names = labels.values();
    names.removeDuplicates();
    names.sort(); // a fixed order among names that compare equal
    const QStringList header = headerCells(names);
    const QStringList columns = header.mid(5); // the label columns, then "Note Entry"
    // A field without a label is written under "Untitled", as a label without a name.
    const QString untitled = escapeForCSV(labelHeaders({LabelColumn{}}).first());
    writeLine(header);

    const auto writeText = [&](const QByteArray& text) {
        if (!file.write(text))
            throw FileFailure{tr("The export file at %1 cannot be written: %2").arg(where, file.errorString())};
    };
    // Each column has one list of values.
    QHash<QString, qsizetype> columnIndex;
    std::vector<qsizetype> slotOfColumn;
    for (const QString& column : columns)
        slotOfColumn.push_back(*columnIndex.insert(column, columnIndex.value(column, columnIndex.size())));
    // Escaped column headers, by label key.
    QHash<QString, QString> escaped;
    std::vector<QStringList> values(size_t(columns.size()));
    forEachEntry(
        [&](const Record& entry) {
            for (QStringList& list : values)
                list.clear();
            for (const Field& field : entry.fields) {
                QString column = NoteEntryColumn;
                if (!entry.note) {
                    auto label = escaped.constFind(field.labelKey);
                    if (label == escaped.cend()) {
                        const QString text = labels.value(field.labelKey);
                        label = escaped.insert(field.labelKey, field.labelKey.isEmpty() ? untitled
                                                               : text.isEmpty()         ? QString()
                                                                                        : escapeForCSV(text));
                    }
                    column = *label;
                }
                // Values of a label without a column (made after the header was written) are left out.
                const auto index = columnIndex.constFind(column);
                if (index != columnIndex.cend())
                    values[size_t(*index)] << field.value;
            }
            QStringList cells{escapeForCSV(entry.name), escapeForCSV(entry.image), escapeForCSV(entry.categoryName),
                              escapeForCSV(entry.categoryImage),
                              entry.favorite ? QStringLiteral("1") : QStringLiteral("0")};
            for (const qsizetype slot : slotOfColumn) {
                const QStringList& list = values[size_t(slot)];
                cells << (list.isEmpty() ? QString() : escapeForCSV(joinValues(list, m_orlithCSV)));
            }
            return cells.join(u',') + u'\n';
        },
        writeText);
    if (!file.commit())
        throw FileFailure{tr("The export file at %1 cannot be written: %2").arg(where, file.errorString())};
    setEntries(std::nullopt); // the caller's list is released with the run
}
