#pragma once

#include <QString>

class MVPasswordGeneratorPanelController;

// Receives the password the user chose in the generator panel (choose mode only).
class MVPasswordGeneratorPanelDelegate {
public:
    virtual ~MVPasswordGeneratorPanelDelegate() = default;
    virtual void passwordGeneratorPanelDidChoose(MVPasswordGeneratorPanelController* panel, const QString& password) {
        (void)panel;
        (void)password;
    }
};
