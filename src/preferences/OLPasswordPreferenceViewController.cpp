/*
 * Binds the breach-check switch to a stored default and sends its two buttons to URLs that are
 * looked up by key. The binding keeps the setting, so the click handler only reports to the
 * statistics.
 */
#include "preferences/OLPasswordPreferenceViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "preferences/OLGeneralPreferenceViewController.h"
#include "preferences/PreferenceBindings.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_OLPasswordPreferenceViewController.h"

#include <QCheckBox>
#include <QPushButton>

OLPasswordPreferenceViewController::OLPasswordPreferenceViewController(QWidget* parent, UserDefaults* defaults)
    : OLPreferenceViewController(parent) {
    // Needed only to set up the binding, so the pane keeps no member for it.
    UserDefaults& store = defaults ? *defaults : UserDefaults::standard();
    Ui::OLPasswordPreferenceViewController ui;
    ui.setupUi(this);
    m_enablePwnedReviewCheckbox = ui.enablePwnedReviewCheckbox;
    // These two need no member: setupUi() makes them children of the pane, and only the
    // connections below use them.
    QPushButton* learnMore = ui.learnMoreButton;
    QPushButton* systemSettings = ui.systemSettingsButton;

    PreferenceBindings::bindCheckBox(m_enablePwnedReviewCheckbox, OLPreferenceEnablePwnedDetection, store);
    connect(m_enablePwnedReviewCheckbox, &QCheckBox::clicked, this, [this] { togglePasswordReview(); });
    connect(learnMore, &QPushButton::clicked, this, [this] { learnMorePwned(); });
    connect(systemSettings, &QPushButton::clicked, this, [this] { showSystemSettings(); });
}

void OLPasswordPreferenceViewController::togglePasswordReview() {
    // Only switching on is reported; the click has already changed the box, so this reads the new
    // state.
    if (m_enablePwnedReviewCheckbox->isChecked())
        MVStatisticsMessenger::sharedMessenger().postAction(87, 3);
}

void OLPasswordPreferenceViewController::learnMorePwned() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLPasswordReviewHelpURLKey"));
}

void OLPasswordPreferenceViewController::showSystemSettings() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLmacOSSystemSettingsAutoFill"));
}
