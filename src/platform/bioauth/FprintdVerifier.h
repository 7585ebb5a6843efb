#pragma once

#include "platform/bioauth/FingerprintVerifier.h"

#include <QDBusConnection>
#include <QObject>

// Fingerprint verification through fprintd (net.reactivated.Fprint) on the given bus, the
// system bus in the application. Claims the default reader for the current user, verifies
// any enrolled finger and releases the reader again.
class FprintdVerifier final : public QObject, public FingerprintVerifier {
    Q_OBJECT
public:
    explicit FprintdVerifier(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~FprintdVerifier() override;

    Error availability() override;
    void verify(const QString& prompt, Done done) override;
    void cancel() override;

    static QString serviceName() { return QStringLiteral("net.reactivated.Fprint"); }

private slots:
    void onVerifyStatus(const QString& result, bool done);

private:
    QDBusMessage deviceCall(const QString& method, const QVariantList& arguments = {}) const;
    void claimAndStart();
    void finish(Verdict verdict);

    QDBusConnection m_bus;
    QString m_devicePath;
    Done m_done;
    bool m_listening = false;
};
