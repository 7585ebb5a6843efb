#pragma once

#include "platform/corekeyloft/ui/OLAlertViewController.h"
#include "util/OLPreferenceKeys.h"
#include "preferences/OLPreferenceViewController.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class UserDefaults;

// The Updates pane: the release channel (Public or Beta, confirmed before Beta is taken), a
// link to the Beta mailing list and a manual update check.
class OLUpdatePreferenceViewController : public OLPreferenceViewController {
    Q_OBJECT
public:
    enum Channel { PublicChannel = 0, BetaChannel = 1 };

    explicit OLUpdatePreferenceViewController(QWidget* parent = nullptr, UserDefaults* defaults = nullptr);

    bool isIndependentBuild() const { return m_isIndependentBuild; }
    QString joinMailingListAttributedString() const { return m_joinMailingListAttributedString; }
    QLabel* channelDescriptionLabel() const { return m_channelDescriptionLabel; }
    QComboBox* channelPopUpButton() const { return m_channelPopUpButton; }
    QPushButton* checkForUpdatesButton() const { return m_checkForUpdatesButton; }

    void releaseChannelChanged();
    void confirmedSwitchToBeta();
    void cancelSwitchToBeta();
    void joinMailingList();
    void checkForUpdates();
    // The Beta confirmation while it is up.
    OLAlertViewController* betaConfirmation() const { return m_betaConfirmation; }

private:
    void setupJoinMailingListLink();
    void updateChannelDescriptionLabel();
    void confirmSwitchToBetaChannel();

    UserDefaults& m_defaults;
    bool m_isIndependentBuild = false;
    QString m_joinMailingListAttributedString; // rich text
    QLabel* m_channelDescriptionLabel = nullptr;
    QComboBox* m_channelPopUpButton = nullptr;
    QPushButton* m_checkForUpdatesButton = nullptr;
    QPointer<OLAlertViewController> m_betaConfirmation;
};
