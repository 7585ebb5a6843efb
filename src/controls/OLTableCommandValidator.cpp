/*
 * Decides whether a command is enabled from the gathered state alone. A verdict from the
 * responder, even false, ends the check before the rules per command.
 */
#include "controls/OLTableCommandValidator.h"

bool validateTableCommand(OLTableAction action, const OLTableCommandState& state) {
    if (state.hasResponder && state.responderAnswer)
        return *state.responderAnswer;
    switch (action) {
    case OLTableAction::Copy:
        // A clicked row is enough, so a row can be copied from the context menu without being
        // selected.
        return state.hasResponder && (state.selectedRowCount > 0 || state.hasClickedRow);
    case OLTableAction::Paste:
        return state.hasResponder && state.implementsPaste && state.pasteAllowed;
    case OLTableAction::Delete:
        return state.hasResponder && state.implementsDelete && state.selectedRowCount > 0;
    case OLTableAction::Cut:
        return state.hasResponder && state.implementsCut;
    case OLTableAction::SelectAll:
        return false;
    case OLTableAction::Other:
        break;
    }
    return true;
}
