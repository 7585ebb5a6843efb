/*
 * Sets up the application's identity and look, reports user input to an installed handler, and can
 * shut off core dumps. Input is noticed in notify(), through which Qt passes the events it
 * dispatches.
 */
#include "app/OLApplication.h"

#include "util/ThemeIcons.h"
#include "controls/OLFocusRingStyle.h"

#include <QEvent>

#include <sys/prctl.h>
#include <sys/resource.h>

OLApplication::OLApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Keyloft"));
    setOrganizationName(QString());
    setApplicationDisplayName(QStringLiteral("Keyloft"));
#ifdef KEYLOFT_VERSION
    setApplicationVersion(QStringLiteral(KEYLOFT_VERSION));
#endif
    setWindowIcon(ThemeIcons::icon(QStringLiteral("app.keyloft.Keyloft")));
    setDesktopFileName(QStringLiteral("app.keyloft.Keyloft"));
    OLFocusRingStyle::install();
}

namespace {
// Timers, paints and other events the user did not cause must stay out of this list, or the idle
// time would keep starting over.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}
} // namespace

// The receiver handles the event first, then the handler runs, whether or not the event was
// accepted. One key press can pass here several times on its way from window to widget, so the
// handler must bear repeated calls.
bool OLApplication::notify(QObject* receiver, QEvent* event) {
    const bool handled = QApplication::notify(receiver, event);
    if (m_activityHandler && event && isUserInput(event->type()))
        m_activityHandler();
    return handled;
}

// The limit is set for soft and hard alike, so an unprivileged process cannot raise it again. The
// dumpable flag is needed too, because Linux does not apply the size limit when cores are piped to
// a handler program.
void OLApplication::disableCoreDumps() {
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
