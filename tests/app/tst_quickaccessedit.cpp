// Ctrl+E in the quick-access panel: the main window comes up with the panel's entry selected in
// its category and in editing, also when the entry is asked for while the application is locked.
#include "support/TestMain.h"
#include "app/AppDelegate.h"
#include "mainwindow/CategoryListRows.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "LockingFixture.h"
#include "document/OLDocument.h"
#include "document/OLLoginViewController.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/foundation/UserDefaults.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "util/OLAppStateKeys.h"

#include <QLineEdit>
#include <QtTest>

namespace {
const QString Password = QStringLiteral("quick access edit password");
} // namespace

class TestQuickAccessEdit : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppDelegate> m_app;
    LockingServices* m_services = nullptr;
    OLDocument* m_doc = nullptr;

    EditWindowController* controller() const { return m_doc->editWindowController(); }
    EditWindowContent* content() const { return controller()->content(); }

    // Types the password on the main window's unlock screen, as the user does.
    void unlockAsUser() {
        OLLoginViewController* login = m_doc->loginViewController();
        QSignalSpy finished(login, &OLLoginViewController::loginFinished);
        QTest::keyClicks(login->activeMasterPasswordField(), Password);
        QTest::keyClick(login->activeMasterPasswordField(), Qt::Key_Return);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QTRY_VERIFY(!m_app->isLocked());
    }

    // The main window shows the sample bank card selected in its own category, in editing.
    void expectBankCardInEditing() {
        QTRY_VERIFY(content()->selectedEntry() && controller()->isEditing());
        QCOMPARE(content()->selectedEntry()->name(), QStringLiteral("Sample Bank Card"));
        QVERIFY(content()->selectedCategory());
        QCOMPARE(content()->selectedCategory()->name(), QStringLiteral("Personal"));
        QVERIFY(content()->shownEntries().contains(content()->selectedEntry()));
        QVERIFY(controller()->window()->isVisible());
    }

    static QString bankCardKey() {
        for (const DMEntryPtr& entry : DMEntry::getEntries())
            if (entry->name() == QLatin1String("Sample Bank Card"))
                return entry->key();
        return {};
    }

private slots:
    void initTestCase() {
        const QString path = m_dir.filePath(QStringLiteral("orlith.db"));
        QVERIFY(createTestDatabase(path, Password, 1000, TestDatabaseData::Initial));
        {
            SealbaseManager maker(path);
            QVERIFY(maker.openKeyloftDatabaseWithPassword(Password));
            OrlithSchemaManager schema(&maker);
            schema.setInitialDataSQL(OrlithSchemaManager::bundledSampleDataSQL());
            QVERIFY(schema.installSampleData());
            maker.reallyCloseDatabase();
        }
        // The cloud pitch after an unlock was answered before: no sheet takes the focus.
        UserDefaults::standard().setBool(OLKeyloftCloudUpgradePromptKey, true);
        auto services = std::make_unique<LockingServices>();
        m_services = services.get();
        m_app = std::make_unique<AppDelegate>(std::move(services));
        m_doc = showDocument(*m_app, *m_services, m_dir.path());
        QVERIFY(QTest::qWaitForWindowExposed(controller()->window()));
        unlockAsUser();
    }

    void cleanupTestCase() { m_app.reset(); }

    // In the panel: "bank", Right for the entry's fields, then Ctrl+E, the Control key still
    // down while the main window selects; before it, the main window shows the given category.
    void controlEFromThePanelEditsTheEntryInTheMainWindow_data() {
        QTest::addColumn<QString>("shown");
        QTest::newRow("another category") << "Web Logins";
        QTest::newRow("the entry's own category") << "Personal";
    }
    void controlEFromThePanelEditsTheEntryInTheMainWindow() {
        QFETCH(QString, shown);
        for (const DMCategoryPtr& category : content()->categories())
            if (category->name() == shown)
                content()->selectCategory(category);
        QCOMPARE(content()->selectedCategory()->name(), shown);
        OLHotKeyPanelController* panel = m_doc->hotKeyPanelController();
        panel->showWindow(); // as the helper agent's hot key does
        QTRY_VERIFY(panel->window()->isActiveWindow());
        panel->goBackToResults();
        auto* search = panel->window()->findChild<QLineEdit*>(QStringLiteral("searchField"));
        QVERIFY(search);
        search->clear();
        QTest::keyClicks(search, QStringLiteral("bank"));
        QTRY_COMPARE(panel->searchResults().size(), 1);
        QTest::keyClick(search, Qt::Key_Right);
        QCOMPARE(panel->currentView(), OLHotKeyPanelController::ContentView::Details);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        expectBankCardInEditing();
        QVERIFY(!panel->window()->isVisible());
        content()->endEditing();
    }

    // Asked for while locked, the entry is edited once the user has unlocked.
    void entryAskedForWhileLockedIsEditedAfterTheUnlock() {
        const QString key = bankCardKey();
        content()->selectCategoryRow(CategoryListRows::FirstCategory + 1); // another category
        m_app->lockApplication();
        QTRY_VERIFY_WITH_TIMEOUT(m_app->isLocked() && !SealbaseManager::sharedManager()->isOpen(), 10000);
        controller()->window()->hide();
        m_app->editEntryWithGUID(key);
        QVERIFY(controller()->window()->isVisible());
        QCOMPARE(controller()->currentScreen(), EditWindowController::Screen::Unlock);
        unlockAsUser();
        expectBankCardInEditing();
        content()->endEditing();
    }
};

KEYLOFT_TEST_MAIN(TestQuickAccessEdit)
#include "tst_quickaccessedit.moc"
