#pragma once

#include "controls/OLTableAction.h"

#include <QFlags>
#include <QList>
#include <Qt>

#include <optional>

class OLTableView;
class QMimeData;
class QObject;

// The object that acts on a table's rows for the edit commands. Every method is optional:
// the defaults do nothing. A responder names the commands it carries out in
// implementedCommands(); validation only turns cut, paste and delete on for those.
class OLTableViewResponder {
public:
    enum Command {
        NoCommand = 0x0,
        CopyCommand = 0x1,
        CutCommand = 0x2,
        PasteCommand = 0x4,
        DeleteCommand = 0x8,
    };
    Q_DECLARE_FLAGS(Commands, Command)

    virtual ~OLTableViewResponder() = default;

    virtual Commands implementedCommands() const { return NoCommand; }

    virtual void tableViewCopy(OLTableView* table, QObject* sender);
    virtual void tableViewCut(OLTableView* table, QObject* sender);
    virtual void tableViewPaste(OLTableView* table, QObject* sender);
    virtual void tableViewDelete(OLTableView* table, QObject* sender);

    // Whether paste can run now; a responder that pastes answers this too.
    virtual bool tableViewValidatePasteAction(OLTableView* table);

    // When it answers (a value rather than nullopt), it alone decides every command's validation.
    virtual std::optional<bool> tableViewValidateAction(OLTableView* table, OLTableAction action);

    // Drag and drop, the table being the source or the target. A drop lands on a row or
    // between rows (above `row`; `row` is the row count below the last one). `source` is
    // the widget the drag came from, null for a drag from another application.
    enum class DropOperation { On, Above };
    // The data of a drag of these rows, or null to refuse the drag (the table takes it).
    virtual QMimeData* tableViewWriteRows(OLTableView* table, const QList<int>& rows);
    virtual Qt::DropAction tableViewValidateDrop(OLTableView* table, const QObject* source, const QMimeData* data,
                                                 int row, DropOperation operation);
    virtual bool tableViewAcceptDrop(OLTableView* table, const QObject* source, const QMimeData* data, int row,
                                     DropOperation operation);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(OLTableViewResponder::Commands)
