#include "OLCSVExportOperation.h"

#include "DMCategory.h"
#include "DataModelException.h"
#include "ExportFile.h"
#include "KeyloftCSVFormat.h"
#include "Logging.h"

#include <QHash>

#include <vector>

namespace {

// The error of a file that cannot be made or written; never holds a value.
struct FileFailure {
    QString reason;
};

QStringList labelNames() {
    QStringList names;
    for (const DMTypePtr& type : DMType::getTypesAlphabeticalSort())
        names << type->name();
    return names;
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

    const QStringList header = headerCells(labelNames());
    const QStringList columns = header.mid(5); // the label columns, then "Note Entry"
    const QString untitled = escapeForCSV(UntitledLabel);
    writeLine(header);

    const auto writeText = [&](const QByteArray& text) {
        if (!file.write(text))
            throw FileFailure{tr("The export file at %1 cannot be written: %2").arg(where, file.errorString())};
    };
    // Each column name has one list of values (two labels of one name share it).
    QHash<QString, qsizetype> columnIndex;
    std::vector<qsizetype> slotOfColumn;
    for (const QString& column : columns)
        slotOfColumn.push_back(*columnIndex.insert(column, columnIndex.value(column, columnIndex.size())));
    // Escaped labels, by label.
    QHash<QString, QString> escaped;
    std::vector<QStringList> values(size_t(columns.size()));
    forEachEntry(
        [&](const Record& entry) {
            for (QStringList& list : values)
                list.clear();
            for (const Field& field : entry.fields) {
                QString column = NoteEntryColumn;
                if (!entry.note) {
                    auto label = escaped.constFind(field.label);
                    if (label == escaped.cend())
                        label = escaped.insert(field.label,
                                               field.label.isEmpty() ? untitled : escapeForCSV(field.label));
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
