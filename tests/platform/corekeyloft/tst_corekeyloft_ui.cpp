#include "support/TestMain.h"
#include "platform/corekeyloft/ui/AlertAnswerer.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProgressDialog>
#include <QWidget>
#include <QtTest>

namespace {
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
};

void TestCoreKeyloftUi::waiterRunsAtOnceWithoutEnding() {
    MVSession session;
    session.startSession();
    int runs = 0;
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
    session.endSession();

    int runs = 0;
    MVSessionWaiter::waitWithWindow(
        &window, QStringLiteral("Change Password"), [&] { ++runs; }, &session);
    QCOMPARE(runs, 0);
    QPointer<QProgressDialog> sheet = MVSessionWaiter::waitingSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->labelText().contains(QStringLiteral("Change Password")));
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);

    QTest::qWait(50);
    QCOMPARE(runs, 0);
    engine->held(true, {});
    QTRY_COMPARE(runs, 1);
    QTRY_VERIFY(!sheet);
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
    QPointer<QMessageBox> box = alert.presentAlert(&window);
    QVERIFY(box);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(box->isVisible());
    QCOMPARE(box->buttons().size(), 2);
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Try Again"))
            button->click();
    QCOMPARE(chosen, QStringLiteral("again"));
    QTRY_VERIFY(!box);
}

void TestCoreKeyloftUi::scriptedAnswererPicksAction() {
    ScriptedAlertAnswerer answerer({0});
    AlertAnswerer::install(&answerer);
    int first = 0;
    MVMacAlertController alert(QStringLiteral("Title"), QStringLiteral("Text"), 1);
    alert.addAction(MVAlertAction::actionWithTitle(QStringLiteral("Go"), 0, [&] { ++first; }));
    QVERIFY(!alert.presentAlert(nullptr));
    QTRY_COMPARE(first, 1);
    QCOMPARE(answerer.answeredTitles(), QStringList{QStringLiteral("Title")});
}

KEYLOFT_TEST_MAIN(TestCoreKeyloftUi)
#include "tst_corekeyloft_ui.moc"
