/*
 * Listens on a TCP port for a mobile device, checks over an MVWiFiChannel that it holds the sync
 * key, and runs the folder sync engine on the device's folder. acceptLoop() has its own thread and
 * gives one connection at a time to exchange() on a second thread; refuse() answers those that
 * arrive meanwhile. Although the device connects, this side sends the requests:
 * MVWiFiRemoteFileSystem turns the engine's file calls into frames and derives progress steps from
 * them. The threads share the flags m_stop, m_cancel and m_busy, and stop() joins both.
 */
#include "platform/corekeyloft/SyncServer.h"

#include "platform/corekeyloft/MVLocalFolderSyncManager.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSyncFileSystem.h"
#include "platform/corekeyloft/MVWiFiAdvertiser.h"
#include "platform/corekeyloft/MVWiFiChannel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

const QString SyncServer::PortSetting = QStringLiteral("MVWiFiSyncPort");
const QString SyncServer::ServiceType = QStringLiteral("_keyloft-sync._tcp");
const QString SyncServer::ErrorDomain = QStringLiteral("SyncServerErrorDomain");
const QString SyncServer::BusyText =
    QStringLiteral("Another device is syncing with this computer. Try again when it has finished.");

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("SyncServer", text);
}
// Must stay in ascending order: enterStep() walks the list once and reports the numbers between
// the last step and the new one.
constexpr qint32 kSteps[] = {12, 15, 16, 37, 41, 42, 44};
// Where the folder engine sees the device's sync folder.
const QString kRemoteRoot = QStringLiteral("/.keyloft-wifi-peer");

void log(const QString& text) {
    MVLogger::sharedLogger().addTextToLog(text);
}
} // namespace

QString SyncServiceV2::statusForStep(int step) {
    switch (step) {
    case 12:
        return tr("Connected to your mobile device");
    case 15:
        return tr("Reading changes from your mobile device");
    case 16:
        return tr("Merging changes from your mobile device");
    case 37:
        return tr("Sending changes to your mobile device");
    case 41:
        return tr("Sending sync data to your mobile device");
    case 42:
        return tr("Finishing sync with your mobile device");
    case 44:
        return tr("Sync with your mobile device complete");
    default:
        return tr("Syncing with your mobile device");
    }
}

// The device's sync folder as the folder engine's file system: paths under kRemoteRoot are
// requests to the device, other paths (the run's scratch folder) are local.
class MVWiFiRemoteFileSystem : public MVSyncFileSystem {
public:
    // Both pointers are borrowed. exchange() creates this object after the channel and keeps it
    // until the transport is gone.
    MVWiFiRemoteFileSystem(SyncServer* server, MVWiFiChannel* channel) : m_server(server), m_channel(channel) {}

    bool fileExists(const QString& path) const override {
        if (!remote(path))
            return MVSyncFileSystem::fileExists(path);
        QJsonObject reply;
        // A failed request also reads as "not there", as this call has no error to fill in. A lost
        // connection shows up in failure(), which exchange() checks after the run.
        return call(QStringLiteral("exists"), path, {}, {}, &reply, nullptr, nullptr) && reply.value(u"value").toBool();
    }
    bool isDirectory(const QString& path) const override {
        if (!remote(path))
            return MVSyncFileSystem::isDirectory(path);
        QJsonObject reply;
        return call(QStringLiteral("isdir"), path, {}, {}, &reply, nullptr, nullptr) && reply.value(u"value").toBool();
    }
    QDateTime modificationDate(const QString& path) const override {
        if (!remote(path))
            return MVSyncFileSystem::modificationDate(path);
        QJsonObject reply;
        // A failed request and an answer without a time both give an invalid date.
        if (!call(QStringLiteral("mtime"), path, {}, {}, &reply, nullptr, nullptr) || !reply.contains(u"mtime"))
            return {};
        return QDateTime::fromMSecsSinceEpoch(qint64(reply.value(u"mtime").toDouble()), Qt::UTC);
    }
    bool createDirectory(const QString& path, Error* error) override {
        if (!remote(path))
            return MVSyncFileSystem::createDirectory(path, error);
        return call(QStringLiteral("mkdir"), path, {}, {}, nullptr, nullptr, error);
    }
    bool removeItem(const QString& path, Error* error) override {
        if (!remote(path))
            return MVSyncFileSystem::removeItem(path, error);
        const bool ok = call(QStringLiteral("remove"), path, {}, {}, nullptr, nullptr, error);
        // The steps are read off the file operations: once the lock file on the device is gone,
        // the unlocked step is reached.
        if (ok && path.endsWith(u'/' + MVSessionSyncManager::SyncLockFileName))
            m_server->enterStep(SyncServer::StepUnlocked);
        return ok;
    }
    bool moveItem(const QString& from, const QString& to, Error* error) override {
        if (!remote(from) && !remote(to))
            return MVSyncFileSystem::moveItem(from, to, error);
        if (remote(from) && remote(to))
            return call(QStringLiteral("move"), from, to, {}, nullptr, nullptr, error);
        // Between the two sides a move is a copy and then a removal. If the copy fails the source
        // is untouched; if only the removal fails, both files exist.
        return copyItem(from, to, error) && removeItem(from, error);
    }
    bool copyItem(const QString& from, const QString& to, Error* error) override {
        if (!remote(from) && !remote(to))
            return MVSyncFileSystem::copyItem(from, to, error);
        if (remote(from) && remote(to))
            return call(QStringLiteral("copy"), from, to, {}, nullptr, nullptr, error);
        // From the device to this computer: the whole file is held in memory before it is written
        // locally.
        if (remote(from)) {
            QByteArray data;
            return call(QStringLiteral("get"), from, {}, {}, nullptr, &data, error) &&
                   MVSyncFileSystem::writeFile(to, data, error);
        }
        QByteArray data;
        if (!MVSyncFileSystem::readFile(from, &data, error))
            return false;
        if (!call(QStringLiteral("put"), to, {}, data, nullptr, nullptr, error))
            return false;
        // The file name decides the step: the metadata file counts as sync data, any other upload
        // as changes. enterStep() ignores a step already passed, so a later upload of changes does
        // not move the progress back.
        m_server->enterStep(to.endsWith(u'/' + MVSessionSyncManager::MetadataFileName) ? SyncServer::StepSentMetadata
                                                                                       : SyncServer::StepSentChanges);
        return true;
    }
    bool linkItem(const QString& from, const QString& to, Error* error) override {
        if (!remote(to))
            return MVSyncFileSystem::linkItem(from, to, error);
        // The device cannot link to a file on this computer, so the content of the local source
        // travels with the request.
        QByteArray data;
        if (!MVSyncFileSystem::readFile(from, &data, error) ||
            !call(QStringLiteral("link"), to, {}, data, nullptr, nullptr, error))
            return false;
        // The lock file appearing on the device means that the lock is held, which is a step of
        // its own.
        if (to.endsWith(u'/' + MVSessionSyncManager::SyncLockFileName))
            m_server->enterStep(SyncServer::StepLocked);
        return true;
    }
    bool readFile(const QString& path, QByteArray* data, Error* error) const override {
        if (!remote(path))
            return MVSyncFileSystem::readFile(path, data, error);
        return call(QStringLiteral("get"), path, {}, {}, nullptr, data, error);
    }
    bool writeFile(const QString& path, const QByteArray& data, Error* error) override {
        if (!remote(path))
            return MVSyncFileSystem::writeFile(path, data, error);
        return call(QStringLiteral("write"), path, {}, data, nullptr, nullptr, error);
    }

    // The connection's first failure ends every later request.
    QString failure() const { return m_failure; }

private:
    // The slash in the prefix test keeps a sibling such as "/.keyloft-wifi-peer2" local.
    static bool remote(const QString& path) { return path == kRemoteRoot || path.startsWith(kRemoteRoot + u'/'); }
    // Drops the root and its slash: "/.keyloft-wifi-peer/a/b" becomes "a/b", and the root itself
    // becomes the empty path.
    static QString relative(const QString& path) { return path.mid(kRemoteRoot.size() + 1); }

    // Sends one request and waits for its answer, so a single request is under way and answers
    // need no number. A broken channel or a malformed answer is kept in m_failure and fails later
    // calls without using the channel. An answer with "ok" false fails just this call, with code
    // 2, and the connection stays in use.
    bool call(const QString& op, const QString& path, const QString& to, const QByteArray& data, QJsonObject* reply,
              QByteArray* replyData, Error* error) const {
        if (m_failure.isEmpty()) {
            QJsonObject request{{QStringLiteral("op"), op}, {QStringLiteral("path"), relative(path)}};
            if (!to.isEmpty())
                request.insert(QStringLiteral("to"), relative(to));
            QString failure;
            MVWiFiChannel::Frame frame;
            QJsonObject header;
            if (!m_channel->send(MVWiFiChannel::Request, MVWiFiChannel::pack(request, data), &failure) ||
                !m_channel->receive(&frame, &failure)) {
                m_failure = failure;
            } else if (frame.type != MVWiFiChannel::Reply ||
                       !MVWiFiChannel::unpack(frame.payload, &header, replyData)) {
                m_failure = tr("The device sent a message that is not an answer");
            } else if (!header.value(u"ok").toBool()) {
                return Error::set(error, Error(SyncServer::ErrorDomain, 2, header.value(u"error").toString(),
                                               header.value(u"reason").toString()));
            } else {
                if (reply)
                    *reply = header;
                return true;
            }
            log(QStringLiteral("WiFi sync: the connection to the device failed: %1").arg(m_failure));
        }
        return Error::set(
            error, Error(SyncServer::ErrorDomain, 1, tr("Lost the connection to your mobile device"), m_failure));
    }

    SyncServer* m_server;
    MVWiFiChannel* m_channel;
    // Mutable because const queries such as fileExists() use the channel too and may be the first
    // to find it broken.
    mutable QString m_failure;
};

SyncServer::SyncServer(bool bonjourDiscovery)
    : m_timeoutMs(MVWiFiChannel::DefaultTimeoutMs), m_maxFrame(MVWiFiChannel::DefaultMaxFrameBytes) {
    if (bonjourDiscovery)
        m_advertiser = MVWiFiAdvertiser::createAvahi();
}

SyncServer::~SyncServer() {
    // Both threads work on this object's members, so they must have ended before the members are
    // destroyed.
    stop();
}

// Swap the advertiser only while the server is stopped: stop() acts on the one set at that time,
// so an earlier one would not be told to stop here.
void SyncServer::setAdvertiser(std::unique_ptr<MVWiFiAdvertiser> advertiser) {
    m_advertiser = std::move(advertiser);
}

void SyncServer::setSessionManager(std::shared_ptr<MVSessionManager> manager) {
    std::lock_guard lock(m_mutex);
    m_sessionManager = std::move(manager);
}

// Returns a shared pointer by value, so an exchange keeps the manager it began with even if
// another thread sets a new one. The lock covers that concurrent change.
std::shared_ptr<MVSessionManager> SyncServer::sessionManager() const {
    std::lock_guard lock(m_mutex);
    if (m_sessionManager)
        return m_sessionManager;
    return MVSession::sharedSession().sessionClient().sessionManager();
}

// Codes in ErrorDomain: 1 for a failed exchange or lost connection, 2 for a request the device
// turned down, 3 for a listener that could not open, 4 for a listener that is not advertised.
Error SyncServer::exchangeError(const QString& description, const QString& reason) const {
    return Error(ErrorDomain, 1, description, reason);
}

bool SyncServer::start(Error* error) {
    if (m_listenFd >= 0)
        return true;
    quint16 port = m_requestedPort;
    if (port == 0) {
        bool ok = false;
        const int stored = QSettings().value(PortSetting, int(DefaultPort)).toInt(&ok);
        // A stored value that is no number or lies outside 1 to 65535, such as 0 or 70000, falls
        // back to DefaultPort. A nonzero m_requestedPort skips the setting altogether.
        port = ok && stored > 0 && stored < 65536 ? quint16(stored) : DefaultPort;
    }
    // Non-blocking, so accept4() cannot hang when a connection vanishes between poll() and the
    // accept.
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int on = 1, off = 0;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(port);
    // Turning IPV6_V6ONLY off lets the one socket take IPv4 connections too, and SO_REUSEADDR
    // allows a restart while old connections still linger. The chain ends at the first failing
    // call, so errno belongs to that call; it is read before close() can change it.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return Error::set(error,
                          Error(ErrorDomain, 3, tr("Unable to start sync listener on port %1").arg(port), reason));
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin6_port);
    m_listenFd = fd;
    // Cleared before the thread starts, or after an earlier stop() the loop would end at once.
    // m_listenFd must be set by then as well, because the loop polls it.
    m_stop = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    log(QStringLiteral("WiFi sync: listening on port %1").arg(m_port));

    const QString name = QStringLiteral("Keyloft on %1").arg(QHostInfo::localHostName());
    // Missing advertisement does not make start() fail: the port is open and a device can still
    // connect by address. The delegate hears of it through code 4.
    auto report = [this](bool advertised, const QString& text) {
        if (advertised) {
            log(QStringLiteral("WiFi sync: advertised as %1").arg(text));
            if (m_delegate)
                m_delegate->syncServerDidEnableBonjourWithName(this, text);
        } else {
            log(QStringLiteral("WiFi sync: listening on port %1 but not advertised: %2").arg(m_port).arg(text));
            if (m_delegate)
                m_delegate->syncServerDidNotEnableBonjour(this, Error(ErrorDomain, 4, tr("Not advertised"), text));
        }
    };
    if (m_advertiser)
        m_advertiser->start(name, ServiceType, m_port, report);
    else
        report(false, tr("No advertiser"));
    return true;
}

void SyncServer::stop() {
    if (m_listenFd < 0)
        return;
    // Set before the joins, since the accept loop, the wait for the user's answer and the channels
    // all look at this flag.
    m_stop = true;
    cancelSync();
    if (m_advertiser)
        m_advertiser->stop();
    // The accept thread goes first because it starts and joins exchange threads; once it has
    // ended, nobody else touches m_exchangeThread. The socket is closed only after that, as the
    // loop polls it. Do not call stop() from a delegate call made by exchange(): a thread cannot
    // join itself.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_exchangeThread.joinable())
        m_exchangeThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    log(QStringLiteral("WiFi sync: stopped listening"));
}

void SyncServer::cancelSync() {
    // The flag serves the time before the engine runs, the pointer the run itself. exchange()
    // clears the flag at its start, so a cancel affects only the exchange under way.
    m_cancel = true;
    if (MVLocalFolderSyncManager* transport = m_transport.load())
        transport->cancelSync();
}

void SyncServer::acceptLoop() {
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 100 ms limit is what lets the loop notice m_stop when nobody connects. A timeout and
        // an error both lead back to the test of the flag.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        // The accepted socket does not inherit the listener's non-blocking mode on Linux, so the
        // channel gets a blocking one.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (m_busy) {
            refuse(fd);
            continue;
        }
        // The previous exchange has cleared m_busy, but its thread object still has to be joined:
        // assigning to a joinable std::thread ends the program.
        if (m_exchangeThread.joinable())
            m_exchangeThread.join();
        // Set here and not in the new thread, so the next pass of the loop already sees the
        // exchange as running.
        m_busy = true;
        m_exchangeThread = std::thread([this, fd] { exchange(fd); });
    }
}

void SyncServer::refuse(int fd) {
    const auto manager = sessionManager();
    const QByteArray key = manager ? manager->getSyncKey() : QByteArray();
    // Without a manager or a 32-byte key no channel can be set up, so the connection is closed
    // without a word.
    if (key.size() != 32) {
        ::close(fd);
        return;
    }
    // This runs on the accept thread and holds up other connections, so the wait is the shorter of
    // the two limits: a timeout of 30000 ms becomes 5000, one of 2000 stays.
    QString failure;
    // The refusal travels inside the channel: only a device with the key learns we are busy.
    auto channel = MVWiFiChannel::accept(fd, key, qMin(m_timeoutMs, 5000), &m_stop, &failure);
    if (!channel) {
        log(QStringLiteral("WiFi sync: refused a connection: %1").arg(failure));
        return;
    }
    log(QStringLiteral("WiFi sync: refused %1, an exchange is running").arg(channel->peerAddress()));
    channel->send(MVWiFiChannel::Refused, BusyText.toUtf8(), nullptr);
}

// Reports each listed step after the last one up to the given one, so the delegate sees none
// skipped or repeated. With the last step at 12, a call with 37 reports 15, 16 and 37; a later
// call with 16 reports nothing.
void SyncServer::enterStep(qint32 step) {
    for (qint32 s : kSteps) {
        if (s <= m_lastStep || s > step)
            continue;
        m_lastStep = s;
        if (m_delegate) {
            m_delegate->syncServerDidEnterStep(this, s);
            m_delegate->syncServerShouldUpdateProgressMessage(this, SyncServiceV2::statusForStep(s));
        }
    }
}

// Runs one connection from start to end on the exchange thread: key check, greeting, the
// delegate's consent, Welcome, the engine's run, then Done and Bye. The delegate calls made here
// arrive on this thread, not on the one that called start().
void SyncServer::exchange(int fd) {
    m_cancel = false;
    m_pulled = false;
    m_lastStep = 0;
    // Clears m_busy on every way out. Being declared before the channel and the transport, it is
    // destroyed after them, so a new exchange begins only once theirs are gone.
    struct Busy {
        std::atomic<bool>& flag;
        ~Busy() { flag = false; }
    } busy{m_busy};

    const auto manager = sessionManager();
    const QByteArray key = manager ? manager->getSyncKey() : QByteArray();
    if (key.size() != 32) {
        ::close(fd);
        log(QStringLiteral("WiFi sync: refused a connection, this database has no sync key"));
        return;
    }
    QString failure;
    auto channel = MVWiFiChannel::accept(fd, key, m_timeoutMs, &m_stop, &failure);
    if (!channel) {
        log(QStringLiteral("WiFi sync: refused a connection: %1").arg(failure));
        return;
    }
    channel->setMaxFrameBytes(m_maxFrame);
    MVWiFiChannel::Frame hello;
    QJsonObject header;
    if (!channel->receive(&hello, &failure) || hello.type != MVWiFiChannel::Hello ||
        !MVWiFiChannel::unpack(hello.payload, &header, nullptr) || header.value(u"protocol").toInt() != 1) {
        log(QStringLiteral("WiFi sync: %1 did not begin the exchange: %2")
                .arg(channel->peerAddress(), failure.isEmpty() ? QStringLiteral("not a greeting") : failure));
        // An empty text means that a frame did arrive but was no greeting of protocol 1. The
        // channel still works then, so the device is told; after a failed receive nothing is sent.
        if (failure.isEmpty())
            channel->send(MVWiFiChannel::Refused, tr("Unknown protocol").toUtf8(), nullptr);
        return;
    }
    // The name comes from the device, so its length is capped before it reaches the log and the
    // delegate. Without a name the address stands in.
    const QString device = header.value(u"device").toString().left(100);
    const QString peer = device.isEmpty() ? channel->peerAddress() : device;
    log(QStringLiteral("WiFi sync: %1 (%2) proved the sync key").arg(peer, channel->peerAddress()));

    // Only reports on this side. The calling code must itself tell the device, where that is still
    // possible, and return.
    auto fail = [&](const Error& error) {
        log(QStringLiteral("WiFi sync with %1 failed: %2").arg(peer, error.toString()));
        if (m_delegate)
            m_delegate->syncServerDidEncounterError(this, error);
    };

    // The document may ask the user first; the device waits.
    if (m_delegate) {
        // The flag is shared with the callback because the delegate may keep it and call it later,
        // from another thread or after this method has returned.
        auto open = std::make_shared<std::atomic<bool>>(false);
        m_delegate->syncServerReceivedConnectionFrom(this, peer, [open] { open->store(true); });
        // Waits for the user without a time limit of its own; only consent, stop() or cancelSync()
        // ends it.
        while (!open->load() && !m_stop && !m_cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // If consent and a cancel arrive together, the exchange goes on, and the cancel takes
        // effect through the test before startOperation().
        if (!open->load()) {
            channel->send(
                MVWiFiChannel::Done,
                MVWiFiChannel::pack({{QStringLiteral("ok"), false}, {QStringLiteral("error"), tr("Sync canceled")}}),
                nullptr);
            fail(exchangeError(tr("Sync canceled"), tr("The sync was canceled before it started")));
            return;
        }
    }
    if (!channel->send(MVWiFiChannel::Welcome,
                       MVWiFiChannel::pack(
                           {{QStringLiteral("protocol"), 1}, {QStringLiteral("name"), QHostInfo::localHostName()}}),
                       &failure)) {
        fail(exchangeError(tr("Lost the connection to your mobile device"), failure));
        return;
    }
    if (m_delegate)
        m_delegate->syncServerDidStartOperation(this, 0);
    enterStep(StepConnected);

    // Declared before the transport, which keeps a pointer to it and is therefore destroyed first.
    MVWiFiRemoteFileSystem files(this, channel.get());
    MVLocalFolderSyncManager transport;
    transport.setDelegate(this);
    transport.setDbManager(m_db);
    transport.setSessionManager(manager);
    transport.setLocalFolderURL(kRemoteRoot);
    transport.setFileManager(&files);
    transport.setSelectedOperation(1);
    // The counts are ignored: the first call reports the step and enterStep() drops the repeats.
    transport.setApplyProgress([this](int, int) { enterStep(StepApplying); });
    // The pointer is published before m_cancel is tested. A cancel that came earlier found no
    // transport but left the flag; one that comes later reaches the transport itself. In the
    // opposite order, a cancel between the two would be lost.
    m_transport = &transport;
    if (m_cancel)
        transport.cancelSync();
    // The run must be over when this returns, as the pointer is cleared and the result read right
    // after it.
    transport.startOperation();
    m_transport = nullptr;
    m_pulled = transport.pulledChanges();
    Error error = transport.lastError();
    // A broken connection is the cause behind whatever the engine reports, so its text takes over.
    // It also makes the exchange fail when the engine saw nothing wrong, for instance because a
    // query just answered false.
    if (!files.failure().isEmpty())
        error = exchangeError(tr("Lost the connection to your mobile device"), files.failure());

    QJsonObject done{{QStringLiteral("ok"), !error}};
    if (error)
        done.insert(QStringLiteral("error"), error.toString());
    MVWiFiChannel::Frame bye;
    // Success needs the device's Bye in answer to Done, so a link that breaks at the very end is
    // still an error here. If the engine failed but the channel works, the device gets the error
    // and no Bye is awaited; over a broken channel nothing is sent.
    if (!error && (!channel->send(MVWiFiChannel::Done, MVWiFiChannel::pack(done), &failure) ||
                   !channel->receive(&bye, &failure) || bye.type != MVWiFiChannel::Bye))
        error = exchangeError(tr("Lost the connection to your mobile device"),
                              failure.isEmpty() ? tr("The device did not confirm the end of the sync") : failure);
    else if (error && files.failure().isEmpty())
        channel->send(MVWiFiChannel::Done, MVWiFiChannel::pack(done), nullptr);
    if (error) {
        fail(error);
        return;
    }
    enterStep(StepFinished);
    log(QStringLiteral("WiFi sync with %1 complete").arg(peer));
    if (m_delegate)
        m_delegate->syncServerDidCompleteOperation(this, 0);
}

void SyncServer::syncManagerDidStartOperation(MVSessionSyncManager*, int, std::function<void()> completion) {
    // Consent was settled before the engine started, so it may go on at once.
    completion();
}

void SyncServer::syncManagerDidAdvanceOperation(MVSessionSyncManager*, int, double, const QString&) {
    // The exchange reports its own steps (enterStep); the folder engine's are not shown.
}

void SyncServer::syncManagerUpdateSyncProgressStatus(MVSessionSyncManager*, const QString& status) {
    // Uses the same delegate call as enterStep(), so texts from the engine and from the steps
    // arrive there interleaved.
    if (m_delegate)
        m_delegate->syncServerShouldUpdateProgressMessage(this, status);
}

void SyncServer::syncManagerWarningError(MVSessionSyncManager*, const Error& error) {
    // A warning is only passed on; whether the exchange failed is decided by lastError() and the
    // file system's failure().
    if (m_delegate)
        m_delegate->syncServerWarnWithError(this, error);
}

QString SyncServer::directoryURLForTemporaryDocuments() {
    return m_delegate ? m_delegate->directoryURLForTemporaryDocuments() : QString();
}
