#pragma once

#include "MVPasswordGeneratorPanelDelegate.h"
#include "WindowController.h"

// The password generator panel. In choose mode its button hands the password to the delegate;
// otherwise it copies it.
class MVPasswordGeneratorPanelController : public WindowController {
    Q_OBJECT
public:
    explicit MVPasswordGeneratorPanelController(QObject* parent = nullptr);

    MVPasswordGeneratorPanelDelegate* delegate() const { return m_delegate; }
    void setDelegate(MVPasswordGeneratorPanelDelegate* delegate) { m_delegate = delegate; }
    bool enableChooseSuggestion() const { return m_enableChooseSuggestion; }
    void setEnableChooseSuggestion(bool on) { m_enableChooseSuggestion = on; }

    // Makes a new password and redraws.
    void updateInterface();

private:
    MVPasswordGeneratorPanelDelegate* m_delegate = nullptr;
    bool m_enableChooseSuggestion = false;
};
