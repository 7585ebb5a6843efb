// The labels sheet with label merging, the category sheet and the icon selector, over a
// temporary database.

#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMSql.h"
#include "support/DataModelFixture.h"
#include "editor/IconSelectorView.h"
#include "editor/IconSelectorViewController.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/foundation/NotificationCenter.h"
#include "editor/OLEditCategorySheetController.h"
#include "editor/OLMergeLabelsWindowController.h"
#include "editor/OLTypesSheetController.h"
#include "editor/OLTypesTableModel.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {
DMTypePtr makeLabel(const QString& name, int mode = DMModePlainText, bool masked = false) {
    return DMType::createTypeNamed(name, mode, masked);
}

// A saved entry with one field per (label, value).
DMEntryPtr entryWith(const QString& name, const QList<QPair<DMTypePtr, QString>>& fields) {
    // The fields are added before the save, so the database already holds them when the helper
    // returns. A label may occur more than once in the list; every pair becomes its own field.
    auto entry = DMEntryPtr::create();
    entry->setName(name);
    for (const auto& [type, value] : fields) {
        auto field = DMFieldPtr::create(type);
        field->setValue(value);
        entry->addFieldObject(field);
    }
    entry->save();
    return entry;
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// content.
QStringList names(const QList<DMTypePtr>& types) {
    QStringList out;
    for (const DMTypePtr& type : types)
        out.append(type->name());
    return out;
}

// Compares the exact name, case included, and returns the first match. The null pointer for no
// match is what lets a test show that a label has left the list.
DMTypePtr named(const QList<DMTypePtr>& types, const QString& name) {
    for (const DMTypePtr& type : types)
        if (type->name() == name)
            return type;
    return {};
}

// label name -> the values of its fields, sorted, read from the database.
QMap<QString, QStringList> fieldsByLabel() {
    QMap<QString, QStringList> out;
    // The LEFT JOIN keeps a field whose label row no longer exists. Such a field appears under the
    // empty name instead of dropping out of the result, so a comparison of the whole map also
    // reveals fields left without a label.
    for (const SqlRow& row : DMSql::rows(QStringLiteral("SELECT t.name AS label, f.value AS value FROM fields f "
                                                        "LEFT JOIN types t ON t.id = f.type_id ORDER BY f.value;")))
        out[row.value(QStringLiteral("label")).toString()].append(row.value(QStringLiteral("value")).toString());
    return out;
}

// Counts the posts that arrive while work() runs; one delivered later is not seen. The observer
// writes to a local variable by reference, so it has to be removed before the function returns.
int notificationsDuring(const std::function<void()>& work) {
    int posts = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(OLTypesDidChangedNotification, nullptr, nullptr,
                                                                       [&posts](const Notification&) { ++posts; });
    work();
    NotificationCenter::defaultCenter().removeObserver(token);
    return posts;
}
} // namespace

// Every test starts with three labels: alpha on no field, Beta on one and gamma on three. Order by
// name and order by use are therefore exact opposites, which tells the two sortings apart. The
// capital in Beta shows that case is ignored, since a plain character comparison would put it
// before alpha.
class TestLabelsSheet : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<DataModelFixture> db;
    std::unique_ptr<OLTypesSheetController> sheet;
    std::unique_ptr<ScriptedPrompts> answerer;
    DMTypePtr alpha, beta, gamma;

    // Looks in the sheet's own list by the current name, so it gives null once a label is renamed,
    // merged or removed. The members alpha, beta and gamma keep the keys for looking into the
    // database instead.
    DMTypePtr listed(const QString& name) const { return named(sheet->types(), name); }
    void select(const QString& name) { sheet->selectType(listed(name)); }

private slots:
    void init() {
        db = std::make_unique<DataModelFixture>(false);
        // Removed before the sheet is built, so that a sort preference left by an earlier run
        // cannot decide the order.
        UserDefaults::standard().removeObject(OLCustomizeLabelsSortKey);
        answerer = std::make_unique<ScriptedPrompts>();
        Prompts::install(answerer.get());
        alpha = makeLabel(QStringLiteral("alpha"));
        beta = makeLabel(QStringLiteral("Beta"));
        gamma = makeLabel(QStringLiteral("gamma"));
        entryWith(QStringLiteral("one"), {{gamma, QStringLiteral("g1")}, {beta, QStringLiteral("b1")}});
        // One entry carries gamma twice, so the expected use of 3 counts fields; counting entries
        // would give 2.
        entryWith(QStringLiteral("two"), {{gamma, QStringLiteral("g2")}, {gamma, QStringLiteral("g3")}});
        sheet = std::make_unique<OLTypesSheetController>();
    }
    void cleanup() {
        // The prompts were given a plain pointer to the answerer, which the next init() replaces
        // and thereby destroys. Uninstalling it here keeps that pointer from outliving its object.
        Prompts::install(nullptr);
        // The sheet goes before the database fixture it was working on.
        sheet.reset();
        UserDefaults::standard().removeObject(OLCustomizeLabelsSortKey);
        db.reset();
    }

    void listsByNameOrByUse_data() {
        QTest::addColumn<QVariant>("preference");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<int>>("counts");
        // An invalid QVariant stands for a preference that was never stored, as opposed to a
        // stored 0. Both have to give the order by name.
        QTest::newRow("absent: by name, case ignored")
            << QVariant() << QStringList{"alpha", "Beta", "gamma"} << QList<int>{0, 1, 3};
        QTest::newRow("0: by name") << QVariant(0) << QStringList{"alpha", "Beta", "gamma"} << QList<int>{0, 1, 3};
        QTest::newRow("1: most used first")
            << QVariant(1) << QStringList{"gamma", "Beta", "alpha"} << QList<int>{3, 1, 0};
    }
    void listsByNameOrByUse() {
        QFETCH(QVariant, preference);
        QFETCH(QStringList, order);
        QFETCH(QList<int>, counts);
        // The preference is applied when the sheet closes.
        sheet->setTypesSortOrder(OLTypesSortOrder::forPreference(preference.toInt() ? 0 : 1));
        sheet->editTypes(nullptr);
        QVERIFY(sheet->typesSheet()->isVisible());
        // For the absent case the key stays unset, as init() left it.
        if (preference.isValid())
            UserDefaults::standard().setInteger(OLCustomizeLabelsSortKey, preference.toInt());
        sheet->dismissTypesSheet();
        QVERIFY(!sheet->typesSheet()->isVisible());
        const QList<DMTypePtr> arranged = sheet->typesModel()->arrangedTypes();
        QCOMPARE(names(arranged), order);
        QList<int> shownCounts;
        // The counts are read through the model's cells in row order, so they must follow their
        // labels when the rows are rearranged.
        for (int row = 0; row < arranged.size(); ++row)
            shownCounts.append(sheet->typesModel()->index(row, OLTypesTableModel::FrequencyColumn).data().toInt());
        QCOMPARE(shownCounts, counts);
    }

    // A column click re-sorts the sheet; the entry editor reads the order from the sheet.
    void columnClickSorts() {
        sheet->editTypes(nullptr);
        const int posts = notificationsDuring([this] {
            // Setting the indicator emits the header's sort signal just as a click on the column
            // would. One change of order must post one notification.
            sheet->typesTableView()->horizontalHeader()->setSortIndicator(OLTypesTableModel::FrequencyColumn,
                                                                          Qt::DescendingOrder);
        });
        QCOMPARE(posts, 1);
        QCOMPARE(names(sheet->typesModel()->arrangedTypes()), (QStringList{"gamma", "Beta", "alpha"}));
        // The sheet's order is applied here to a separately obtained list of labels, which shows
        // that it works outside the table model too.
        QCOMPARE(names(sheet->typesSortOrder().arranged(DMType::getTypes())), (QStringList{"gamma", "Beta", "alpha"}));
        // By name descending gives the same list as most used first, so this step cannot show on
        // its own that the column changed. The ascending step after it can.
        sheet->typesTableView()->horizontalHeader()->setSortIndicator(OLTypesTableModel::NameColumn,
                                                                      Qt::DescendingOrder);
        QCOMPARE(names(sheet->typesModel()->arrangedTypes()), (QStringList{"gamma", "Beta", "alpha"}));
        sheet->typesTableView()->horizontalHeader()->setSortIndicator(OLTypesTableModel::NameColumn,
                                                                      Qt::AscendingOrder);
        QCOMPARE(names(sheet->typesModel()->arrangedTypes()), (QStringList{"alpha", "Beta", "gamma"}));
    }

    void addedLabelIsStoredAndShown() {
        sheet->editTypes(nullptr);
        // Saving the entries in init() may already have ended sessions, so only the difference
        // counts. Adding a label must end exactly one.
        const int ends = db->session.ends;
        const int posts = notificationsDuring([this] { sheet->addType(); });
        QCOMPARE(posts, 1);
        const DMTypePtr added = sheet->selectedType();
        QVERIFY(added);
        QCOMPARE(added->name(), QStringLiteral("New label"));
        // Fetched again by key, so that the checks apply to the label the data model returns and
        // not just to the sheet's selection.
        const DMTypePtr stored = DMType::typeWithKey(added->key());
        QVERIFY(stored);
        QCOMPARE(stored->name(), QStringLiteral("New label"));
        QCOMPARE(stored->mode(), int(DMModePlainText));
        QVERIFY(!stored->isMasked());
        QCOMPARE(sheet->typesModel()->rowForType(added), 3); // after "gamma" by name
        QCOMPARE(db->session.ends - ends, 1);
    }

    void renameAndModeChangeAreSavedAtOnce() {
        sheet->editTypes(nullptr);
        OLTypesTableModel* model = sheet->typesModel();
        // The row is looked up once and used for both edits. That works because Bravo still sorts
        // between alpha and gamma; a new name that moved the label would make the second edit hit
        // another row.
        const int row = model->rowForType(listed(QStringLiteral("Beta")));
        QVERIFY(
            model->setData(model->index(row, OLTypesTableModel::NameColumn), QStringLiteral("Bravo"), Qt::EditRole));
        QCOMPARE(DMType::typeWithKey(beta->key())->name(), QStringLiteral("Bravo"));
        int posts = notificationsDuring([&] {
            QVERIFY(model->setData(model->index(row, OLTypesTableModel::ModeColumn), int(DMModePasswordMode),
                                   Qt::EditRole));
        });
        QCOMPARE(posts, 1);
        QCOMPARE(DMType::typeWithKey(beta->key())->mode(), int(DMModePasswordMode));
        // The field is found under the new name because it refers to its label by id, not by name.
        QCOMPARE(fieldsByLabel().value(QStringLiteral("Bravo")), QStringList{"b1"}); // the field keeps its value
    }

    void removingUnusedLabelAsksNothing() {
        sheet->editTypes(nullptr);
        select(QStringLiteral("alpha"));
        sheet->removeType();
        // No answer was prepared, and none may be used: alpha is on no field, so nothing would be
        // lost with it.
        QVERIFY(answerer->answeredTitles().isEmpty());
        QVERIFY(!DMType::typeWithKey(alpha->key()));
        QCOMPARE(names(sheet->types()).contains(QStringLiteral("alpha")), false);
    }

    void removingUsedLabelAsksWithItsCount() {
        sheet->editTypes(nullptr);
        select(QStringLiteral("gamma"));
        answerer->addAnswer(0); // Cancel
        sheet->removeType();
        QCOMPARE(answerer->answeredTitles(), QStringList{"Are you sure you want to delete the label 'gamma?'"});
        QCOMPARE(answerer->answeredAlerts().constFirst().description(),
                 QStringLiteral("Deleting this label will cause 3 field(s) with this label to be deleted as well."));
        // Lets the event loop run for a moment, so that a deletion merely postponed by the
        // cancelled prompt would show up in the next checks.
        QTest::qWait(20);
        QVERIFY(DMType::typeWithKey(gamma->key()));
        QCOMPARE(fieldsByLabel().value(QStringLiteral("gamma")).size(), 3);

        answerer->addAnswer(1); // Delete Label
        // Attached only after the cancelled attempt, so the single signal expected below belongs
        // to the confirmed deletion. The label is still selected and need not be selected again.
        QSignalSpy relabelled(sheet.get(), &OLTypesSheetController::fieldsRelabelled);
        sheet->removeType();
        QTRY_VERIFY(!DMType::typeWithKey(gamma->key()));
        QCOMPARE(relabelled.size(), 1);
        // Compares the whole map: g1, g2 and g3 must be gone, not just stripped of their label,
        // and b1 must be untouched.
        QCOMPARE(fieldsByLabel(), (QMap<QString, QStringList>{{QStringLiteral("Beta"), {QStringLiteral("b1")}}}));
        QVERIFY(!listed(QStringLiteral("gamma")));
    }

    void mergeMovesEveryFieldWithItsValue() {
        sheet->editTypes(nullptr);
        select(QStringLiteral("gamma"));
        sheet->mergeTypes();
        OLMergeLabelsWindowController* merge = sheet->mergeLabelsWindowController();
        QVERIFY(merge->window()->isVisible());
        QCOMPARE(merge->oldLabelTextField()->text(), QStringLiteral("gamma"));
        QComboBox* targets = merge->mergeLabelPopupButton();
        QStringList offered;
        for (int i = 0; i < targets->count(); ++i)
            offered.append(targets->itemText(i));
        QCOMPARE(offered, (QStringList{"alpha", "Beta"})); // never the label being merged
        // Index 1 is Beta in the list just checked.
        targets->setCurrentIndex(1);
        const int ends = db->session.ends;
        QSignalSpy relabelled(sheet.get(), &OLTypesSheetController::fieldsRelabelled);
        merge->merge();
        QVERIFY(!merge->window()->isVisible());
        QCOMPARE(relabelled.size(), 1);
        // Beta's own b1 is joined by the three values of gamma, which makes the four fields that
        // its frequency must report below.
        QCOMPARE(fieldsByLabel(), (QMap<QString, QStringList>{{QStringLiteral("Beta"), {"b1", "g1", "g2", "g3"}}}));
        QVERIFY(!DMType::typeWithKey(gamma->key()));
        QVERIFY(!listed(QStringLiteral("gamma")));
        QCOMPARE(listed(QStringLiteral("Beta"))->frequency(), 4);
        // Moving the fields and deleting the label count as one change, so the session ends once
        // and not once per field.
        QCOMPARE(db->session.ends - ends, 1);
        // Every entry still has its fields, in their places.
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM fields;")), 4);
    }

    void mergeWithoutTargetOnlyCloses() {
        sheet->editTypes(nullptr);
        select(QStringLiteral("gamma"));
        sheet->mergeTypes();
        OLMergeLabelsWindowController* merge = sheet->mergeLabelsWindowController();
        // Index -1 leaves the combo box without a current item, so the merge has no target.
        merge->mergeLabelPopupButton()->setCurrentIndex(-1);
        // Taken just before merge(), so any write it made would raise the number.
        const int changes = db->totalChanges();
        merge->merge();
        QVERIFY(!merge->window()->isVisible());
        QCOMPARE(db->totalChanges(), changes);
    }

    // The label's deletion fails after its fields were moved: everything rolls back.
    void failingMergeLeavesEverythingAsItWas() {
        sheet->editTypes(nullptr);
        // The trigger makes every DELETE on types fail. In SQLite, ABORT undoes only the failing
        // statement and leaves the transaction open, so the fields moved earlier return to gamma
        // only if the merge itself rolls back. Being TEMP, the trigger belongs to this connection
        // and is not stored in the database file.
        DMSql::exec(QStringLiteral("CREATE TEMP TRIGGER keep_labels BEFORE DELETE ON types "
                                   "BEGIN SELECT RAISE(ABORT, 'labels are kept'); END;"));
        const QMap<QString, QStringList> before = fieldsByLabel();
        const QStringList listedBefore = names(sheet->types());
        const int ends = db->session.ends;
        QSignalSpy relabelled(sheet.get(), &OLTypesSheetController::fieldsRelabelled);
        // Called directly, without the merge window, since only the database work matters here.
        sheet->mergeLabelIntoLabel(listed(QStringLiteral("gamma")), listed(QStringLiteral("Beta")));
        // Dropped before the checks, because a failing check leaves the test function at once.
        DMSql::exec(QStringLiteral("DROP TRIGGER keep_labels;"));
        QCOMPARE(fieldsByLabel(), before);
        QVERIFY(DMType::typeWithKey(gamma->key()));
        QCOMPARE(names(sheet->types()), listedBefore);
        // The count in memory must fall back as well: Beta has one field again, not four.
        QCOMPARE(listed(QStringLiteral("Beta"))->frequency(), 1);
        QVERIFY(!db->manager()->inTransaction());
        // A merge that was rolled back must neither announce relabelled fields nor end the
        // session; the user only gets the message checked last.
        QCOMPARE(relabelled.size(), 0);
        QCOMPARE(db->session.ends, ends);
        QCOMPARE(answerer->answeredTitles(), QStringList{"The labels could not be merged."});
    }

    void mergeWithNothingSelectedDoesNothing() {
        sheet->editTypes(nullptr);
        // Cleared explicitly, so the test does not depend on what opening the sheet selects.
        sheet->typesTableView()->clearSelection();
        sheet->mergeTypes();
        QVERIFY(!sheet->mergeLabelsWindowController()->window()->isVisible());
    }
};

// The test object is itself the icon selector's delegate and collects the names it is told in
// chosen. The sheet's completion callback fills returnCodes, with 1 for confirming and 0 for
// cancelling.
class TestCategorySheet : public QObject, public IconSelectorDelegate {
    Q_OBJECT
private:
    std::unique_ptr<DataModelFixture> db;
    std::unique_ptr<OLEditCategorySheetController> sheet;
    QTemporaryDir dir;
    QStringList chosen;
    QList<int> returnCodes;

    // Category and mode are set before the sheet begins. The callback appends its code, so a test
    // that opens the sheet twice sees both results in order.
    void open(const DMCategoryPtr& category, int mode) {
        sheet->setCategory(category);
        sheet->setEditingMode(mode);
        sheet->beginSheet(nullptr, [this](int code) { returnCodes.append(code); });
    }
    void typeName(const QString& text) {
        QLineEdit* field = sheet->nameField();
        // The begin and end calls frame the change as one edit, and the undo test finds it as a
        // single "Edit Name" step.
        sheet->controlTextDidBeginEditing();
        field->setText(text);
        sheet->controlTextDidEndEditing();
    }
    QString writeManifest(const QString& body) {
        const QString path = dir.filePath(QStringLiteral("manifest.plist"));
        QFile file(path);
        // Truncating lets a later manifest replace the earlier one at the same path. The file is
        // closed when the function returns, so its content is complete before a selector reads it.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body.toUtf8() +
                   "</dict></plist>\n");
        return path;
    }

public:
    void selectedImageWithImageName(const QString& imageName) override { chosen.append(imageName); }

private slots:
    void init() {
        db = std::make_unique<DataModelFixture>(false);
        sheet = std::make_unique<OLEditCategorySheetController>();
        chosen.clear();
        returnCodes.clear();
    }
    void cleanup() {
        sheet.reset();
        // The manifest path is shared by all selectors and outlives them. Without the reset, a
        // test that sets no path would be given the temporary manifest of the one before it.
        IconSelectorViewController::setManifestPath({});
        db.reset();
    }

    void confirmingButtonNamesTheMode() {
        auto category = DMCategoryPtr::create();
        open(category, OLEditCategorySheetController::CreateMode);
        QCOMPARE(sheet->dismissButton()->text(), QStringLiteral("Create Category"));
        sheet->cancel();
        open(category, OLEditCategorySheetController::EditMode);
        QCOMPARE(sheet->dismissButton()->text(), QStringLiteral("Save Category"));
        sheet->cancel();
    }

    void newCategoryIsSavedWithNameAndIconOnConfirm() {
        auto category = DMCategoryPtr::create();
        category->setEndSessionWhenSaving(false);
        const int changes = db->totalChanges();
        open(category, OLEditCategorySheetController::CreateMode);
        typeName(QStringLiteral("Travel"));
        sheet->selectedImageWithImageName(QStringLiteral("category_travel"));
        // Neither the typed name nor the chosen icon may reach the database before the sheet is
        // confirmed.
        QCOMPARE(db->totalChanges(), changes);
        sheet->dismiss();
        QCOMPARE(returnCodes, QList<int>{1});
        const DMCategoryPtr stored = DMCategory::categoryWithKey(category->key());
        QVERIFY(stored);
        QCOMPARE(stored->name(), QStringLiteral("Travel"));
        QCOMPARE(stored->image(), QStringLiteral("category_travel"));
        QVERIFY(sheet->categoryUndoManager()->count() == 0); // the history ends with the sheet
    }

    void cancelWritesNothing() {
        auto category = DMCategoryPtr::create();
        const int changes = db->totalChanges();
        open(category, OLEditCategorySheetController::CreateMode);
        typeName(QStringLiteral("Travel"));
        sheet->selectedImageWithImageName(QStringLiteral("category_travel"));
        sheet->cancel();
        QCOMPARE(returnCodes, QList<int>{0});
        QCOMPARE(db->totalChanges(), changes);
        // The category was never saved, so cancelling must leave no row behind.
        QCOMPARE(DMCategory::count(), 0);
        QCOMPARE(sheet->nameField()->text(), QString()); // the stored (empty) name is shown again
        QVERIFY(!sheet->window()->isVisible());
    }

    void editingExistingCategory() {
        auto category = DMCategoryPtr::create();
        category->setName(QStringLiteral("Work"));
        category->save();
        const int changes = db->totalChanges();
        open(category, OLEditCategorySheetController::EditMode);
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Work"));
        sheet->dismiss(); // unchanged: not saved
        QCOMPARE(db->totalChanges(), changes);
        // Confirming without a change still reports 1; only the write is left out.
        QCOMPARE(returnCodes, QList<int>{1});

        open(category, OLEditCategorySheetController::EditMode);
        typeName(QStringLiteral("Office"));
        sheet->dismiss();
        QCOMPARE(DMCategory::categoryWithKey(category->key())->name(), QStringLiteral("Office"));
        // Still one category: the rename updated the stored one and did not add a second.
        QCOMPARE(DMCategory::count(), 1);
    }

    void undoInTheSheet() {
        auto category = DMCategoryPtr::create();
        category->setName(QStringLiteral("Work"));
        category->setImage(QStringLiteral("category_work"));
        category->save();
        open(category, OLEditCategorySheetController::EditMode);
        QUndoStack* undo = sheet->categoryUndoManager();
        typeName(QStringLiteral("Office"));
        QCOMPARE(undo->undoText(), QStringLiteral("Edit Name"));
        // Undo and redo must also refresh the text shown in the sheet, not just the category.
        undo->undo();
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Work"));
        undo->redo();
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Office"));

        // Each choice is an undo step of its own. From category_work the icon goes to
        // category_bank and then category_home, so two undos lead back through category_bank to
        // category_work, and the rename is then the next step to undo.
        sheet->selectedImageWithImageName(QStringLiteral("category_bank"));
        sheet->selectedImageWithImageName(QStringLiteral("category_home"));
        QCOMPARE(category->image(), QStringLiteral("category_home"));
        QCOMPARE(undo->undoText(), QStringLiteral("Edit Icon"));
        undo->undo();
        QCOMPARE(category->image(), QStringLiteral("category_bank"));
        undo->undo();
        QCOMPARE(category->image(), QStringLiteral("category_work"));
        QCOMPARE(undo->undoText(), QStringLiteral("Edit Name"));
        sheet->cancel();
        QCOMPARE(undo->count(), 0);
    }

    void iconSelectorListsTheManifest() {
        IconSelectorViewController::setManifestPath(writeManifest(
            "<key>OLIconFilesKey</key><array><string>bank.png</string><string>category_web</string></array>"));
        // Created on the heap because the popup is deleted after a choice; an object on the stack
        // would be destroyed a second time. The QPointer below turns null when that happens.
        auto* selector = new IconSelectorViewController;
        selector->setIconSelectorDelegate(this);
        QCOMPARE(selector->numberOfItems(), 2);
        QAbstractItemModel* items = selector->collectionView()->model();
        // The tooltip drops the extension, so bank.png shows as bank.
        QCOMPARE(items->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("bank"));
        // The picture need not be there at once, so the check is repeated while events are
        // processed.
        QTRY_VERIFY(!items->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
        QPointer<IconSelectorViewController> alive(selector);
        selector->show();
        selector->didSelectItemsAtIndexes({0});
        QCOMPARE(chosen, QStringList{"bank.png"}); // the whole entry, extension included
        QTRY_VERIFY(!alive);                       // the popup closed and went
    }

    void manifestWithoutTheKeyIsReadAgainNextTime() {
        const QString path = writeManifest("<key>Other</key><array><string>bank</string></array>");
        IconSelectorViewController::setManifestPath(path);
        {
            IconSelectorViewController selector;
            QCOMPARE(selector.numberOfItems(), 0);
            // Without the key there is no list at all, which differs from an empty one: nothing is
            // kept, and the next selector reads the file again.
            QVERIFY(!IconSelectorViewController::iconNames());
            selector.didSelectItemsAtIndexes({}); // no choice: nothing told
        }
        // Same path and no new call to setManifestPath(), so the one icon found next can only come
        // from reading the file again.
        writeManifest("<key>OLIconFilesKey</key><array><string>bank</string></array>");
        IconSelectorViewController selector;
        QCOMPARE(selector.numberOfItems(), 1);
        // Reading this manifest would give 0 items; the 1 expected below shows that the kept list
        // is used.
        writeManifest("<key>OLIconFilesKey</key><array/>");
        IconSelectorViewController later; // read once: the list is kept
        QCOMPARE(later.numberOfItems(), 1);
        QVERIFY(chosen.isEmpty());
    }

    void applicationManifestIsFound() {
        // No manifest path is set here, so the selector has to find the application's own list. It
        // must contain the default category image.
        IconSelectorViewController selector;
        QVERIFY(selector.numberOfItems() > 0);
        QVERIFY(IconSelectorViewController::iconNames()->contains(DMCategory::DefaultImage));
    }

    void noHighlightWhileScrolling() {
        IconSelectorViewController::setManifestPath(writeManifest(
            "<key>OLIconFilesKey</key><array><string>a</string><string>b</string><string>c</string></array>"));
        IconSelectorViewController selector;
        selector.show();
        // The item positions used below are reliable only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        IconSelectorView* grid = selector.collectionView();
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        QPoint pointer = grid->viewport()->mapToGlobal(second.center());
        // The grid asks this function for the pointer, which returns the local variable by
        // reference. Assigning to it moves the pointer without a real mouse.
        grid->setPointerLocation([&pointer] { return pointer; });
        grid->updateTrackingAreas();
        QCOMPARE(grid->highlightedRow(), 1);
        grid->beginLiveScroll();
        QCOMPARE(grid->highlightedRow(), -1);
        // The pointer moves to the third item during the scroll. The highlight must be worked out
        // anew at the end, giving row 2 and not the earlier row 1.
        pointer = grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(2, 0)).center());
        grid->endLiveScroll();
        QCOMPARE(grid->highlightedRow(), 2); // the item now under the pointer
    }
};

KEYLOFT_TEST_MAIN(TestLabelsSheet, TestCategorySheet)

#include "tst_sheets.moc"
