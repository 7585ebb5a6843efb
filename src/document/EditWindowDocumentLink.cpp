/*
 * Passes the main window's requests on to the one OLDocument it was built with and keeps no other
 * state. Only the password request goes elsewhere, to OLAuthorizationChallenge.
 */
#include "document/EditWindowDocumentLink.h"

#include "document/OLAuthorizationChallenge.h"
#include "document/OLDocument.h"

QObject* EditWindowDocumentLink::documentObject() {
    return m_document;
}

void EditWindowDocumentLink::reloadDocumentData() {
    m_document->loadData();
}

void EditWindowDocumentLink::stopEndSessionPolling() {
    m_document->stopEndSessionPolling();
}

void EditWindowDocumentLink::startEndSessionPolling() {
    m_document->startEndSessionPolling();
}

// The returned controller is dropped here, as it belongs to its sheet.
void EditWindowDocumentLink::challengeAuthorization(QWidget* window,
                                                    std::function<void(const MVAuthorizationResult&)> completion) {
    OLAuthorizationChallenge::authorizationChallengeFromWindow(window, std::move(completion));
}
