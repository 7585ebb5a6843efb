#pragma once

#include "WindowController.h"

// The Rearview window: the list of recently typed entries.
class OLRearviewWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLRearviewWindowController(QObject* parent = nullptr);

    void loadData();
    int loadCount() const { return m_loadCount; }

private:
    int m_loadCount = 0;
};
