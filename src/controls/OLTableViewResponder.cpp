#include "OLTableViewResponder.h"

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
