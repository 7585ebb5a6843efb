#pragma once

class OLHotKeyPanelController;

// The document's side of the quick-access panel.
class OLHotKeyPanelControllerDelegate {
public:
    virtual ~OLHotKeyPanelControllerDelegate() = default;
    // The panel opened the database (with the master password or the fingerprint).
    virtual void loginFromHotKeyPanelController(OLHotKeyPanelController* panel) { (void)panel; }
};
