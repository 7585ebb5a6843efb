/*
 * Shows the closing message of the set-up and offers one way on. The flags set beforehand choose
 * the title, the detail text and which of two buttons is visible, all applied in viewWillAppear.
 * Once the pane is on screen, viewDidAppear brings its window forward, plays the check mark and
 * puts the focus on the visible button.
 */
#include "sync/account/KFSuccessViewController.h"

#include "util/ApplicationDelegate.h"
#include "sync/account/KFAccountTabViewController.h"
#include "controls/OLAnimatedCheckMarkView.h"
#include "ui_KFSuccessViewController.h"

#include <QApplication>
#include <QTimer>

KFSuccessViewController::KFSuccessViewController(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::KFSuccessViewController>()) {
    m_ui->setupUi(this);
    // Nothing is left to skip on this pane, but the button exists because skipButton() has to
    // return one.
    m_ui->skipButton->hide();
    connect(m_ui->continueSetupButton, &QPushButton::clicked, this, [this] {
        if (m_tabViewController)
            m_tabViewController->continueButtonPressed();
    });
    // window() is looked up at the click, so this closes whichever top-level window holds the pane
    // at that time.
    connect(m_ui->closeWindowButton, &QPushButton::clicked, this, [this] { window()->close(); });
}

// Defaulted here rather than in the header because destroying m_ui needs the complete Ui class.
KFSuccessViewController::~KFSuccessViewController() = default;

QPushButton* KFSuccessViewController::skipButton() const {
    return m_ui->skipButton;
}
QPushButton* KFSuccessViewController::closeWindowButton() const {
    return m_ui->closeWindowButton;
}
QPushButton* KFSuccessViewController::continueSetupButton() const {
    return m_ui->continueSetupButton;
}
OLAnimatedCheckMarkView* KFSuccessViewController::checkMarkView() const {
    return m_ui->checkMarkView;
}
QLabel* KFSuccessViewController::titleTextField() const {
    return m_ui->titleTextField;
}
QLabel* KFSuccessViewController::detailTextField() const {
    return m_ui->detailTextField;
}
QLabel* KFSuccessViewController::syncKeyInfoLabel() const {
    return m_ui->syncKeyInfoLabel;
}

// Sets both texts on each appearance, so a pane used again with another flag keeps nothing of the
// earlier message.
void KFSuccessViewController::viewWillAppear() {
    if (m_keyloftCloudAccountMissing) {
        m_ui->titleTextField->setText(tr("Sync Key Successfully Imported"));
        m_ui->detailTextField->clear();
    } else {
        m_ui->titleTextField->setText(tr("Keyloft Cloud is Ready"));
        m_ui->detailTextField->setText(tr("Keyloft Cloud has been activated!"));
    }
    // An empty label would still take up space in the layout, so the imported-key case, which
    // clears the detail text, hides it.
    m_ui->detailTextField->setVisible(!m_ui->detailTextField->text().isEmpty());
    m_ui->syncKeyInfoLabel->setVisible(m_showsNewSyncKeyInfo);
    // Inside the set-up the pane moves the set-up on; on its own it closes its window.
    m_ui->continueSetupButton->setVisible(m_showsSetupNavigationControls);
    // The opposite of the condition for the continue button, so exactly one of the two is offered.
    m_ui->closeWindowButton->setVisible(!m_showsSetupNavigationControls);
}

void KFSuccessViewController::viewDidAppear() {
    QWidget* own = window();
    // The main window comes forward first, then the pane's own window above it.
    if (ApplicationDelegate* app = ApplicationDelegate::shared(); app && own && own->isVisible())
        app->showMainWindow();
    // Raising after the main window is what leaves this one on top; in the other order the main
    // window could cover it.
    if (own && own->isVisible()) {
        own->raise();
        own->activateWindow();
    }
    m_ui->checkMarkView->animate();
    QPointer<QPushButton> button = m_showsSetupNavigationControls ? m_ui->continueSetupButton : m_ui->closeWindowButton;
    // The zero timer moves the focus change to the next turn of the event loop, after the calls
    // above have returned. The button is held by a guarded pointer in case it is deleted before
    // then.
    QTimer::singleShot(0, this, [button] {
        if (button)
            button->setFocus(Qt::OtherFocusReason);
    });
}
