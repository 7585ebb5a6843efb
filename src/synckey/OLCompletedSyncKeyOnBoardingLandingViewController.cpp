/*
 * A page of link buttons and a Done button. Each button inside buttonStackView goes to one slot,
 * which reads the button's tag property, maps it to an address key and opens that key; Done closes
 * the window around the page.
 */
#include "synckey/OLCompletedSyncKeyOnBoardingLandingViewController.h"

#include "ui_OLCompletedSyncKeyOnBoardingLandingViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"

#include <QAbstractButton>

OLCompletedSyncKeyOnBoardingLandingViewController::OLCompletedSyncKeyOnBoardingLandingViewController(QWidget* parent)
    : OLOnBoardThisDeviceNavigationContentViewController(parent),
      m_ui(std::make_unique<Ui::OLCompletedSyncKeyOnBoardingLandingViewController>()) {
    m_ui->setupUi(this);
    // Links are found by where they sit in the form, so a button added to buttonStackView is
    // underlined and connected without a change here, but it needs a tag that urlKeyForTag knows.
    for (QAbstractButton* button : m_ui->buttonStackView->findChildren<QAbstractButton*>()) {
        QFont font = button->font();
        font.setUnderline(true);
        button->setFont(font);
        connect(button, &QAbstractButton::clicked, this,
                &OLCompletedSyncKeyOnBoardingLandingViewController::clickedInfoLink);
    }
    connect(m_ui->doneButton, &QAbstractButton::clicked, this,
            &OLCompletedSyncKeyOnBoardingLandingViewController::done);
    setFocusProxy(m_ui->doneButton);
}

OLCompletedSyncKeyOnBoardingLandingViewController::~OLCompletedSyncKeyOnBoardingLandingViewController() = default;

void OLCompletedSyncKeyOnBoardingLandingViewController::viewDidAppear() {
    OLOnBoardThisDeviceNavigationContentViewController::viewDidAppear();
    m_ui->doneButton->setFocus(Qt::OtherFocusReason);
}

QString OLCompletedSyncKeyOnBoardingLandingViewController::urlKeyForTag(int tag) {
    switch (tag) {
    case 0:
        return QStringLiteral("OLUserGuidemacOSURLKey");
    case 1:
        return QStringLiteral("OLSyncSetupHelpURLKey");
    case 2:
        return QStringLiteral("OLSidewickAgentLearnMoreURLKey");
    default:
        return QString();
    }
}

void OLCompletedSyncKeyOnBoardingLandingViewController::clickedInfoLink() {
    // sender() is null when the slot is called directly and not by a button's signal.
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button)
        return;
    // A button without a tag property reads as 0 and opens the key for tag 0.
    const QString key = urlKeyForTag(button->property("tag").toInt());
    if (!key.isEmpty())
        MVBundledURLHandler().openURLForKey(key);
}

void OLCompletedSyncKeyOnBoardingLandingViewController::done() {
    // Without a parent the page is its own window and stays open.
    if (QWidget* w = window(); w && w != this)
        w->close();
}
