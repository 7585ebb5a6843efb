#pragma once

#include "platform/corekeyloft/MVBundledURLHandler.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class UserDefaults;

// One message of Keyloft's message service: a notice shown once after an unlock.
struct RemoteMessage {
    QString identifier;
    QStringList platforms;
    QHash<QString, QString> title;   // by two-letter language code
    QHash<QString, QString> message; // by two-letter language code
    QUrl url;                        // optional, https only

    // The text for the language, else the English one, else any; empty when there is none.
    static QString translationForLanguageCode(const QHash<QString, QString>& texts, const QString& code);
    bool hasTitle() const { return !title.isEmpty(); }
};

// Fetches the current message from the address of the setting OLRemoteMessageURLKey (HTTPS
// only, a short timeout) and checks its size and shape before anyone sees it. A message the
// user has seen is remembered by its identifier and not offered again.
class RemoteMessageService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaximumSize = 64 * 1024;
    static constexpr int MaximumTextLength = 2000;
    static constexpr int TimeoutMs = 8000;
    static QString addressKey() { return OLRemoteMessageURLKey; }
    static QString viewedMessagesKey() { return QStringLiteral("OLRemoteMessageViewedIdentifiersKey"); }
    // The platform name a message must list to be shown here.
    static QString platformName() { return QStringLiteral("linux"); }

    explicit RemoteMessageService(UserDefaults* defaults = nullptr, QObject* parent = nullptr);
    static RemoteMessageService& sharedService();

    // The completion runs on this object's thread with the message, or nothing (no address,
    // offline, timeout, an oversized or malformed answer, or a message already viewed).
    void fetchMessageWithCompletion(std::function<void(std::optional<RemoteMessage>)> completion);
    static void fetchMessage(std::function<void(std::optional<RemoteMessage>)> completion) {
        sharedService().fetchMessageWithCompletion(std::move(completion));
    }
    void viewedMessage(const RemoteMessage& message);

    // The shape check of an answer.
    static std::optional<RemoteMessage> parseMessage(const QByteArray& body);

private:
    UserDefaults& m_defaults;
    QNetworkAccessManager* m_network;
};
