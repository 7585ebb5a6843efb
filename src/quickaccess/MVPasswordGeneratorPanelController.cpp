#include "MVPasswordGeneratorPanelController.h"

MVPasswordGeneratorPanelController::MVPasswordGeneratorPanelController(QObject* parent)
    : WindowController(QStringLiteral("MVPasswordGeneratorPanel"), parent) {}

void MVPasswordGeneratorPanelController::updateInterface() {
    if (QWidget* w = window())
        w->update();
}
