#pragma once

#include "platform/datamodel/DMEntry.h"
#include "export/ExportOperationDelegate.h"
#include "platform/foundation/MVNamedOperation.h"
#include "platform/foundation/OperationQueue.h"

#include <QCoreApplication>
#include <QUrl>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// The common base of the export operations. The creator sets everything on the main thread
// before the run: the destination, the entries (none: the whole database; a list, even an
// empty one: exactly that list, in its order), the scope that names the run, the delegate.
// Running the base itself exports nothing and reports a failure.
class OLExportOperation : public Operation, public MVNamedOperation {
    Q_DECLARE_TR_FUNCTIONS(OLExportOperation)
public:
    enum Scope : quint64 { WholeDatabase = 0, Favorites = 1, SelectedEntries = 2 };

    explicit OLExportOperation(QUrl exportURL);
    OLExportOperation(QUrl exportURL, QList<DMEntryPtr> entries);

    quint64 type() const { return m_type; }
    void setType(quint64 type) { m_type = type; }
    ExportOperationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ExportOperationDelegate* delegate);
    const std::optional<QList<DMEntryPtr>>& entries() const { return m_entries; }
    void setEntries(std::optional<QList<DMEntryPtr>> entries) { m_entries = std::move(entries); }
    QUrl exportURL() const;
    void setExportURL(const QUrl& url);

    QString operationName() const override;

    // The run, on the calling thread.
    void main() override;

protected:
    // How a delegate message travels: posted to the main thread, or called at once on the
    // running thread.
    enum class Delivery { Posted, Direct };

    void tellStarted(Delivery delivery);
    void tellCompleted(Delivery delivery);
    void tellFailed(const ExportException& exception, Delivery delivery);
    // An exception that escaped a run is reported as the export's failure.
    void mainFailed(const QString& reason) override;

    // What the writers read of an entry: its base, its category's name and icon, and its
    // fields' labels (name and key, empty for none) and values in display order.
    struct Field {
        QString label;
        QString value;
        QString labelKey; // empty for a field without a label
    };
    struct Record {
        QString name;
        QString image;
        bool note = false;
        bool favorite = false;
        QString categoryName;
        QString categoryImage;
        QList<Field> fields;
    };
    static Record recordOf(const DMEntry& entry);

    // Every exported entry in turn, made into its text by `render` and handed to `write` in
    // the export's order: the list when there is one (each entry loaded again), else the
    // whole database ordered by category name, then entry name (both upper cased). For the
    // whole database the rows are read in batches, in the order they lie in the file, and
    // the texts wait for their turn: memory stays bounded by one batch of records and the
    // export's text.
    void forEachEntry(const std::function<QString(const Record&)>& render,
                      const std::function<void(const QByteArray&)>& write) const;

    static void reportStatistics(int action);
    QString exportPath() const { return exportURL().toLocalFile(); }

private:
    void tell(std::function<void(ExportOperationDelegate&)> call, Delivery delivery);

    std::atomic<quint64> m_type{WholeDatabase};
    ExportOperationDelegate* m_delegate = nullptr;
    std::weak_ptr<const void> m_delegateLifetime;
    std::optional<QList<DMEntryPtr>> m_entries;
    mutable std::mutex m_urlMutex;
    QUrl m_exportURL;
};
