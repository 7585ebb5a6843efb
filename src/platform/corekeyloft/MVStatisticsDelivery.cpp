/*
 * Keeps outgoing reports as compact JSON in a capped queue, mirrors that queue to a file and posts
 * the oldest entry first, one request at a time. The mutex guards the queue and its file, so
 * reports can be added from another thread, while the reply pointer and the retry timer are used
 * on this object's own thread. A successful reply removes the front entry and starts the next
 * send. A failed one leaves the queue as it is and starts the timer.
 */
#include "platform/corekeyloft/MVStatisticsDelivery.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVNetworkPolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace {
// A queue that grows while the user stays offline keeps only the newest reports.
constexpr int MaxQueued = 500;

// Decides which message values may enter a report. Lists, maps, byte arrays and dates fall to the
// default case, so their keys are left out of the report.
bool isPlainValue(const QVariant& value) {
    if (!value.isValid())
        return true; // sent as null
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
} // namespace

MVStatisticsDelivery::MVStatisticsDelivery(Configuration configuration, Delegate delegate, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_delegate(std::move(delegate)),
      m_network(new QNetworkAccessManager(this)), m_retry(new QTimer(this)) {
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_retry->setInterval(5 * 60 * 1000);
    // Single shot: the timer runs only after a failed send, and each further failure has to start
    // it again.
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &MVStatisticsDelivery::deliverQueuedMessages);
    load();
}

MVStatisticsDelivery::~MVStatisticsDelivery() {
    if (m_inFlight) {
        // Aborting a reply emits finished, which would call back into this half-destroyed object,
        // so the connection is cut first.
        m_inFlight->disconnect(this);
        m_inFlight->abort();
    }
}

void MVStatisticsDelivery::setRetryInterval(int milliseconds) {
    m_retry->setInterval(milliseconds);
}

int MVStatisticsDelivery::queuedCount() const {
    // Not recursive: a caller that already holds the mutex would deadlock here.
    std::lock_guard lock(m_mutex);
    return int(m_queue.size());
}

void MVStatisticsDelivery::enqueue(const QVariantMap& message, int type) {
    QJsonObject report = QJsonObject::fromVariantMap(m_configuration.defaultPayload);
    // Message values replace default payload values under the same key. The three inserts after
    // the loop replace both, so a message with its own "type" key still goes out with the type
    // argument.
    for (auto it = message.cbegin(); it != message.cend(); ++it) {
        if (isPlainValue(it.value()))
            report.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    report.insert(QStringLiteral("product"), m_configuration.product);
    report.insert(QStringLiteral("guid"), m_configuration.guid);
    report.insert(QStringLiteral("type"), type);
    {
        // Saving under the same lock as the append keeps the file in step with the queue when
        // several threads add reports. With 500 entries queued, a new one makes 501 and the oldest
        // is dropped.
        std::lock_guard lock(m_mutex);
        m_queue.append(QJsonDocument(report).toJson(QJsonDocument::Compact));
        while (m_queue.size() > MaxQueued)
            m_queue.removeFirst();
        save();
    }
    // Queued so that the network manager and m_inFlight are touched only on this object's thread,
    // whichever thread called.
    QMetaObject::invokeMethod(this, &MVStatisticsDelivery::deliverQueuedMessages, Qt::QueuedConnection);
}

void MVStatisticsDelivery::deliverQueuedMessages() {
    // With a request under way nothing is lost by returning: its finished handler goes on with the
    // queue, or starts the retry timer.
    if (m_inFlight || queuedCount() == 0)
        return;
    if (!MVNetworkPolicy::isAllowedServiceAddress(m_configuration.collectionURL)) {
        qCWarning(lcCore) << "Statistics are only sent over HTTPS; not sending to"
                          << m_configuration.collectionURL.scheme();
        return;
    }
    // An empty delegate counts as yes. After a no the reports stay queued and the timer is not
    // started, so the next attempt comes with the next enqueue or an explicit call.
    if (m_delegate && !m_delegate())
        return;
    sendNext();
}

void MVStatisticsDelivery::sendNext() {
    QByteArray body;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.isEmpty())
            return;
        // Copied rather than removed, so the report is still in memory and in the file if the
        // request fails or the application quits.
        body = m_queue.first();
    }
    QNetworkRequest request(m_configuration.collectionURL);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(30000);
    m_inFlight = m_network->post(request, body);
    // The reply is captured by value because finished clears m_inFlight.
    connect(m_inFlight, &QNetworkReply::finished, this, [this, reply = m_inFlight] { finished(reply); });
}

void MVStatisticsDelivery::finished(QNetworkReply* reply) {
    reply->deleteLater();
    m_inFlight = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status is 0 when no HTTP response arrived, so that case also counts as a failure.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        qCInfo(lcCore).noquote() << "Statistics not delivered, trying again later:" << reply->errorString();
        m_retry->start();
        return;
    }
    int remaining = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_queue.isEmpty())
            m_queue.removeFirst();
        save();
        remaining = int(m_queue.size());
    }
    // Emitted after the lock is released, so a slot may call queuedCount or enqueue.
    emit delivered(remaining);
    // Goes through the full check again, so the delegate is asked before each report and can stop
    // a long queue halfway.
    if (remaining > 0)
        deliverQueuedMessages();
}

void MVStatisticsDelivery::load() {
    QFile file(m_configuration.queuePath);
    if (m_configuration.queuePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // A damaged file parses to an empty array, and the queue then starts empty.
    const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).array();
    std::lock_guard lock(m_mutex);
    for (const QJsonValue& each : stored) {
        if (each.isObject())
            m_queue.append(QJsonDocument(each.toObject()).toJson(QJsonDocument::Compact));
    }
}

// Called with the mutex held.
void MVStatisticsDelivery::save() {
    if (m_configuration.queuePath.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_configuration.queuePath).absolutePath());
    // An empty queue is stored as no file at all, which load treats the same way.
    if (m_queue.isEmpty()) {
        QFile::remove(m_configuration.queuePath);
        return;
    }
    QJsonArray stored;
    for (const QByteArray& each : m_queue)
        stored.append(QJsonDocument::fromJson(each).object());
    // The data goes to a temporary file that replaces the old one on commit, so an interrupted
    // save leaves the previous queue intact.
    QSaveFile file(m_configuration.queuePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcCore).noquote() << "Unable to keep the statistics queue:" << file.errorString();
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(stored).toJson(QJsonDocument::Compact));
    if (!file.commit())
        qCWarning(lcCore).noquote() << "Unable to keep the statistics queue:" << file.errorString();
}
