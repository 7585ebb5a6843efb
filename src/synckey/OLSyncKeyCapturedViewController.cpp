/*
 * Shows the closing step after a key import: a check mark that fades in on request and a Done
 * button that has the focus and closes the window.
 */
#include "synckey/OLSyncKeyCapturedViewController.h"

#include "ui_OLSyncKeyCapturedViewController.h"

#include "synckey/OLSyncKeyCheckMark.h"

OLSyncKeyCapturedViewController::OLSyncKeyCapturedViewController(QWidget* parent)
    : OLNavigationContentViewController(parent), m_ui(std::make_unique<Ui::OLSyncKeyCapturedViewController>()) {
    m_ui->setupUi(this);
    connect(m_ui->nextButton, &QAbstractButton::clicked, this, &OLSyncKeyCapturedViewController::next);
    setFocusProxy(m_ui->nextButton);
}

OLSyncKeyCapturedViewController::~OLSyncKeyCapturedViewController() = default;

void OLSyncKeyCapturedViewController::viewWillAppear() {
    OLNavigationContentViewController::viewWillAppear();
    m_ui->nextButton->setText(tr("Done"));
}

void OLSyncKeyCapturedViewController::viewDidAppear() {
    m_ui->nextButton->setFocus(Qt::OtherFocusReason);
}

void OLSyncKeyCapturedViewController::animateCheckMark() {
    OLSyncKeyCheckMark::animate(m_ui->checkMarkView);
}

void OLSyncKeyCapturedViewController::next() {
    // A widget without a parent is its own window, so the comparison keeps a page standing alone
    // from closing itself; inside a wizard, window() is the wizard's window.
    if (QWidget* w = window(); w && w != this)
        w->close();
}
