#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <memory>

// The Desktop WiFi channel: TLS 1.3 over TCP, authenticated by an external pre-shared key
// derived from the sync key (no certificates), carrying numbered frames.
//
// Frame: payload length (uint32 big endian) | type (uint8) | sequence (uint32 big endian,
// 0, 1, 2 ... per direction) | payload. A frame whose length passes the limit, or whose
// sequence is not the next one, ends the connection.
class MVWiFiChannel {
public:
    enum FrameType : quint8 {
        Hello = 1,    // peer -> listener: {"protocol":1,"device":name}
        Welcome = 2,  // listener -> peer: {"protocol":1,"name":listener name}
        Refused = 3,  // listener -> peer: UTF-8 text, then the listener closes
        Request = 10, // listener -> peer: file request
        Reply = 11,   // peer -> listener: its answer
        Done = 20,    // listener -> peer: {"ok":bool,"error":text}
        Bye = 21,     // peer -> listener: the end acknowledged
    };
    struct Frame {
        quint8 type = 0;
        QByteArray payload;
    };

    static constexpr quint32 DefaultMaxFrameBytes = 256u * 1024u * 1024u;
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int HeaderBytes = 9;
    // The TLS identity of the pre-shared key.
    static const QByteArray PskIdentity;

    // HKDF-SHA256 of the sync key with a salt and label of its own (not the file key).
    static QByteArray derivePsk(const QByteArray& syncKey);

    ~MVWiFiChannel();
    // Takes over the connected socket; the handshake runs within the timeout.
    static std::unique_ptr<MVWiFiChannel> accept(int fd, const QByteArray& syncKey, int timeoutMs,
                                                 const std::atomic<bool>* stop, QString* error);
    static std::unique_ptr<MVWiFiChannel> connect(const QString& host, quint16 port, const QByteArray& syncKey,
                                                  int timeoutMs, QString* error);

    void setMaxFrameBytes(quint32 max) { m_maxFrame = max; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Each frame must arrive whole within the timeout.
    bool send(quint8 type, const QByteArray& payload, QString* error);
    bool receive(Frame* frame, QString* error);
    // Sends raw bytes inside the TLS channel (tests build broken frames with it).
    bool sendRaw(const QByteArray& bytes, QString* error);
    void close();
    QString peerAddress() const { return m_peer; }

    static QByteArray frameHeader(quint8 type, quint32 sequence, quint32 length);
    // Request and Reply payloads: JSON length (uint32 big endian) | compact JSON object | data.
    static QByteArray pack(const QJsonObject& header, const QByteArray& data = {});
    static bool unpack(const QByteArray& payload, QJsonObject* header, QByteArray* data);

private:
    MVWiFiChannel() = default;
    bool handshake(bool server, int timeoutMs, QString* error);
    bool io(bool write, char* data, int size, qint64 deadline, QString* error);

    struct State;
    std::unique_ptr<State> m_state;
    const std::atomic<bool>* m_stop = nullptr;
    quint32 m_maxFrame = DefaultMaxFrameBytes;
    int m_timeoutMs = DefaultTimeoutMs;
    quint32 m_sendSeq = 0;
    quint32 m_recvSeq = 0;
    QString m_peer;
};
