#pragma once

class EditWindowController;

// The document's side of the main window's unlock and set-up screens.
class LoginDelegate {
public:
    virtual ~LoginDelegate() = default;
    // The unlock screen opened the database; the post-login work follows.
    virtual void loginComplete(EditWindowController* controller) { (void)controller; }
    // The first-run set-up created the database.
    virtual void setupComplete(EditWindowController* controller) { (void)controller; }
};
