#pragma once

#include "synckey/OLNavigationCoordinatorViewController.h"

#include <QDir>
#include <QTest>
#include <QWidget>

// The page on top of a wizard window, when it is a T.
template <typename T> T* topPage(QWidget* window) {
    OLNavigationCoordinatorViewController* c = OLNavigationCoordinatorViewController::contentViewController(window);
    return c ? qobject_cast<T*>(c->topViewController()) : nullptr;
}

// A picture of the window once its transitions have ended, in the build's artifacts (the test
// defines KEYLOFT_ARTIFACTS).
inline void saveShot(QWidget* window, const QString& name) {
    QTest::qWait(OLNavigationCoordinatorViewController::TransitionMilliseconds + 100);
    QDir().mkpath(QStringLiteral(KEYLOFT_ARTIFACTS));
    window->grab().save(QStringLiteral(KEYLOFT_ARTIFACTS "/%1.png").arg(name));
}
