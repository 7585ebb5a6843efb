#pragma once

#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "controls/OLFocusRingStyle.h"
#include "support/FakeAppServices.h"
#include "support/NoBiometry.h"

#include <memory>

class QWidget;

// The application as the user starts it, with fake services in place of the desktop's: the
// delegate has finished launching and its window is shown.
struct LaunchedApp {
    FakeAppServices* services = new FakeAppServices;
    AppDelegate delegate{std::unique_ptr<AppServices>(services)};

    LaunchedApp() {
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
    }

    QWidget* window() { return delegate.editWindow(); }

    // What launches need once per test run: no fingerprint reader, the application's
    // defaults, and the focus ring the windows draw.
    static void prepare() {
        useNoBiometry();
        AppDelegate::setupDefaults();
        OLFocusRingStyle::install();
    }
};
