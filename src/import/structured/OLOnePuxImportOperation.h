#pragma once

#include "import/ImportOperationBase.h"
#include "import/structured/ZipArchiveExtractor.h"

// Imports one 1PUX archive: unpacks it into a new owner-only folder (named by a UUID) inside
// the owner-only unpacking folder in Application Support, decodes "export.attributes" and "export.data", files every
// item as an entry in the category of its category code, all in one transaction, and removes the folder at the end
// whatever the outcome. A member that does not decode fails the import with the loader's own
// error; the statistics action is reported at the start of every run.
class OLOnePuxImportOperation : public ImportOperationBase {
public:
    static constexpr int StatisticsAction = 121;

    explicit OLOnePuxImportOperation(const QUrl& importURL);

    QString operationName() const override;
    QUrl importURL() const { return fileURL(); }
    // Set by the run: the unpacking folder and its "files" folder.
    QUrl unzipURL() const { return m_unzipURL; }
    QUrl archiveFilesURL() const { return m_archiveFilesURL; }

    // What the unpacking may write at most.
    void setArchiveLimits(const ZipArchiveExtractor::Limits& limits) { m_limits = limits; }

    void main() override;

    // Where archives are unpacked, one folder per run; what a killed run left there is removed
    // at the next start and before the next import.
    static QString unpackingFolderPath();
    static void removeLeftovers();

    static QString localizedNameForCategoryType(qint64 code);
    static QString iconNameForCategoryType(qint64 code);
    // The leading integer of a category code: optional white space and sign, then digits; 0
    // without digits.
    static qint64 categoryCodeValue(const QString& categoryUuid);

protected:
    void importFile() override;

private:
    void dispatchError(const Error& error, bool performCleanup);
    void cleanUpFiles();
    void importItems(const class OnePuxExportData& data);

    QUrl m_unzipURL;
    QUrl m_archiveFilesURL;
    ZipArchiveExtractor::Limits m_limits;
};
