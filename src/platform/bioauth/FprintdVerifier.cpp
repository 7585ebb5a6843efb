/*
 * Checks a fingerprint through the fprintd service on D-Bus. verify() runs a chain of asynchronous
 * calls, GetDefaultDevice, Claim and VerifyStart, after which the outcome arrives as a
 * VerifyStatus signal. A non-empty m_done means that a verification is running, and each later
 * step tests it before going on. Outcomes of a running verification go through finish(), which
 * clears the state before it reports the verdict. availability() stands apart: it blocks and
 * leaves that state alone.
 */
#include "platform/bioauth/FprintdVerifier.h"

#include "platform/foundation/Logging.h"
#include "platform/bioauth/MVBioAuthStatus.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kManagerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString kManagerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
const QString kDeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");
// Limits each of the two blocking calls in availability() and the first call in verify(); Claim
// and VerifyStart use the D-Bus default.
constexpr int kCallTimeoutMs = 3000;

Error biometryError(int code, const char* text) {
    return Error(MVBiometryErrorDomain, code, QCoreApplication::translate("FprintdVerifier", text));
}

} // namespace

FprintdVerifier::FprintdVerifier(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

FprintdVerifier::~FprintdVerifier() {
    if (m_done) {
        m_done = {}; // the owner is gone; nobody is told
        deviceCall(QStringLiteral("VerifyStop"));
        deviceCall(QStringLiteral("Release"));
    }
}

// Builds the message for the path now in m_devicePath, so that path must be set beforehand and
// cleared only after the last call has been built.
QDBusMessage FprintdVerifier::deviceCall(const QString& method, const QVariantList& arguments) const {
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), m_devicePath, kDeviceInterface, method);
    call.setArguments(arguments);
    return call;
}

Error FprintdVerifier::availability() {
    if (!m_bus.isConnected())
        return biometryError(MVBiometryErrorNotAvailable, "The fingerprint service cannot be reached.");
    const QDBusMessage reply = m_bus.call(QDBusMessage::createMethodCall(serviceName(), kManagerPath, kManagerInterface,
                                                                         QStringLiteral("GetDefaultDevice")),
                                          QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return biometryError(MVBiometryErrorNotAvailable, "No fingerprint reader is available.");
    // Kept in a local variable, so asking for availability does not touch the device path of a
    // running verification.
    const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    QDBusMessage list =
        QDBusMessage::createMethodCall(serviceName(), path, kDeviceInterface, QStringLiteral("ListEnrolledFingers"));
    list.setArguments({QString()});
    const QDBusMessage fingers = m_bus.call(list, QDBus::Block, kCallTimeoutMs);
    // An error reply and an empty list both count as not enrolled.
    if (fingers.type() != QDBusMessage::ReplyMessage || fingers.arguments().isEmpty() ||
        fingers.arguments().constFirst().toStringList().isEmpty())
        return biometryError(MVBiometryErrorNotEnrolled, "No fingerprint is enrolled for this user.");
    return {};
}

void FprintdVerifier::verify(const QString&, Done done) {
    if (m_done) {
        done(Verdict::Failed); // one verification at a time
        return;
    }
    // Marks the verification as running before the first call goes out.
    m_done = std::move(done);
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(serviceName(), kManagerPath, kManagerInterface,
                                                       QStringLiteral("GetDefaultDevice")),
                        kCallTimeoutMs),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // cancel() may have ended the verification while the reply was on its way; the reader must
        // then not be claimed.
        if (!m_done)
            return;
        if (reply.isError()) {
            qCWarning(lcBioAuth) << "No fingerprint reader:" << reply.error().message();
            return finish(Verdict::Failed);
        }
        m_devicePath = reply.value().path();
        claimAndStart();
    });
}

void FprintdVerifier::claimAndStart() {
    // Subscribes before the reader is claimed and started, so an early status signal is not
    // missed. SLOT() finds the slot by name and signature at run time, so a change to
    // onVerifyStatus() must be repeated here and in finish(), or it compiles and fails to connect.
    m_listening = m_bus.connect(serviceName(), m_devicePath, kDeviceInterface, QStringLiteral("VerifyStatus"), this,
                                SLOT(onVerifyStatus(QString, bool)));
    auto* claim = new QDBusPendingCallWatcher(m_bus.asyncCall(deviceCall(QStringLiteral("Claim"), {QString()})), this);
    connect(claim, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!m_done)
            return;
        if (w->isError()) {
            qCWarning(lcBioAuth) << "Unable to claim the fingerprint reader:" << w->error().message();
            return finish(Verdict::Failed);
        }
        auto* start = new QDBusPendingCallWatcher(
            m_bus.asyncCall(deviceCall(QStringLiteral("VerifyStart"), {QStringLiteral("any")})), this);
        connect(start, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* s) {
            s->deleteLater();
            if (m_done && s->isError()) {
                qCWarning(lcBioAuth) << "Unable to start the fingerprint check:" << s->error().message();
                m_bus.asyncCall(deviceCall(QStringLiteral("Release")));
                m_devicePath.clear();
                finish(Verdict::Failed);
            }
        });
    });
}

void FprintdVerifier::onVerifyStatus(const QString& result, bool done) {
    // Drops a signal that arrives after the verdict has been given.
    if (!m_done)
        return;
    if (result == QLatin1String("verify-match"))
        return finish(Verdict::Match);
    if (result == QLatin1String("verify-no-match"))
        return finish(Verdict::NoMatch);
    if (result.startsWith(QLatin1String("verify-retry")) || result == QLatin1String("verify-swipe-too-short") ||
        result == QLatin1String("verify-finger-not-centered") || result == QLatin1String("verify-remove-and-retry")) {
        // "verify-retry-scan" with done false keeps the verification waiting for the next scan;
        // with done true the reader has given up, which counts as no match.
        if (!done)
            return; // the reader asks for another scan
        return finish(Verdict::NoMatch);
    }
    qCWarning(lcBioAuth) << "Fingerprint check ended with" << result;
    finish(Verdict::Failed);
}

void FprintdVerifier::cancel() {
    if (m_done)
        finish(Verdict::Cancelled);
}

void FprintdVerifier::finish(Verdict verdict) {
    // Emptying m_done first makes later replies and signals harmless and lets the callback start a
    // new verification at once.
    Done done = std::exchange(m_done, {});
    if (m_listening) {
        m_bus.disconnect(serviceName(), m_devicePath, kDeviceInterface, QStringLiteral("VerifyStatus"), this,
                         SLOT(onVerifyStatus(QString, bool)));
        m_listening = false;
    }
    if (!m_devicePath.isEmpty()) {
        // Stopping comes before releasing, because fprintd accepts VerifyStop only from the client
        // that holds the claim. The replies are not awaited.
        m_bus.asyncCall(deviceCall(QStringLiteral("VerifyStop")));
        m_bus.asyncCall(deviceCall(QStringLiteral("Release")));
        m_devicePath.clear();
    }
    // Runs last, when no member is needed any more, so the callback meets a fully reset object.
    if (done)
        done(verdict);
}
