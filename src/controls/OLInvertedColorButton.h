#pragma once

#include "controls/OLButton.h"

// The big button on a clear background with a grey title.
class OLInvertedColorButton : public OLButton {
    Q_OBJECT
public:
    explicit OLInvertedColorButton(QWidget* parent = nullptr);
};
