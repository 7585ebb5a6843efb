#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <mutex>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The queue behind the shared statistics messenger. Posted messages are kept in a file of
// their own (owner-only), so a report queued before a quit goes out after the next launch;
// they are sent one at a time as JSON to the collection address over HTTPS, and only while
// the delegate answers yes. A message carries its action and a few plain values (text,
// numbers, yes/no) beside the default payload; anything else is dropped before queueing.
class MVStatisticsDelivery : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        QUrl collectionURL;
        QString guid;
        QString product;
        QVariantMap defaultPayload;
        QString queuePath;
    };
    // Asked before each delivery; the application answers shouldDeliverQueuedMessages.
    using Delegate = std::function<bool()>;

    MVStatisticsDelivery(Configuration configuration, Delegate delegate, QObject* parent = nullptr);
    ~MVStatisticsDelivery() override;

    // Any thread: queues the message (written to the queue file at once) and schedules a
    // delivery on this object's thread.
    void enqueue(const QVariantMap& message, int type);
    // Sends what is queued when the delegate allows it.
    void deliverQueuedMessages();
    int queuedCount() const;
    // How often a queue that could not be sent is tried again.
    void setRetryInterval(int milliseconds);
    const Configuration& configuration() const { return m_configuration; }

signals:
    void delivered(int remaining);

private:
    void load();
    void save();
    void sendNext();
    void finished(QNetworkReply* reply);

    Configuration m_configuration;
    Delegate m_delegate;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_queue; // JSON documents, oldest first
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_inFlight = nullptr;
    QTimer* m_retry = nullptr;
};
