#pragma once

#include <QList>
#include <QString>

// One row of a completion list.
struct MVCompletionResult {
    // What the row is.
    enum Type {
        Suggestion = 1,   // a suggestion or a plain line (also "No weakness warnings")
        Status = 2,       // "Typing...", "Loading..."
        NoLeaks = 3,      // the breach check found nothing
        Leaks = 4,        // the breach check found the password
        PwnedWarning = 5, // the breach check could not be made
        Template = 6,     // a helper-agent fill template
        Group = 7,        // a group title
    };

    int type = Suggestion;
    QString value;
    bool hasImage = false;
    // The row carries the result of the breach check.
    bool isPwnedWarning = false;
    // A fill template's script, stored into the field when the template is chosen.
    QString script;

    bool operator==(const MVCompletionResult&) const = default;
};
using MVCompletionResults = QList<MVCompletionResult>;
