#include "KFAccountViewController.h"

#include "KFAccountTabViewController.h"

void KFAccountViewController::setTabViewController(KFAccountTabViewController* controller) {
    m_tabViewController = controller;
}

KFAccountTabViewController* KFAccountViewController::tabViewController() const {
    return m_tabViewController;
}
