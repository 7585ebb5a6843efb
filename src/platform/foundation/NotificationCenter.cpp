/*
 * Keeps a list of observers and calls the matching ones for each posted notification. post() goes
 * through MainThread::run to deliver(), which copies the matches under m_mutex and calls them
 * after unlocking. Removal goes through takeObservers, which clears the shared `live` flag, so a
 * delivery already holding a copy skips that observer.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/MainThread.h"

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

NotificationCenter::~NotificationCenter() {
    std::vector<Observer> gone;
    {
        std::lock_guard lock(m_mutex);
        // The observers are moved out so that their handlers, and whatever those captured, are
        // destroyed after the mutex is released.
        gone.swap(m_observers);
        m_watchedContexts.clear();
    }
    for (auto& observer : gone)
        observer.live->store(false);
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, const void* object, QObject* context,
                                                          Handler handler) {
    Observer observer{0,
                      name,
                      object,
                      context,
                      context != nullptr,
                      QPointer<QObject>(context),
                      std::move(handler),
                      std::make_shared<std::atomic<bool>>(true)};
    Token token;
    bool watch = false;
    {
        std::lock_guard lock(m_mutex);
        token = m_nextToken++;
        observer.token = token;
        m_observers.push_back(std::move(observer));
        // One destroyed connection serves all observers of a context. The connection itself is
        // made after unlocking.
        if (context && !m_watchedContexts.contains(context)) {
            m_watchedContexts.insert(context);
            watch = true;
        }
    }
    if (watch)
        watchContext(context);
    return token;
}

void NotificationCenter::watchContext(QObject* context) {
    // Direct: the context may die on any thread, and its observers must be gone before
    // anything else can reach them.
    connect(
        context, &QObject::destroyed, this,
        [this, context] {
            {
                std::lock_guard lock(m_mutex);
                // Forgetting the address matters because a later object may be allocated there and
                // needs its own connection.
                m_watchedContexts.remove(context);
            }
            removeObserversFor(context);
        },
        Qt::DirectConnection);
}

std::vector<NotificationCenter::Observer>
NotificationCenter::takeObservers(const std::function<bool(const Observer&)>& matches) {
    std::vector<Observer> taken;
    std::lock_guard lock(m_mutex);
    auto keep = m_observers.begin();
    // Compacts the list in place: kept observers move down to `keep` in their old order, which is
    // also the delivery order. `matches` runs with the mutex held, so it must not call back into
    // this object.
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        if (matches(*it)) {
            it->live->store(false);
            taken.push_back(std::move(*it));
        } else {
            if (keep != it)
                *keep = std::move(*it);
            ++keep;
        }
    }
    m_observers.erase(keep, m_observers.end());
    return taken;
}

void NotificationCenter::removeObserver(Token token) {
    takeObservers([token](const Observer& o) { return o.token == token; });
}

void NotificationCenter::removeObserversFor(QObject* context) {
    if (!context)
        return;
    // Compares the raw address, since the QPointer is already null when `destroyed` is emitted.
    takeObservers([context](const Observer& o) { return o.hasContext && o.context == context; });
}

void NotificationCenter::removeObserver(QObject* context, const QString& name, const void* object) {
    if (!context)
        return;
    takeObservers([&](const Observer& o) {
        return o.hasContext && o.context == context && o.name == name && (!object || o.object == object);
    });
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    // A queued delivery may run after this object is gone, which the QPointer detects.
    MainThread::run([self = QPointer<NotificationCenter>(this), notification] {
        if (self)
            self->deliver(notification);
    });
}

void NotificationCenter::deliver(const Notification& notification) {
    struct Pending {
        std::shared_ptr<std::atomic<bool>> live;
        bool hasContext;
        QPointer<QObject> guard;
        Handler handler;
    };
    // Handlers run without the lock, so they may add, remove or post themselves. An observer added
    // by a handler does not get the notification being delivered.
    std::vector<Pending> pending;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& o : m_observers) {
            if ((o.name.isEmpty() || o.name == notification.name) && (!o.object || o.object == notification.object))
                pending.push_back(Pending{o.live, o.hasContext, o.guard, o.handler});
        }
    }
    for (const auto& p : pending) {
        // An earlier handler may have removed this observer or destroyed its context.
        if (!p.live->load() || (p.hasContext && !p.guard))
            continue;
        p.handler(notification);
    }
}
