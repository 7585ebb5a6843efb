/*
 * Puts a secret text on the clipboard and takes it off again after an interval, unless something
 * else has been copied since. setString stores a salted digest of the text and starts the timer;
 * clearOwnValue compares that digest with what the clipboard holds now. Both move themselves to
 * the object's own thread.
 */
#include "platform/corekeyloft/MVEraseboard.h"

#include "platform/foundation/Logging.h"
#include "platform/foundation/SecureBytes.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <openssl/rand.h>

MVEraseboard::MVEraseboard(Clock* clock, QObject* parent) : QObject(parent), m_clock(clock), m_salt(16, '\0') {
    // The value itself is not kept: only a salted digest, to recognise it later.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(m_salt.data()), int(m_salt.size())) != 1)
        m_salt = QByteArray::number(quintptr(this)) + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
}

MVEraseboard::~MVEraseboard() {
    if (m_timer)
        m_timer->cancel();
}

MVEraseboard& MVEraseboard::sharedEraseboard() {
    // Never deleted, so it is not torn down during static destruction. The first call may come
    // from another thread, hence the move to the application's thread.
    static MVEraseboard* board = [] {
        auto* b = new MVEraseboard();
        if (auto* app = QCoreApplication::instance())
            b->moveToThread(app->thread());
        return b;
    }();
    return *board;
}

QClipboard* MVEraseboard::pasteboard() const {
    return QGuiApplication::clipboard();
}

QByteArray MVEraseboard::fingerprint(const QString& text) const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(m_salt);
    hash.addData(text.toUtf8());
    return hash.result();
}

void MVEraseboard::setString(const QString& value) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, value] { setString(value); }, Qt::QueuedConnection);
        return;
    }
    QClipboard* clipboard = pasteboard();
    if (!clipboard)
        return;
    // The clipboard takes ownership of the object it is given, so each mode needs one of its own.
    auto makeData = [&value] {
        auto* data = new QMimeData();
        data->setText(value);
        data->setData(passwordManagerHintType(), QByteArrayLiteral("secret"));
        return data;
    };
    clipboard->setMimeData(makeData(), QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setMimeData(makeData(), QClipboard::Selection);
    m_ownFingerprint = fingerprint(value);

    // The old timer must go first. With an interval of 30 s, copies at 0 s and 20 s are cleared at
    // 50 s; the first timer would have cleared the second value at 30 s.
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
    // An interval of zero or less starts no timer.
    if (m_clearIntervalMs > 0) {
        Clock& clock = m_clock ? *m_clock : Clock::shared();
        m_timer = clock.singleShot(m_clearIntervalMs, this, [this] { clearOwnValue(); });
    }
}

// Takes ownership of `data` in both branches. No digest is stored and no timer is started for it.
void MVEraseboard::writePasteboardItems(QMimeData* data) {
    if (QClipboard* clipboard = pasteboard())
        clipboard->setMimeData(data, QClipboard::Clipboard);
    else
        delete data;
}

void MVEraseboard::clearMode(QClipboard::Mode mode) {
    QClipboard* clipboard = pasteboard();
    QString current = clipboard->text(mode);
    // Clears only a text whose digest matches, so what the user copied in the meantime stays.
    if (!current.isEmpty() && fingerprint(current) == m_ownFingerprint)
        clipboard->clear(mode);
    wipeString(current);
}

void MVEraseboard::clearOwnValue() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &MVEraseboard::clearOwnValue, Qt::QueuedConnection);
        return;
    }
    if (m_timer)
        m_timer->cancel();
    m_timer.reset();
    if (m_ownFingerprint.isEmpty() || !pasteboard())
        return;
    clearMode(QClipboard::Clipboard);
    if (pasteboard()->supportsSelection())
        clearMode(QClipboard::Selection);
    // Makes a repeated call return at the test above, so cleared() is emitted once for each value
    // set. The signal also comes when the clipboard already held something else.
    m_ownFingerprint.clear();
    qCDebug(lcCore) << "Eraseboard interval passed";
    emit cleared();
}
