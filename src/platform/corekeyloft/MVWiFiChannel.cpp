/*
 * Carries numbered frames over a TLS 1.3 connection keyed from the sync key. `accept` and
 * `connect` each wrap a socket in a State, derive the key and run the same handshake; after that,
 * sending and receiving both go through one loop that waits on the non-blocking socket until a
 * deadline. The two OpenSSL callbacks find the key through a pointer stored on the SSL object, so
 * the State must outlive it. Each direction counts its own frames, and after a failed send or
 * receive the stream can't be picked up again, because the position within a frame is lost.
 */
#include "platform/corekeyloft/MVWiFiChannel.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QtEndian>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

// Both sides compare these bytes exactly, so a change here shuts out peers that still use the old
// value.
const QByteArray MVWiFiChannel::PskIdentity = QByteArrayLiteral("keyloft-wifi-sync-v1");

namespace {
// TLS_AES_256_GCM_SHA384
const unsigned char kCipherId[2] = {0x13, 0x02};
// The slot under which an SSL object keeps the pointer to its key. It is reserved once per
// process; the callbacks and `handshake` must use the same one.
int pskIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Takes the oldest queued OpenSSL error and empties the queue, because a leftover entry would
// mislead the next SSL_get_error on this thread. With nothing queued, the result is `what` alone.
QString sslError(const char* what) {
    const unsigned long code = ERR_get_error();
    char text[256] = {0};
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return code ? QStringLiteral("%1: %2").arg(QLatin1String(what), QLatin1String(text)) : QLatin1String(what);
}

// OpenSSL writes to the socket with write(2): a peer that went away would raise SIGPIPE. While
// the channel works the signal is blocked on the calling thread, and one it raised is taken
// back before the mask is restored, so the write only fails with EPIPE.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigpipeGuard() {
        sigset_t pending;
        sigpending(&pending);
        // If the caller had blocked the signal already, a pending one may be the caller's and is
        // left for it.
        if (sigismember(&pending, SIGPIPE) && !sigismember(&m_old, SIGPIPE)) {
            const timespec zero{0, 0};
            // The zero timeout makes this return at once even if the signal is gone by now.
            sigtimedwait(&m_pipe, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_pipe;
    sigset_t m_old;
};

// Wraps the key in a made-up session, the form in which OpenSSL takes an external TLS 1.3 key. The
// session needs the cipher and version as well, since the cipher fixes the hash for the key. The
// caller gets a reference, which the callbacks pass on to OpenSSL.
SSL_SESSION* pskSession(SSL* ssl) {
    const auto* psk = static_cast<const QByteArray*>(SSL_get_ex_data(ssl, pskIndex()));
    const SSL_CIPHER* cipher = SSL_CIPHER_find(ssl, kCipherId);
    // A failed `derivePsk` gives an empty array, which stops the handshake here.
    if (!psk || psk->size() != 32 || !cipher) // never an empty or short key
        return nullptr;
    SSL_SESSION* session = SSL_SESSION_new();
    if (!session)
        return nullptr;
    if (!SSL_SESSION_set1_master_key(session, reinterpret_cast<const unsigned char*>(psk->constData()),
                                     size_t(psk->size())) ||
        !SSL_SESSION_set_cipher(session, cipher) || !SSL_SESSION_set_protocol_version(session, TLS1_3_VERSION)) {
        SSL_SESSION_free(session);
        return nullptr;
    }
    return session;
}

// Client side. `md` is null for the first hello and set when the server asked for a second one.
// Returning 1 with a null session goes on without a key, while 0 aborts the handshake.
int useSession(SSL* ssl, const EVP_MD* md, const unsigned char** id, size_t* idlen, SSL_SESSION** sess) {
    const SSL_CIPHER* cipher = SSL_CIPHER_find(ssl, kCipherId);
    if (md && cipher && md != SSL_CIPHER_get_handshake_digest(cipher)) {
        *sess = nullptr; // this hello round wants another hash: offer nothing
        return 1;
    }
    *sess = pskSession(ssl);
    if (!*sess)
        return 0;
    *id = reinterpret_cast<const unsigned char*>(MVWiFiChannel::PskIdentity.constData());
    *idlen = size_t(MVWiFiChannel::PskIdentity.size());
    return 1;
}

// Server side. The length is compared first, so memcmp never reads past the identity received.
// Returning 0 is kept for a key that can't be built, which aborts the handshake.
int findSession(SSL* ssl, const unsigned char* identity, size_t length, SSL_SESSION** sess) {
    const QByteArray& expected = MVWiFiChannel::PskIdentity;
    if (length != size_t(expected.size()) || std::memcmp(identity, expected.constData(), length) != 0) {
        *sess = nullptr; // unknown identity: the handshake fails
        return 1;
    }
    *sess = pskSession(ssl);
    return *sess ? 1 : 0;
}

// No certificate is loaded, so a server made here can't complete a handshake without the shared
// key.
SSL_CTX* makeContext(bool server) {
    SSL_CTX* ctx = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
    if (!ctx)
        return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
    SSL_CTX_set_ciphersuites(ctx, "TLS_AES_256_GCM_SHA384");
    // Tickets, the session cache and early data are all off, so nothing carries over from one
    // connection to the next.
    SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_max_early_data(ctx, 0);
    if (server) {
        SSL_CTX_set_num_tickets(ctx, 0);
        SSL_CTX_set_psk_find_session_callback(ctx, findSession);
    } else {
        SSL_CTX_set_psk_use_session_callback(ctx, useSession);
    }
    return ctx;
}
} // namespace

// Owns everything of one connection. SSL_set_fd does not hand the socket to OpenSSL, so it is
// closed here, after the SSL object is gone. The key is wiped last because the SSL object points
// at it.
struct MVWiFiChannel::State {
    int fd = -1;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    QByteArray psk;
    ~State() {
        if (ssl)
            SSL_free(ssl);
        if (ctx)
            SSL_CTX_free(ctx);
        if (fd >= 0)
            ::close(fd);
        OPENSSL_cleanse(psk.data(), size_t(psk.size()));
    }
};

// Returns 32 bytes, or an empty array if any step fails. Salt, info and hash must be the same on
// both devices: changing one yields another key from the same sync key, and the handshake then
// fails.
QByteArray MVWiFiChannel::derivePsk(const QByteArray& syncKey) {
    static const QByteArray salt = QByteArrayLiteral("Keyloft WiFi sync");
    static const QByteArray info = QByteArrayLiteral("keyloft-wifi-psk-v1");
    QByteArray out(32, '\0');
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    size_t length = size_t(out.size());
    // The hash, salt, key and info must all be set before the derive call; the chain stops at the
    // first failure, and freeing a null context is harmless.
    const bool ok = ctx && EVP_PKEY_derive_init(ctx) > 0 && EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) > 0 &&
                    EVP_PKEY_CTX_set1_hkdf_salt(ctx, reinterpret_cast<const unsigned char*>(salt.constData()),
                                                int(salt.size())) > 0 &&
                    EVP_PKEY_CTX_set1_hkdf_key(ctx, reinterpret_cast<const unsigned char*>(syncKey.constData()),
                                               int(syncKey.size())) > 0 &&
                    EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(info.constData()),
                                                int(info.size())) > 0 &&
                    EVP_PKEY_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), &length) > 0;
    EVP_PKEY_CTX_free(ctx);
    return ok ? out : QByteArray();
}

MVWiFiChannel::~MVWiFiChannel() {
    close();
}

std::unique_ptr<MVWiFiChannel> MVWiFiChannel::accept(int fd, const QByteArray& syncKey, int timeoutMs,
                                                     const std::atomic<bool>* stop, QString* error) {
    std::unique_ptr<MVWiFiChannel> channel(new MVWiFiChannel);
    channel->m_state = std::make_unique<State>();
    // The State owns the socket from here on, so each failure below closes it along with the
    // channel. `stop` is kept as a plain pointer and must outlive the channel; null means there is
    // no stop flag.
    channel->m_state->fd = fd;
    channel->m_stop = stop;
    channel->m_timeoutMs = timeoutMs;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST] = {0};
    // Asks for the numeric form, so no name lookup delays the handshake. If this fails the peer
    // address stays empty.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0)
        channel->m_peer = QString::fromLatin1(host);
    channel->m_state->psk = derivePsk(syncKey);
    if (!channel->handshake(true, timeoutMs, error))
        return nullptr;
    return channel;
}

std::unique_ptr<MVWiFiChannel> MVWiFiChannel::connect(const QString& host, quint16 port, const QByteArray& syncKey,
                                                      int timeoutMs, QString* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0 || !found) {
        if (error)
            *error = QStringLiteral("Unknown host %1").arg(host);
        return nullptr;
    }
    int fd = -1;
    // A host can have several addresses, IPv6 and IPv4 for instance. They are tried in turn, and
    // the first that connects ends the loop.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("Could not connect to %1 port %2: %3")
                         .arg(host)
                         .arg(port)
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    std::unique_ptr<MVWiFiChannel> channel(new MVWiFiChannel);
    channel->m_state = std::make_unique<State>();
    channel->m_state->fd = fd;
    channel->m_state->psk = derivePsk(syncKey);
    channel->m_timeoutMs = timeoutMs;
    channel->m_peer = host;
    if (!channel->handshake(false, timeoutMs, error))
        return nullptr;
    return channel;
}

// Runs in both roles. The socket is made non-blocking first, because otherwise SSL_accept or
// SSL_connect could hang past the deadline and never look at the stop flag.
bool MVWiFiChannel::handshake(bool server, int timeoutMs, QString* error) {
    SigpipeGuard guard;
    State& s = *m_state;
    ::fcntl(s.fd, F_SETFL, ::fcntl(s.fd, F_GETFL) | O_NONBLOCK);
    s.ctx = makeContext(server);
    s.ssl = s.ctx ? SSL_new(s.ctx) : nullptr;
    if (!s.ssl) {
        if (error)
            *error = sslError("Cannot set up TLS");
        return false;
    }
    SSL_set_fd(s.ssl, s.fd);
    // Must come before the handshake starts, as the callbacks read the key from this slot.
    SSL_set_ex_data(s.ssl, pskIndex(), &s.psk);
    const qint64 deadline = now() + timeoutMs;
    for (;;) {
        const int rc = server ? SSL_accept(s.ssl) : SSL_connect(s.ssl);
        if (rc == 1)
            return true;
        const int reason = SSL_get_error(s.ssl, rc);
        if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) {
            if (error)
                *error = sslError("The other side does not hold this sync key");
            return false;
        }
        // Waits for what OpenSSL asks for, whatever the role. The wait is cut into slices of at
        // most 100 ms, so a stop request is noticed quickly even when 30000 ms are left.
        pollfd p{s.fd, short(reason == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
        const qint64 left = deadline - now();
        if (left <= 0 || (m_stop && m_stop->load())) {
            if (error)
                *error = left <= 0 ? QStringLiteral("The key exchange timed out") : QStringLiteral("Stopped");
            return false;
        }
        ::poll(&p, 1, int(qMin<qint64>(left, 100)));
    }
}

// Moves exactly `size` bytes or fails. One SSL_read may bring only part of them, so `done` adds up
// the pieces; a size of 0 succeeds at once, which is how an empty payload passes.
bool MVWiFiChannel::io(bool write, char* data, int size, qint64 deadline, QString* error) {
    SigpipeGuard guard;
    State& s = *m_state;
    int done = 0;
    while (done < size) {
        if (!s.ssl) {
            if (error)
                *error = QStringLiteral("The connection is closed");
            return false;
        }
        // After a "want" result the call is repeated with the same pointer and size, as SSL_write
        // requires; `done` moves only on success.
        const int rc = write ? SSL_write(s.ssl, data + done, size - done) : SSL_read(s.ssl, data + done, size - done);
        if (rc > 0) {
            done += rc;
            continue;
        }
        const int reason = SSL_get_error(s.ssl, rc);
        if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) {
            if (error)
                *error = reason == SSL_ERROR_ZERO_RETURN || reason == SSL_ERROR_SYSCALL
                             ? QStringLiteral("The other side closed the connection")
                             : sslError("The connection failed");
            // The first two cases above don't go through `sslError`, so the queue is emptied here
            // for them.
            ERR_clear_error();
            return false;
        }
        // Deadline and stop flag are looked at only when the socket has nothing ready, not after
        // each piece.
        const qint64 left = deadline - now();
        if (left <= 0) {
            if (error)
                *error = QStringLiteral("The other side did not answer in time");
            return false;
        }
        if (m_stop && m_stop->load()) {
            if (error)
                *error = QStringLiteral("The listener was stopped");
            return false;
        }
        pollfd p{s.fd, short(reason == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
        ::poll(&p, 1, int(qMin<qint64>(left, 100)));
    }
    return true;
}

// Length in bytes 0 to 3, type in byte 4, sequence in bytes 5 to 8. Type 10, sequence 1 and length
// 300 give 00 00 01 2C 0A 00 00 00 01.
QByteArray MVWiFiChannel::frameHeader(quint8 type, quint32 sequence, quint32 length) {
    QByteArray header(HeaderBytes, '\0');
    qToBigEndian(length, header.data());
    header[4] = char(type);
    qToBigEndian(sequence, header.data() + 5);
    return header;
}

// An oversized payload is refused before a number is used up, so the channel stays usable. Once
// the header is built the number is spent, even if the write fails.
bool MVWiFiChannel::send(quint8 type, const QByteArray& payload, QString* error) {
    if (quint64(payload.size()) > m_maxFrame) {
        if (error)
            *error = QStringLiteral("A message is larger than the limit of %1 bytes").arg(m_maxFrame);
        return false;
    }
    QByteArray bytes = frameHeader(type, m_sendSeq++, quint32(payload.size()));
    bytes += payload;
    return sendRaw(bytes, error);
}

// Leaves m_sendSeq alone: the caller supplies a complete frame, including its number.
bool MVWiFiChannel::sendRaw(const QByteArray& bytes, QString* error) {
    // A large frame gets time in proportion (1 s more per MiB) on top of the timeout.
    const qint64 deadline = now() + m_timeoutMs + bytes.size() / 1024;
    return io(true, const_cast<char*>(bytes.constData()), int(bytes.size()), deadline, error);
}

bool MVWiFiChannel::receive(Frame* frame, QString* error) {
    char header[HeaderBytes];
    // Waiting for the next frame to begin and the frame itself share one timeout.
    const qint64 start = now();
    if (!io(false, header, HeaderBytes, start + m_timeoutMs, error))
        return false;
    const quint32 length = qFromBigEndian<quint32>(header);
    const quint32 sequence = qFromBigEndian<quint32>(header + 5);
    // Checked before the buffer is resized, so a huge length in the header can't cause a huge
    // allocation.
    if (length > m_maxFrame) {
        if (error)
            *error = QStringLiteral("A message of %1 bytes passes the limit of %2 bytes").arg(length).arg(m_maxFrame);
        return false;
    }
    if (sequence != m_recvSeq) {
        if (error)
            *error =
                QStringLiteral("A message arrived out of order (number %1, expected %2)").arg(sequence).arg(m_recvSeq);
        return false;
    }
    ++m_recvSeq;
    frame->type = quint8(header[4]);
    frame->payload.resize(qsizetype(length));
    // The deadline counts from `start`, not from the end of the header. With a timeout of 30000
    // ms, a 10 MiB payload adds 10240 ms, so it must be complete 40240 ms after the call began.
    return io(false, frame->payload.data(), int(length), start + m_timeoutMs + length / 1024, error);
}

// May be called again, or by the destructor after an explicit close: the State is gone by then and
// nothing happens. Resetting it frees the SSL object and closes the socket.
void MVWiFiChannel::close() {
    if (!m_state)
        return;
    SigpipeGuard guard;
    if (m_state->ssl)
        SSL_shutdown(m_state->ssl); // one close_notify, not waiting for the answer
    m_state.reset();
}

// An empty object without data becomes 00 00 00 02 followed by "{}". The data needs no length of
// its own, because it runs to the end of the frame.
QByteArray MVWiFiChannel::pack(const QJsonObject& header, const QByteArray& data) {
    const QByteArray json = QJsonDocument(header).toJson(QJsonDocument::Compact);
    QByteArray out(4, '\0');
    qToBigEndian(quint32(json.size()), out.data());
    return out + json + data;
}

// On failure `header` and `data` keep their old values. `data` may be null when the caller has no
// use for the rest.
bool MVWiFiChannel::unpack(const QByteArray& payload, QJsonObject* header, QByteArray* data) {
    if (payload.size() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(payload.constData());
    // A payload of 10 bytes leaves 6 after the prefix, so a JSON length of 7 is refused. The size
    // is at least 4 here, so the subtraction can't go below zero.
    if (quint64(length) > quint64(payload.size() - 4))
        return false;
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.mid(4, qsizetype(length)), &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *header = doc.object();
    if (data)
        *data = payload.mid(4 + qsizetype(length));
    return true;
}
