#pragma once

#include "platform/corekeyloft/MVSessionManager.h"
#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"

#include <QList>

#include <memory>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLayout;
class SyncInfoRowViewController;
namespace Ui {
class OLSyncInfoViewController;
}

// Receives the delete click of a row.
class SyncInfoDelegate {
public:
    virtual ~SyncInfoDelegate() = default;
    virtual void deleteButtonClicked(QAbstractButton* sender) = 0;
};

// The list of the sync remotes the session manager records, with how many local changes
// each has not seen, its change sequence numbers and its last sync; a remote's local record
// can be deleted. A page of the wizard classes, so it can also stand in a wizard window with
// its instructions and Got It button.
class OLSyncInfoViewController : public OLOnBoardThisDeviceNavigationContentViewController, public SyncInfoDelegate {
    Q_OBJECT
public:
    explicit OLSyncInfoViewController(QWidget* parent = nullptr);
    ~OLSyncInfoViewController() override;

    QString displayTitle() const override;
    void viewWillAppear() override;

    bool hidesTitle() const { return m_hidesTitle; }
    void setHidesTitle(bool on) { m_hidesTitle = on; }
    bool showInstructionInformation() const { return m_showInstructionInformation; }
    void setShowInstructionInformation(bool on) { m_showInstructionInformation = on; }
    double widthSpacingOnEachSide() const { return m_widthSpacing; }
    void setWidthSpacingOnEachSide(double spacing);

    QList<MVSessionRemote> syncInfoArray() const { return m_syncInfoArray; }
    QList<SyncInfoRowViewController*> rows() const { return m_rows; }
    QGroupBox* syncServicesBox() const;
    QLabel* noSyncServicesLabel() const;
    QLabel* regularTitle() const;
    QWidget* instructionsStackView() const;

    // Reads the remotes again and rebuilds the list (the interface on the main thread).
    void setupSyncServicesInfo();
    void deleteButtonClicked(QAbstractButton* sender) override;
    void gotIt();

private:
    void rebuildRows(const QList<MVSessionRemote>& remotes, qint64 localCsn);
    void showNoRemotes();
    QLayout* rowsLayout() const;

    std::unique_ptr<Ui::OLSyncInfoViewController> m_ui;
    bool m_hidesTitle = false;
    bool m_showInstructionInformation = false;
    double m_widthSpacing = 0;
    QList<MVSessionRemote> m_syncInfoArray;
    QList<SyncInfoRowViewController*> m_rows;
};
