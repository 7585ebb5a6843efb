#include "CategoryListRows.h"
#include "EditWindowContent.h"
#include "EditWindowController.h"
#include "EntryCommands.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "MainWindowToolbar.h"
#include "ToolbarItems.h"
#include "UserDefaults.h"

#include <QAction>
#include <QMainWindow>
#include <QtTest>

class WindowTests : public QObject {
    Q_OBJECT
private slots:
    void defaultToolbarSets_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("legacy");
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("4.9.9") << "4.9.9" << true;
        QTest::newRow("5.0.0") << "5.0.0" << false;
        QTest::newRow("5.1") << "5.1" << false;
        QTest::newRow("unreadable") << "next" << true;
    }
    void defaultToolbarSets() {
        QFETCH(QString, version);
        QFETCH(bool, legacy);
        const QStringList ids = ToolbarItems::defaultItemIdentifiers(version);
        auto at = [&ids](const char* name) {
            return ids.indexOf(QStringLiteral("OLToolbar%1ItemIdentifier").arg(QLatin1String(name)));
        };
        const qsizetype space = ids.indexOf(ToolbarItems::FlexibleSpace);
        QCOMPARE(ids.size(), legacy ? 12 : 11);
        QCOMPARE(at("Lock"), 0);
        QCOMPARE(at("Search"), ids.size() - 1);
        QCOMPARE(at("IntegrityCheck"), -1);
        if (legacy) {
            QCOMPARE(at("Note"), at("AddDocument") + 1);
            QCOMPARE(space + 1, at("CopyDocument"));
        } else {
            QCOMPARE(at("Note"), -1);
            QCOMPARE(space, at("Paste") + 1);
        }
        for (const QString& id : ids)
            QVERIFY(ToolbarItems::allowedItemIdentifiers().contains(id));
    }

    void unknownToolbarItem() {
        QTest::ignoreMessage(QtWarningMsg,
                             "Unrecognized toolbar item identifier 'Bogus' requested, this may be a bug");
        QVERIFY(!ToolbarItems::itemForIdentifier(QStringLiteral("Bogus")));
        QCOMPARE(ToolbarItems::allowedItemIdentifiers().size(), 13);
    }

    void frameSavedAndRestored() {
        UserDefaults::standard().removeObject(EditWindowController::FrameAutosaveName);
        QRect saved;
        {
            EditWindowController controller;
            controller.showWindow();
            controller.window()->setGeometry(120, 90, 820, 560);
            QTest::qWait(10);
            saved = controller.window()->geometry();
            controller.close();
        }
        QVERIFY(!UserDefaults::standard().dataForKey(EditWindowController::FrameAutosaveName).isEmpty());
        EditWindowController again;
        QCOMPARE(again.window()->geometry().size(), saved.size());
    }

    void lockWindowLeavesNothingBehind() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("mail"), work);
        MainWindowFixture::makeCategory(QStringLiteral("Home"));
        EditWindowController controller;
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        QAction* lock = controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarLockItemIdentifier"));
        QAction* remove = controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarRemoveDocumentItemIdentifier"));
        QVERIFY(lock->isEnabled());
        QVERIFY(remove->isEnabled());
        controller.lockWindow();
        QCOMPARE(controller.currentScreen(), EditWindowController::Screen::Unlock);
        QVERIFY(controller.commands()->entriesToMove().isEmpty());
        QCOMPARE(controller.content()->categoryModel()->rowCount(), int(CategoryListRows::FirstCategory));
        QVERIFY(!lock->isEnabled());
        QVERIFY(!remove->isEnabled());
    }
};

QObject* createWindowTests() { return new WindowTests; }

#include "tst_window.moc"
