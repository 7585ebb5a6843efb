/*
 * Keeps the open documents in one owning list and hands out plain pointers to them. Opening a URL
 * first looks for a document already at that path, and only otherwise reads a new one and adds it.
 * An untitled document stays with its caller until it is passed to addDocument. Removal takes a
 * document off the list at once but leaves its deletion to the event loop.
 */
#include "document/OLDocumentController.h"

#include "document/OLDocument.h"

#include <QFileInfo>

namespace {
OLDocumentController* sharedController = nullptr;
}

// Null until a controller has been made, and again once that first one is destroyed; another
// controller still alive does not take its place.
OLDocumentController* OLDocumentController::sharedDocumentController() {
    return sharedController;
}

OLDocumentController::OLDocumentController(QObject* parent) : QObject(parent) {
    if (!sharedController)
        sharedController = this;
}

OLDocumentController::~OLDocumentController() {
    // Cleared while the shared pointer is still set, so a document being destroyed can still reach
    // its controller through it.
    m_documents.clear();
    if (sharedController == this)
        sharedController = nullptr;
}

QString OLDocumentController::defaultType() {
    return QStringLiteral("app.keyloft.orlith");
}

std::unique_ptr<OLDocument> OLDocumentController::makeUntitledDocumentOfType(const QString& type, Error* error) {
    (void)error;
    auto document = std::make_unique<OLDocument>();
    document->setFileType(type);
    return document;
}

OLDocument* OLDocumentController::openDocumentWithContentsOfURL(const QUrl& url, bool display, Error* error) {
    OLDocument* document = documentForURL(url);
    if (!document) {
        auto made = std::make_unique<OLDocument>();
        // On failure the unique_ptr deletes the half-read document, which never enters the list.
        if (!made->readFromURL(url, defaultType(), error))
            return nullptr;
        document = addDocument(std::move(made));
    }
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    return document;
}

OLDocument* OLDocumentController::addDocument(std::unique_ptr<OLDocument> document) {
    m_documents.push_back(std::move(document));
    // The pointer stays valid when the vector grows, since only the unique_ptrs move and not the
    // documents.
    return m_documents.back().get();
}

void OLDocumentController::removeDocument(OLDocument* document) {
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() == document) {
            // Ownership is released first, because erasing a filled unique_ptr would delete the
            // document at once, perhaps inside one of its own calls. A document not on the list is
            // left alone.
            it->release()->deleteLater();
            m_documents.erase(it);
            return;
        }
    }
}

QList<OLDocument*> OLDocumentController::documents() const {
    QList<OLDocument*> list;
    for (const auto& document : m_documents)
        list.append(document.get());
    return list;
}

OLDocument* OLDocumentController::firstDocument() const {
    return m_documents.empty() ? nullptr : m_documents.front().get();
}

OLDocument* OLDocumentController::documentForURL(const QUrl& url) const {
    // Both sides are made absolute before comparing: with /a as the current directory, "b" matches
    // "/a/b".
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    for (const auto& document : m_documents) {
        if (QFileInfo(document->fileURL().toLocalFile()).absoluteFilePath() == path)
            return document.get();
    }
    return nullptr;
}

QString OLDocumentController::documentsDirectory() const {
    std::lock_guard lock(m_directoryMutex);
    return m_documentsDirectory;
}

void OLDocumentController::setDocumentsDirectory(const QString& path) {
    std::lock_guard lock(m_directoryMutex);
    m_documentsDirectory = path;
}
