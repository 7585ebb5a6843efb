#include "OLRearviewWindowController.h"

OLRearviewWindowController::OLRearviewWindowController(QObject* parent)
    : WindowController(QStringLiteral("RearviewWindow"), parent) {}

void OLRearviewWindowController::loadData() {
    ++m_loadCount;
}
