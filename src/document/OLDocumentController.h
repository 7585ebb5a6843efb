#pragma once

#include "platform/foundation/Error.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>
#include <vector>

class OLDocument;

// Makes, opens and keeps the application's documents. The first controller made becomes the
// shared one. It keeps no list of recent documents.
class OLDocumentController : public QObject {
    Q_OBJECT
public:
    static OLDocumentController* sharedDocumentController();

    explicit OLDocumentController(QObject* parent = nullptr);
    ~OLDocumentController() override;

    int maximumRecentDocumentCount() const { return 0; }
    static QString defaultType(); // the type name of the database package

    // A new document that is not yet added to the controller.
    std::unique_ptr<OLDocument> makeUntitledDocumentOfType(const QString& type, Error* error = nullptr);

    // The document at `url`, read from its package when not open yet; with `display` its windows
    // are shown. Null with `error` set when the package cannot be read.
    OLDocument* openDocumentWithContentsOfURL(const QUrl& url, bool display, Error* error = nullptr);

    OLDocument* addDocument(std::unique_ptr<OLDocument> document);
    // Takes the document out and deletes it at the next turn of the event loop.
    void removeDocument(OLDocument* document);
    QList<OLDocument*> documents() const;
    OLDocument* firstDocument() const;
    OLDocument* documentForURL(const QUrl& url) const;

    // The database folder of this run (set by start-up); readable from any thread.
    QString documentsDirectory() const;
    void setDocumentsDirectory(const QString& path);

private:
    std::vector<std::unique_ptr<OLDocument>> m_documents;
    mutable std::mutex m_directoryMutex;
    QString m_documentsDirectory;
};
