#include "BlockingOperation.h"
#include "CategoryListRows.h"
#include "DMSql.h"
#include "DetailPane.h"
#include "EditWindowContent.h"
#include "EditWindowController.h"
#include "EntryCommands.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "MainWindowToolbar.h"
#include "OLAttachmentDropDestinationView.h"
#include "OLAttachmentsTabView.h"
#include "OLEntryViewController.h"
#include "OLFieldsTableView.h"
#include "OLTableView.h"
#include "SplitViewLimits.h"
#include "ToolbarItems.h"
#include "UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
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

    void splitViewLimits_data() {
        QTest::addColumn<int>("divider");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // A 1000-point split view, category pane 180, detail pane 500, proposed 400.
        QTest::newRow("first divider") << 0 << 100 << 400;
        QTest::newRow("second divider") << 1 << 280 << 750;
        QTest::newRow("other divider") << 2 << 400 << 750;
    }
    void splitViewLimits() {
        QFETCH(int, divider);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QCOMPARE(SplitViewLimits::minimumPosition(divider, 400, 180), minimum);
        QCOMPARE(SplitViewLimits::maximumPosition(divider, 400, 1000, 500), maximum);
        QVERIFY(!SplitViewLimits::shouldAdjustSize(2, 250));
        QVERIFY(SplitViewLimits::shouldAdjustSize(2, 251));
        QVERIFY(!SplitViewLimits::shouldAdjustSize(0, 100));
        QVERIFY(SplitViewLimits::shouldAdjustSize(5, 1));
    }

    void panesKeepTheirMinimumWidths() {
        EditWindowContent content;
        content.contentView()->resize(300, 400);
        content.contentView()->show();
        QApplication::processEvents();
        const QList<int> sizes = content.splitView()->sizes();
        QCOMPARE(sizes.size(), 3);
        QVERIFY(sizes[0] >= 100 && sizes[1] >= 100 && sizes[2] >= 250);
    }

    void unknownToolbarItem() {
        QTest::ignoreMessage(QtWarningMsg, "Unrecognized toolbar item identifier 'Bogus' requested, this may be a bug");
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
        QAction* remove =
            controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarRemoveDocumentItemIdentifier"));
        QVERIFY(lock->isEnabled());
        QVERIFY(remove->isEnabled());
        controller.lockWindow();
        QCOMPARE(controller.currentScreen(), EditWindowController::Screen::Unlock);
        QVERIFY(controller.commands()->entriesToMove().isEmpty());
        QCOMPARE(controller.content()->categoryModel()->rowCount(), int(CategoryListRows::FirstCategory));
        QVERIFY(!lock->isEnabled());
        QVERIFY(!remove->isEnabled());
    }

    // An attachment dropped on an entry that is only shown puts the window into editing, so
    // that moving to the next entry ends that edit: saved, session ended, nothing carried over.
    void droppedAttachmentEditsThroughTheWindow() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("Bank"), work);
        MainWindowFixture::makeEntry(QStringLiteral("Mail"), work);
        EditWindowController controller;
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        const QList<DMEntryPtr> shown = controller.content()->entries();
        controller.selectEntry(shown.at(0));
        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        QVERIFY(!controller.isEditing());

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("statement.png")));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file.fileName()));
        editor->selectTabViewItem(1);
        OLAttachmentDropDestinationView* drop = editor->attachmentsTab()->dropDestinationView();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file.fileName())});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop, &dropped);
        QCOMPARE(shown.at(0)->attachments().size(), 1);
        QVERIFY(editor->isEditing());
        QVERIFY(controller.isEditing());

        // The next entry ends the edit: the window and the editor both leave editing.
        controller.selectEntry(shown.at(1));
        QTRY_VERIFY(!controller.content()->blockingOperation()->inProgress());
        QVERIFY(!controller.isEditing());
        QVERIFY(!editor->isEditing());
        QCOMPARE(editor->entry(), shown.at(1));
        QCOMPARE(editor->numberOfChangesMade(), quint64(0));
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM attachments WHERE entry_id = ?;"),
                              {shown.at(0)->key()}),
                 1);

        // The same again, then a lock: nothing of the edit survives it.
        controller.selectEntry(shown.at(0));
        editor->selectTabViewItem(1);
        QApplication::sendEvent(drop, &enter);
        QApplication::sendEvent(drop, &dropped);
        QVERIFY(controller.isEditing());
        // The lock sequence ends the window's edit, then locks the window.
        bool ended = false;
        controller.endEditingWithCompletion([&ended] { ended = true; });
        QTRY_VERIFY(ended);
        controller.lockWindow();
        QVERIFY(!controller.isEditing());
        QVERIFY(!editor->isEditing());
        QCOMPARE(editor->numberOfChangesMade(), quint64(0));
    }

    // The Entry menu follows the window's rules and carries out its commands.
    void entryMenuCommands() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::addField(MainWindowFixture::makeEntry(QStringLiteral("Bank"), work),
                                    QStringLiteral("Password"), QStringLiteral("s3cret"));
        MainWindowFixture::makeEntry(QStringLiteral("Mail"), work, DMEntry::EntryTypeEntry, true);
        EditWindowController controller;
        auto* bar = new QMenuBar(controller.mainWindow());
        bar->addMenu(QStringLiteral("Keyloft"));
        QMenu* help = bar->addMenu(QStringLiteral("Help"));
        controller.installMenus(bar);
        QCOMPARE(bar->actions().at(1)->menu(), controller.fileMenu());
        QCOMPARE(bar->actions().at(2)->menu(), controller.entryMenu());
        QCOMPARE(bar->actions().at(3)->menu(), help);
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        // The window's own records of the two entries.
        const QList<DMEntryPtr> shown = controller.content()->entries();
        QCOMPARE(entryNames(shown), (QStringList{"Bank", "Mail"}));
        const DMEntryPtr bank = shown.at(0);
        const DMEntryPtr mail = shown.at(1);
        controller.selectEntry(bank);
        controller.validateMenuItems();
        QAction* favorite = controller.menuAction(QStringLiteral("toggleFavoriteStatus"));
        QAction* addField = controller.menuAction(QStringLiteral("addFieldOrAttachment"));
        QAction* masked = controller.menuAction(QStringLiteral("toggleAllMaskedFields"));
        QVERIFY(favorite->isEnabled());
        QVERIFY(!favorite->isChecked());
        QVERIFY(!addField->isEnabled()); // not editing
        QVERIFY(!controller.menuAction(QStringLiteral("removeFieldOrAttachments"))->isEnabled());
        QCOMPARE(masked->text(), QStringLiteral("Show All Masked Fields"));

        // A mixed selection swaps each entry's mark.
        controller.content()->entriesView()->selectAll();
        controller.performMenuCommand(QStringLiteral("toggleFavoriteStatus"));
        QVERIFY(bank->isFavorite());
        QVERIFY(!mail->isFavorite());
        QTRY_VERIFY(!bank->isDirty());
        controller.selectEntry(bank);

        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        QAction* maskingItem =
            controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarMaskingItemIdentifier"));
        controller.performMenuCommand(QStringLiteral("toggleAllMaskedFields"));
        QVERIFY(editor->showProtectedFields());
        QVERIFY(maskingItem->isChecked());
        QCOMPARE(masked->text(), QStringLiteral("Hide All Masked Fields"));
        controller.performCommand(QStringLiteral("toggleAllMaskedFields")); // the toolbar item
        QVERIFY(!editor->showProtectedFields());
        QVERIFY(!maskingItem->isChecked());

        // Add Field is on while editing and adds a field to the entry being edited.
        controller.performCommand(QStringLiteral("editEntry"));
        QVERIFY(editor->isEditing());
        controller.validateMenuItems();
        QVERIFY(addField->isEnabled());
        const int before = int(bank->fields().size());
        controller.performMenuCommand(QStringLiteral("addFieldOrAttachment"));
        QCOMPARE(int(bank->fields().size()), before + 1);

        // The Generator item asks for the panel; a password chosen there replaces the
        // selected field's value.
        QSignalSpy generatorRequests(&controller, &EditWindowController::passwordGeneratorRequested);
        controller.performCommand(QStringLiteral("showGenerator"));
        QCOMPARE(generatorRequests.size(), 1);
        editor->fieldsView()->selectRow(0);
        controller.acceptPasswordSuggestion(QStringLiteral("chosen in the panel"));
        QCOMPARE(bank->fields().at(0)->value(), QStringLiteral("chosen in the panel"));

        controller.lockWindow();
        app.locked = true;
        controller.validateMenuItems();
        for (QAction* item : controller.entryMenu()->actions())
            QVERIFY2(item->isSeparator() || !item->isEnabled(), qPrintable(item->objectName()));
    }
};

QObject* createWindowTests() {
    return new WindowTests;
}

#include "tst_window.moc"
