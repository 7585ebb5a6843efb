// The window's own look: the cover over its content while it is minimised, so that its miniature
// (and any preview the desktop takes of it then) shows nothing of the database; the toolbar's
// visibility and its items.

#include "mainwindow/EditWindowController.h"

#include "util/ApplicationDelegate.h"
#include "controls/KeyloftColors.h"
#include "mainwindow/MainWindowToolbar.h"
#include "mainwindow/ToolbarCustomizationSheet.h"
#include "mainwindow/ToolbarItems.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_MVBlockerView.h"

#include <QEvent>
#include <QMainWindow>
#include <QStackedWidget>
#include <QToolBar>

bool EditWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_screens && event->type() == QEvent::Resize && m_blockerView && m_blockerView->isVisible())
        m_blockerView->setGeometry(m_screens->rect());
    if (watched == window() && event->type() == QEvent::WindowStateChange) {
        if (window()->isMinimized())
            windowWillMiniaturize();
        else
            windowDidDeminiaturize();
    }
    return WindowController::eventFilter(watched, event);
}

void EditWindowController::windowWillMiniaturize() {
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    if (app ? app->isLocked() : !m_showingContent)
        return;
    if (!m_blockerView) {
        m_blockerView = new QWidget(m_screens);
        Ui::MVBlockerView ui;
        ui.setupUi(m_blockerView);
        QPalette palette = m_blockerView->palette();
        palette.setColor(QPalette::Window, KeyloftColors::keyloftBlueColor());
        m_blockerView->setPalette(palette);
    }
    m_blockerView->setGeometry(m_screens->rect());
    m_blockerView->raise();
    m_blockerView->show();
}

void EditWindowController::windowDidDeminiaturize() {
    if (m_blockerView)
        m_blockerView->hide();
}

bool EditWindowController::isToolbarShown() const {
    return m_toolbar && m_toolbar->toolBar()->isVisible();
}

void EditWindowController::toggleToolbarShown() {
    if (!m_toolbar)
        return;
    m_toolbar->toolBar()->setVisible(!m_toolbar->toolBar()->isVisible());
    validateMenuItems();
}

ToolbarCustomizationSheet* EditWindowController::toolbarCustomizationSheet() const {
    return m_customizationSheet;
}

void EditWindowController::runToolbarCustomizationPalette() {
    if (!m_toolbar || m_customizationSheet)
        return;
    const QStringList defaults =
        ToolbarItems::defaultItemIdentifiers(UserDefaults::standard().stringForKey(OLSetupVersionKey));
    auto* sheet = new ToolbarCustomizationSheet(m_toolbar->itemIdentifiers(), defaults, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_customizationSheet = sheet;
    connect(sheet, &QDialog::accepted, this, [this, sheet] {
        const QStringList chosen = sheet->itemIdentifiers();
        m_toolbar->setItemIdentifiers(chosen);
        UserDefaults::standard().setValue(ToolbarItemsKey, chosen);
        validateToolbar();
    });
    sheet->open();
}
