#include "MVOGettingStartedWindowController.h"

MVOGettingStartedWindowController::MVOGettingStartedWindowController(QObject* parent) : WindowController(QStringLiteral("GettingStartedWindow"), parent) {}
