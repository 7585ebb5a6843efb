/*
 * Declares the page that turns a scanned payload and a typed password into a sync key. The owner
 * gives it the payload and a setter delegate; the page passes the decrypted key to that delegate
 * and then announces the outcome with a signal.
 */
#pragma once

#include "synckey/OLNavigationContentViewController.h"

#include <memory>

class OLSyncKeySetterDelegate;
class QLineEdit;
namespace Ui {
class OLQRScanPasswordViewController;
}

// "Decrypt Sync Key" for a scanned QR payload: the master password of the device that shows it.
class OLQRScanPasswordViewController : public OLNavigationContentViewController {
    Q_OBJECT
public:
    explicit OLQRScanPasswordViewController(QWidget* parent = nullptr);
    ~OLQRScanPasswordViewController() override;

    QString displayTitle() const override { return tr("Decrypt Sync Key"); }
    void viewDidAppear() override;

    QString capturedQRCodeString() const { return m_captured; }
    // Takes effect at the next submitPassword; a job already running keeps the payload it was
    // started with.
    void setCapturedQRCodeString(const QString& payload) { m_captured = payload; }
    void setSyncKeySetterDelegate(OLSyncKeySetterDelegate* delegate) { m_setterDelegate = delegate; }
    QLineEdit* activeTextField() const { return m_active; }
    Ui::OLQRScanPasswordViewController* ui() const { return m_ui.get(); }

signals:
    void decryptionFinished(bool success);

public slots:
    void submitPassword();
    void togglePasswordMasking();

private:
    std::unique_ptr<Ui::OLQRScanPasswordViewController> m_ui;
    QString m_captured;
    // Points to one of the two password fields of m_ui, the visible one, and is not owned
    // separately.
    QLineEdit* m_active = nullptr;
    OLSyncKeySetterDelegate* m_setterDelegate = nullptr;
};
