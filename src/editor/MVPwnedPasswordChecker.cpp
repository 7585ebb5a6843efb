/*
 * Asks a range service whether a password's hash is among the breached ones. The password is
 * hashed, the first five digits go into the address, and when the reply finishes the other 35 are
 * sought in its body; the outcome becomes a Result. Each check keeps its suffix and size flag in
 * shared state of its own, so several can run at once.
 */
#include "editor/MVPwnedPasswordChecker.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVNetworkPolicy.h"
#include "platform/foundation/UserDefaults.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {
constexpr int PrefixLength = 5;
constexpr int HashLength = 40;

bool isUpperHex(const QByteArray& text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}
} // namespace

MVPwnedPasswordChecker::MVPwnedPasswordChecker(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

MVPwnedPasswordChecker::~MVPwnedPasswordChecker() = default;

QByteArray MVPwnedPasswordChecker::hashOf(const QString& password) {
    QByteArray utf8 = password.toUtf8();
    const QByteArray hash = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex().toUpper();
    // Overwrites the password's bytes before the buffer is freed; the caller's string is
    // untouched.
    utf8.fill('\0');
    return hash;
}

std::optional<qint64> MVPwnedPasswordChecker::countInRangeAnswer(const QByteArray& answer, const QByteArray& suffix) {
    qint64 found = 0;
    bool anyLine = false;
    for (QByteArray line : answer.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // Of the 40 digits 5 were sent, so the colon must stand at index 35. A line without one
        // gives -1 and fails here too, and a single bad line rejects the whole answer.
        if (colon != HashLength - PrefixLength)
            return std::nullopt;
        const QByteArray lineSuffix = line.left(colon).toUpper();
        bool ok = false;
        const qint64 count = line.mid(colon + 1).toLongLong(&ok);
        if (!ok || count < 0 || !isUpperHex(lineSuffix))
            return std::nullopt;
        anyLine = true;
        // The line's suffix was raised to upper case, so the one passed in must be upper case too,
        // as hashOf makes it. If a suffix is listed twice, the last count holds.
        if (lineSuffix == suffix)
            found = count;
    }
    // A range always lists some suffixes: an empty answer is no range answer.
    if (!anyLine)
        return std::nullopt;
    return found;
}

QUrl MVPwnedPasswordChecker::rangeAddress(const QString& base, const QByteArray& hash) {
    QUrl url(base.trimmed());
    if (!MVNetworkPolicy::isAllowedServiceAddress(url) || hash.size() != HashLength)
        return {};
    // A base path of /api gives /api/range/ plus the prefix, and an empty path gives /range/ plus
    // the prefix.
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("range/") + QString::fromLatin1(hash.left(PrefixLength)));
    // Null strings remove a query or fragment that the configured base may carry.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void MVPwnedPasswordChecker::check(const QString& password, std::function<void(Result)> completion) {
    QByteArray hash = hashOf(password);
    QString base = UserDefaults::standard().stringForKey(AddressKey);
    if (base.isEmpty())
        base = DefaultAddress;
    const QUrl address = rangeAddress(base, hash);
    if (!address.isValid()) {
        qCWarning(lcEditor) << "The breached-password service address is not allowed:" << QUrl(base).scheme();
        hash.fill('\0');
        // Queued, so that a refused address is also answered only after check has returned.
        QMetaObject::invokeMethod(
            this,
            [completion = std::move(completion)] {
                completion({Result::Unreachable, 0});
            },
            Qt::QueuedConnection);
        return;
    }
    // Only the prefix travels; the rest of the hash stays here for the match.
    auto suffix = std::make_shared<QByteArray>(hash.mid(PrefixLength));
    // The suffix is a copy of its own, so clearing the full hash leaves it intact.
    hash.fill('\0');
    QNetworkRequest request(address);
    request.setTransferTimeout(TimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The service pads answers with count-0 suffixes, so their size tells nothing of the range.
    request.setRawHeader("Add-Padding", "true");
    QNetworkReply* reply = m_network->get(request);
    auto oversized = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, oversized](qint64 received, qint64 total) {
        if (received > MaximumAnswerSize || total > MaximumAnswerSize) {
            *oversized = true;
            // Aborting can emit finished before it returns, so the flag has to be set by now.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, suffix, oversized, completion = std::move(completion)] {
        // The reply is still emitting its signal here, so it is deleted later and not at once.
        reply->deleteLater();
        Result result;
        // Without an HTTP answer the attribute is empty and this gives 0, which marks the service
        // as unreachable. A 404 also sets an error, but its status makes it a bad answer.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Tested first, because an aborted reply also reports an error and could pass for an
        // unreachable service.
        if (*oversized) {
            result.status = Result::BadAnswer;
        } else if (reply->error() != QNetworkReply::NoError && status == 0) {
            qCInfo(lcEditor) << "The breached-password service could not be reached:" << reply->errorString();
            result.status = Result::Unreachable;
        } else if (status != 200) {
            qCInfo(lcEditor) << "The breached-password service answered with status" << status;
            result.status = Result::BadAnswer;
        } else if (const std::optional<qint64> count = countInRangeAnswer(reply->readAll(), *suffix)) {
            // A suffix listed with count 0 is padding and is treated like one not listed.
            result.status = *count > 0 ? Result::Breached : Result::NotBreached;
            result.count = *count;
        } else {
            qCInfo(lcEditor) << "The breached-password service's answer is not a range";
            result.status = Result::BadAnswer;
        }
        suffix->fill('\0');
        completion(result);
    });
}
