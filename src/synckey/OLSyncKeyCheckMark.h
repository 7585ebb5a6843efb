#pragma once

class QWidget;

// The check mark of the wizards' success steps fades in.
namespace OLSyncKeyCheckMark {
void animate(QWidget* checkMark);
}
