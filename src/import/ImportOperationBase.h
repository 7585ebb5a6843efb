#pragma once

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMType.h"
#include "import/ImportOperationDelegate.h"
#include "platform/foundation/MVNamedOperation.h"
#include "platform/foundation/OperationQueue.h"

#include <QUrl>

#include <functional>

class SealbaseManager;

// The frame every import shares: it reports the start, runs the importer's reading inside
// one exception handler, and turns any exception into an error of ImportServiceErrorDomain
// after rolling the import's transaction back. The importer begins the transaction, saves
// one entry per record and commits at the end through the helpers below. Delegate calls are
// posted to the main thread; the operation never waits for them.
class ImportOperationBase : public Operation, public MVNamedOperation {
public:
    explicit ImportOperationBase(QUrl fileURL);

    QUrl fileURL() const { return m_fileURL; }
    // Set by the creator (main thread) before the operation is queued; not owned.
    void setDelegate(ImportOperationDelegate* delegate);
    ImportOperationDelegate* delegate() const { return m_delegate; }

    // The whole run, on the calling thread (an operation queue's thread).
    void main() override;

    // Texts of the importers (labels, default names), looked up in the string table.
    static QString tr(const char* text);

    // The steps every importer takes to build an entry.
    // A label found or created by its localised name with the default mode.
    static DMTypePtr label(const char* name);
    // A label found or created by its localised name with that mode and masking.
    static DMTypePtr label(const char* name, int mode, bool masked);
    static void addField(DMEntry& entry, const DMTypePtr& label, const QString& value);

protected:
    // Reads the file and writes its content; called inside the exception handler.
    virtual void importFile() = 0;

    bool delegateImplements(ImportOperationDelegate::OptionalMethod method) const;
    void postStarted();
    void postIncrement();
    void postMaximum(float maximum);
    void postCompleted();
    void postError(const Error& error);

    // The import's one transaction on the records' database. Only a transaction begun here
    // is ever rolled back, so a failure before the begin leaves other work alone.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    // Posts the statistics name of `action` with type 3.
    static void reportStatistics(int action);

    // Saves the entry in `category` into the import's transaction (the session stays open)
    // and posts one progress step.
    void saveEntry(DMEntry& entry, const DMCategoryPtr& category);

private:
    void post(std::function<void(ImportOperationDelegate&)> call);

    QUrl m_fileURL;
    ImportOperationDelegate* m_delegate = nullptr;
    std::weak_ptr<const void> m_delegateLifetime;
    int m_delegateMethods = 0;
    bool m_transactionOpen = false;
};
