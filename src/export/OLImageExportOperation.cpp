/*
 * Exports attachments as a zip archive: it builds a tree of category, entry and file in a private
 * staging folder, archives it there and copies the archive to the destination through ExportFile.
 * main() drives the steps: clear old staging folders, make a new one, writeTree(), deliver(). Runs
 * finish in cleanupURLsAndCompleteOperationWithError(), which removes the staging folder and sends
 * the closing delegate message, so callers return right after it. Helpers report through an Error
 * pointer, while exceptions from building or delivering are caught in main().
 */
#include "export/OLImageExportOperation.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DataModelException.h"
#include "export/ExportFile.h"
#include "export/ExportFileNames.h"
#include "platform/foundation/Logging.h"
#include "export/ZipArchiveWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <stdlib.h>

namespace {
// The execute bit is what lets the owner enter the folder and create items in it.
constexpr QFileDevice::Permissions OwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Failures of the file system while the tree is built, archived, delivered or removed.
const QString FileErrorDomain = QStringLiteral("ImageExportFileErrorDomain");

Error fileSystemError(const QString& description, const QString& path) {
    return Error(FileErrorDomain, 0, description, path);
}

Error folderError(const QString& path) {
    return fileSystemError(
        QCoreApplication::translate("OLImageExportOperation", "The folder %1 could not be created.").arg(path), path);
}

// Removes a file, a folder with everything in it, or a link (never what it points to).
bool removeItem(const QString& path, Error* error) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too. Nothing
    // at the path counts as success.
    if (!info.exists() && !info.isSymLink())
        return true;
    // isDir() is also true for a link to a folder, so links are sorted out first and go to
    // QFile::remove(), which deletes just the link.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        return Error::set(
            error,
            fileSystemError(
                QCoreApplication::translate("OLImageExportOperation", "The item at %1 could not be removed.").arg(path),
                path));
    return true;
}

// Makes `name` inside `parent`, readable by the owner alone; an existing folder is kept.
bool makeFolder(const QString& parent, const QString& name, Error* error) {
    const QString path = QDir(parent).filePath(name);
    const QFileInfo info(path);
    // Entries of one category share its folder, so finding it already there is normal. A link is
    // not accepted in its place: mkdir then fails on the taken name and the tree is not built
    // through the link.
    if (info.isDir() && !info.isSymLink())
        return true;
    if (!QDir(parent).mkdir(name, OwnerOnlyFolder))
        return Error::set(error, folderError(path));
    return true;
}

// The root must be new and ours: a folder someone else made there in the meantime fails the run.
bool makeRoot(const QString& root, Error* error) {
    if (!QDir().mkdir(root, OwnerOnlyFolder))
        return Error::set(error, folderError(root));
    return true;
}

// Used both to name new staging folders and to find old ones in removeLeftovers(). Whatever
// matches it in the staging parent is deleted at the next run, and folders under a changed prefix
// would no longer be found.
const QString StagingPrefix = QStringLiteral("Keyloft Images-");

// A new folder of our own below `parent`, made by mkdtemp: nobody else can have made it first.
QString makeStagingFolder(const QString& parent, Error* error) {
    // mkpath() makes the missing ancestors with default permissions; only the last folder is made
    // for the owner alone.
    if (!QFileInfo(parent).isDir() &&
        !(QDir().mkpath(QFileInfo(parent).absolutePath()) && QDir().mkdir(parent, OwnerOnlyFolder))) {
        Error::set(error, folderError(parent));
        return {};
    }
    // mkdtemp() replaces the six X characters in place, so it needs this writable buffer, and the
    // real path is read back from it afterwards.
    QByteArray path = QFile::encodeName(QDir(parent).filePath(StagingPrefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(path.data())) {
        Error::set(error, folderError(QFile::decodeName(path)));
        return {};
    }
    return QFile::decodeName(path);
}

QString componentOr(const QString& name, const QString& fallback) {
    // Only an empty result takes the fallback. A name such as "/" becomes "_" and is kept.
    const QString safe = ExportFileNames::component(name);
    return safe.isEmpty() ? fallback : safe;
}
} // namespace

QString OLImageExportOperation::operationName() const {
    switch (type()) {
    case Favorites:
        return tr("Export Favorites Images");
    case SelectedEntries:
        return tr("Export Selected Entries Images");
    default:
        return tr("Export All Images");
    }
}

QString OLImageExportOperation::stagingParentPath() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

void OLImageExportOperation::removeLeftovers() {
    const QDir parent(stagingParentPath());
    // The System flag makes the listing include broken links, and Hidden the hidden items. A
    // failed removal is only logged, and the run goes on.
    for (const QFileInfo& item : parent.entryInfoList({StagingPrefix + u'*'}, QDir::AllEntries | QDir::System |
                                                                                  QDir::Hidden | QDir::NoDotAndDotDot))
        if (!removeItem(item.filePath(), nullptr))
            qCWarning(lcExport) << "A folder left by an earlier attachment export could not be removed";
}

void OLImageExportOperation::main() {
    // A tree left by an interrupted run is not archived with this one, nor left behind.
    removeLeftovers();
    Error error;
    const QString staging = makeStagingFolder(stagingParentPath(), &error);
    // There is no staging folder yet, so the cleanup gets an empty list of paths.
    if (staging.isEmpty())
        return cleanupURLsAndCompleteOperationWithError({}, error);
    const QString root = QDir(staging).filePath(RootFolderName);
    bool found = false;
    try {
        // Without a list the whole database is loaded and stored, because writeTree() dereferences
        // entries() unchecked.
        if (!entries())
            setEntries(DMEntry::getEntries());
        if (!writeTree(root, found, &error))
            return cleanupURLsAndCompleteOperationWithError({staging}, error);
    } catch (const DataModelException& exception) {
        return cleanupURLsAndCompleteOperationWithError(
            {staging}, Error(QStringLiteral("DataModelErrorDomain"), 0, exception.reason()));
    } catch (const std::exception& exception) {
        // Runs on the main thread: whatever fails is the export's error, never the process's end.
        qCWarning(lcExport) << "An unexpected error occurred:" << exception.what();
        return cleanupURLsAndCompleteOperationWithError({staging},
                                                        Error(FileErrorDomain, 0, QString::fromUtf8(exception.what())));
    }
    // Still false when no entry had attachments. The root folder was then never made, so there is
    // nothing to archive, and the run ends with its own error code.
    if (!found)
        return cleanupURLsAndCompleteOperationWithError(
            {staging}, Error(ErrorDomain, NoImagesErrorCode, tr("Keyloft found no images associated with the entries"),
                             tr("No images found to export")));
    try {
        // deliver() reports its own success or failure; only an exception leaves the report to the
        // handler below.
        deliver(root);
    } catch (const std::exception& exception) {
        qCWarning(lcExport) << "An unexpected error occurred:" << exception.what();
        cleanupURLsAndCompleteOperationWithError({staging},
                                                 Error(FileErrorDomain, 0, QString::fromUtf8(exception.what())));
    }
}

bool OLImageExportOperation::writeTree(const QString& root, bool& found, Error* error) {
    for (const DMEntryPtr& entry : *entries()) {
        entry->loadBase();
        entry->loadAssociations();
        if (entry->attachments().isEmpty())
            continue;
        // The root is made at the first entry that has attachments, not before, so a run without
        // any leaves it absent.
        if (!found && !makeRoot(root, error))
            return false;
        const DMCategoryPtr category = entry->category();
        const QString categoryName = componentOr(category ? category->name() : QString(), UntitledCategory);
        if (!makeFolder(root, categoryName, error))
            return false;
        const QString categoryFolder = QDir(root).filePath(categoryName);
        // Categories whose names come out equal share a folder, but entries do not: two entries
        // called "Mail" in one category become "Mail" and "Mail 1".
        const QString entryName =
            ExportFileNames::uniqueFolderName(categoryFolder, componentOr(entry->name(), UntitledEntry));
        if (!makeFolder(categoryFolder, entryName, error))
            return false;
        const QString entryFolder = QDir(categoryFolder).filePath(entryName);
        // Fresh records, so that each file's bytes are released once written.
        for (const DMFileAttachmentPtr& attachment : DMFileAttachment::attachmentsForEntry(entry->key())) {
            // writeNewFile() needs an unused name, so a second "a.txt" of the same entry becomes
            // "a 1.txt".
            const QString fileName =
                ExportFileNames::uniqueFileName(entryFolder, componentOr(attachment->filename(), UntitledAttachment));
            attachment->loadBinaryData();
            // A file that cannot be written is left out of the archive. The log names no
            // path: the names in it are the user's.
            if (!ExportFile::writeNewFile(QDir(entryFolder).filePath(fileName), attachment->data(), nullptr))
                qCWarning(lcExport) << "An attachment could not be written to the export folder";
        }
        // Tells later entries that the root exists; calling makeRoot() again would fail, since its
        // mkdir() refuses an existing folder.
        found = true;
    }
    return true;
}

void OLImageExportOperation::deliver(const QString& root) {
    // The archive is made with owner-only permissions beside the tree, in the staging folder.
    const QString staging = QFileInfo(root).absolutePath();
    QTemporaryFile archive(QDir(staging).filePath(RootFolderName + QStringLiteral("-XXXXXX.zip")));
    if (!archive.open())
        return cleanupURLsAndCompleteOperationWithError(
            {staging},
            fileSystemError(tr("The archive could not be created: %1").arg(archive.errorString()), archive.fileName()));
    // Closed so that ZipArchiveWriter can write to it by path. Automatic removal is switched off
    // because the archive lies in the staging folder and goes when that is removed.
    archive.close();
    archive.setAutoRemove(false);
    const QString archivePath = archive.fileName();
    Error error;
    if (!ZipArchiveWriter::writeArchive(root, archivePath, &error))
        return cleanupURLsAndCompleteOperationWithError({staging}, error);

    QFile source(archivePath);
    ExportFile destination(exportPath());
    bool copied = source.open(QIODevice::ReadOnly) && destination.open();
    // Copies in pieces of 64 KiB, so memory use does not grow with the archive. The first failed
    // write ends the loop.
    while (copied && !source.atEnd())
        copied = destination.write(source.read(64 * 1024));
    // commit() is reached only after every piece was accepted; otherwise the destination is
    // dropped uncommitted. A read error is reported in preference to a write error.
    if (!copied || !destination.commit())
        error = fileSystemError(
            tr("The archive could not be copied to %1: %2")
                .arg(exportURL().toDisplayString(QUrl::PreferLocalFile),
                     source.error() != QFileDevice::NoError ? source.errorString() : destination.errorString()),
            exportPath());
    // Closed before the cleanup deletes the staging folder that holds it.
    source.close();
    cleanupURLsAndCompleteOperationWithError({staging}, error);
}

void OLImageExportOperation::cleanupURLsAndCompleteOperationWithError(const QStringList& paths, Error error) {
    for (const QString& path : paths) {
        Error removal;
        // A failed removal becomes the result only when nothing failed earlier. An archive that
        // was copied but whose staging folder remains is thus reported as a failed export, while
        // an earlier error keeps its own message.
        if (!removeItem(path, &removal) && !error)
            error = removal;
    }
    if (!error) {
        tellCompleted(Delivery::Posted);
        return;
    }
    // The alert needs some text, so the description is tried first, then the failure reason, then
    // a fixed phrase.
    QString reason = error.localizedDescription();
    if (reason.isEmpty())
        reason = error.failureReason();
    if (reason.isEmpty())
        reason = tr("Unknown Reason");
    tellFailed(ExportException(ExportException::ImageExportFailed, reason), Delivery::Posted);
}
