/*
 * Links a pane to its tab controller through a QPointer, which becomes null when that controller
 * is destroyed.
 */
#include "sync/account/KFAccountViewController.h"

#include "sync/account/KFAccountTabViewController.h"

void KFAccountViewController::setTabViewController(KFAccountTabViewController* controller) {
    m_tabViewController = controller;
}

KFAccountTabViewController* KFAccountViewController::tabViewController() const {
    return m_tabViewController;
}
