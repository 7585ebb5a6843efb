#pragma once

#include "Error.h"
#include "OLExportOperation.h"

// Exports the file attachments of the entries (every file type, not only images) as one
// zip archive: they are copied into a folder tree "Keyloft Images/<category>/<entry>/<file>"
// in the temporary directory, the tree is archived, the archive is delivered to the
// destination and the temporary items are removed. It runs on an operation queue's thread and
// posts its reports to the main thread; it sends no exportStarted.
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

    // The root of the temporary tree.
    static QString rootFolderPath();

private:
    // Copies the attachments of every entry into the tree; false with `error` when a folder
    // cannot be made; `found` tells whether any entry had attachments.
    bool writeTree(const QString& root, bool& found, Error* error);
    // Archives the tree and puts the archive at the destination.
    void deliver(const QString& root);
    void cleanupURLsAndCompleteOperationWithError(const QStringList& paths, Error error);
};
