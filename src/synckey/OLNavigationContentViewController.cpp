/*
 * Before a page shows, it hands its own Back setting to its coordinator, if it has one.
 */
#include "synckey/OLNavigationContentViewController.h"

#include "synckey/OLNavigationCoordinatorViewController.h"

OLNavigationContentViewController::OLNavigationContentViewController(QWidget* parent) : QWidget(parent) {}

void OLNavigationContentViewController::viewWillAppear() {
    if (m_navCoordinator)
        m_navCoordinator->setDisplayBackButton(m_displayBackButton);
}
