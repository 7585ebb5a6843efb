/*
 * Opens the password sheet and turns its return code into an MVAuthorizationResult. The prompt and
 * the completion are set up before the sheet opens.
 */
#include "document/OLAuthorizationChallenge.h"

#include "document/OLAuthorizationChallengeViewController.h"
#include "document/OLAuthorizationChallengeWindowController.h"

#include <QDialog>
#include <QLabel>

OLAuthorizationChallengeWindowController*
OLAuthorizationChallenge::authorizationChallengeFromWindow(QWidget* window, Completion completion) {
    return authorizationChallengeFromWindow(window, QString(), std::move(completion));
}

OLAuthorizationChallengeWindowController*
OLAuthorizationChallenge::authorizationChallengeFromWindow(QWidget* window, const QString& textPrompt,
                                                           Completion completion) {
    // Not deleted here: the controller makes itself a child of its sheet, which is deleted on
    // close.
    auto* controller = new OLAuthorizationChallengeWindowController(window);
    if (!textPrompt.isEmpty())
        controller->contentViewController()->textPrompt()->setText(textPrompt);
    QObject::connect(controller, &OLAuthorizationChallengeWindowController::finished, controller,
                     [completion](int returnCode) {
                         if (!completion)
                             return;
                         // Accepted is 1 and Rejected is 0, the same codes the content emits with
                         // sheetShouldEnd. Any other code calls no completion.
                         if (returnCode == QDialog::Accepted)
                             completion(MVAuthorizationResult::successResult());
                         else if (returnCode == QDialog::Rejected)
                             completion(MVAuthorizationResult::resultWithStatus(MVAuthorizationResult::Cancelled, {}));
                     });
    controller->beginSheet();
    // Valid only while the sheet exists, so a caller that keeps it needs a QPointer.
    return controller;
}
