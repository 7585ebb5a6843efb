// A new user's first minutes in the main window, on a real X server: unlock, add a
// category, add an entry in it, delete it. Screenshots go to the build's artifacts folder.
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "mainwindow/BlockingOperation.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "MainWindowFixture.h"
#include "mainwindow/MainWindowToolbar.h"
#include "mainwindow/DetailPane.h"
#include "editor/OLEntryViewController.h"
#include "controls/OLTableView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {
template <class T> T* findTopLevel(const QString& objectName = QString()) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget);
            found && found->isVisible() && (objectName.isEmpty() || found->objectName() == objectName))
            return found;
    return nullptr;
}
} // namespace

// Each test builds its own database and controller as local objects, so nothing passes from one to
// the other. The database is declared first and therefore outlives the controller.
class NewUserTests : public QObject {
    Q_OBJECT
private:
    void shoot(QWidget* window, const char* name) {
        // Lets pending layout and paint events run first, so the picture shows the state the test
        // has just reached.
        QApplication::processEvents();
        // A failed check returns from this helper only: the test is marked as failed but goes on
        // with its next step.
        QVERIFY(TestSupport::saveScreenshot(window, QLatin1String(name) + QStringLiteral(".png")));
    }

private slots:

    void addAndDeleteAnEntry() {
        MainWindowFixture db;
        RecordingAutolock app;
        // Set before the controller is made, so the window is built while the application counts
        // as locked.
        app.locked = true;
        EditWindowController controller;
        controller.showWindow();
        QWidget* window = controller.window();
        // The first picture needs a window that is really on screen, and showWindow() may return
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        shoot(window, "mainwindow-1-locked");

        // Unlocked: the document shows the content and loads the lists.
        controller.showContentView();
        controller.reloadData();
        // Row 0 is there even for a new user who has no categories yet.
        controller.content()->selectCategoryRow(0);
        shoot(window, "mainwindow-2-unlocked");

        // Goes through the toolbar's own action, so each step also checks that the button is
        // enabled at that moment; triggering a disabled action would do nothing.
        auto trigger = [&controller](const char* identifier) {
            QAction* action = controller.toolbar()->actionForIdentifier(QString::fromLatin1(identifier));
            QVERIFY(action && action->isEnabled());
            action->trigger();
        };
        trigger("OLToolbarAddCategoryItemIdentifier");
        QDialog* sheet = nullptr;
        // The lookup is inside the condition, so it is repeated on each try until the sheet exists
        // and is visible.
        QTRY_VERIFY((sheet = window->findChild<QDialog*>(QStringLiteral("EditCategorySheet"))) && sheet->isVisible());
        sheet->findChild<QLineEdit*>(QStringLiteral("nameField"))->setText(QStringLiteral("Travel"));
        shoot(sheet, "mainwindow-3-new-category-sheet");
        sheet->findChild<QPushButton*>(QStringLiteral("dismissButton"))->click();
        QTRY_COMPARE(controller.content()->categories().size(), 1);
        // The new category must be selected without a click, since the entry added next is to go
        // into it.
        QCOMPARE(controller.content()->selectedCategory()->name(), QStringLiteral("Travel"));

        trigger("OLToolbarAddDocumentItemIdentifier");
        QTRY_VERIFY(controller.content()->isEditing());
        QCOMPARE(controller.content()->selectedEntry()->name(), QStringLiteral("New Entry"));
        shoot(window, "mainwindow-4-new-entry");
        // The entry opened in editing by itself, so this one call ends editing.
        controller.content()->editEntry(); // done editing
        QVERIFY(!controller.content()->isEditing());
        // Saving may go on after editing has ended. Waiting here keeps the count below from being
        // taken too early and the delete from starting during the save.
        QTRY_VERIFY(!controller.content()->blockingOperation()->inProgress());
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries;")), 1);

        trigger("OLToolbarRemoveDocumentItemIdentifier");
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = window->findChild<QMessageBox*>()) && alert->isVisible());
        QCOMPARE(alert->text(), QStringLiteral("Are you sure you want to delete the 'New Entry' entry?"));
        QCOMPARE(alert->buttons().size(), 2);
        // Pressing Enter at the question must not delete anything, so the default has to be
        // Cancel.
        QCOMPARE(alert->defaultButton()->text(), QStringLiteral("Cancel"));
        shoot(alert, "mainwindow-5-delete-alert");
        QPushButton* remove = nullptr;
        // Looks for the button by its label, so the test does not depend on the order of the
        // buttons.
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == QStringLiteral("Delete Entry"))
                remove = qobject_cast<QPushButton*>(button);
        QVERIFY(remove);
        remove->click();
        // The table and the list are both polled, because the delete may finish some time after
        // the click.
        QTRY_COMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries;")), 0);
        QTRY_COMPARE(controller.content()->entries().size(), 0);
        QCOMPARE(controller.content()->detailPane()->currentView(), DetailPane::View::Empty);
        shoot(window, "mainwindow-6-deleted");
    }

    // Ctrl+E (Edit Entry, then Done) works with the caret in a text field too: the menu's
    // shortcut wins over the field's end-of-line key. Copy and Paste stay with the field.
    void editShortcutFromATextField() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::addField(MainWindowFixture::makeEntry(QStringLiteral("Bank"), work),
                                    QStringLiteral("Username"), QStringLiteral("ann"));
        EditWindowController controller;
        // The main window is the parent and deletes the bar, so the test does not have to.
        auto* bar = new QMenuBar(controller.mainWindow());
        controller.installMenus(bar);
        controller.showWindow();
        QWidget* window = controller.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        // Keyboard focus and menu shortcuts need an active window, so being visible is not enough
        // here.
        QVERIFY(QTest::qWaitForWindowActive(window));
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work); // the menus follow without being opened
        QVERIFY(controller.content()->selectedEntry());

        QLineEdit* search = controller.content()->searchField();
        search->setFocus();
        QTRY_VERIFY(search->hasFocus());
        // The key is sent to the field and not to the menu action, because which of the two gets
        // it is what is being tested.
        QTest::keyClick(search, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(controller.content()->isEditing());

        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QLineEdit* name = editor->nameField();
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        name->selectAll();
        QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier); // the field's own copy
        // Drops the selection and puts the caret behind "Bank", so the paste gives "BankBank".
        // Without it the paste would replace the selected text and leave "Bank", and the copy and
        // paste would go unproved.
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(name->text(), QStringLiteral("BankBank"));
        // The same shortcut from a field inside the editor. If the field kept the key for itself,
        // editing would stay open and the next check would time out.
        QTest::keyClick(name, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(!controller.content()->isEditing());
        QTRY_VERIFY(!controller.content()->blockingOperation()->inProgress());
        // The pasted text has to reach the entry, not only the field: ending with the shortcut
        // keeps the changes.
        QCOMPARE(controller.content()->selectedEntry()->name(), QStringLiteral("BankBank"));
    }
};

KEYLOFT_TEST_MAIN(NewUserTests)

#include "tst_newuser.moc"
