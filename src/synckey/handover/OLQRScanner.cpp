/*
 * Turns camera pictures into a sync-key payload in three stages. OLCameraFrameSource delivers
 * images, OLQRScanner passes at most one at a time to a worker thread, and OLQRScanState reads its
 * codes and collects the halves across frames. The resulting step returns through m_watcher to
 * analysisFinished, which emits a hint or stops the source and emits the payload. The state has no
 * lock: m_busy keeps the main thread away from it while the worker uses it.
 */
#include "synckey/handover/OLQRScanner.h"

#include "synckey/handover/OLQRGenerator.h"

#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcQRScan, "keyloft.synckey.scan")

namespace {
// Compared exactly with the host as written, so a code whose host is "Q" does not count as the
// first half.
const QString FirstHalfHost = QStringLiteral("q");
const QString SecondHalfHost = QStringLiteral("r");
const QString WholeHost = QStringLiteral("rescuecode");
} // namespace

// ---- camera ----------------------------------------------------------------------------------

OLCameraFrameSource::OLCameraFrameSource(const QByteArray& deviceId, QObject* parent)
    : OLQRScanFrameSource(parent), m_deviceId(deviceId) {}

OLCameraFrameSource::~OLCameraFrameSource() {
    stop();
}

QString OLCameraFrameSource::noCameraMessage() {
    return tr("No camera was found. Connect a camera, then choose Reload Camera List.");
}

QString OLCameraFrameSource::cameraUnavailableMessage() {
    return tr("The camera could not be opened. It may be in use by another application, or access to the "
              "video device was refused.");
}

QList<QPair<QByteArray, QString>> OLCameraFrameSource::availableCameras() {
    QList<QPair<QByteArray, QString>> cameras;
    const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
    if (!fallback.isNull())
        cameras.append({fallback.id(), fallback.description()});
    // The default camera is already in the list, so it is skipped here. Without a default its id
    // is empty and the devices found are all added.
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (device.id() != fallback.id())
            cameras.append({device.id(), device.description()});
    }
    return cameras;
}

bool OLCameraFrameSource::start(QString* message) {
    stop();
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (!m_deviceId.isEmpty()) {
        // A given id that is no longer plugged in leaves the device null and the start fails; it
        // does not fall back to the default camera.
        device = {};
        for (const QCameraDevice& input : QMediaDevices::videoInputs())
            if (input.id() == m_deviceId)
                device = input;
    }
    if (device.isNull()) {
        qCWarning(lcQRScan) << "There was an error ="
                            << "no video input device" << (m_deviceId.isEmpty() ? QByteArray("(default)") : m_deviceId);
        if (message)
            *message = noCameraMessage();
        return false;
    }
    m_formats =
        device.position() == QCameraDevice::UnspecifiedPosition ? device.videoFormats() : QList<QCameraFormat>();
    m_camera = std::make_unique<QCamera>(device);
    m_sink = std::make_unique<QVideoSink>();
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    // With this as the receiver, stop() can cut the connection by disconnecting the sink from this
    // object.
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (frame.isValid())
            emit frameArrived(frame.toImage());
    });
    const QByteArray id = device.id();
    const QString name = device.description();
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this, id, name](QCamera::Error, const QString& text) {
        qCWarning(lcQRScan) << "There was an error =" << text << "on" << name << id;
        emit failed(cameraUnavailableMessage());
    });
    m_camera->start();
    if (m_camera->error() != QCamera::NoError) {
        qCWarning(lcQRScan) << "There was an error =" << m_camera->errorString() << "on" << name << id;
        stop();
        if (message)
            *message = cameraUnavailableMessage();
        return false;
    }
    return true;
}

QStringList OLCameraFrameSource::formats() const {
    QStringList titles;
    for (const QCameraFormat& format : m_formats)
        titles << QStringLiteral("%1, %2x%3")
                      .arg(QVideoFrameFormat::pixelFormatToString(format.pixelFormat()))
                      .arg(format.resolution().width())
                      .arg(format.resolution().height());
    return titles;
}

// The index refers to m_formats, the same list formats() shows. It is -1 without a camera or when
// the camera's format is not in that list.
int OLCameraFrameSource::activeFormat() const {
    return m_camera ? int(m_formats.indexOf(m_camera->cameraFormat())) : -1;
}

bool OLCameraFrameSource::setActiveFormat(int index) {
    if (!m_camera || index < 0 || index >= m_formats.size())
        return false;
    m_camera->setCameraFormat(m_formats.at(index));
    // Read back from the camera, since it may not have taken the format.
    return m_camera->cameraFormat() == m_formats.at(index);
}

// Can be called at any time, also before a start or twice. The sink is disconnected so that no
// late frame is passed on, and the session goes before the sink and camera it refers to. m_formats
// stays filled until the next start.
void OLCameraFrameSource::stop() {
    if (m_camera)
        m_camera->stop();
    if (m_sink)
        m_sink->disconnect(this);
    m_session.reset();
    m_sink.reset();
    m_camera.reset();
}

// ---- reading frames --------------------------------------------------------------------------

QString OLQRScanState::hostOf(const QString& text) {
    const int separator = text.indexOf(QStringLiteral("://"));
    // Turns away text without "://" or with nothing before it. A non-ASCII letter passes this test
    // but fails in the loop below, which checks the first character again.
    if (separator <= 0 || !text.at(0).isLetter())
        return {};
    for (int i = 0; i < separator; ++i) {
        const QChar c = text.at(i);
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return {};
    }
    if (!QUrl(text, QUrl::StrictMode).isValid())
        return {};
    QString authority = text.mid(separator + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    // Without an "@" the index is -1, so mid(0) keeps the whole text.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
    // A bracketed IPv6 address has colons of its own, so it is left uncut.
    if (port >= 0 && !authority.startsWith(QLatin1Char('[')))
        authority.truncate(port);
    return authority;
}

QString OLQRScanState::mergedPayload(const QString& first, const QString& second) {
    const QUrl a(first, QUrl::StrictMode), b(second, QUrl::StrictMode);
    if (!a.isValid() || !b.isValid())
        return {};
    QList<QPair<QString, QString>> items = QUrlQuery(a).queryItems(QUrl::FullyEncoded);
    items += QUrlQuery(b).queryItems(QUrl::FullyEncoded);
    QUrlQuery query;
    query.setQueryItems(items);
    QUrl merged;
    merged.setHost(QStringLiteral("qr"));
    merged.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return merged.toString(QUrl::FullyEncoded);
}

OLQRScanStep OLQRScanState::analyseCodes(const QStringList& codes) {
    OLQRScanStep step;
    step.analysed = true;
    step.foundCodes = !codes.isEmpty();
    if (codes.isEmpty())
        return step;
    // The halves are kept between calls, so they may come in separate frames and in either order;
    // a newer code for a half replaces the older one. Codes with other hosts change none of the
    // stored strings. A whole code needs no merge and is kept as read.
    for (const QString& text : codes) {
        const QString host = hostOf(text);
        if (host == WholeHost) {
            completeQrCodeString = text;
            continue;
        }
        if (host == FirstHalfHost)
            firstQRCodeString = text;
        else if (host == SecondHalfHost)
            secondQrCodeString = text;
        // Tested after each code, so one frame holding both halves completes the payload at once.
        // The first half goes first in the merge whichever was scanned first.
        if (!firstQRCodeString.isEmpty() && !secondQrCodeString.isEmpty()) {
            const QString merged = mergedPayload(firstQRCodeString, secondQrCodeString);
            if (!merged.isEmpty())
                completeQrCodeString = merged;
        }
    }
    if (!completeQrCodeString.isEmpty())
        step.completePayload = completeQrCodeString;
    else if (!secondQrCodeString.isEmpty())
        step.hint = QStringLiteral("QR Code 2 scanned, please scan QR Code 1");
    else
        step.hint = QStringLiteral("QR Code 1 scanned, please scan QR Code 2");
    return step;
}

// The first frame is due whatever the clock says. For readings of 0.1 and 0.3 the difference in
// doubles is 0.19999999999999998, which the slack still lets through.
bool OLQRScanState::isDueAt(double now) const {
    // A hair of slack, so that a frame 0.2 s after the last one counts although the subtraction
    // of two clock readings rounds below 0.2.
    return !hasScanned || now - lastScanTime >= MinimumInterval - 1e-9;
}

OLQRScanStep OLQRScanState::analyseFrame(const QImage& frame, double now) {
    if (!isDueAt(now))
        return {};
    hasScanned = true;
    // Set before the picture is read, so the interval counts from the frame's own time, not from
    // the end of a slow analysis.
    lastScanTime = now;
    return analyseCodes(OLQRReader::readQRCodes(frame));
}

// ---- the scanner -----------------------------------------------------------------------------

OLQRScanner::OLQRScanner(QObject* parent) : QObject(parent) {
    // The clock function shares ownership of the timer, which therefore lives as long as any copy
    // of that function.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return double(timer->nsecsElapsed()) / 1e9; };
    connect(&m_watcher, &QFutureWatcher<OLQRScanStep>::finished, this, &OLQRScanner::analysisFinished);
}

// The worker holds a bare pointer to m_state, so the scanner must not go away before a running
// analysis has ended.
OLQRScanner::~OLQRScanner() {
    cleanupCaptureSession();
    m_watcher.waitForFinished();
}

bool OLQRScanner::startReading(OLQRScanFrameSource* source, QString* message) {
    cleanupCaptureSession();
    // Restarting with the same source skips this block; connecting it again would deliver each
    // frame twice. Another source replaces the old one, which is deleted along with its
    // connections.
    if (m_source != source) {
        delete m_source;
        m_source = source;
        m_source->setParent(this);
        connect(m_source, &OLQRScanFrameSource::frameArrived, this, &OLQRScanner::frameArrived);
        connect(m_source, &OLQRScanFrameSource::failed, this, [this](const QString& text) {
            cleanupCaptureSession();
            emit failed(text);
        });
    }
    // On failure the scanner still owns the source, and m_reading stays false. Frames that arrive
    // before start() returns are dropped, as m_reading is set only afterwards.
    if (!m_source->start(message))
        return false;
    m_reading = true;
    return true;
}

// m_reading is cleared first, so a frame sent while the source stops is ignored. A running
// analysis is not cancelled, but its result is dropped if reading is still off when it arrives.
// Halves already scanned stay in m_state and so outlast a change of camera.
void OLQRScanner::cleanupCaptureSession() {
    m_reading = false;
    if (m_source)
        m_source->stop();
}

void OLQRScanner::frameArrived(const QImage& frame) {
    // m_busy has to be tested before isDueAt, which reads m_state: while an analysis runs, that
    // state belongs to the worker.
    if (!m_reading || m_busy)
        return; // late frames are dropped while one is analysed
    const double now = m_clock();
    if (!m_state.isDueAt(now))
        return; // dropped before the picture is even converted
    m_busy = true;
    OLQRScanState* state = &m_state;
    // The frame is captured by value, which shares its pixels and keeps them alive for the worker.
    // The state goes as a pointer so that the halves found are kept.
    m_watcher.setFuture(QtConcurrent::run([state, frame, now] { return state->analyseFrame(frame, now); }));
}

void OLQRScanner::analysisFinished() {
    // Cleared before the early return, otherwise a frame without codes would block the ones after
    // it.
    m_busy = false;
    const OLQRScanStep step = m_watcher.result();
    if (!m_reading || !step.foundCodes)
        return;
    if (!step.completePayload.isEmpty()) {
        // Reading ends before the signal goes out, so no further frame can deliver the payload
        // again and a slot that asks isReading() gets false.
        cleanupCaptureSession();
        emit capturedQRCode(step.completePayload);
    } else if (!step.hint.isEmpty()) {
        emit hintChanged(step.hint);
    }
}
