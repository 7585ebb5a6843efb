#pragma once

#include "platform/desktop/DesktopNotifier.h"

#include <QList>
#include <QStringList>

// A DesktopNotifier for tests: keeps what was posted and lets the test choose an action.
class FakeDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    using DesktopNotifier::DesktopNotifier;

    bool isAvailable() const override { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    void post(const DesktopNotification& notification) override;
    void remove(const QString& identifier) override;

    // Every notice posted, in order, including replaced and removed ones.
    const QList<DesktopNotification>& posted() const { return m_posted; }
    // Identifiers of the notices shown now.
    QStringList shown() const { return m_shown; }
    // Emits actionInvoked() as the desktop would, when the notice is shown; returns whether it did.
    bool invokeAction(const QString& identifier, const QString& action);

private:
    bool m_available = true;
    QList<DesktopNotification> m_posted;
    QStringList m_shown;
};
