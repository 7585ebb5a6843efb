#pragma once

#include <QCameraFormat>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// Where the scanner's pictures come from: a camera, or pictures a test feeds in.
class OLQRScanFrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts delivering frames; false with a message for the page (and a log line naming the
    // device) when there is no camera or it can't be opened. A failure after a successful start
    // arrives as failed().
    virtual bool start(QString* message) = 0;
    virtual void stop() = 0;

    // The picture formats a user may choose among (titles, in the device's order), and the index
    // of the one in use; none for a camera that offers no choice.
    virtual QStringList formats() const { return {}; }
    virtual int activeFormat() const { return -1; }
    // Switches the running camera to another format; false leaves the one it has.
    virtual bool setActiveFormat(int index) {
        (void)index;
        return false;
    }

signals:
    void frameArrived(const QImage& frame);
    void failed(const QString& message);
};

// Frames of a camera through Qt Multimedia (QCamera, QMediaCaptureSession, QVideoSink).
class OLCameraFrameSource : public OLQRScanFrameSource {
    Q_OBJECT
public:
    // An empty device id means the system's default camera.
    explicit OLCameraFrameSource(const QByteArray& deviceId = {}, QObject* parent = nullptr);
    ~OLCameraFrameSource() override;

    bool start(QString* message) override;
    void stop() override;
    // The formats of a camera plugged in (a built-in front or back camera offers no choice), as
    // "<pixel format>, <width>x<height>".
    QStringList formats() const override;
    int activeFormat() const override;
    bool setActiveFormat(int index) override;

    // The cameras there are now, as (id, description), the default one first.
    static QList<QPair<QByteArray, QString>> availableCameras();

    static QString noCameraMessage();
    static QString cameraUnavailableMessage();

private:
    QList<QCameraFormat> m_formats;
    QByteArray m_deviceId;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
};

// What one analysed frame did to the scanner's halves.
struct OLQRScanStep {
    bool analysed = false; // false: dropped by the 0.2 s throttle
    bool foundCodes = false;
    QString completePayload; // set: hand this on
    QString hint;            // set when codes were found but the payload is not complete
};

// The scanner's reading of frames, without any camera: the 0.2 s throttle, the host rules and the
// merge of the two halves. Confined to one thread at a time.
class OLQRScanState {
public:
    static constexpr double MinimumInterval = 0.2;

    // Whether a frame taken at `now` is analysed (at least 0.2 s after the last analysed one).
    bool isDueAt(double now) const;
    // Analyses a frame taken at `now` (seconds of a monotonic clock).
    OLQRScanStep analyseFrame(const QImage& frame, double now);
    // The codes of one frame, as if the reader had found them in it.
    OLQRScanStep analyseCodes(const QStringList& codes);

    // The host of an absolute URL with an authority, as written (never case-folded); empty for
    // any other text.
    static QString hostOf(const QString& text);
    // The "qr" payload of two halves: their query items, the first half's first, under host "qr"
    // with no scheme. Empty when a half is no URL.
    static QString mergedPayload(const QString& first, const QString& second);

    QString firstQRCodeString, secondQrCodeString, completeQrCodeString;
    double lastScanTime = 0;
    bool hasScanned = false;
};

// The scanner behind the camera page: takes frames from its source, analyses at most one per
// 0.2 s off the main thread (frames arriving while one is analysed are dropped), shows hints and
// hands the complete payload on once, stopping the source.
class OLQRScanner : public QObject {
    Q_OBJECT
public:
    explicit OLQRScanner(QObject* parent = nullptr);
    ~OLQRScanner() override;

    // Takes over the source (the scanner becomes its parent) and starts it; false with the
    // message when it can't start.
    bool startReading(OLQRScanFrameSource* source, QString* message);
    void cleanupCaptureSession();
    bool isReading() const { return m_reading; }

    // A monotonic clock in seconds; tests set their own.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

signals:
    void hintChanged(const QString& hint);
    void capturedQRCode(const QString& payload);
    void failed(const QString& message);

private:
    void frameArrived(const QImage& frame);
    void analysisFinished();

    OLQRScanFrameSource* m_source = nullptr;
    OLQRScanState m_state;
    QFutureWatcher<OLQRScanStep> m_watcher;
    std::function<double()> m_clock;
    bool m_reading = false;
    bool m_busy = false;
};
