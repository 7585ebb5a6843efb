#pragma once

#include "platform/datamodel/DMFileAttachment.h"
#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVAuthorizationResult.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Writes attachments out of the database as plain files in a folder the user chooses, after
// the master password has been proven again. Names are cleaned to one file-name component and
// made unique in the folder, so nothing is overwritten and nothing lands outside it; files are
// readable by their owner alone.
class OLAttachmentExporter {
public:
    static inline const QString ErrorDomain = QStringLiteral("AttachmentExporterErrorDomain");
    enum ErrorCode { WriteFailed = 1 };

    // success and no error when the export finished, was not authorised, was cancelled or had
    // nothing to export; failure and the error when a file could not be written.
    using Result = std::function<void(bool success, const Error& error)>;
    using Completion = std::function<void(const MVAuthorizationResult& result)>;
    // Asks for the master password again in a sheet on the window.
    using Challenge = std::function<void(QWidget* window, const QString& prompt, Completion completion)>;

    static void exportAttachment(const DMFileAttachmentPtr& attachment, QWidget* window, Result result);
    static void exportAttachments(const QList<DMFileAttachmentPtr>& attachments, QWidget* window, Result result);

    // Writes the attachments into `folder` now (the last step of an export).
    static bool writeAttachments(const QList<DMFileAttachmentPtr>& attachments, const QString& folder, Error* error);

    // The document installs the password challenge; without one nothing is exported.
    static void setChallenge(Challenge challenge);

    // Shows an error of an attachment window or the editor as an alert.
    static void presentAlertForError(const Error& error, QWidget* window = nullptr);
    // A result that shows a failure as an alert, as the editor and the viewers do.
    static Result alertOnFailure();
};
