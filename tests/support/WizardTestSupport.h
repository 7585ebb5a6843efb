#pragma once

#include "synckey/OLNavigationCoordinatorViewController.h"
#include "support/Screenshot.h"

#include <QTest>
#include <QWidget>

// The page on top of a wizard window, when it is a T.
template <typename T> T* topPage(QWidget* window) {
    OLNavigationCoordinatorViewController* c = OLNavigationCoordinatorViewController::contentViewController(window);
    return c ? qobject_cast<T*>(c->topViewController()) : nullptr;
}

// A picture of the window once its transitions have ended, in the build's artifacts.
inline void saveShot(QWidget* window, const QString& name) {
    QTest::qWait(OLNavigationCoordinatorViewController::TransitionMilliseconds + 100);
    TestSupport::saveScreenshot(window, QStringLiteral("%1.png").arg(name));
}
