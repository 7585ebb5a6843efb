#pragma once

#include "controls/OLInsetTextFieldCell.h"

// The inset of a secure (masked) text field; the same rules as the plain one.
class OLInsetSecureTextFieldCell : public OLInsetTextFieldCell {
public:
    using OLInsetTextFieldCell::OLInsetTextFieldCell;
};
