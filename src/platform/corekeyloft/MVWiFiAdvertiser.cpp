/*
 * Publishes one DNS-SD service through the Avahi daemon and reports the outcome once. Starting
 * creates a client on Avahi's own poll thread; when the client reaches the running state an entry
 * group is filled and committed, and the group's callback brings the result. A name collision
 * loops back through the same step with a new name. Apart from a first call during client
 * creation, callbacks run on the poll thread, so that thread must be stopped before anything it
 * uses is freed.
 */
#include "platform/corekeyloft/MVWiFiAdvertiser.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

namespace {
class AvahiAdvertiser : public MVWiFiAdvertiser {
public:
    ~AvahiAdvertiser() override { stop(); }

    void start(const QString& name, const QString& type, quint16 port, Report report) override {
        stop();
        m_name = name.toUtf8();
        m_type = type.toUtf8();
        m_port = port;
        m_report = std::move(report);
        m_reported = false;
        m_poll = avahi_threaded_poll_new();
        if (!m_poll) {
            finish(false, QStringLiteral("Avahi is not available"));
            return;
        }
        int error = 0;
        m_client = avahi_client_new(avahi_threaded_poll_get(m_poll), AvahiClientFlags(0),
                                    &AvahiAdvertiser::clientChanged, this, &error);
        if (!m_client) {
            finish(false, QString::fromUtf8(avahi_strerror(error)));
            avahi_threaded_poll_free(m_poll);
            m_poll = nullptr;
            return;
        }
        avahi_threaded_poll_start(m_poll);
    }

    // Also runs first in `start` and from the destructor, so null members are normal here.
    // Stopping joins the poll thread, so this must not be called from inside the report while it
    // runs on that thread.
    void stop() override {
        if (m_poll)
            avahi_threaded_poll_stop(m_poll);
        if (m_client)
            avahi_client_free(m_client); // frees the entry group too
        if (m_poll)
            avahi_threaded_poll_free(m_poll);
        m_client = nullptr;
        m_group = nullptr;
        m_poll = nullptr;
    }

private:
    // Only the first outcome gets through: a failure after the service was established stays
    // silent until `start` resets the flag.
    void finish(bool ok, const QString& text) {
        if (m_reported || !m_report)
            return;
        m_reported = true;
        m_report(ok, text);
    }

    static void clientChanged(AvahiClient* client, AvahiClientState state, void* self) {
        auto* me = static_cast<AvahiAdvertiser*>(self);
        // `addService` reads the error from m_client, which would still be null during that first
        // call.
        me->m_client = client; // the first call may come from inside avahi_client_new
        if (state == AVAHI_CLIENT_S_RUNNING)
            me->publish(client);
        else if (state == AVAHI_CLIENT_FAILURE)
            me->finish(false, QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
    }

    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* self) {
        auto* me = static_cast<AvahiAdvertiser*>(self);
        if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) {
            me->finish(true, QString::fromUtf8(me->m_name));
        } else if (state == AVAHI_ENTRY_GROUP_COLLISION) {
            // Avahi derives the next name, for example "Desk" becomes "Desk #2". The string is
            // copied into m_name, so the name reported later is the one really published, and the
            // group is emptied before the service is added again.
            char* other = avahi_alternative_service_name(me->m_name.constData());
            me->m_name = other;
            avahi_free(other);
            avahi_entry_group_reset(group);
            me->addService(group);
        } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
            me->finish(false,
                       QString::fromUtf8(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group)))));
        }
    }

    void publish(AvahiClient* client) {
        if (!m_group)
            m_group = avahi_entry_group_new(client, &AvahiAdvertiser::groupChanged, this);
        if (!m_group) {
            finish(false, QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
            return;
        }
        // The client can reach the running state more than once; a group that already holds the
        // service is left alone.
        if (avahi_entry_group_is_empty(m_group))
            addService(m_group);
    }

    void addService(AvahiEntryGroup* group) {
        const int rc = avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                     m_name.constData(), m_type.constData(), nullptr, nullptr, m_port,
                                                     "protocol=1", nullptr);
        // A successful commit reports nothing yet, since `groupChanged` learns whether the name
        // was accepted.
        if (rc < 0 || avahi_entry_group_commit(group) < 0)
            finish(false, QString::fromUtf8(avahi_strerror(rc < 0 ? rc : avahi_client_errno(m_client))));
    }

    AvahiThreadedPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    QByteArray m_name;
    QByteArray m_type;
    quint16 m_port = 0;
    Report m_report;
    bool m_reported = false;
};
} // namespace

std::unique_ptr<MVWiFiAdvertiser> MVWiFiAdvertiser::createAvahi() {
    return std::make_unique<AvahiAdvertiser>();
}
