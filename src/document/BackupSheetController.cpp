#include "document/BackupSheetController.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/foundation/MainThread.h"
#include "document/OLBackupFolder.h"
#include "document/OLBackupNode.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_BackupSheetController.h"

#include <QCollator>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int NodeRole = Qt::UserRole + 1;

QString datedName() {
    return QStringLiteral("Keyloft %1")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
}

QList<OLBackupNode*> livingNodes(const QList<QPointer<OLBackupNode>>& nodes) {
    QList<OLBackupNode*> alive;
    for (const QPointer<OLBackupNode>& node : nodes)
        if (node)
            alive.append(node.data());
    return alive;
}
} // namespace

BackupSheetController::BackupSheetController(QObject* parent)
    : OLSheetController(QStringLiteral("BackupSheet"), parent) {
    window();
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == OLBackupPathPreferenceKey)
            MainThread::post([self = QPointer<BackupSheetController>(this)] {
                if (self)
                    self->scanBackupsDirectory();
            });
    });
    m_buttonRevert->setEnabled(false);
    m_buttonDelete->setEnabled(false);
}

BackupSheetController::~BackupSheetController() = default;

void BackupSheetController::buildContent(QDialog* sheet) {
    Ui::BackupSheetController ui;
    ui.setupUi(addContentWidget(sheet));
    sheet->setWindowTitle(tr("Backups"));
    m_tableView = ui.backupsTable;
    m_buttonRevert = ui.buttonRevert;
    m_buttonBackup = ui.buttonBackup;
    m_buttonDelete = ui.buttonDelete;
    m_buttonDone = ui.buttonDone;

    connect(m_buttonRevert, &QPushButton::clicked, this, &BackupSheetController::revertToSelected);
    connect(m_buttonBackup, &QPushButton::clicked, this, &BackupSheetController::performBackup);
    connect(m_buttonDelete, &QPushButton::clicked, this, &BackupSheetController::deleteSelected);
    connect(m_buttonDone, &QPushButton::clicked, this, &BackupSheetController::dismiss);
    connect(m_tableView, &QListWidget::itemSelectionChanged, this, &BackupSheetController::configureButtons);
    // Renaming in place: the node moves the file, or keeps its name.
    connect(m_tableView, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_refreshing)
            return;
        auto* node = item->data(NodeRole).value<OLBackupNode*>();
        if (!node || item->text() == node->name())
            return;
        node->setName(item->text());
        sortBackups();
        refreshList();
    });
}

SealbaseManager* BackupSheetController::sealbaseManager() const {
    return m_manager ? m_manager : SealbaseManager::sharedManager();
}

QList<OLBackupNode*> BackupSheetController::backups() const {
    QList<OLBackupNode*> nodes;
    for (const auto& node : m_backups)
        nodes.append(node.get());
    return nodes;
}

QList<OLBackupNode*> BackupSheetController::selectedBackups() const {
    QList<OLBackupNode*> nodes;
    for (int row = 0; row < m_tableView->count(); ++row) {
        QListWidgetItem* item = m_tableView->item(row);
        if (item->isSelected())
            nodes.append(item->data(NodeRole).value<OLBackupNode*>());
    }
    return nodes;
}

void BackupSheetController::sortBackups() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_backups.begin(), m_backups.end(),
                     [&collator](const auto& a, const auto& b) { return collator.compare(a->name(), b->name()) > 0; });
}

void BackupSheetController::refreshList() {
    const QList<OLBackupNode*> selected = selectedBackups();
    m_refreshing = true;
    m_tableView->clear();
    for (const auto& node : m_backups) {
        auto* item = new QListWidgetItem(node->name(), m_tableView);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(NodeRole, QVariant::fromValue(node.get()));
        item->setSelected(selected.contains(node.get()));
    }
    m_refreshing = false;
    configureButtons();
}

void BackupSheetController::addNode(std::unique_ptr<OLBackupNode> node) {
    m_backups.push_back(std::move(node));
    sortBackups();
    refreshList();
}

void BackupSheetController::scanBackupsDirectory() {
    const QString folder = OLBackupFolder::path();
    m_backups.clear();
    if (folder.isEmpty()) {
        qCWarning(lcDocument) << "Missing backups folder URL, this can be reset in Preferences";
        refreshList();
        return;
    }
    // Hidden files are left out.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(QLatin1String(".db")))
            m_backups.push_back(std::make_unique<OLBackupNode>(QUrl::fromLocalFile(file.absoluteFilePath())));
    }
    sortBackups();
    refreshList();
}

void BackupSheetController::configureButtons() {
    const qsizetype selected = selectedBackups().size();
    m_buttonRevert->setEnabled(selected == 1);
    m_buttonDelete->setEnabled(selected >= 1);
}

void BackupSheetController::presentError(const Error& error) const {
    MVMacAlertController alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning);
    alert.presentAlert(m_tableView->window());
}

void BackupSheetController::performBackup() {
    Error error;
    if (!backupDatabase(&error)) {
        MVMacAlertController alert(tr("Unable to create a backup: %1").arg(error.localizedDescription()),
                                   tr("Please check the Backup Folder location in your Preferences"),
                                   MVMacAlertController::Warning);
        alert.presentAlert(m_tableView->window());
    } else {
        scanBackupsDirectory();
    }
    configureButtons();
}

bool BackupSheetController::backupDatabase(Error* error) {
    return backupDatabaseWithName(datedName(), error);
}

bool BackupSheetController::backupDatabaseWithName(const QString& name, Error* error) {
    const QString folder = OLBackupFolder::path();
    const auto fail = [error](const QString& reason, const Error& underlying) {
        Error failure(ErrorDomain, 1, tr("Unable to create backup"), reason);
        if (underlying)
            failure.setUserInfoValue(QStringLiteral("NSUnderlyingError"), underlying.toString());
        qCWarning(lcDocument).noquote() << QStringLiteral("Error copying backup database: %1").arg(failure.toString());
        return Error::set(error, failure);
    };
    if (folder.isEmpty())
        return fail(tr("No backup folder is set."), Error());
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        return fail(tr("The backup folder could not be created."), Error());
    const QString destination = QDir(folder).filePath(name + QStringLiteral(".db"));
    if (QFileInfo::exists(destination))
        return fail(tr("A backup named \u201c%1\u201d exists already.").arg(name), Error());
    // A page-by-page copy through the open connection: never a file caught in mid-write.
    if (Error copyError; !sealbaseManager()->backupDatabaseToPath(destination, &copyError))
        return fail(copyError.failureReason(), copyError);
    addNode(std::make_unique<OLBackupNode>(QUrl::fromLocalFile(destination)));
    return true;
}

void BackupSheetController::confirmForSelection(const QString& message, const QString& informative,
                                                const QString& action, int style, std::function<void()> confirmed) {
    m_selectedBackupNodesBeforeAlertPresentation.clear();
    for (OLBackupNode* node : selectedBackups())
        m_selectedBackupNodesBeforeAlertPresentation.append(node);
    MVMacAlertController alert(message, informative, MVMacAlertController::Critical);
    // The action comes first on this sheet.
    alert.addAction(MVAlertAction::actionWithTitle(action, style, std::move(confirmed)));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    alert.presentAlert(window());
}

void BackupSheetController::revertToSelected() {
    QPointer<BackupSheetController> self(this);
    confirmForSelection(tr("Revert database to backup?"),
                        tr("Are you sure you want to revert the current database to the selected database backup "
                           "file? Your current database file will be backed up, first."),
                        tr("Revert"), MVAlertAction::Default, [self] {
                            // A running session ends before the file changes under it.
                            if (self)
                                MVSessionWaiter::waitWithWindow(
                                    self->window(), tr("Revert to Backup"),
                                    [self] {
                                        if (self)
                                            self->revertAfterSessionEnded();
                                    },
                                    self->m_session);
                        });
}

void BackupSheetController::revertAfterSessionEnded() {
    Error error;
    if (!backupDatabase(&error)) {
        presentError(error);
        qCWarning(lcDocument).noquote()
            << QStringLiteral("aborting db revert, unable to backup current file: %1").arg(error.toString());
        emit revertFinished(false);
        return;
    }
    const QList<OLBackupNode*> nodes = livingNodes(m_selectedBackupNodesBeforeAlertPresentation);
    if (nodes.isEmpty()) {
        qCWarning(lcDocument) << "No backup node selected for revert";
        emit revertFinished(false);
        return;
    }
    // The session lets go of the database (its changes queued) before the file is replaced,
    // so that nothing of the old file is written into the restored one.
    const QString path = nodes.first()->filePath();
    MVSession& session = m_session ? *m_session : MVSession::sharedSession();
    QPointer<BackupSheetController> self(this);
    session.deleteAndQueueSessionAndDetach(true, [self, path](bool, const Error&) {
        MainThread::post([self, path] {
            if (self)
                self->restoreFrom(path);
        });
    });
}

void BackupSheetController::restoreFrom(const QString& path) {
    SealbaseManager* manager = sealbaseManager();
    manager->closeDatabase();
    Error error;
    if (manager->restoreDatabaseFromFileAtPath(path, &error)) {
        if (m_delegate)
            m_delegate->backupSheetControllerDidRevertToBackup(this);
        emit revertFinished(true);
        return;
    }
    manager->openDatabaseWithCachedPassword();
    (m_session ? *m_session : MVSession::sharedSession()).startSession();
    qCWarning(lcDocument).noquote() << QStringLiteral("Database revert failed: %1").arg(error.toString());
    presentError(error);
    emit revertFinished(false);
}

void BackupSheetController::deleteSelected() {
    QPointer<BackupSheetController> self(this);
    confirmForSelection(tr("Permanently delete the selected file?"),
                        tr("Are you sure you want to delete the selected database backup file? This operation cannot "
                           "be undone."),
                        tr("Delete"), MVAlertAction::Destructive, [self] {
                            if (self)
                                self->removeNodes(livingNodes(self->m_selectedBackupNodesBeforeAlertPresentation));
                        });
}

void BackupSheetController::removeNodes(const QList<OLBackupNode*>& nodes) {
    for (OLBackupNode* node : nodes) {
        QFile file(node->filePath());
        if (!file.remove()) {
            presentError(
                Error(ErrorDomain, 2, tr("Unable to delete \u201c%1\u201d").arg(node->name()), file.errorString()));
            continue;
        }
        std::erase_if(m_backups, [node](const auto& each) { return each.get() == node; });
    }
    refreshList();
}
