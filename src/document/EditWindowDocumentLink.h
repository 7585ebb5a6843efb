/*
 * Lets main window code reach a document through the EditWindowDocument interface, without knowing
 * OLDocument itself.
 */
#pragma once

#include "mainwindow/EditWindowDocument.h"

class OLDocument;

// The document's side of the main window's import and export commands.
class EditWindowDocumentLink final : public EditWindowDocument {
public:
    explicit EditWindowDocumentLink(OLDocument* document) : m_document(document) {}

    QObject* documentObject() override;
    void reloadDocumentData() override;
    void stopEndSessionPolling() override;
    void startEndSessionPolling() override;
    void challengeAuthorization(QWidget* window, std::function<void(const MVAuthorizationResult&)> completion) override;

private:
    // Not owned and never checked for null, so the document must outlive this link.
    OLDocument* m_document;
};
