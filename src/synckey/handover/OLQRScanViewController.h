#pragma once

#include "synckey/OLNavigationContentViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class OLQRScanFrameSource;
class OLQRScanner;
namespace Ui {
class OLQRScanViewController;
}

// The "Scan Sync Key" page: the camera picture, a camera menu (with "Reload Camera List"), the
// scanner's hints, and the complete payload handed on through capturedQRCode (the import landing
// page listens). The camera runs while the page is on top.
class OLQRScanViewController : public OLNavigationContentViewController {
    Q_OBJECT
public:
    // Makes the frame source of a camera id; tests give their own.
    using SourceFactory = std::function<OLQRScanFrameSource*(const QByteArray& cameraId)>;
    using CameraList = std::function<QList<QPair<QByteArray, QString>>()>;

    explicit OLQRScanViewController(QWidget* parent = nullptr);
    ~OLQRScanViewController() override;

    void setSourceFactory(SourceFactory factory) { m_factory = std::move(factory); }
    void setCameraList(CameraList list) { m_cameraList = std::move(list); }

    QString displayTitle() const override { return tr("Scan Sync Key"); }
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void reloadAvailableCameras();
    // Another picture format for the running camera (capture goes on).
    void changeFormat(int index);
    bool isReading() const;

protected:
    // The window closing stops the camera too.
    void hideEvent(QHideEvent* event) override;

signals:
    void capturedQRCode(const QString& payload);
    // The camera could not be opened; the message is also on the page.
    void cameraFailed(const QString& message);

private:
    void loadAvailableCameras();
    void loadAvailableFormats();
    void startReading();
    void cameraChosen(int index);
    void showCameraMessage(const QString& message);

    std::unique_ptr<Ui::OLQRScanViewController> m_ui;
    OLQRScanner* m_scanner = nullptr;
    QPointer<OLQRScanFrameSource> m_source; // the running camera, owned by the scanner
    SourceFactory m_factory;
    CameraList m_cameraList;
    QList<QByteArray> m_cameraIds;
    bool m_loading = false;
};
