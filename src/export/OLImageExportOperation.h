#pragma once

#include "platform/foundation/Error.h"
#include "export/OLExportOperation.h"

// Exports the file attachments of the entries (every file type, not only images) as one
// zip archive: they are copied into a folder tree "Keyloft Images/<category>/<entry>/<file>"
// inside a new owner-only staging folder (made with mkdtemp in the user's cache folder), the
// tree is archived there, the archive is delivered to the destination and the staging folder
// is removed. It runs on an operation queue's thread and posts its reports to the main thread;
// it sends no exportStarted.
class OLImageExportOperation : public OLExportOperation {
    Q_DECLARE_TR_FUNCTIONS(OLImageExportOperation)
public:
    static inline const QString ErrorDomain = QStringLiteral("kImageExporterErrorDomain");
    static constexpr int NoImagesErrorCode = 1;
    static inline const QString RootFolderName = QStringLiteral("Keyloft Images");
    static inline const QString UntitledCategory = QStringLiteral("Untitled Category");
    static inline const QString UntitledEntry = QStringLiteral("Untitled Entry");
    static inline const QString UntitledAttachment = QStringLiteral("Untitled Attachment");

    using OLExportOperation::OLExportOperation;

    QString operationName() const override;
    void main() override;

    // Where the staging folders ("Keyloft Images-XXXXXX") are made: the user's cache folder.
    static QString stagingParentPath();
    // Removes the staging folders that a killed run left; run at start and before each export.
    static void removeLeftovers();

private:
    // Copies the attachments of every entry into the tree; false with `error` when a folder
    // cannot be made; `found` tells whether any entry had attachments.
    bool writeTree(const QString& root, bool& found, Error* error);
    // Archives the tree and puts the archive at the destination.
    void deliver(const QString& root);
    void cleanupURLsAndCompleteOperationWithError(const QStringList& paths, Error error);
};
