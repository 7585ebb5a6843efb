#pragma once

class OLDocument;

// Makes the document's main window controller with the objects that link it to the document
// (its document link and selection target, both owned by the document), and once its window has
// loaded wires it to the database manager, the unlock screens, the toolbar's commands, sync and
// the settings the document follows. Made for each step; holds nothing.
class OLDocumentMainWindow {
public:
    explicit OLDocumentMainWindow(OLDocument* document) : m_document(document) {}

    void makeWindow();
    void wireLoadedWindow();

private:
    OLDocument* m_document;
};
