#include "controls/OLTableViewResponder.h"

void OLTableViewResponder::tableViewCopy(OLTableView*, QObject*) {}
void OLTableViewResponder::tableViewCut(OLTableView*, QObject*) {}
void OLTableViewResponder::tableViewPaste(OLTableView*, QObject*) {}
void OLTableViewResponder::tableViewDelete(OLTableView*, QObject*) {}

bool OLTableViewResponder::tableViewValidatePasteAction(OLTableView*) {
    return false;
}

std::optional<bool> OLTableViewResponder::tableViewValidateAction(OLTableView*, OLTableAction) {
    return std::nullopt;
}

QMimeData* OLTableViewResponder::tableViewWriteRows(OLTableView*, const QList<int>&) {
    return nullptr;
}

Qt::DropAction OLTableViewResponder::tableViewValidateDrop(OLTableView*, const QObject*, const QMimeData*, int,
                                                           DropOperation) {
    return Qt::IgnoreAction;
}

bool OLTableViewResponder::tableViewAcceptDrop(OLTableView*, const QObject*, const QMimeData*, int, DropOperation) {
    return false;
}
