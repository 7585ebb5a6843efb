/*
 * Checks which edit commands a table offers and how commands, keys and drops reach its responder.
 * The rules are first tried on validateTableCommand with states filled by hand, then on a real
 * table that gathers the same state from its selection, its clicked row and its responder. Two
 * responders with scripted answers in public fields serve for this; a test changes a field between
 * two steps and the next question gets the new answer. The tests own the models and responders,
 * and the table only refers to them.
 */
#include "ControlsTests.h"
#include "controls/OLTableCommandValidator.h"
#include "controls/OLTableView.h"
#include "controls/OLTableViewResponder.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// One forwarded command with its arguments. The pointers are kept for comparison only and own
// nothing.
struct Call {
    QString command;
    OLTableView* table;
    QObject* sender;
};

class RecordingResponder : public OLTableViewResponder {
public:
    // The commands this responder claims to implement. It overrides the four methods regardless,
    // so a test can leave a command out here and see that the table then keeps it off.
    Commands commands = CopyCommand | CutCommand | PasteCommand | DeleteCommand;
    bool pasteAllowed = true;
    // Empty means no opinion, and the ordinary rules decide; true or false overrules them.
    std::optional<bool> verdict;
    QList<Call> calls;

    Commands implementedCommands() const override { return commands; }
    // The four commands only log their name and arguments, in the order of the calls.
    void tableViewCopy(OLTableView* t, QObject* s) override { calls.append({QStringLiteral("copy"), t, s}); }
    void tableViewCut(OLTableView* t, QObject* s) override { calls.append({QStringLiteral("cut"), t, s}); }
    void tableViewPaste(OLTableView* t, QObject* s) override { calls.append({QStringLiteral("paste"), t, s}); }
    void tableViewDelete(OLTableView* t, QObject* s) override { calls.append({QStringLiteral("delete"), t, s}); }
    bool tableViewValidatePasteAction(OLTableView*) override { return pasteAllowed; }
    std::optional<bool> tableViewValidateAction(OLTableView*, OLTableAction) override { return verdict; }
};

// Answers drops by a fixed verdict and records where they were asked for.
class DropResponder : public OLTableViewResponder {
public:
    // The answer to the question whether a drop may happen; Qt::IgnoreAction refuses it.
    Qt::DropAction verdict = Qt::MoveAction;
    bool accept = true;
    QList<std::pair<int, DropOperation>> asked;
    // Counts the drops offered, not those that succeed: it goes up before accept is returned, so a
    // declined drop counts as well.
    int accepted = 0;
    Qt::DropAction tableViewValidateDrop(OLTableView*, const QObject*, const QMimeData*, int row,
                                         DropOperation operation) override {
        asked.append({row, operation});
        return verdict;
    }
    bool tableViewAcceptDrop(OLTableView*, const QObject*, const QMimeData*, int, DropOperation) override {
        ++accepted;
        return accept;
    }
};

// A table of five rows, row 0 marked as a group row.
std::unique_ptr<QStandardItemModel> makeModel() {
    // The view does not take ownership of its model, so the caller has to hold on to it. The tests
    // create the model before the table, which therefore is destroyed first.
    auto model = std::make_unique<QStandardItemModel>(5, 1);
    for (int row = 0; row < 5; ++row)
        model->setData(model->index(row, 0), QStringLiteral("row %1").arg(row));
    model->setData(model->index(0, 0), true, OLTableView::IsGroupRowRole);
    return model;
}

} // namespace

Q_DECLARE_METATYPE(OLTableAction)
Q_DECLARE_METATYPE(OLTableCommandState)

class TestTableView : public QObject {
    Q_OBJECT
private slots:
    void validation_data() {
        QTest::addColumn<OLTableAction>("action");
        QTest::addColumn<OLTableCommandState>("state");
        QTest::addColumn<bool>("expected");

        OLTableCommandState none; // no responder at all
        // Meets the conditions of the four edit commands except for the responder itself, so the
        // rows below fail for that one reason.
        OLTableCommandState busy = none;
        busy.selectedRowCount = 3;
        busy.hasClickedRow = true;
        busy.implementsCut = busy.implementsPaste = busy.implementsDelete = busy.pasteAllowed = true;
        QTest::newRow("no responder: copy off") << OLTableAction::Copy << busy << false;
        QTest::newRow("no responder: cut off") << OLTableAction::Cut << busy << false;
        QTest::newRow("no responder: paste off") << OLTableAction::Paste << busy << false;
        QTest::newRow("no responder: delete off") << OLTableAction::Delete << busy << false;
        QTest::newRow("no responder: select all off") << OLTableAction::SelectAll << none << false;
        QTest::newRow("no responder: other on") << OLTableAction::Other << none << true;

        // A responder and nothing else. The states that follow are copies of it with one or two
        // facts added, so each row shows what that fact changes.
        OLTableCommandState plain;
        plain.hasResponder = true;
        QTest::newRow("copy needs a row") << OLTableAction::Copy << plain << false;
        OLTableCommandState clicked = plain;
        clicked.hasClickedRow = true;
        // A clicked row is enough for copying, while deleting, further down, needs a real
        // selection.
        QTest::newRow("copy on a clicked row without selection") << OLTableAction::Copy << clicked << true;
        OLTableCommandState selected = plain;
        selected.selectedRowCount = 1;
        QTest::newRow("copy on a selection") << OLTableAction::Copy << selected << true;
        QTest::newRow("delete not implemented") << OLTableAction::Delete << selected << false;
        OLTableCommandState deleting = plain;
        deleting.implementsDelete = true;
        QTest::newRow("delete needs a selection") << OLTableAction::Delete << deleting << false;
        OLTableCommandState deletingClicked = deleting;
        deletingClicked.hasClickedRow = true;
        QTest::newRow("delete on a clicked row only stays off") << OLTableAction::Delete << deletingClicked << false;
        // The row added above holds its own copy of the state, so changing the variable here does
        // not alter it.
        deleting.selectedRowCount = 2;
        QTest::newRow("delete on a selection") << OLTableAction::Delete << deleting << true;
        OLTableCommandState pasting = plain;
        pasting.implementsPaste = true;
        QTest::newRow("paste refused by the responder") << OLTableAction::Paste << pasting << false;
        pasting.pasteAllowed = true;
        QTest::newRow("paste allowed") << OLTableAction::Paste << pasting << true;
        // Permission alone is not enough: paste needs both the implementation and the responder's
        // consent, as this row and the refused one show from either side.
        OLTableCommandState allowedOnly = plain;
        allowedOnly.pasteAllowed = true;
        QTest::newRow("paste allowed but not implemented") << OLTableAction::Paste << allowedOnly << false;
        QTest::newRow("cut not implemented") << OLTableAction::Cut << selected << false;
        OLTableCommandState cutting = plain;
        cutting.implementsCut = true;
        // Cut is the exception among the commands that change rows: being implemented suffices,
        // with nothing selected or clicked.
        QTest::newRow("cut implemented, no selection needed") << OLTableAction::Cut << cutting << true;
        QTest::newRow("select all off with a responder") << OLTableAction::SelectAll << selected << false;

        // The facts of busy, now with a responder, would turn copy on, so the result can only come
        // from the explicit no.
        OLTableCommandState vetoing = busy;
        vetoing.hasResponder = true;
        vetoing.responderAnswer = false;
        QTest::newRow("responder's no beats every rule") << OLTableAction::Copy << vetoing << false;
        QTest::newRow("responder's no for other commands") << OLTableAction::Other << vetoing << false;
        // The explicit yes works the other way round: delete is on here although it is neither
        // implemented nor has a selection.
        OLTableCommandState approving = plain;
        approving.responderAnswer = true;
        QTest::newRow("responder's yes turns select all on") << OLTableAction::SelectAll << approving << true;
        QTest::newRow("responder's yes without selection") << OLTableAction::Delete << approving << true;
    }

    void validation() {
        QFETCH(OLTableAction, action);
        QFETCH(OLTableCommandState, state);
        QFETCH(bool, expected);
        QCOMPARE(validateTableCommand(action, state), expected);
    }

    void commandsReachTheResponder_data() {
        QTest::addColumn<QString>("command");
        for (const char* name : {"copy", "cut", "paste", "delete"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The same command runs twice, first without and then with a responder. One recorded call
    // afterwards proves that the first run was dropped and not kept for later.
    void commandsReachTheResponder() {
        QFETCH(QString, command);
        OLTableView table;
        // A bare object serves as sender, as only its address is compared.
        QObject sender;
        auto run = [&] {
            if (command == QLatin1String("copy"))
                table.copy(&sender);
            else if (command == QLatin1String("cut"))
                table.cut(&sender);
            else if (command == QLatin1String("paste"))
                table.paste(&sender);
            else
                table.deleteRows(&sender);
        };
        run(); // without a responder nothing happens
        RecordingResponder responder;
        table.setResponder(&responder);
        run();
        QCOMPARE(responder.calls.size(), 1);
        QCOMPARE(responder.calls[0].command, command);
        QCOMPARE(responder.calls[0].table, &table);
        QCOMPARE(responder.calls[0].sender, &sender);
    }

    // The table gathers its own selection, clicked row and the responder's answers.
    void tableValidatesFromItsState() {
        auto model = makeModel();
        OLTableView table;
        table.setModel(model.get());
        // Without a responder, copy is off but other commands stay on, as in the rules above.
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::Copy));
        QVERIFY(table.validateUserInterfaceItem(OLTableAction::Other));

        RecordingResponder responder;
        // Neither copy nor cut is listed. Copy still becomes available below once there is a row,
        // since its rule does not ask whether it is implemented; cut stays off.
        responder.commands = OLTableViewResponder::DeleteCommand | OLTableViewResponder::PasteCommand;
        responder.pasteAllowed = false;
        table.setResponder(&responder);
        // Four refusals for four reasons: no row for copy, no selection for delete, no consent for
        // paste and no implementation for cut.
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::Copy));
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::Delete));
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::Paste));
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::Cut));

        table.setClickedRow(2);
        QVERIFY(table.validateUserInterfaceItem(OLTableAction::Copy));
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::Delete));
        // Taken back so that the next answers rest on the selection alone.
        table.setClickedRow(-1);

        table.selectRow(3);
        QVERIFY(table.validateUserInterfaceItem(OLTableAction::Copy));
        QVERIFY(table.validateUserInterfaceItem(OLTableAction::Delete));
        // The responder is asked anew for each validation, so the changed answer counts at once
        // and no refresh is needed.
        responder.pasteAllowed = true;
        QVERIFY(table.validateUserInterfaceItem(OLTableAction::Paste));
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::SelectAll));

        // From here on the explicit no wins, even over copy with a selected row and over commands
        // that are otherwise on.
        responder.verdict = false;
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::Copy));
        QVERIFY(!table.validateUserInterfaceItem(OLTableAction::Other));
    }

    // Command keys run only when their command validates; select-all does nothing.
    void commandKeysFollowValidation() {
        auto model = makeModel();
        OLTableView table;
        table.setModel(model.get());
        // Whole rows must be selected for selectedRows() at the end to count them.
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        RecordingResponder responder;
        responder.commands = OLTableViewResponder::CopyCommand | OLTableViewResponder::DeleteCommand;
        table.setResponder(&responder);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));

        // Both commands are implemented but nothing is selected or clicked, so the keys must not
        // reach the responder.
        QTest::keyClick(&table, Qt::Key_Delete);
        QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(responder.calls.isEmpty());

        table.selectRow(1);
        QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
        // Backspace counts as a delete key too, next to Delete.
        QTest::keyClick(&table, Qt::Key_Backspace);
        QTest::keyClick(&table, Qt::Key_V, Qt::ControlModifier); // paste not implemented
        // Copy and delete arrive, in the order typed; the paste in between the counts leaves no
        // trace.
        QCOMPARE(responder.calls.size(), 2);
        QCOMPARE(responder.calls[0].command, QStringLiteral("copy"));
        QCOMPARE(responder.calls[1].command, QStringLiteral("delete"));
        // A command started by a key names the table itself as its sender.
        QCOMPARE(responder.calls[1].sender, &table);

        // The row selected before is still the only one, so the view's built-in select-all did not
        // run.
        QTest::keyClick(&table, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(table.selectionModel()->selectedRows().size(), 1);
    }

    // Where the pointer is decides the row and whether the drop lands on it or between
    // rows; the responder's verdicts decide the rest.
    void dropsGoThroughTheResponder() {
        using Op = OLTableViewResponder::DropOperation;
        auto model = makeModel();
        OLTableView table;
        table.setModel(model.get());
        // The height is chosen to leave free space below the five rows, which the position at y =
        // 290 relies on.
        table.resize(200, 300);
        table.viewport()->setAcceptDrops(true);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        DropResponder responder;
        table.setResponder(&responder);
        QMimeData data;
        // Read from the table, since row heights differ with style and font.
        const int top = table.rowViewportPosition(2);
        const int height = table.rowHeight(2);
        const QPoint middle(10, top + height / 2);
        // The middle of row 2 means the row itself. One pixel from its top edge means above row 2,
        // and one pixel from its bottom edge above row 3, the same gap counted from the next row.
        // Below the rows the target is 5, one past the last index, which stands for the end.
        QCOMPARE(table.dropTargetAt(middle), std::make_pair(2, Op::On));
        QCOMPARE(table.dropTargetAt(QPoint(10, top + 1)), std::make_pair(2, Op::Above));
        QCOMPARE(table.dropTargetAt(QPoint(10, top + height - 1)), std::make_pair(3, Op::Above));
        QCOMPARE(table.dropTargetAt(QPoint(10, 290)), std::make_pair(5, Op::Above));

        // As the desktop does: the drag enters the table before it moves or drops.
        const auto deliver = [&data](OLTableView& target, QDropEvent& event) {
            QDragEnterEvent enter(event.position().toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target.viewport(), &enter);
            QApplication::sendEvent(target.viewport(), &event);
            return event.isAccepted();
        };
        QDragMoveEvent move(middle, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(deliver(table, move));
        // The responder is asked about the very target that dropTargetAt gave for this point.
        QCOMPARE(responder.asked.last(), std::make_pair(2, Op::On));
        responder.verdict = Qt::IgnoreAction;
        QDragMoveEvent refused(middle, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!deliver(table, refused));
        // The drop itself is validated again, so a refusal holds even when the responder changed
        // its mind after an earlier move.
        QDropEvent ignoredDrop(middle, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!deliver(table, ignoredDrop));
        QCOMPARE(responder.accepted, 0); // a refused drop is never offered

        responder.verdict = Qt::MoveAction;
        // Now the validation agrees but the final acceptance does not. The event must end up
        // refused, although the drop was offered.
        responder.accept = false;
        QDropEvent declined(middle, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!deliver(table, declined));
        responder.accept = true;
        QDropEvent drop(middle, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(deliver(table, drop));
        // Two offers: the declined one and the successful one. The drop refused by validation is
        // not among them.
        QCOMPARE(responder.accepted, 2);

        OLTableView bare; // no responder: every drag is refused
        bare.setModel(model.get());
        bare.viewport()->setAcceptDrops(true);
        QDragMoveEvent nobody(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!deliver(bare, nobody));
    }

    void groupRowsGetNoMenu() {
        auto model = makeModel();
        OLTableView table;
        table.setModel(model.get());
        // The menu belongs to the test and is compared by address; it is not opened.
        QMenu menu;
        table.setMenu(&menu);
        // Row 0 carries the group role set by makeModel, and this alone takes its menu away.
        QVERIFY(table.isGroupRow(0));
        QCOMPARE(table.menuForRow(0), nullptr);
        QCOMPARE(table.menuForRow(1), &menu);
        QCOMPARE(table.menuForRow(-1), &menu); // below the rows: the ordinary menu
    }
};

// The caller receives the object without a parent and has to see to its deletion.
QObject* createTableViewTests() {
    return new TestTableView;
}

#include "tst_tableview.moc"
