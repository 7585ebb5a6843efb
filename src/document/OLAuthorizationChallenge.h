#pragma once

#include "platform/corekeyloft/MVAuthorizationResult.h"

#include <QString>

#include <functional>

class OLAuthorizationChallengeWindowController;
class QWidget;

// Asks again for the master password before an action hands data out of the database, in a
// sheet on the window that started it. The completion gets successResult() (status 3) when
// the password opened the database on a connection of its own, and status 2 with no error
// when the user cancelled; it is never told about wrong passwords.
class OLAuthorizationChallenge {
public:
    using Completion = std::function<void(const MVAuthorizationResult& result)>;

    static OLAuthorizationChallengeWindowController* authorizationChallengeFromWindow(QWidget* window,
                                                                                      Completion completion);
    // `textPrompt` replaces the sheet's explanation when not empty.
    static OLAuthorizationChallengeWindowController*
    authorizationChallengeFromWindow(QWidget* window, const QString& textPrompt, Completion completion);
};
