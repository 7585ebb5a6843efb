#pragma once

#include <QString>

// One notice for the desktop's notification centre. The identifier is ours: posting again
// under the same identifier replaces the earlier notice, and remove() takes it away.
// The action, when it has an identifier, is offered as one button with its label.
struct DesktopNotification {
    QString identifier;
    QString title;
    QString body;
    QString actionIdentifier;
    QString actionLabel;
};
