/*
 * Opens the set-up window and looks after it until it closes. While the window loads, the
 * controller ties itself to it, fills it with a navigation coordinator and, in ImportFile mode,
 * moves on to the file import page. The mode and the file URL are read during that load, so they
 * have to be set beforehand. Closing is noticed through an event filter, which tells the delegate
 * a moment later.
 */
#include "synckey/OLOnBoardThisDeviceWindowController.h"

#include "synckey/OLOnBoardThisDeviceLandingViewController.h"
#include "synckey/OLRescueCodeLandingViewController.h"
#include "synckey/OLSyncKeyCoordinators.h"

#include <QCloseEvent>
#include <QLabel>
#include <QShortcut>
#include <QTimer>

namespace {
const char* const ControllerProperty = "OLOnBoardThisDeviceWindowController";
}

OLOnBoardThisDeviceWindowController::OLOnBoardThisDeviceWindowController(QObject* parent)
    : WindowController(QStringLiteral("OLOnBoardThisDeviceWindowController"), parent) {}

// The property holds a QObject pointer, so it is read back as one and then cast. A window that
// never went through windowDidLoad has no such property and gives nullptr.
OLOnBoardThisDeviceWindowController* OLOnBoardThisDeviceWindowController::controllerForWindow(QWidget* window) {
    return window ? qobject_cast<OLOnBoardThisDeviceWindowController*>(
                        window->property(ControllerProperty).value<QObject*>())
                  : nullptr;
}

std::unique_ptr<QWidget> OLOnBoardThisDeviceWindowController::loadWindow() {
    return std::unique_ptr<QWidget>(OLNavigationCoordinatorViewController::makeWizardWindow());
}

void OLOnBoardThisDeviceWindowController::windowDidLoad() {
    QWidget* w = window();
    w->setProperty(ControllerProperty, QVariant::fromValue<QObject*>(this));
    w->installEventFilter(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    connect(escape, &QShortcut::activated, w, &QWidget::close);
    m_coordinator = new OLOnBoardThisDeviceNavigationCoordinatorViewController(w);
    OLNavigationCoordinatorViewController::setContentViewController(w, m_coordinator);
    // Has to follow setContentViewController, because the title is read from the label of the
    // installed coordinator.
    w->setWindowTitle(windowTitleForDocumentDisplayName(w->windowTitle()));
    if (m_displayMode == ImportFile)
        prepareForFileImport();
}

void OLOnBoardThisDeviceWindowController::prepareForFileImport() {
    auto* landing = qobject_cast<OLOnBoardThisDeviceLandingViewController*>(m_coordinator->landingViewController());
    if (!landing)
        return;
    landing->haveSyncKey();
    OLRescueCodeLandingViewController* rescue = qobject_cast<OLRescueCodeLandingViewController*>(
        landing->rescueCodeNavCoordinatorViewController()->landingViewController());
    landing->rescueCodeNavCoordinatorViewController()->instantiateLandingViewController();
    if (rescue)
        rescue->importSyncKeyFileAtURL(m_importFileURL);
}

QString OLOnBoardThisDeviceWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const {
    const QWidget* w = isWindowLoaded() ? const_cast<OLOnBoardThisDeviceWindowController*>(this)->window() : nullptr;
    // Qt can derive a title, and on macOS a title bar icon, from a window's file path; an empty
    // path leaves it nothing to derive them from.
    if (w)
        const_cast<QWidget*>(w)->setWindowFilePath(QString());
    if (OLNavigationCoordinatorViewController* c =
            OLNavigationCoordinatorViewController::contentViewController(const_cast<QWidget*>(w)))
        return c->titleLabel()->text();
    return displayName;
}

void OLOnBoardThisDeviceWindowController::completedOnBoardingThisDevice() {
    close();
}

bool OLOnBoardThisDeviceWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && isWindowLoaded() && watched == window()) {
        if (m_delegate) {
            const bool syncAfter = m_shouldSyncAfter;
            QPointer<OLOnBoardThisDeviceWindowController> self(this);
            // The sync choice is taken as it stands at closing, but m_delegate is read again when
            // the timer fires 250 ms later, so a delegate reset to nullptr in between is not
            // called. The close event itself is passed on to the base class.
            QTimer::singleShot(DelegateDelayMilliseconds, this, [self, syncAfter] {
                if (self && self->m_delegate)
                    self->m_delegate->completedOnBoardingThisDeviceAndSyncAfter(syncAfter);
            });
        }
    }
    return WindowController::eventFilter(watched, event);
}
