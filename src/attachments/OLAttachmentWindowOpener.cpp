/*
 * Creates, shows and tracks a window controller for each attachment passed in. The controllers are
 * children of the opener, which is also their delegate, and the list holds guarded pointers that
 * turn null if a controller is destroyed elsewhere.
 */
#include "attachments/OLAttachmentWindowOpener.h"

#include "attachments/OLAttachmentWindowController.h"

OLAttachmentWindowOpener::OLAttachmentWindowOpener(QObject* parent) : QObject(parent) {}

OLAttachmentWindowOpener::~OLAttachmentWindowOpener() {
    for (const QPointer<OLAttachmentWindowController>& controller : m_controllers)
        if (controller) {
            // Detached first, so a closing controller cannot call back and change the list while
            // this loop walks it.
            controller->setDelegate(nullptr);
            delete controller.data();
        }
}

void OLAttachmentWindowOpener::openWindows(const QList<DMFileAttachmentPtr>& attachments) {
    int offset = 0;
    for (const DMFileAttachmentPtr& attachment : attachments) {
        auto* controller = new OLAttachmentWindowController(attachment, offset, this);
        controller->setDelegate(this);
        controller->showWindow();
        m_controllers << controller;
        // Measured after showWindow(), when the decoration can be known. With title bars of 30 the
        // windows sit at 0, 30 and 60.
        offset += controller->titleBarHeight();
    }
}

QList<OLAttachmentWindowController*> OLAttachmentWindowOpener::windowControllers() const {
    QList<OLAttachmentWindowController*> open;
    for (const QPointer<OLAttachmentWindowController>& controller : m_controllers)
        if (controller)
            open << controller.data();
    return open;
}

void OLAttachmentWindowOpener::lockingWindowControllerWillClose(OLLockingWindowController* controller) {
    for (qsizetype i = 0; i < m_controllers.size(); ++i) {
        if (m_controllers.at(i) == controller) {
            // Off the list before the deferred delete, so windowControllers() stops reporting it
            // at once.
            m_controllers.removeAt(i);
            // Its window is closing right now: let the close finish first.
            controller->deleteLater();
            return;
        }
    }
}
