#include "OLReleaseNotesWindowController.h"

OLReleaseNotesWindowController::OLReleaseNotesWindowController(QObject* parent) : WindowController(QStringLiteral("ReleaseNotesWindow"), parent) {}
