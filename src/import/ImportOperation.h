#pragma once

#include "import/CSVImportOperation.h"
#include "platform/datamodel/DMType.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>

// Imports a file of the application's own CSV format, as Keyloft CSV (label cells may hold
// several "|" separated values) or as plain CSV (every cell one value). Each data record
// becomes one entry or note in the category its Category cell names; the header's other
// columns name labels, found or created by name. Icon cells are applied only when the icon
// manifest lists them.
class ImportOperation : public CSVImportOperation {
public:
    static constexpr int KeyloftCSVStatisticsAction = 78;
    static constexpr int PlainCSVStatisticsAction = 81;

    // `document` is kept for the caller's sake; the run does not use it.
    ImportOperation(const QUrl& fileURL, QObject* document);

    bool useKeyloftCSV() const { return m_useKeyloftCSV; }
    void setUseKeyloftCSV(bool on);
    QString innerFieldSeparator() const { return m_innerFieldSeparator; }
    QObject* document() const { return m_document; }

    QString operationName() const override;

    // The icon manifest: a property list whose OLIconFilesKey array lists the usable icon
    // names. Read from the application's resources unless a test points elsewhere.
    static QString defaultIconManifestPath();
    void setIconManifestPath(const QString& path) { m_iconManifestPath = path; }
    // Loaded by the run; none when the manifest could not be read.
    const std::optional<QSet<QString>>& icons() const { return m_icons; }

    static std::optional<QStringList> parseStringForInnerFields(const QString& cell);

protected:
    void importFile() override;
    int statisticsAction() const override;

    void processorStarted(MVCSVProcessor* processor) override;
    void processorDidReadHeader(MVCSVProcessor* processor, const CSVRow& header) override;
    void processorDidReadRow(MVCSVProcessor* processor, const CSVRow& row) override;

private:
    // A reserved column: its position (-1 when absent) and whether the header or the
    // current row has it.
    struct Column {
        qint64 index = -1;
        bool present = false;
    };
    enum ReservedColumn { Entry, Category, NoteEntry, EntryIcon, CategoryIcon, Favorite, ReservedCount };

    void loadIcons();
    bool isReservedPosition(qsizetype index) const;
    CSVCell cell(ReservedColumn column) const;
    bool listedIcon(const CSVCell& name) const;

    QPointer<QObject> m_document;
    bool m_useKeyloftCSV = true;
    QString m_innerFieldSeparator;
    QString m_iconManifestPath;
    std::optional<QSet<QString>> m_icons;

    CSVRow m_headerRow;
    CSVRow m_currentRow;
    QHash<QString, DMTypePtr> m_labels;
    qint64 m_currentRowNumber = 0;
    Column m_columns[ReservedCount];
};
