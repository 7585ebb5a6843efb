// keyloft-wifi-peer: syncs a sync folder with a Keyloft listening for Desktop WiFi sync, as a
// mobile device would.
//
//   keyloft-wifi-peer --host 127.0.0.1 [--port 57419] --key-file KEY --store FOLDER
//
// KEY holds the sync key: 32 raw bytes or 64 hexadecimal digits (the key never travels on the
// command line). FOLDER is a local sync folder (FOLDER/Keyloft/shards/...); sync a database
// with it through Keyloft's local-folder sync before and after, as the device's own engine does.
// Exit status: 0 synced, 1 the exchange failed or was refused, 2 usage.

#include "platform/corekeyloft/MVWiFiPeer.h"
#include "platform/corekeyloft/SyncServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("keyloft-wifi-peer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Syncs a sync folder with Keyloft's Desktop WiFi listener."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Computer to sync with."),
                                  QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Listener port."), QStringLiteral("port"),
                                  QString::number(SyncServer::DefaultPort));
    const QCommandLineOption keyFile(QStringLiteral("key-file"), QStringLiteral("File holding the sync key."),
                                     QStringLiteral("file"));
    const QCommandLineOption store(QStringLiteral("store"), QStringLiteral("This device's sync folder."),
                                   QStringLiteral("folder"));
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("Name shown on the computer."),
                                    QStringLiteral("name"), QStringLiteral("keyloft-wifi-peer"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Seconds to wait for each message."),
                                     QStringLiteral("seconds"), QStringLiteral("30"));
    parser.addOptions({host, port, keyFile, store, device, timeout});
    parser.process(app);
    QTextStream err(stderr);
    if (!parser.isSet(keyFile) || !parser.isSet(store)) {
        err << "keyloft-wifi-peer: --key-file and --store are required\n";
        return 2;
    }
    QFile file(parser.value(keyFile));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "keyloft-wifi-peer: cannot read " << file.fileName() << "\n";
        return 2;
    }
    QByteArray key = file.readAll();
    if (key.trimmed().size() == 64)
        key = QByteArray::fromHex(key.trimmed());
    if (key.size() != 32) {
        err << "keyloft-wifi-peer: the key file holds no 32-byte sync key\n";
        return 2;
    }
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber == 0 || portNumber > 65535) {
        err << "keyloft-wifi-peer: bad port\n";
        return 2;
    }
    MVWiFiPeer peer(parser.value(store), key);
    key.fill('\0');
    peer.setDeviceName(parser.value(device));
    peer.setTimeoutMs(qMax(1, parser.value(timeout).toInt()) * 1000);
    QString error;
    if (!peer.sync(parser.value(host), quint16(portNumber), &error)) {
        err << "keyloft-wifi-peer: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "synced (" << peer.requestsAnswered() << " requests answered)\n";
    return 0;
}
