#pragma once

#include "platform/desktop/DesktopNotification.h"

#include <QObject>

// Posts notices to the user's notification centre and reports the actions chosen on them.
// Failures to deliver are logged by the implementation and never raised to the caller.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopNotifier() override;

    // Whether a notification centre is there to show notices at all.
    virtual bool isAvailable() const = 0;
    virtual void post(const DesktopNotification& notification) = 0;
    virtual void remove(const QString& identifier) = 0;

signals:
    // The user chose the action of one of our notices still shown.
    void actionInvoked(const QString& identifier, const QString& action);
};
