#pragma once

#include "controls/OLButton.h"

// The big button in the secondary colours.
class OLSecondaryColorButton : public OLButton {
    Q_OBJECT
public:
    explicit OLSecondaryColorButton(QWidget* parent = nullptr);
};
