/*
 * Runs an export as a chain of callbacks: the installed challenge, then a folder dialog, then a
 * loop that writes the files. The callbacks hold their own copies of the attachment list and the
 * caller's result, since exportAttachments has usually returned before they run. The challenge is
 * shared by the whole process and has to be set before the first export. An end that writes
 * nothing because the user or the setup stopped it is reported as success.
 */
#include "attachments/OLAttachmentExporter.h"

#include "export/ExportFile.h"
#include "export/ExportFileNames.h"
#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/ui/Prompts.h"
#include "platform/foundation/MainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAttachmentExport, "keyloft.attachments.export")

namespace {

// Built on first use, so setChallenge works however early it is called. The returned reference
// lets setter and export share one object.
OLAttachmentExporter::Challenge& challenge() {
    static OLAttachmentExporter::Challenge c;
    return c;
}

QString tr(const char* text) {
    return QCoreApplication::translate("OLAttachmentExporter", text);
}

void chooseFolder(QWidget* window, std::function<void(const QString&)> chosen) {
    auto* dialog = new QFileDialog(window, tr("Export to File"), QDir::homePath());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, tr("Export"));
    dialog->setLabelText(QFileDialog::LookIn, tr("WARNING: This data will be saved unencrypted when exported!"));
    // Window modality needs a parent window to block; without one the dialog blocks the whole
    // application.
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // value(0) gives an empty string for an empty list, so a cancelled dialog reaches the callback
    // as an empty folder.
    Prompts::shared().filePanel(dialog,
                                [chosen = std::move(chosen)](const QStringList& files) { chosen(files.value(0)); });
}

} // namespace

void OLAttachmentExporter::setChallenge(Challenge c) {
    challenge() = std::move(c);
}

void OLAttachmentExporter::exportAttachment(const DMFileAttachmentPtr& attachment, QWidget* window, Result result) {
    exportAttachments({attachment}, window, std::move(result));
}

void OLAttachmentExporter::exportAttachments(const QList<DMFileAttachmentPtr>& attachments, QWidget* window,
                                             Result result) {
    // Callers may pass an empty result; calling an empty std::function would throw.
    auto report = [result](bool success, const Error& error) {
        if (result)
            result(success, error);
    };
    if (!challenge()) {
        qCWarning(lcAttachmentExport) << "No password challenge is installed; nothing was exported.";
        report(true, Error());
        return;
    }
    // The window can be closed while the password is being asked for. The guard then turns null
    // and the folder dialog opens without a parent.
    QPointer<QWidget> guard(window);
    challenge()(window, tr("You must authenticate to export attachments"),
                [attachments, guard, report](const MVAuthorizationResult& authorization) {
                    // The dialog is a widget and must be made on the main thread, whichever thread
                    // the challenge answers on. The status is copied out, so the authorization
                    // object need not outlive its callback.
                    MainThread::post([attachments, guard, report, status = authorization.status()] {
                        // Any status but 3 ends the export quietly, so success does not tell a
                        // caller that files were written.
                        if (status != 3 || attachments.isEmpty()) {
                            report(true, Error());
                            return;
                        }
                        chooseFolder(guard.data(), [attachments, report](const QString& folder) {
                            if (folder.isEmpty()) {
                                report(true, Error());
                                return;
                            }
                            Error error;
                            const bool written = writeAttachments(attachments, folder, &error);
                            report(written, error);
                        });
                    });
                });
}

bool OLAttachmentExporter::writeAttachments(const QList<DMFileAttachmentPtr>& attachments, const QString& folder,
                                            Error* error) {
    // Stops at the first failure and leaves earlier files in place: if the third of five fails,
    // two stay in the folder and the last two are not tried.
    for (const DMFileAttachmentPtr& attachment : attachments) {
        QString name = ExportFileNames::component(attachment->filename());
        if (name.isEmpty())
            name = ExportFileNames::component(attachment->name());
        if (name.isEmpty())
            name = tr("Attachment");
        // The unique name is chosen just before its file is written, so two attachments of the
        // same name in one export do not collide.
        const QString target = QDir(folder).filePath(ExportFileNames::uniqueFileName(folder, name));
        if (!attachment->isDataLoaded())
            attachment->loadBinaryData();
        QString reason;
        // Loading can fail, so the state is tested again before the data is used. In that case the
        // logged reason stays empty.
        if (!attachment->isDataLoaded() || !ExportFile::writeNewFile(target, attachment->data(), &reason)) {
            qCWarning(lcAttachmentExport) << "Failed to write an attachment:" << reason;
            Error failure(ErrorDomain, WriteFailed, tr("Error when writing data from %1").arg(attachment->filename()),
                          tr("Failed to write attachment data to file"));
            return Error::set(error, failure);
        }
    }
    return true;
}

OLAttachmentExporter::Result OLAttachmentExporter::alertOnFailure() {
    return [](bool success, const Error& error) {
        // The error is captured by value because the posted call can run after the caller's error
        // is gone.
        if (!success)
            MainThread::post([error] { presentAlertForError(error); });
    };
}

void OLAttachmentExporter::presentAlertForError(const Error& error, QWidget* window) {
    MVMacAlertController alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    alert.presentAlert(window);
}
