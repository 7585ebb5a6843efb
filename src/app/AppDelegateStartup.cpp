// The updater of the delegate, the About panel and the notice action that brings Keyloft to the front.
#include "app/AppDelegate.h"

#include "app/OLUpdater.h"
#include "info/OLAboutViewController.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

QString AppDelegate::showKeyloftActionIdentifier() {
    return QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationShowKeyloftActionIdentifier");
}

void AppDelegate::startUpdater() {
    m_updater = std::make_unique<OLUpdater>();
    // The presenter is installed before start(), so a message that comes early already has
    // somewhere to go.
    m_updater->setPresenter([this](const OLUpdater::Message& message) {
        auto* box = new QMessageBox(message.failed ? QMessageBox::Warning : QMessageBox::Information, message.title,
                                    message.title, QMessageBox::NoButton, editWindow());
        box->setInformativeText(message.text);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // These stay null when their button is not offered, which is why the click handler tests
        // each pointer as well as comparing it.
        QPushButton* open = nullptr;
        QPushButton* skip = nullptr;
        if (message.link.isValid())
            open = box->addButton(tr("Open Release Page"), QMessageBox::AcceptRole);
        // An empty version means there is no newer release to offer. With a newer version and a
        // valid link the box gets four buttons: release page, skip, remind later and history. With
        // neither it gets a single OK.
        if (!message.newer.version.isEmpty())
            skip = box->addButton(tr("Skip This Version"), QMessageBox::RejectRole);
        box->addButton(message.newer.version.isEmpty() ? tr("OK") : tr("Remind Me Later"), QMessageBox::RejectRole);
        // The version history is the release notes window.
        QPushButton* history =
            message.newer.version.isEmpty() ? nullptr : box->addButton(tr("Version History"), QMessageBox::HelpRole);
        // The box outlives this call, while message is only a reference, so the handler works on
        // its own copies of the link and the release.
        const QUrl link = message.link;
        const MVReleaseFeed::Release newer = message.newer;
        connect(box, &QMessageBox::buttonClicked, this,
                [this, box, open, skip, history, link, newer](QAbstractButton* b) {
                    if (b == open && open)
                        m_services->openUrl(link);
                    else if (b == skip && skip && m_updater)
                        m_updater->skipVersion(newer);
                    else if (b == history && history)
                        showReleaseNotesWindow();
                    (void)box;
                });
        // Opens without blocking. The box deletes itself on closing, and Remind Me Later needs no
        // branch because it only closes the box.
        box->open();
    });
    m_updater->start(m_applicationLaunchedAgent);
    step(QStringLiteral("startedUpdater"));
}

void AppDelegate::checkForUpdates() {
    // Without an updater, as before startUpdater has run, the command does nothing.
    if (m_updater)
        m_updater->checkForUpdates();
}

void AppDelegate::showAboutPanel() {
    OLAboutWindowController::defaultWindowController().showWindow();
}
