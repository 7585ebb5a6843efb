/*
 * Connects the camera menu, the preview and the scanner. When the page appears it fills the menu,
 * and startReading then makes a frame source for the chosen entry, hooks up the preview and hands
 * the source to m_scanner, whose hints, payload and failures come back as signals. m_cameraIds
 * runs parallel to the menu entries, and m_loading mutes the menu slots while the menus are being
 * filled.
 */
#include "synckey/handover/OLQRScanViewController.h"

#include "synckey/handover/OLQRScanner.h"
#include "ui_OLQRScanViewController.h"

#include <QPixmap>

OLQRScanViewController::OLQRScanViewController(QWidget* parent)
    : OLNavigationContentViewController(parent), m_ui(std::make_unique<Ui::OLQRScanViewController>()),
      m_scanner(new OLQRScanner(this)), m_factory([](const QByteArray& id) { return new OLCameraFrameSource(id); }),
      m_cameraList(&OLCameraFrameSource::availableCameras) {
    m_ui->setupUi(this);
    m_ui->scanViewBox->setStyleSheet(QStringLiteral("#scanViewBox { background: #2a7ae2; }"));
    m_ui->noCamerasView->hide();
    m_ui->qrHintLabel->hide();
    m_ui->formatsView->hide();
    connect(m_ui->availableFormatsPopupButton, &QComboBox::activated, this, &OLQRScanViewController::changeFormat);
    connect(m_scanner, &OLQRScanner::hintChanged, this, [this](const QString& hint) {
        m_ui->qrHintLabel->setText(hint);
        m_ui->qrHintLabel->show();
    });
    connect(m_scanner, &OLQRScanner::capturedQRCode, this, &OLQRScanViewController::capturedQRCode);
    connect(m_scanner, &OLQRScanner::failed, this, [this](const QString& message) {
        showCameraMessage(message);
        emit cameraFailed(message);
    });
    // activated also fires when the current entry is picked again, so choosing the same camera
    // restarts it.
    connect(m_ui->availableCameraPopupButton, &QComboBox::activated, this, &OLQRScanViewController::cameraChosen);
    setFocusProxy(m_ui->availableCameraPopupButton);
}

// Defined here because unique_ptr needs the complete Ui class, which the header only declares.
OLQRScanViewController::~OLQRScanViewController() = default;

bool OLQRScanViewController::isReading() const {
    return m_scanner->isReading();
}

void OLQRScanViewController::showCameraMessage(const QString& message) {
    m_ui->noCamerasView->setText(message);
    m_ui->noCamerasView->show();
}

void OLQRScanViewController::loadAvailableCameras() {
    m_loading = true;
    QComboBox* menu = m_ui->availableCameraPopupButton;
    menu->clear();
    m_cameraIds.clear();
    for (const auto& [id, name] : m_cameraList()) {
        menu->addItem(name);
        m_cameraIds.append(id);
    }
    // This entry's index equals m_cameraIds.size(), which is how cameraChosen knows it. With two
    // cameras it is 2; with none it is 0 and becomes the current entry, which startReading turns
    // away.
    menu->addItem(tr("Reload Camera List"));
    menu->setCurrentIndex(0);
    m_loading = false;
    if (m_cameraIds.isEmpty())
        showCameraMessage(OLCameraFrameSource::noCameraMessage());
    else
        m_ui->noCamerasView->hide();
}

void OLQRScanViewController::startReading() {
    m_scanner->cleanupCaptureSession();
    m_ui->scanView->clear();
    m_ui->formatsView->hide();
    // Cleared before the early return, so that the format slot has no old source to act on when no
    // camera is chosen.
    m_source = nullptr;
    const int index = m_ui->availableCameraPopupButton->currentIndex();
    if (index < 0 || index >= m_cameraIds.size())
        return; // no camera: the message is shown, nothing starts
    OLQRScanFrameSource* source = m_factory(m_cameraIds.at(index));
    // Connected before the start so that the first frames are shown too. The preview gets every
    // frame, also those the scanner drops.
    connect(source, &OLQRScanFrameSource::frameArrived, m_ui->scanView, [this](const QImage& frame) {
        // Expanding covers the whole view and lets one side overflow: a 1280 x 720 frame in a 300
        // x 300 view becomes 533 x 300.
        m_ui->scanView->setPixmap(QPixmap::fromImage(
            frame.scaled(m_ui->scanView->size(), Qt::KeepAspectRatioByExpanding, Qt::FastTransformation)));
    });
    m_source = source;
    QString message;
    if (!m_scanner->startReading(source, &message)) {
        showCameraMessage(message);
        emit cameraFailed(message);
        return;
    }
    // Comes after a successful start, because the camera source fills its format list only then.
    loadAvailableFormats();
}

void OLQRScanViewController::loadAvailableFormats() {
    const QStringList formats = m_source ? m_source->formats() : QStringList();
    m_ui->formatsView->setVisible(!formats.isEmpty());
    if (formats.isEmpty())
        return;
    m_loading = true;
    m_ui->availableFormatsPopupButton->clear();
    m_ui->availableFormatsPopupButton->addItems(formats);
    // An index of -1, for a format not in the list, leaves the menu without a selection.
    m_ui->availableFormatsPopupButton->setCurrentIndex(m_source->activeFormat());
    m_loading = false;
}

void OLQRScanViewController::changeFormat(int index) {
    if (m_loading || !m_source)
        return;
    if (!m_source->setActiveFormat(index)) // the camera keeps its format
        m_ui->availableFormatsPopupButton->setCurrentIndex(m_source->activeFormat());
}

void OLQRScanViewController::cameraChosen(int index) {
    if (m_loading)
        return;
    if (index == m_cameraIds.size()) {
        reloadAvailableCameras();
        return;
    }
    // Takes away an earlier camera's message; startReading shows a new one if this camera fails
    // too.
    m_ui->noCamerasView->hide();
    startReading();
}

// The refilled menu selects entry 0, so a reload goes to the first camera listed, not back to the
// one in use before.
void OLQRScanViewController::reloadAvailableCameras() {
    loadAvailableCameras();
    startReading();
}

// A capture already running is left alone. Otherwise the menu has to be filled first, since
// startReading takes the camera from its current index.
void OLQRScanViewController::viewDidAppear() {
    if (m_scanner->isReading())
        return;
    loadAvailableCameras();
    m_ui->availableCameraPopupButton->setFocus(Qt::OtherFocusReason);
    startReading();
}

void OLQRScanViewController::viewWillDisappear() {
    m_scanner->cleanupCaptureSession();
}

// May follow viewWillDisappear; a second cleanup does no harm, as stopping a stopped camera source
// does nothing.
void OLQRScanViewController::hideEvent(QHideEvent* event) {
    m_scanner->cleanupCaptureSession();
    OLNavigationContentViewController::hideEvent(event);
}
