#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>

class MVDMIntegrityChecker;
class SealbaseManager;

// The names of the checks.
inline const QString kMVDMIntegrityCheckIntegrityCheck = QStringLiteral("kMVDMIntegrityCheckIntegrityCheck");
inline const QString kMVDMIntegrityCheckSchemaVersion = QStringLiteral("kMVDMIntegrityCheckSchemaVersion");
inline const QString kMVDMIntegrityCheckEntryCategories = QStringLiteral("kMVDMIntegrityCheckEntryCategories");
inline const QString kMVDMIntegrityCheckFieldEntries = QStringLiteral("kMVDMIntegrityCheckFieldEntries");
inline const QString kMVDMIntegrityCheckFieldLabels = QStringLiteral("kMVDMIntegrityCheckFieldLabels");
inline const QString kMVDMIntegrityCheckAttachmentEntries = QStringLiteral("kMVDMIntegrityCheckAttachmentEntries");

// The outcome of one check. `dictionary` is its form for statistics (no record contents).
struct MVDMIntegrityCheckResult {
    bool passed = true;
    QString message;
    QString name;
    QVariantMap dictionary;
};

class MVDMIntegrityCheckerDelegate {
public:
    virtual ~MVDMIntegrityCheckerDelegate() = default;
    virtual void integrityCheckDidStart(MVDMIntegrityChecker* checker) { (void)checker; }
    virtual void integrityCheckerUpdatedStatus(MVDMIntegrityChecker* checker, const QString& status) {
        (void)checker;
        (void)status;
    }
    virtual void integrityCheckerDidFinishFinding(MVDMIntegrityChecker* checker,
                                                  const QList<MVDMIntegrityCheckResult>& results) = 0;
};

// Checks the open database: the file's own integrity check, the schema version and the links
// between categories, entries, fields, labels and attachments. It only reads.
class MVDMIntegrityChecker : public QObject {
    Q_OBJECT
public:
    MVDMIntegrityChecker(SealbaseManager* cipherManager, MVDMIntegrityCheckerDelegate* delegate,
                         QObject* parent = nullptr);

    // Runs the checks on a worker thread; the delegate hears of the start at once and of
    // the status and the results on the main thread. A start while running is ignored.
    void start();
    bool isRunning() const { return m_running; }

    // The checks, in order, on the calling thread; `status` hears of each before it runs.
    static QList<MVDMIntegrityCheckResult> runChecks(SealbaseManager* manager,
                                                     const std::function<void(const QString&)>& status = {});

private:
    SealbaseManager* m_manager;
    MVDMIntegrityCheckerDelegate* m_delegate;
    std::atomic<bool> m_running{false};
};
