#pragma once

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "controls/OLTableViewResponder.h"
#include "mainwindow/PasteboardRules.h"

#include <QObject>
#include <QPointer>

#include <memory>

class EditWindowContent;
class EntryCommands;
class NamedPasteboard;
class QWidget;

// Copy, cut, paste and delete of the main window's two lists, and the drag of entries onto
// the category list. Entries and categories travel whole through the application's private
// named pasteboard only; a drag carries keys and indexes, never the records.
//
// Copy makes its record copies on a worker thread and writes the pasteboard on the GUI
// thread. Paste waits for a running sync session, saves each record by its own task on the
// database queue and changes the lists on the GUI thread once all are saved, ending the
// session once.
class MainWindowPasteboard : public QObject, public OLTableViewResponder {
    Q_OBJECT
public:
    MainWindowPasteboard(EditWindowContent* content, EntryCommands* commands, QObject* parent = nullptr);
    ~MainWindowPasteboard() override;

    void setWindow(QWidget* window) { m_window = window; }
    // The pasteboard named after the application.
    static std::shared_ptr<NamedPasteboard> privatePasteboard();

    // The toolbar's Copy and Paste, on the list they apply to.
    void toolbarCopy();
    void toolbarPaste();

    // OLTableViewResponder
    Commands implementedCommands() const override;
    std::optional<bool> tableViewValidateAction(OLTableView* table, OLTableAction action) override;
    bool tableViewValidatePasteAction(OLTableView* table) override;
    void tableViewCopy(OLTableView* table, QObject* sender) override;
    void tableViewCut(OLTableView* table, QObject* sender) override;
    void tableViewPaste(OLTableView* table, QObject* sender) override;
    void tableViewDelete(OLTableView* table, QObject* sender) override;
    QMimeData* tableViewWriteRows(OLTableView* table, const QList<int>& rows) override;
    Qt::DropAction tableViewValidateDrop(OLTableView* table, const QObject* source, const QMimeData* data, int row,
                                         DropOperation operation) override;
    bool tableViewAcceptDrop(OLTableView* table, const QObject* source, const QMimeData* data, int row,
                             DropOperation operation) override;

signals:
    // A copy ended: `written` false when it beeped.
    void copyFinished(bool written);
    // Copy or cut wrote the private pasteboard (paste validation may change).
    void pasteboardChanged();
    // A paste ended with this many records saved.
    void pasteFinished(int pasted);

private:
    PasteboardRules::Table tableKind(const OLTableView* table) const;
    PasteboardRules::CommandState commandState(OLTableView* table) const;
    void performPaste(OLTableView* table);
    void pasteEntries();
    void pasteCategories(const QList<DMCategoryPtr>& categories);
    void finishPaste(int pasted);
    QList<DMEntryPtr> readEntries() const;
    QList<DMCategoryPtr> readCategories() const;

    EditWindowContent* m_content;
    EntryCommands* m_commands;
    QPointer<QWidget> m_window;
};
