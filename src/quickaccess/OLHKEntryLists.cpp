/*
 * Feeds two item models from entries and fields and maps the views' current rows back to the
 * objects behind them. setResults() and setDetailsEntry() keep the objects and rebuild the models;
 * selectedEntry() and selectedField() look the current row up in the kept objects, so rows and
 * lists must stay in step. attach() has to come before anything that fills a list or moves its
 * selection, while the two selection getters and clear() also work without it.
 */
#include "quickaccess/OLHKEntryLists.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace {
constexpr int EntryRole = Qt::UserRole + 1;

void sortResults(QList<DMEntryPtr>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const DMEntryPtr& a, const DMEntryPtr& b) {
        // Two favourites, or two entries that are not, fall through to the name, which keeps the
        // ordering strict as std::stable_sort requires.
        if (a->isFavorite() != b->isFavorite())
            return a->isFavorite();
        return QString::localeAwareCompare(a->name().toLower(), b->name().toLower()) < 0;
    });
}
} // namespace

QList<DMEntryPtr> OLHKEntryLists::search(const QString& text) {
    QList<DMEntryPtr> results;
    if (!text.isEmpty()) {
        // A failed search is logged and ends like one without matches; this exception does not
        // reach the caller.
        try {
            results = DMEntry::searchEntriesForStringByFavoriteNoNotesExcludingEmptyEntries(text);
        } catch (const DataModelException& failure) {
            qCWarning(lcQuickAccess).noquote() << "Could not search the entries:" << failure.what();
        }
    }
    sortResults(results);
    return results;
}

void OLHKEntryLists::attach(QListView* resultsView, QTableView* fieldsView, QObject* modelParent) {
    m_resultsView = resultsView;
    m_fieldsView = fieldsView;
    // setModel() takes no ownership, so modelParent deletes the models and must live as long as
    // this object uses them.
    m_resultsModel = new QStandardItemModel(modelParent);
    m_fieldsModel = new QStandardItemModel(modelParent);
    m_resultsView->setModel(m_resultsModel);
    m_fieldsView->setModel(m_fieldsModel);
}

void OLHKEntryLists::setResults(const QList<DMEntryPtr>& results) {
    m_results = results;
    m_resultsModel->clear();
    for (int row = 0; row < results.size(); ++row) {
        const DMEntryPtr& entry = results.at(row);
        const DMCategoryPtr category = entry->category();
        QString title = entry->name();
        if (category)
            title += QStringLiteral("  —  ") + category->name();
        auto* item = new QStandardItem(entry->isFavorite() ? QStringLiteral("★ ") + title : title);
        // The item carries its index in m_results, which selectedEntry() reads back.
        item->setData(row, EntryRole);
        m_resultsModel->appendRow(item);
    }
    if (!results.isEmpty())
        m_resultsView->setCurrentIndex(m_resultsModel->index(0, 0));
}

DMEntryPtr OLHKEntryLists::selectedEntry() const {
    if (!m_resultsView)
        return {};
    const QModelIndex index = m_resultsView->currentIndex();
    const int row = index.isValid() ? index.data(EntryRole).toInt() : -1;
    return row >= 0 && row < m_results.size() ? m_results.at(row) : DMEntryPtr();
}

void OLHKEntryLists::moveSelection(int delta) {
    const int count = m_resultsModel->rowCount();
    const int row = m_resultsView->currentIndex().row();
    // With nothing selected row is -1, so a step of 1 lands on row 0 and a step of -1 on -2, which
    // beeps. In a list of five, 4 + 1 = 5 is refused too; the selection does not wrap.
    const int next = row + delta;
    if (count == 0 || next < 0 || next >= count) {
        QApplication::beep();
        return;
    }
    const QModelIndex index = m_resultsModel->index(next, 0);
    m_resultsView->setCurrentIndex(index);
    m_resultsView->scrollTo(index);
}

void OLHKEntryLists::setDetailsEntry(const DMEntryPtr& entry) {
    m_detailsEntry = entry;
    reloadFields();
}

DMFieldPtr OLHKEntryLists::selectedField() const {
    if (!m_fieldsView || !m_detailsEntry)
        return {};
    const int row = m_fieldsView->currentIndex().row();
    // Works because reloadFields() adds one row per field in the same order; a field skipped there
    // would shift this lookup.
    const QList<DMFieldPtr>& fields = m_detailsEntry->fields();
    return row >= 0 && row < fields.size() ? fields.at(row) : DMFieldPtr();
}

int OLHKEntryLists::fieldRowForKey(const QString& key) const {
    int row = 0;
    if (!m_detailsEntry)
        return row;
    const QList<DMFieldPtr>& fields = m_detailsEntry->fields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i)->key() == key)
            row = i;
    return row;
}

void OLHKEntryLists::selectFieldRow(int row) {
    if (m_fieldsModel->rowCount() > 0)
        m_fieldsView->setCurrentIndex(m_fieldsModel->index(row, 0));
}

void OLHKEntryLists::reloadFields() {
    m_fieldsModel->clear();
    if (!m_detailsEntry)
        return;
    for (const DMFieldPtr& field : m_detailsEntry->fields()) {
        const QString label = field->type() ? field->type()->name() : QString();
        QString shown = field->value();
        // One-time codes are tested before the mask, so a field that is both shows its code, as it
        // was at this reload. A masked value gets eight dots whatever its length, so the length
        // does not show either.
        if (field->isTOTP())
            shown = field->currentTOTPCode().value_or(
                QCoreApplication::translate("OLHotKeyPanelController", "Invalid Key"));
        else if (field->isMasked())
            shown = QString(8, QChar(0x2022));
        auto* labelItem = new QStandardItem(label);
        auto* valueItem = new QStandardItem(shown);
        labelItem->setForeground(QApplication::palette().placeholderText());
        m_fieldsModel->appendRow({labelItem, valueItem});
    }
    m_fieldsView->resizeColumnToContents(0);
}

void OLHKEntryLists::clear() {
    m_results.clear();
    m_detailsEntry.reset();
    // Before attach() there are no models; the entries above are dropped either way.
    if (!m_resultsModel)
        return;
    m_resultsModel->clear();
    m_fieldsModel->clear();
}
