#pragma once

#include "controls/OLTableAction.h"

#include <optional>

// What the validation of a table's commands looks at, gathered so that the rules run
// without a widget.
struct OLTableCommandState {
    bool hasResponder = false;
    std::optional<bool> responderAnswer; // the responder's own verdict, when it gives one
    bool implementsCut = false;
    bool implementsPaste = false;
    bool implementsDelete = false;
    bool pasteAllowed = false; // the responder's paste validation
    int selectedRowCount = 0;
    bool hasClickedRow = false;
};

// Whether a command is on, in the fixed order: the responder's own verdict first, then the
// per-command rules; select-all is always off and unknown commands are on.
bool validateTableCommand(OLTableAction action, const OLTableCommandState& state);
