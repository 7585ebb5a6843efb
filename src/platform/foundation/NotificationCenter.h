#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A notification by name, with an optional sender object and details.
struct Notification {
    QString name;
    const void* object = nullptr; // the sender; compared by identity only, never dereferenced
    QVariantMap userInfo;
};

// Observers by notification name and optional sender. A post from the main thread is
// delivered at once; a post from any other thread is delivered on the main thread.
// An observer tied to a QObject context is removed when that object is destroyed.
// Without a QCoreApplication every post is delivered at once on the posting thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = quint64;

    explicit NotificationCenter(QObject* parent = nullptr);
    ~NotificationCenter() override;

    static NotificationCenter& defaultCenter();

    // `object` null observes every sender; an empty `name` observes every notification.
    // `context` null keeps the observer until removed. Observers are called in the order added.
    Token addObserver(const QString& name, const void* object, QObject* context, Handler handler);
    void removeObserver(Token token);
    void removeObserversFor(QObject* context);
    // Removes the context's observers of one name (and sender, when given).
    void removeObserver(QObject* context, const QString& name, const void* object = nullptr);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

private:
    void deliver(const Notification& notification);
    void watchContext(QObject* context);

    struct Observer {
        Token token;
        QString name;
        const void* object;
        QObject* context;
        bool hasContext;
        QPointer<QObject> guard;
        Handler handler;
        std::shared_ptr<std::atomic<bool>> live; // cleared on removal, seen by deliveries in flight
    };
    // Takes the observers for which `matches` is true out of the list; the caller destroys
    // them after unlocking, so a handler's captures may safely destroy other contexts.
    std::vector<Observer> takeObservers(const std::function<bool(const Observer&)>& matches);

    std::mutex m_mutex;
    std::vector<Observer> m_observers;
    QSet<QObject*> m_watchedContexts;
    Token m_nextToken = 1;
};
