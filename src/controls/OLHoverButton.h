#pragma once

#include "controls/OLArrowCursorButton.h"

// An arrow-cursor button that can be asked to put the arrow back at once, as the password
// mask toggle does after swapping its fields.
class OLHoverButton : public OLArrowCursorButton {
    Q_OBJECT
public:
    using OLArrowCursorButton::OLArrowCursorButton;

    void updateCursor();
};
