#pragma once

#include "synckey/OLNavigationContentViewController.h"

// The base of the backup wizard's pages.
class OLBackupSyncKeyNavigationContentViewController : public OLNavigationContentViewController {
    Q_OBJECT
public:
    using OLNavigationContentViewController::OLNavigationContentViewController;
};
