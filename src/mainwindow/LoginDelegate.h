#pragma once

class EditWindowController;

// The document's side of the main window's unlock and set-up screens.
class LoginDelegate {
public:
    virtual ~LoginDelegate() = default;
};
