/*
 * Downloads one JSON notice, checks its fields and hands it to a callback unless its identifier is
 * in the list of viewed ones. fetchMessageWithCompletion() picks the address, starts the request
 * and gives the body to parseMessage(), which refuses the whole message at the first bad field.
 * viewedMessage() extends the list that the next fetch reads, so a notice keeps coming back until
 * the caller reports it as viewed. The platform list is only carried along for the caller to
 * compare.
 */
#include "platform/corekeyloft/RemoteMessageService.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVNetworkPolicy.h"
#include "platform/foundation/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <memory>

namespace {

// A map of language code to text, each text short; false for anything else.
bool readTexts(const QJsonValue& value, QHash<QString, QString>& out) {
    // An absent or null map is accepted and leaves `out` empty; only a map of the wrong shape
    // fails the message.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString() || it.key().size() < 2 || it.key().size() > 8)
            return false;
        const QString text = it.value().toString();
        if (text.size() > RemoteMessageService::MaximumTextLength)
            return false;
        // Keys are cut to two lowercase letters, so "en" and "en-US" share the entry "en". The
        // object is walked in key order, and the later "en-US" replaces the text of "en".
        out.insert(it.key().left(2).toLower(), text);
    }
    return true;
}

} // namespace

QString RemoteMessage::translationForLanguageCode(const QHash<QString, QString>& texts, const QString& code) {
    if (texts.contains(code))
        return texts.value(code);
    if (texts.contains(QStringLiteral("en")))
        return texts.value(QStringLiteral("en"));
    return texts.isEmpty() ? QString() : texts.begin().value();
}

RemoteMessageService::RemoteMessageService(UserDefaults* defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults ? *defaults : UserDefaults::standard()),
      m_network(new QNetworkAccessManager(this)) {
    // Redirects are followed, but not from HTTPS down to HTTP.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

RemoteMessageService& RemoteMessageService::sharedService() {
    // Never deleted, so it is not torn down after the application object at exit. The thread of
    // the first caller becomes the object's thread.
    static RemoteMessageService* service = new RemoteMessageService;
    return *service;
}

std::optional<RemoteMessage> RemoteMessageService::parseMessage(const QByteArray& body) {
    if (body.size() > MaximumSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A parse failure yields a null document, so this test covers broken JSON as well as a
    // top-level array.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    RemoteMessage message;
    message.identifier = object.value(QStringLiteral("id")).toString();
    if (message.identifier.isEmpty() || message.identifier.size() > 128)
        return std::nullopt;
    const QJsonValue platforms = object.value(QStringLiteral("platforms"));
    if (!platforms.isArray())
        return std::nullopt;
    for (const QJsonValue& platform : platforms.toArray()) {
        if (!platform.isString())
            return std::nullopt;
        message.platforms.append(platform.toString());
    }
    if (!readTexts(object.value(QStringLiteral("title")), message.title) ||
        !readTexts(object.value(QStringLiteral("message")), message.message))
        return std::nullopt;
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (!url.isUndefined() && !url.isNull()) {
        // Only a web page over HTTPS may be offered behind "More Info".
        const QUrl address(url.toString(), QUrl::StrictMode);
        // A bad link rejects the whole message instead of only dropping the link.
        if (!url.isString() || !address.isValid() || address.scheme() != QLatin1String("https") ||
            address.host().isEmpty())
            return std::nullopt;
        message.url = address;
    }
    return message;
}

void RemoteMessageService::fetchMessageWithCompletion(std::function<void(std::optional<RemoteMessage>)> completion) {
    // Tests reach only a service they set up themselves, never the built-in address.
    const QString text = QStandardPaths::isTestModeEnabled()
                             ? m_defaults.stringForKey(addressKey())
                             : MVBundledURLHandler::sharedHandler().stringForKey(addressKey());
    const QUrl address(text);
    // On refusal the completion runs inside this call, before it returns, so a caller must be
    // ready for it at once.
    if (!MVNetworkPolicy::isAllowedServiceAddress(address)) {
        if (!address.isEmpty())
            qCWarning(lcCore) << "The message service address is not allowed:" << address.scheme();
        completion(std::nullopt);
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(TimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    auto done = std::make_shared<std::function<void(std::optional<RemoteMessage>)>>(std::move(completion));
    auto oversized = std::make_shared<bool>(false);
    // An announced total above the limit stops the download before the body has arrived; an
    // unknown total is -1 and passes. The flag is set before abort() because abort() emits
    // finished(), whose handler reads the flag and still runs the completion.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, oversized](qint64 received, qint64 total) {
        if (received > MaximumSize || total > MaximumSize) {
            *oversized = true;
            reply->abort();
        }
    });
    // With `this` as context, the handler is disconnected when the service is destroyed, and the
    // completion then does not run.
    connect(reply, &QNetworkReply::finished, this, [this, reply, done, oversized] {
        reply->deleteLater();
        std::optional<RemoteMessage> message;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*oversized)
            qCWarning(lcCore) << "The message service answered more than" << MaximumSize << "bytes";
        else if (reply->error() != QNetworkReply::NoError)
            qCInfo(lcCore) << "No message from the message service:" << reply->errorString();
        else if (status == 200) {
            // Reading one byte past the limit keeps an oversized body oversized, so parseMessage()
            // refuses it instead of seeing a cut-off text.
            message = parseMessage(reply->read(MaximumSize + 1));
            if (!message)
                qCWarning(lcCore) << "The message service's answer is not a message";
        }
        if (message && m_defaults.arrayForKey(viewedMessagesKey()).contains(message->identifier))
            message.reset();
        (*done)(std::move(message));
    });
}

void RemoteMessageService::viewedMessage(const RemoteMessage& message) {
    QVariantList viewed = m_defaults.arrayForKey(viewedMessagesKey());
    if (viewed.contains(message.identifier))
        return;
    // New identifiers go to the end and old ones leave from the front: with 50 stored, the 51st
    // pushes out the first, whose notice then counts as unseen.
    viewed.append(message.identifier);
    // The newest identifiers are enough to tell a message seen.
    while (viewed.size() > 50)
        viewed.removeFirst();
    m_defaults.setValue(viewedMessagesKey(), viewed);
}
