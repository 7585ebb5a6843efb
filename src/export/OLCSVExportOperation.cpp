#include "OLCSVExportOperation.h"

#include "DMCategory.h"
#include "DataModelException.h"
#include "ExportFile.h"
#include "KeyloftCSVFormat.h"
#include "Logging.h"

#include <QHash>
#include <QMap>

namespace {

// The error of a file that cannot be made or written; never holds a value.
struct FileFailure {
    QString reason;
};

// The label cells of one entry, by column, before joining.
using RowValues = QMap<QString, QStringList>;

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
    writeLine(header);

    forEachEntry([&](const DMEntryPtr& entry) {
        RowValues values;
        for (const DMFieldPtr& field : entry->fields()) {
            QString column = NoteEntryColumn;
            if (!entry->isNote()) {
                // A field without a label is written under "Untitled", as a label without a name.
                const QString header =
                    field->type() ? labels.value(field->type()->key()) : labelHeaders({LabelColumn{}}).first();
                if (header.isEmpty())
                    continue; // a label made after the header was written has no column
                column = escapeForCSV(header);
            }
            values[column] << field->value();
        }
        const DMCategoryPtr category = entry->category();
        QStringList cells{escapeForCSV(entry->name()), escapeForCSV(entry->image()),
                          escapeForCSV(category ? category->name() : QString()),
                          escapeForCSV(category ? category->image() : QString()),
                          entry->isFavorite() ? QStringLiteral("1") : QStringLiteral("0")};
        // Values of a label without a column (made after the header was written) are left out.
        for (const QString& column : columns)
            cells << escapeForCSV(joinValues(values.value(column), m_orlithCSV));
        writeLine(cells);
    });
    if (!file.commit())
        throw FileFailure{tr("The export file at %1 cannot be written: %2").arg(where, file.errorString())};
    setEntries(std::nullopt); // the caller's list is released with the run
}
