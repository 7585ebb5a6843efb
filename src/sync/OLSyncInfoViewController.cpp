/*
 * Shows the recorded sync remotes as a list of row widgets and lets the local record of one be
 * deleted. Each appearance ends and restarts the session and then posts a reload to the main
 * thread; MVSessionRemotesDidChange starts the same reload. The reload asks the session manager
 * for the remotes and either builds one row for each or shows the label for an empty list.
 * m_syncInfoArray and m_rows run in parallel: index i in both, and the tag on a row's delete
 * button, mean the same remote.
 */
#include "sync/OLSyncInfoViewController.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "sync/SyncInfoRowViewController.h"
#include "ui_OLSyncInfoViewController.h"

#include <QPointer>
#include <QPushButton>

namespace {
std::shared_ptr<MVSessionManager> sessionManager() {
    return MVSession::sharedSession().sessionClient().sessionManager();
}
} // namespace

OLSyncInfoViewController::OLSyncInfoViewController(QWidget* parent)
    : OLOnBoardThisDeviceNavigationContentViewController(parent),
      m_ui(std::make_unique<Ui::OLSyncInfoViewController>()) {
    m_ui->setupUi(this);
    connect(m_ui->gotItButton, &QPushButton::clicked, this, &OLSyncInfoViewController::gotIt);
    // Stays hidden until a reload has found remotes, so that no empty box shows before.
    m_ui->syncServicesBox->hide();
    NotificationCenter::defaultCenter().addObserver(MVSessionRemotesDidChange, nullptr, this,
                                                    [this](const Notification&) { setupSyncServicesInfo(); });
}

OLSyncInfoViewController::~OLSyncInfoViewController() = default;

QString OLSyncInfoViewController::displayTitle() const {
    return tr("Sync Information");
}

void OLSyncInfoViewController::setWidthSpacingOnEachSide(double spacing) {
    m_widthSpacing = spacing;
    // Zero or less is stored but leaves the margins as they are. A positive spacing is cut to
    // whole pixels, so 25.7 gives 25 left and right; top and bottom are kept.
    if (spacing > 0) {
        QMargins margins = layout()->contentsMargins();
        margins.setLeft(int(spacing));
        margins.setRight(int(spacing));
        layout()->setContentsMargins(margins);
    }
}

QGroupBox* OLSyncInfoViewController::syncServicesBox() const {
    return m_ui->syncServicesBox;
}
QLabel* OLSyncInfoViewController::noSyncServicesLabel() const {
    return m_ui->noSyncServicesLabel;
}
QLabel* OLSyncInfoViewController::regularTitle() const {
    return m_ui->regularTitle;
}
QWidget* OLSyncInfoViewController::instructionsStackView() const {
    return m_ui->instructionsStackView;
}
QLayout* OLSyncInfoViewController::rowsLayout() const {
    return m_ui->changesetRemotesStackView->layout();
}

void OLSyncInfoViewController::viewWillAppear() {
    OLOnBoardThisDeviceNavigationContentViewController::viewWillAppear();
    m_ui->instructionsStackView->setVisible(m_showInstructionInformation);
    m_ui->regularTitle->setVisible(!m_hidesTitle);
    // Rows from the last appearance may still be in the box; it is hidden until the reload has
    // replaced them.
    m_ui->syncServicesBox->hide();
    // The session ends first, so that the list holds every change made so far.
    QPointer<OLSyncInfoViewController> self(this);
    MVSession::sharedSession().endSessionAndRestart(true, [self](bool) {
        // Widgets may be touched on the main thread only. The page can be gone by the time the
        // posted call runs, so the guard is tested inside it.
        MainThread::post([self] {
            if (self)
                self->setupSyncServicesInfo();
        });
    });
}

void OLSyncInfoViewController::setupSyncServicesInfo() {
    const auto manager = sessionManager();
    if (!manager || manager->getSyncKey().size() != 32)
        return;
    const QList<MVSessionRemote> remotes = manager->getSyncServicesInfo();
    QPointer<OLSyncInfoViewController> self(this);
    if (remotes.isEmpty()) {
        MainThread::run([self] {
            if (!self)
                return;
            // Cleared together with the rows, so that both lists keep the same length.
            self->m_syncInfoArray.clear();
            self->showNoRemotes();
        });
        return;
    }
    manager->setupChangesetDbAndAttach();
    // The shared pointer is captured by value, which keeps the manager alive until the local CSN
    // has been read from it.
    MainThread::run([self, remotes, manager] {
        if (self)
            self->rebuildRows(remotes, manager->getLocalCSNFromChangesetQueue());
    });
}

void OLSyncInfoViewController::showNoRemotes() {
    qDeleteAll(m_rows);
    m_rows.clear();
    m_ui->syncServicesBox->hide();
    m_ui->noSyncServicesLabel->show();
}

void OLSyncInfoViewController::rebuildRows(const QList<MVSessionRemote>& remotes, qint64 localCsn) {
    m_syncInfoArray = remotes;
    // Deleting a row widget also takes it out of its layout, so only the closing spacer is left to
    // insert before.
    qDeleteAll(m_rows);
    m_rows.clear();
    m_ui->syncServicesBox->show();
    m_ui->noSyncServicesLabel->hide();
    auto* layout = qobject_cast<QBoxLayout*>(rowsLayout());
    for (int i = 0; i < remotes.size(); ++i) {
        auto* row = new SyncInfoRowViewController(m_ui->changesetRemotesStackView);
        row->setRemoteInfo(remotes.at(i));
        row->setLocalCSN(localCsn);
        row->setDeleteRemoteDelegate(this);
        row->setRowIndex(i);
        // With the spacer alone count() is 1 and the first row goes in at 0; the next finds 2 and
        // goes in at 1, so rows keep the order of the remotes.
        layout->insertWidget(layout->count() - 1, row); // above the closing spacer
        row->show();
        // Fills the labels from the values set above, so it has to come after the setters.
        row->viewWillAppear();
        m_rows << row;
    }
}

void OLSyncInfoViewController::deleteButtonClicked(QAbstractButton* sender) {
    if (!sender)
        return;
    const int index = sender->property("tag").toInt();
    if (index < 0 || index >= m_syncInfoArray.size())
        return;
    // A copy, as m_syncInfoArray can be replaced by a reload.
    const MVSessionRemote remote = m_syncInfoArray.at(index);
    MVMacAlertController alert(
        tr("Are you sure you wish to delete synchronization remote '%1' with UUID '%2'?").arg(remote.name, remote.UUID),
        tr("This will delete your local reference to %1 (%2), it will not affect your remote copy")
            .arg(remote.name, remote.UUID),
        MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Default));
    QPointer<OLSyncInfoViewController> self(this);
    const QString uuid = remote.UUID;
    alert.addAction(MVAlertAction::actionWithTitle(tr("Yes"), MVAlertAction::Default, [self, uuid] {
        if (!self)
            return;
        if (const auto manager = sessionManager())
            manager->deleteChangesetRemoteRowForUuid(uuid);
        // The row is found again by its remote: the list may have moved while the alert was up.
        for (int i = 0; i < self->m_syncInfoArray.size(); ++i) {
            if (self->m_syncInfoArray.at(i).UUID != uuid)
                continue;
            self->m_syncInfoArray.removeAt(i);
            delete self->m_rows.takeAt(i);
            // The rows below have moved up by one and their tags must follow: of three rows with
            // row 1 deleted, the former row 2 gets index 1.
            for (int j = i; j < self->m_rows.size(); ++j)
                self->m_rows.at(j)->setRowIndex(j);
            break;
        }
        // Without the last remote the page looks as it does after a reload that found none.
        if (self->m_syncInfoArray.isEmpty())
            self->showNoRemotes();
    }));
    alert.presentAlert(window());
}

void OLSyncInfoViewController::gotIt() {
    completedOnBoardingThisDevice();
}
