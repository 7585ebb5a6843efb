#include "OLExportOperation.h"

#include "DMCategory.h"
#include "Logging.h"
#include "MVStatisticsMessenger.h"
#include "MainThread.h"

namespace {
const int StatisticsStringType = 3;
const int PageSize = 10;
} // namespace

OLExportOperation::OLExportOperation(QUrl exportURL) : m_exportURL(std::move(exportURL)) {}

OLExportOperation::OLExportOperation(QUrl exportURL, QList<DMEntryPtr> entries)
    : OLExportOperation(std::move(exportURL)) {
    m_entries = std::move(entries);
}

void OLExportOperation::setDelegate(ExportOperationDelegate* delegate) {
    m_delegate = delegate;
    m_delegateLifetime = delegate ? delegate->lifetime() : std::weak_ptr<const void>();
}

QUrl OLExportOperation::exportURL() const {
    std::lock_guard lock(m_urlMutex);
    return m_exportURL;
}

void OLExportOperation::setExportURL(const QUrl& url) {
    std::lock_guard lock(m_urlMutex);
    m_exportURL = url;
}

QString OLExportOperation::operationName() const {
    switch (m_type) {
    case Favorites:
        return tr("Export Favorites");
    case SelectedEntries:
        return tr("Export Selected Entries");
    default:
        return tr("Export Database");
    }
}

void OLExportOperation::main() {
    qCWarning(lcExport) << "We shouldn't be calling main on the generic export operation, only subclasses";
    tellFailed(ExportException(ExportException::ExportFailed, tr("Unknown Export Operation Attempted")),
               Delivery::Posted);
}

void OLExportOperation::tell(std::function<void(ExportOperationDelegate&)> call, Delivery delivery) {
    if (!m_delegate)
        return;
    auto deliver = [delegate = m_delegate, lifetime = m_delegateLifetime, call = std::move(call)]() {
        if (lifetime.lock())
            call(*delegate);
    };
    if (delivery == Delivery::Direct)
        deliver();
    else
        MainThread::post(std::move(deliver));
}

void OLExportOperation::tellStarted(Delivery delivery) {
    tell([](ExportOperationDelegate& d) { d.exportStarted(); }, delivery);
}

void OLExportOperation::tellCompleted(Delivery delivery) {
    tell([](ExportOperationDelegate& d) { d.exportCompleted(); }, delivery);
}

void OLExportOperation::tellFailed(const ExportException& exception, Delivery delivery) {
    tell([exception](ExportOperationDelegate& d) { d.exportFailed(exception); }, delivery);
}

void OLExportOperation::mainFailed(const QString& reason) {
    qCWarning(lcExport) << "An unexpected error occurred:" << reason;
    tellFailed(ExportException(ExportException::ExportFailed, reason), Delivery::Posted);
}

void OLExportOperation::forEachEntry(const std::function<void(const DMEntryPtr&)>& write) const {
    auto loadAndWrite = [&write](const DMEntryPtr& entry) {
        entry->loadBase();
        entry->loadAssociations();
        write(entry);
    };
    if (m_entries) {
        for (const DMEntryPtr& entry : *m_entries)
            loadAndWrite(entry);
        return;
    }
    // The number of pages is fixed before the first one. The entry's key breaks ties so
    // that no entry straddles two pages or is read twice.
    const qint64 pages = (DMEntry::count() + PageSize - 1) / PageSize;
    qint64 offset = 0;
    for (qint64 page = 0; page < pages; ++page) {
        const QList<DMEntryPtr> entries = DMEntry::getEntriesWithSQL(
            QStringLiteral("SELECT %1 ORDER BY UPPER(c.name), UPPER(e.name), e.id LIMIT %2 OFFSET %3;")
                .arg(DMEntrySelect)
                .arg(PageSize)
                .arg(offset));
        for (const DMEntryPtr& entry : entries)
            loadAndWrite(entry);
        offset += entries.size();
    }
}

void OLExportOperation::reportStatistics(int action) {
    MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(action),
                                                        StatisticsStringType);
}
