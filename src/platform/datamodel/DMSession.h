#pragma once

// What the records need of the sync session: a save with the end-session flag set ends the
// session so the sync engine picks the change up. The session framework registers its
// shared session here at start-up; tests register a recording one.
class DMSession {
public:
    virtual ~DMSession() = default;
    virtual void startSession() = 0;
    virtual void endSession() = 0;

    // The registered session, or null (saves then end nothing).
    static DMSession* current();
    static void setCurrent(DMSession* session);
};
