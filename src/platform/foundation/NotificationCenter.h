#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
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
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = quint64;

    static NotificationCenter& defaultCenter();

    // `object` null observes every sender. `context` null keeps the observer until removed.
    Token addObserver(const QString& name, const void* object, QObject* context, Handler handler);
    void removeObserver(Token token);
    void removeObserversFor(QObject* context);
    // Removes the context's observers of one name (and sender, when given).
    void removeObserver(QObject* context, const QString& name, const void* object = nullptr);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

private:
    void deliver(const Notification& notification);

    struct Observer {
        Token token;
        QString name;
        const void* object;
        QObject* context;
        bool hasContext;
        QPointer<QObject> guard;
        Handler handler;
    };
    std::mutex m_mutex;
    std::vector<Observer> m_observers;
    Token m_nextToken = 1;
};
