/*
 * Tests that alerts, file panels and the wait for an ending session run without blocking the
 * caller, first with real Qt widgets and then with scripted answers. Actions and answers arrive as
 * callbacks that write into locals of the test, so a test has to see its callback happen, or be
 * cancelled, before it returns. Where an answer may come from the event loop the checks poll with
 * QTRY macros, and a plain compare right after a call states that the callback already ran inside
 * it. An engine that holds back its completion keeps a session in the ending state for as long as
 * a waiter test needs.
 */
#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <optional>

namespace {
// Ending stays open until the test calls held itself, while a detach is answered inside the call.
// There is room for one callback only: a second endSession would overwrite the first, so each test
// ends its session once.
class HeldEngine final : public MVSessionEngine {
public:
    void endSession(bool, Done done) override { held = std::move(done); }
    void detach(bool, Done done) override { done(true, {}); }
    Done held;
};
} // namespace

class TestCoreKeyloftUi : public QObject {
    Q_OBJECT
private slots:
    void waiterRunsAtOnceWithoutEnding();
    void waiterRunsAfterTheEnd();
    void waiterClosedWithoutRunning();
    void alertRunsTheChosenAction();
    void scriptedAnswererPicksAction();
    void filePanelOpensWithoutBlocking_data();
    void filePanelOpensWithoutBlocking();
    void scriptedPromptsAnswerEachKindInOrder();
};

void TestCoreKeyloftUi::waiterRunsAtOnceWithoutEnding() {
    MVSession session;
    session.startSession();
    int runs = 0;
    // The session is running and not ending, so there is nothing to wait for: the action runs
    // inside this call and no sheet is put up. That is why runs is compared without spinning the
    // event loop.
    MVSessionWaiter::waitWithWindow(
        nullptr, QStringLiteral("Paste"), [&] { ++runs; }, &session);
    QCOMPARE(runs, 1);
    QVERIFY(!MVSessionWaiter::waitingSheet());
}

void TestCoreKeyloftUi::waiterRunsAfterTheEnd() {
    QWidget window;
    window.show();
    MVSession session;
    auto engine = std::make_shared<HeldEngine>();
    session.setEngine(engine);
    session.startSession();
    // The engine keeps the completion, so the session is still ending when the waiter is called
    // below. Without this order the action would run at once, as in the test above.
    session.endSession();

    int runs = 0;
    MVSessionWaiter::waitWithWindow(
        &window, QStringLiteral("Change Password"), [&] { ++runs; }, &session);
    QCOMPARE(runs, 0);
    // The QPointer turns null when the dialog is deleted, which is how the later check sees that
    // the sheet has really gone.
    QPointer<QProgressDialog> sheet = MVSessionWaiter::waitingSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->labelText().contains(QStringLiteral("Change Password")));
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);

    // Spins the event loop so that an action started too early would show up in the count.
    QTest::qWait(50);
    QCOMPARE(runs, 0);
    // Reports the ending as finished. The action may follow directly or through the event loop,
    // and the polling compare accepts both.
    engine->held(true, {});
    QTRY_COMPARE(runs, 1);
    QTRY_VERIFY(!sheet);
    // A second spin would expose an action that runs twice.
    QTest::qWait(20);
    QCOMPARE(runs, 1);
}

void TestCoreKeyloftUi::waiterClosedWithoutRunning() {
    MVSession session;
    auto engine = std::make_shared<HeldEngine>();
    session.setEngine(engine);
    session.startSession();
    session.endSession();
    int runs = 0;
    MVSessionWaiter::waitWithWindow(
        nullptr, QStringLiteral("Add Category"), [&] { ++runs; }, &session);
    QVERIFY(MVSessionWaiter::waitingSheet());
    // Closes the sheet while the ending is still open. The completion arriving afterwards must
    // find no action left to run, so runs stays 0.
    MVSessionWaiter::closeWaitingSheetAndClearFinishEndingSessionBlock();
    engine->held(true, {});
    QTest::qWait(30);
    QCOMPARE(runs, 0);
    QVERIFY(!MVSessionWaiter::waitingSheet());
}

void TestCoreKeyloftUi::alertRunsTheChosenAction() {
    QWidget window;
    window.show();
    QString chosen;
    MVMacAlertController alert(QStringLiteral("Did You Forget Your Password?"), QStringLiteral("Description"), 0);
    alert.addActions(
        {MVAlertAction::actionWithTitle(QStringLiteral("Login"), 0, [&] { chosen = QStringLiteral("login"); }),
         MVAlertAction::actionWithTitle(QStringLiteral("Try Again"), 1, [&] { chosen = QStringLiteral("again"); })});
    // Returns while the box is still open, which lets the test press a button itself.
    QPointer<QMessageBox> box = alert.presentAlert(&window);
    QVERIFY(box);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(box->isVisible());
    QCOMPARE(box->buttons().size(), 2);
    // Finds the button by its text because QMessageBox orders buttons by the platform's layout,
    // not by the order in which they were added. The click runs the handler synchronously, so
    // chosen can be compared straight after the loop.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Try Again"))
            button->click();
    QCOMPARE(chosen, QStringLiteral("again"));
    QTRY_VERIFY(!box);
}

void TestCoreKeyloftUi::scriptedAnswererPicksAction() {
    // One scripted answer, index 0, which picks the only action, "Go".
    ScriptedPrompts answerer({0});
    Prompts::install(&answerer);
    int first = 0;
    MVMacAlertController alert(QStringLiteral("Title"), QStringLiteral("Text"), 1);
    alert.addAction(MVAlertAction::actionWithTitle(QStringLiteral("Go"), 0, [&] { ++first; }));
    // With scripted prompts installed no message box is created, hence the null result. The action
    // still comes later, from the event loop.
    QVERIFY(!alert.presentAlert(nullptr));
    QTRY_COMPARE(first, 1);
    QCOMPARE(answerer.answeredTitles(), QStringList{QStringLiteral("Title")});
}

void TestCoreKeyloftUi::filePanelOpensWithoutBlocking_data() {
    QTest::addColumn<bool>("overWindow");
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen over a window") << true << true;
    QTest::newRow("cancelled over a window") << true << false;
    QTest::newRow("chosen without a window") << false << true;
}

void TestCoreKeyloftUi::filePanelOpensWithoutBlocking() {
    QFETCH(bool, overWindow);
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chosen.txt"));
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // file has to exist because the panel is set to ExistingFile.
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    QWidget window;
    window.show();
    auto* panel = new QFileDialog(overWindow ? &window : nullptr, QStringLiteral("Open"), dir.path());
    // Keeps the dialog a Qt widget, so that its visibility can be checked and accept() or reject()
    // called on it.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->selectFile(path);
    QPointer<QFileDialog> shown(panel);
    // Tells "no answer yet" (no value) apart from "cancelled" (an empty list).
    std::optional<QStringList> answer;
    DesktopPrompts prompts;
    // A failing QVERIFY in here leaves only the lambda. The answer then stays unset and the
    // polling check below fails as well.
    prompts.filePanel(panel, [&](const QStringList& paths) {
        QVERIFY(shown); // still readable while the answer is taken
        answer = paths;
    });
    QVERIFY(!answer);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->windowModality(), overWindow ? Qt::WindowModal : Qt::ApplicationModal);
    QDialog* dialog = panel; // accept() is protected on the file dialog
    accept ? dialog->accept() : dialog->reject();
    QTRY_VERIFY(answer);
    QCOMPARE(*answer, accept ? QStringList{QFileInfo(path).absoluteFilePath()} : QStringList());
    QTRY_VERIFY(!shown);
}

void TestCoreKeyloftUi::scriptedPromptsAnswerEachKindInOrder() {
    // The queue holds index 1 for alerts that match no title. The lines below add one file, one
    // choice and one print answer, so each kind can be asked once with an answer and then again
    // after its answers have run out.
    ScriptedPrompts prompts({1});
    prompts.answerByTitle(QStringLiteral("Named"), 0);
    prompts.addFile(QStringLiteral("/tmp/first"), [](QFileDialog* panel) { panel->setObjectName("touched"); });
    prompts.addChoice(-1);
    prompts.addPrint(true);

    // Alerts: by title first, then the queue, then none; each answer from the event loop.
    QList<int> chosen;
    // "Named" gets 0 both times because an answer by title is not used up; "Queued" takes the 1
    // from the queue; "Unanswered" finds it empty and gets -1. Each alert object is destroyed at
    // the end of its pass, before its answer is delivered.
    for (const char* title : {"Named", "Queued", "Named", "Unanswered"}) {
        MVMacAlertController alert(QString::fromLatin1(title), {}, MVMacAlertController::Warning);
        prompts.alert(alert, {}, nullptr, [&chosen](int index) { chosen << index; });
    }
    QVERIFY(chosen.isEmpty());
    QTRY_COMPARE(chosen, (QList<int>{0, 1, 0, -1}));
    QCOMPARE(prompts.answeredTitles(), (QStringList{"Named", "Queued", "Named", "Unanswered"}));

    // Panels: in order, then Cancel; what each asked is kept.
    QStringList answers;
    for (auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        auto* panel = new QFileDialog(nullptr, mode == QFileDialog::AcceptSave ? "Save" : "Open");
        panel->setAcceptMode(mode);
        // The answer comes inside this call, while the panel still exists. The first panel's name
        // was changed by the function given to addFile, giving "/tmp/first/touched"; the second
        // gets an empty list, which value() turns into "cancel", and keeps its own name.
        prompts.filePanel(panel, [&answers, panel](const QStringList& paths) {
            answers << paths.value(0, QStringLiteral("cancel")) + u'/' + panel->objectName();
        });
    }
    QCOMPARE(answers, (QStringList{"/tmp/first/touched", "cancel/QFileDialog"}));
    QCOMPARE(prompts.panelTitles(), (QStringList{"Open", "Save"}));
    QVERIFY(!prompts.askedPanels().constFirst().save && prompts.askedPanels().constLast().save);

    // Choices: -1 is Cancel, the first item once the answers run out, out of range is Cancel;
    // a held choice waits for answerChoice().
    QList<int> picked;
    const auto pick = [&](const QStringList& items) {
        prompts.choose(nullptr, {QStringLiteral("sheet"), QStringLiteral("Pick:"), items},
                       [&picked](int index) { picked << index; });
    };
    // The three unheld picks take -1 from the queue, then 0 because the queue is empty, then 5,
    // which is beyond two items and becomes -1.
    pick({"a", "b"});
    pick({"a", "b"});
    prompts.addChoice(5);
    pick({"a", "b"});
    // While choices are held, the queued 1 is not delivered, so picked keeps three entries until
    // answerChoice() adds the fourth.
    prompts.setHoldChoice(true);
    prompts.addChoice(1);
    pick({"c", "d"});
    QCOMPARE(picked, (QList<int>{-1, 0, -1}));
    prompts.answerChoice();
    QCOMPARE(picked, (QList<int>{-1, 0, -1, 1}));
    QCOMPARE(prompts.offeredChoices().constLast(), (QStringList{"c", "d"}));

    // Print dialogs: as answered, then Cancel.
    QList<bool> printed;
    for (int i = 0; i < 2; ++i)
        prompts.printDialog(nullptr, nullptr, QStringLiteral("Print"), [&printed](bool ok) { printed << ok; });
    QCOMPARE(printed, (QList<bool>{true, false}));
    QCOMPARE(prompts.printTitles(), (QStringList{"Print", "Print"}));
}

KEYLOFT_TEST_MAIN(TestCoreKeyloftUi)
#include "tst_corekeyloft_ui.moc"
