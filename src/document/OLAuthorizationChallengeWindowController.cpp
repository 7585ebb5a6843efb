/*
 * Puts the password content into a dialog and ties their lifetimes together: closing deletes the
 * dialog, and the content and this controller go with it. The content asks for the end through
 * endSheet(), and the dialog's return code is passed on as finished.
 */
#include "document/OLAuthorizationChallengeWindowController.h"

#include "document/OLAuthorizationChallengeViewController.h"

#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

OLAuthorizationChallengeWindowController::OLAuthorizationChallengeWindowController(QWidget* parentWindow)
    : QObject(nullptr) {
    m_sheet = new QDialog(parentWindow ? parentWindow->window() : nullptr, Qt::Sheet);
    // Without a parent there is no single window to block, so the whole application is blocked.
    m_sheet->setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setObjectName(QStringLiteral("AuthorizationChallenge"));
    auto* layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new OLAuthorizationChallengeViewController(m_sheet);
    layout->addWidget(m_content);
    m_sheet->setWindowTitle(m_content->windowTitle());
    // The controller goes with its sheet.
    setParent(m_sheet);
    connect(m_content, &OLAuthorizationChallengeViewController::sheetShouldEnd, this,
            &OLAuthorizationChallengeWindowController::endSheet);
    // Escape and the close button also arrive here, as code 0, without passing through endSheet().
    connect(m_sheet, &QDialog::finished, this, &OLAuthorizationChallengeWindowController::finished);
}

OLAuthorizationChallengeWindowController::~OLAuthorizationChallengeWindowController() = default;

void OLAuthorizationChallengeWindowController::beginSheet() {
    m_sheet->open();
    QPointer<OLAuthorizationChallengeViewController> content(m_content);
    // Run from the event loop after open() has returned, because focus and the biometric prompt
    // need a sheet already on screen.
    QTimer::singleShot(0, m_content, [content] {
        if (content)
            content->viewDidAppear();
    });
}

void OLAuthorizationChallengeWindowController::endSheet(int returnCode) {
    // The QPointer turns null once the dialog is deleted, so a late call does nothing.
    if (m_sheet)
        m_sheet->done(returnCode);
}
