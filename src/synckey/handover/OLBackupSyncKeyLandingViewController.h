#pragma once

#include <QPointer>
#include <QWidget>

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
// key. Standalone: the wizard pushes what pushPage() gives and ends on the backup signals.
class OLBackupSyncKeyLandingViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLBackupSyncKeyLandingViewController(QWidget* parent = nullptr);
    ~OLBackupSyncKeyLandingViewController() override;

    // The current sync key (empty when there is none), read each time the word list is asked for.
    void setSyncKeyReader(std::function<QByteArray()> reader) { m_syncKeyReader = std::move(reader); }

    QString displayTitle() const { return tr("Backup Your Sync Key"); }
    OLBackupSyncKeyPrintViewController* printViewController();
    OLBackupSyncKeySaveFileViewController* saveFileViewController();

    void printRescueCode();
    void saveAsFile();
    void showRescueWords();
    void notNow();

signals:
    void pushPage(QWidget* page);
    void didBackupSyncKey();
    void didNotBackupSyncKey();

private:
    std::unique_ptr<Ui::OLBackupSyncKeyLandingViewController> m_ui;
    std::function<QByteArray()> m_syncKeyReader;
    QPointer<OLBackupSyncKeyPrintViewController> m_print;
    QPointer<OLBackupSyncKeySaveFileViewController> m_save;
};
