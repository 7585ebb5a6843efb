/*
 * Hosts the sync information page in a window of its own, which loadWindow() makes from the form
 * and windowDidLoad() fills with the page.
 */
#include "sync/OLSyncInfoWindowController.h"

#include "sync/OLSyncInfoViewController.h"
#include "ui_OLSyncInfoWindowController.h"

#include <QVBoxLayout>

OLSyncInfoWindowController::OLSyncInfoWindowController(QObject* parent)
    : WindowController(QStringLiteral("OLSyncInfoWindowController"), parent) {}

std::unique_ptr<QWidget> OLSyncInfoWindowController::loadWindow() {
    auto window = std::make_unique<QWidget>();
    Ui::OLSyncInfoWindowController ui;
    ui.setupUi(window.get());
    window->setObjectName(windowNibName());
    return window;
}

void OLSyncInfoWindowController::windowDidLoad() {
    m_page = new OLSyncInfoViewController(window());
    m_page->setWidthSpacingOnEachSide(25.0);
    window()->layout()->addWidget(m_page);
}

OLSyncInfoViewController* OLSyncInfoWindowController::contentViewController() {
    // Called for its effect: loading the window creates the page, so m_page is set before it is
    // returned.
    window();
    return m_page;
}

void OLSyncInfoWindowController::showWindow() {
    contentViewController()->viewWillAppear();
    WindowController::showWindow();
}
