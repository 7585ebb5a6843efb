#pragma once

#include "platform/datamodel/DMType.h"
#include "editor/OLMergeLabelsWindowController.h"
#include "editor/OLTypesSortOrder.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class OLTypesTableModel;
class QDialog;
class QTableView;
class QWidget;

// The labels sheet: every label of the database with its mode and usage count, where the
// user adds, renames, removes and merges labels and changes their modes. Each label in the
// list is watched: a change of its name or mode is saved at once.
class OLTypesSheetController : public QObject, public OLMergeLabelsDelegate {
    Q_OBJECT
public:
    explicit OLTypesSheetController(QObject* parent = nullptr);
    ~OLTypesSheetController() override;

    // Made on first use ("TypesSheet").
    QDialog* typesSheet();
    QTableView* typesTableView();
    OLTypesTableModel* typesModel() const { return m_model; }

    const QList<DMTypePtr>& types() const { return m_types; }
    // Replaces the list (nothing happens when it is the one held); watched from now on.
    void setTypes(const QList<DMTypePtr>& types);
    // The list in the sheet's order.
    QList<DMTypePtr> arrangedTypes() const { return m_sortOrder.arranged(m_types); }
    OLTypesSortOrder typesSortOrder() const { return m_sortOrder; }
    void setTypesSortOrder(const OLTypesSortOrder& order);

    // Reads the labels with their usage counts and opens the sheet over `window`.
    void editTypes(QWidget* window);
    // Commits a name being typed, closes the sheet and applies the sort preference.
    void dismissTypesSheet();
    // A label "New label" in the default mode, scrolled into view.
    void addType();
    // The first selected label; asks first when fields use it.
    void removeType();
    // Opens the merge sheet for the first selected label.
    void mergeTypes();
    // A column header was clicked.
    void tableViewSortDescriptorsDidChange(int column, Qt::SortOrder order);

    // Makes, saves and lists a label.
    DMTypePtr createTypeNamed(const QString& name, int mode, bool masked = false);

    DMTypePtr selectedType() const;
    void selectType(const DMTypePtr& type);
    OLMergeLabelsWindowController* mergeLabelsWindowController();

    // OLMergeLabelsDelegate: every field of `from` moves to `into` and `from` goes, all in
    // one transaction; a failure leaves both as they were and is reported.
    void mergeLabelIntoLabel(const DMTypePtr& from, const DMTypePtr& into) override;
    void endSheetController(OLMergeLabelsWindowController* controller) override;

signals:
    // Fields of the database changed their label or went (merge, removal of a used label):
    // records loaded before carry stale labels.
    void fieldsRelabelled();
    // The order of the labels changed.
    void typesSortOrderChanged();

private:
    void observe(const DMTypePtr& type);
    void stopObserving(const DMTypePtr& type);
    void insertType(const DMTypePtr& type);
    void takeType(const DMTypePtr& type);
    void rearrange();
    void performRemoveType(const DMTypePtr& type, bool used);
    void saveType(DMType* type);
    void reportFailure(const QString& title);
    static void postTypesDidChange();
    // Actions about one label carry its mode.
    static void reportAction(int action, std::optional<int> mode = std::nullopt);

    QList<DMTypePtr> m_types;
    OLTypesSortOrder m_sortOrder;
    OLTypesTableModel* m_model;
    QPointer<QDialog> m_sheet;
    QTableView* m_table = nullptr;
    std::unique_ptr<OLMergeLabelsWindowController> m_mergeController;
};
