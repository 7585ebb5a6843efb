#pragma once

#include "WindowController.h"

// The release notes window.
class OLReleaseNotesWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLReleaseNotesWindowController(QObject* parent = nullptr);
};
