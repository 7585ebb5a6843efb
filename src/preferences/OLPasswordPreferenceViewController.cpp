#include "OLPasswordPreferenceViewController.h"

#include "MVBundledURLHandler.h"
#include "MVStatisticsMessenger.h"
#include "OLGeneralPreferenceViewController.h"
#include "PreferenceBindings.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

OLPasswordPreferenceViewController::OLPasswordPreferenceViewController(QWidget* parent, UserDefaults* defaults)
    : OLPreferenceViewController(parent) {
    UserDefaults& store = defaults ? *defaults : UserDefaults::standard();
    m_enablePwnedReviewCheckbox = new QCheckBox(tr("Check passwords against known data breaches"), this);
    auto* learnMore = new QPushButton(tr("Learn More…"), this);
    auto* systemSettings = new QPushButton(tr("Open AutoFill Settings…"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enablePwnedReviewCheckbox);
    layout->addWidget(learnMore);
    layout->addWidget(systemSettings);
    layout->addStretch();

    PreferenceBindings::bindCheckBox(m_enablePwnedReviewCheckbox, OLPreferenceEnablePwnedDetection, store);
    connect(m_enablePwnedReviewCheckbox, &QCheckBox::clicked, this, [this] { togglePasswordReview(); });
    connect(learnMore, &QPushButton::clicked, this, [this] { learnMorePwned(); });
    connect(systemSettings, &QPushButton::clicked, this, [this] { showSystemSettings(); });
}

void OLPasswordPreferenceViewController::togglePasswordReview() {
    if (m_enablePwnedReviewCheckbox->isChecked())
        MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(87), 3);
}

void OLPasswordPreferenceViewController::learnMorePwned() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLPasswordReviewHelpURLKey"));
}

void OLPasswordPreferenceViewController::showSystemSettings() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLmacOSSystemSettingsAutoFill"));
}
