#pragma once

#include "platform/datamodel/DMFileAttachment.h"
#include "platform/datamodel/MVAttachmentImport.h"

#include <QCoreApplication>
#include <QList>

// The attachments tab's side of the clipboard. A copy puts the first picture and the first PDF
// where other applications look for them, and every copied picture and PDF, in their order, in
// Keyloft's own format; a paste reads local files of a supported type first, then Keyloft's own
// format, then another application's picture and PDF.
class OLEntryAttachmentsPasteboard {
    // Its texts keep the entry editor's translation context.
    Q_DECLARE_TR_FUNCTIONS(OLEntryViewController)
public:
    static inline const QString PdfMimeType = QStringLiteral("application/pdf");

    // What a paste onto the tab would add; empty when the clipboard holds nothing an attachment
    // can take.
    static QList<MVAttachmentImportPtr> importsFromPasteboard();
    // The clipboard holds a file, a picture or a PDF that a paste could add.
    static bool canPaste();
    // Writes the pictures and PDFs among `attachments` to the clipboard. False, with the
    // clipboard left as it was, when none of them could be read.
    static bool copyAttachments(const QList<DMFileAttachmentPtr>& attachments);
};
