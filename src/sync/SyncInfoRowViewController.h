#pragma once

#include "platform/corekeyloft/MVSessionManager.h"

#include <QFrame>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class SyncInfoDelegate;
namespace Ui {
class SyncInfoRowViewController;
}

// One remote of the sync information list: its name, how many local changes it has not
// seen, its change sequence numbers, its last sync and a delete button.
class SyncInfoRowViewController : public QFrame {
    Q_OBJECT
public:
    explicit SyncInfoRowViewController(QWidget* parent = nullptr);
    ~SyncInfoRowViewController() override;

    // "Up to date" when the remote holds every local change, else "n local unseen change(s)".
    static QString statusText(qint64 unseen);

    std::optional<MVSessionRemote> remoteInfo() const { return m_remote; }
    void setRemoteInfo(const MVSessionRemote& remote) { m_remote = remote; }
    qint64 localCSN() const { return m_localCSN; }
    void setLocalCSN(qint64 csn) { m_localCSN = csn; }
    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int index);
    SyncInfoDelegate* deleteRemoteDelegate() const { return m_delegate; }
    void setDeleteRemoteDelegate(SyncInfoDelegate* delegate) { m_delegate = delegate; }

    // Fills the labels from the remote.
    void viewWillAppear();

    QLabel* nameLabel() const;
    QLabel* statusLabel() const;
    QLabel* localCSNLabel() const;
    QLabel* remoteCSNLabel() const;
    QLabel* lastSyncLabel() const;
    QPushButton* deleteButton() const;

private:
    std::unique_ptr<Ui::SyncInfoRowViewController> m_ui;
    std::optional<MVSessionRemote> m_remote;
    qint64 m_localCSN = 0;
    int m_rowIndex = 0;
    SyncInfoDelegate* m_delegate = nullptr;
};
