/*
 * Starts the program: it hands its arguments to a running instance and exits if that confirms
 * them, else it tries to become the running instance and enters the event loop. The delegate's
 * launch calls run in a fixed order, with this launch's own arguments handled between the two.
 */
#include "app/AppDelegate.h"
#include "mainwindow/MainWindowSearch.h"
#include "app/OLApplication.h"
#include "util/OwnerOnlyFiles.h"
#include "app/SingleInstance.h"

#include <QWidget>

int main(int argc, char** argv) {
    OLApplication::disableCoreDumps();
    OwnerOnlyFiles::restrictNewFiles();
    OLApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    const QStringList arguments = app.arguments().mid(1);
    SingleInstance instance;
    if (instance.sendToRunningInstance(arguments))
        return 0;
    // The result is not used: when listening fails, the program still runs but receives nothing
    // from later launches.
    instance.listen();

    AppDelegate::setupDefaults();
    MainWindowSearch::setSearchesInBackground(true);
    AppDelegate delegate;
    app.setActivityHandler([&delegate] { delegate.userIsStillActive(); });
    // Connected before exec() starts the event loop, so a launch that connects during start-up
    // still finds its receiver.
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate, [&delegate](const QStringList& handed) {
        delegate.handleLaunchArguments(handed);
        QWidget* window = delegate.editWindow();
        delegate.applicationShouldHandleReopen(window && window->isVisible());
    });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate, [&delegate](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            delegate.applicationDidBecomeActive();
    });

    delegate.applicationWillFinishLaunching();
    delegate.handleLaunchArguments(arguments);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
