/*
 * Ties a two-entry pop-up to one boolean preference and asks for confirmation when Beta is picked.
 * The pop-up's handler stores the choice at once and releaseChannelChanged then asks, so
 * confirming only refreshes the description while cancelling writes the key back to false. That
 * write reaches the pop-up through the valueChanged signal, as does a change made elsewhere. The
 * description label is rebuilt from the stored key, not from the pop-up, so the key has to be
 * written before the label is updated.
 */
#include "preferences/OLUpdatePreferenceViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/ui/OLAlertViewController.h"
#include "preferences/OLPreferencesDelegate.h"
#include "preferences/PreferenceBindings.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_OLUpdatePreferenceViewController.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {
// Used both to build the link's address and to open it, so the two lead to the same page.
const QString BetaSignupURLKey = QStringLiteral("OLBetaSignupURLKey");
}

OLUpdatePreferenceViewController::OLUpdatePreferenceViewController(QWidget* parent, UserDefaults* defaults)
    : OLPreferenceViewController(parent), m_defaults(defaults ? *defaults : UserDefaults::standard()) {
    // The generated struct holds only pointers. The widgets become children of this pane, so it
    // can be a local once the needed pointers are copied.
    Ui::OLUpdatePreferenceViewController ui;
    ui.setupUi(this);
    m_channelPopUpButton = ui.channelPopUpButton;
    // The items must stay in the order of the Channel enum, because its values are used directly
    // as pop-up indexes: row 0 is Public and row 1 is Beta.
    m_channelPopUpButton->addItem(tr("Public"), qlonglong(PublicChannel));
    m_channelPopUpButton->addItem(tr("Beta"), qlonglong(BetaChannel));
    m_channelDescriptionLabel = ui.channelDescriptionLabel;
    m_checkForUpdatesButton = ui.checkForUpdatesButton;

    // The channel pop-up stands for the boolean key: Beta is YES.
    const auto showChannel = [this] {
        m_channelPopUpButton->setCurrentIndex(m_defaults.boolForKey(OLPreferenceEnableBetaUpdatesKey) ? BetaChannel
                                                                                                      : PublicChannel);
    };
    showChannel();
    // Setting the index from code does not emit activated, so following the key neither stores it
    // again nor opens the confirmation.
    connect(&m_defaults, &UserDefaults::valueChanged, this, [showChannel](const QString& key) {
        if (key == OLPreferenceEnableBetaUpdatesKey)
            showChannel();
    });
    // Stored before the question is asked; cancelSwitchToBeta undoes it.
    connect(m_channelPopUpButton, &QComboBox::activated, this, [this](int index) {
        m_defaults.setBool(OLPreferenceEnableBetaUpdatesKey, index == BetaChannel);
        releaseChannelChanged();
    });
    connect(m_channelDescriptionLabel, &QLabel::linkActivated, this, [this] { joinMailingList(); });
    connect(m_checkForUpdatesButton, &QPushButton::clicked, this, [this] { checkForUpdates(); });

    // Has to come before the label update, which appends the sentence built here.
    setupJoinMailingListLink();
    updateChannelDescriptionLabel();
    m_isIndependentBuild = true;
}

// Turns one phrase of the sentence into a link. In English the phrase starts at index 12 and is 16
// characters long, so the link covers 12 to 27 and the rest starts at 28 with " for". If a
// translation of the sentence lacks the translated phrase, or no address is known, the sentence
// stays plain.
void OLUpdatePreferenceViewController::setupJoinMailingListLink() {
    const QString sentence = tr("Please join the mailing list for important information about beta updates.");
    const QString linked = tr("the mailing list");
    const QString address = MVBundledURLHandler::sharedHandler().URLforKey(BetaSignupURLKey).toString();
    const qsizetype at = sentence.indexOf(linked, 0, Qt::CaseInsensitive);
    if (at < 0 || address.isEmpty()) {
        m_joinMailingListAttributedString = sentence.toHtmlEscaped();
        return;
    }
    // Each piece is escaped by itself so that only the anchor acts as markup. The two-argument
    // arg() fills both places in one pass, so a percent sequence inside the address is not taken
    // for a place marker.
    m_joinMailingListAttributedString =
        sentence.left(at).toHtmlEscaped() +
        QStringLiteral("<a href=\"%1\" style=\"color: blue; text-decoration: underline;\">%2</a>")
            .arg(address.toHtmlEscaped(), sentence.mid(at, linked.size()).toHtmlEscaped()) +
        sentence.mid(at + linked.size()).toHtmlEscaped();
}

void OLUpdatePreferenceViewController::updateChannelDescriptionLabel() {
    const bool beta = m_defaults.boolForKey(OLPreferenceEnableBetaUpdatesKey);
    const QString text =
        beta ? tr("The Beta release channel provides access to new, upcoming features of Keyloft.").toHtmlEscaped() +
                   QLatin1Char(' ') + m_joinMailingListAttributedString
             : tr("The Public release channel provides access to the current production release of Keyloft.")
                   .toHtmlEscaped();
    // After the current event, as the pop-up's own change settles first.
    QPointer<QLabel> label(m_channelDescriptionLabel);
    // The text is worked out now and only shown later, so the timer needs no second look at the
    // key.
    QTimer::singleShot(0, this, [label, beta, text] {
        if (!label)
            return;
        // Links can be clicked only with the Beta text, which is the one that contains a link.
        label->setTextInteractionFlags(beta ? Qt::TextBrowserInteraction : Qt::NoTextInteraction);
        label->setText(text);
    });
}

// Goes by the pop-up's current row, so that row must already be the new one. With Beta the
// description waits for the answer to the question.
void OLUpdatePreferenceViewController::releaseChannelChanged() {
    if (m_channelPopUpButton->currentIndex() == BetaChannel)
        confirmSwitchToBetaChannel();
    else
        updateChannelDescriptionLabel();
}

void OLUpdatePreferenceViewController::confirmSwitchToBetaChannel() {
    // Owned by the preferences window it is parented to. m_betaConfirmation is a QPointer and
    // becomes null by itself when the alert is deleted.
    auto* alert = new OLAlertViewController(window());
    alert->alertTitle()->setText(tr("Switch to Beta Updates?"));
    alert->addMessageParagraph(tr("Beta updates provide early access to new features and bug fixes, but may require "
                                  "Beta enrollment to other Keyloft clients to continue using Sync."));
    alert->addMessageParagraph(tr("We recommend subscribing to the Beta mailing list for important information about "
                                  "upcoming Beta updates."));
    alert->addMessageParagraph(tr("Are you sure you want to change Release Channel to Beta?"));
    alert->addButtonWithTitle(tr("Switch to Beta"), this, [this] { confirmedSwitchToBeta(); });
    // The mailing list opens in the browser and the question stays up.
    alert->addButtonWithTitle(
        tr("Join Beta Mailing List"), this, [this] { joinMailingList(); }, false);
    alert->addButtonWithTitle(tr("Cancel"), this, [this] { cancelSwitchToBeta(); });
    // Escape and the window's close answer Cancel too.
    connect(alert, &QDialog::rejected, this, [this] { cancelSwitchToBeta(); });
    m_betaConfirmation = alert;
    alert->presentOver(window());
}

void OLUpdatePreferenceViewController::confirmedSwitchToBeta() {
    // The key already says Beta, stored by the pop-up's handler, so only the description is left
    // to change.
    updateChannelDescriptionLabel();
}

void OLUpdatePreferenceViewController::cancelSwitchToBeta() {
    // Also moves the pop-up back to Public, through the valueChanged connection made in the
    // constructor.
    m_defaults.setBool(OLPreferenceEnableBetaUpdatesKey, false);
    updateChannelDescriptionLabel();
}

void OLUpdatePreferenceViewController::joinMailingList() {
    MVBundledURLHandler::sharedHandler().openURLForKey(BetaSignupURLKey);
}

void OLUpdatePreferenceViewController::checkForUpdates() {
    // Without a delegate the button does nothing.
    if (OLPreferencesDelegate* delegate = OLPreferencesDelegate::shared())
        delegate->checkForUpdates();
}
