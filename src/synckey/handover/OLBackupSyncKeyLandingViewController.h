#pragma once

#include "synckey/OLBackupSyncKeyNavigationContentViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class OLBackupSyncKeyPrintViewController;
class OLBackupSyncKeySaveFileViewController;
namespace Ui {
class OLBackupSyncKeyLandingViewController;
}

// The backup wizard's landing page, "Backup Your Sync Key": print, save as file, the word list,
// or not now. The print and save pages are made on first use and kept (with their encrypted
// content) as long as this page lives; the word-list page is made anew each time with the current
// key. Each page it opens is pushed on its coordinator (and announced by pushPage); the backup
// signals end the wizard (the backup coordinator listens).
class OLBackupSyncKeyLandingViewController : public OLBackupSyncKeyNavigationContentViewController {
    Q_OBJECT
public:
    explicit OLBackupSyncKeyLandingViewController(QWidget* parent = nullptr);
    ~OLBackupSyncKeyLandingViewController() override;

    // The current sync key (empty when there is none), read each time the word list is asked for;
    // the stored key by default.
    void setSyncKeyReader(std::function<QByteArray()> reader) { m_syncKeyReader = std::move(reader); }

    QString displayTitle() const override { return tr("Backup Your Sync Key"); }
    void viewWillAppear() override;
    OLBackupSyncKeyPrintViewController* printViewController();
    OLBackupSyncKeySaveFileViewController* saveFileViewController();

    void printRescueCode();
    void saveAsFile();
    void showRescueWords();
    void notNow();

signals:
    void pushPage(OLNavigationContentViewController* page);
    void didBackupSyncKey();
    void didNotBackupSyncKey();

private:
    void push(OLNavigationContentViewController* page);

    std::unique_ptr<Ui::OLBackupSyncKeyLandingViewController> m_ui;
    std::function<QByteArray()> m_syncKeyReader;
    QPointer<OLBackupSyncKeyPrintViewController> m_print;
    QPointer<OLBackupSyncKeySaveFileViewController> m_save;
};
