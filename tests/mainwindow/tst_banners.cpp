/*
 * Runs the main window's controller against a temporary database and checks its banners, cover,
 * toolbar, editor selection and menus. Tests that make a controller create the database first,
 * then the application delegate, and the controller after both; locals are destroyed in reverse,
 * so the controller goes while the others still exist. Answers from outside come through recorders
 * for the desktop notices, the opened links and the delegate's calls. Two test classes share the
 * helpers at the top and are handed to the runner by the functions at the end.
 */
#include "mainwindow/EditWindowContent.h"
#include "support/Screenshot.h"
#include "mainwindow/EditWindowController.h"
#include "controls/KeyloftColors.h"
#include "platform/corekeyloft/MVSession.h"
#include "mainwindow/MainWindowToolbar.h"
#include "editor/OLEntryViewController.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentsTabView.h"
#include "platform/datamodel/MVAttachmentImport.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "mainwindow/ToolbarCustomizationSheet.h"
#include "mainwindow/ToolbarItems.h"
#include "platform/foundation/UserDefaults.h"
#include "support/FakeDesktopNotifier.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "controls/OLTitleBarAccessoryView.h"
#include "controls/OLTitleBarAccessoryViewController.h"
#include "platform/corekeyloft/URLOpener.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Answers which commands stay on while a sync blocks the database.
class SyncAnswers : public RecordingAutolock {
public:
    // Whole strings are compared, and the selectors carry a colon: "showExport:" matches, while
    // the menu command's own name "showExport" would not.
    bool isValidActionDuringSync(const QString& selector) const override { return valid.contains(selector); }
    QStringList valid;
};

// Records the cloud sign-in postponed to the next unlock.
class SignInAfterUnlock : public RecordingAutolock {
public:
    void setShowCloudSignInAfterLogin(bool on) override { signInAfterLogin = on; }
    bool signInAfterLogin = false;
};

// Gives null both when no banner is up and when the banner has no button of that object name, so
// the tests ask for a button while they expect its banner.
QPushButton* bannerButton(EditWindowController& controller, const char* name) {
    OLTitleBarAccessoryViewController* banner = controller.titleBarAccessoryViewController();
    return banner ? banner->view()->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// The window with its menus in a bar of its own, shown unlocked.
void showUnlockedWithMenus(EditWindowController& controller) {
    // The main window is the bar's parent and deletes it, so the helper can drop its pointer.
    auto* bar = new QMenuBar(controller.mainWindow());
    bar->addMenu(QStringLiteral("Keyloft"));
    controller.installMenus(bar);
    controller.showWindow();
    controller.showContentView();
}

// No banner gives an empty text, so comparing with the expected wording also fails properly when
// the banner did not come up.
QString bannerText(EditWindowController& controller) {
    OLTitleBarAccessoryViewController* banner = controller.titleBarAccessoryViewController();
    return banner ? banner->titleBarLabel()->text() : QString();
}

} // namespace

// Banner types are compared as plain numbers: 3 is the getting-started banner and 1 the cloud
// sign-in one. The window has a single place for them, and whichever banner holds it stays until
// its own dismissal.
class BannerTests : public QObject {
    Q_OBJECT
private slots:
    void oneBannerAtATime() {
        MainWindowFixture db;
        SignInAfterUnlock app;
        FakeDesktopNotifier notifier;
        RecordingURLOpener opener;
        // The opener is a local of this test while the handler is shared, so the last line of the
        // test takes it out again.
        MVBundledURLHandler::sharedHandler().setOpener(&opener);
        EditWindowController controller;
        // Set before the first banner is presented, so that the notice lands in the recorder.
        controller.setNotifier(&notifier);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.showContentView();

        // Getting started first: it keeps the cloud banner and its notice out.
        controller.presentGettingStartedLinkTitleBarAccessory();
        QCOMPARE(controller.titleBarAccessoryViewController()->type(), 3u);
        QCOMPARE(bannerText(controller), QStringLiteral("New to Keyloft? Getting started tutorials are available."));
        QCOMPARE(bannerButton(controller, "bannerFirstButton")->text(), QStringLiteral("Show Tutorials"));
        QTRY_VERIFY(controller.titleBarAccessoryViewController()->view()->isVisible());
        controller.presentKeyloftCloudAuthTitleBarAccessoryViewController();
        // The notice comes with a delay, so an immediate check would pass even with one on its
        // way. The wait gives it time to turn up.
        QTest::qWait(1100);
        QCOMPARE(controller.titleBarAccessoryViewController()->type(), 3u);
        QVERIFY(notifier.posted().isEmpty());
        // The cloud banner's dismissal leaves another banner alone.
        controller.dismissKeyloftCloudTitleBarAccessoryViewController();
        QVERIFY(controller.titleBarAccessoryViewController());

        // Show Tutorials opens them and the banner stays.
        QTest::mouseClick(bannerButton(controller, "bannerFirstButton"), Qt::LeftButton);
        // This also shows that the earlier steps opened nothing, since the count runs from the
        // start of the test.
        QCOMPARE(opener.opened().size(), 1);
        QCOMPARE(opener.opened().first(),
                 MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLGettingStartedURLKey")));
        QVERIFY(controller.titleBarAccessoryViewController());

        // The view is remembered before the press, because the controller lets go of the banner at
        // once while its view lives on until it is folded. The next two checks therefore differ:
        // the first is immediate and the second polls.
        QPointer<QWidget> view = controller.titleBarAccessoryViewController()->view();
        QTest::mouseClick(bannerButton(controller, "bannerDismissButton"), Qt::LeftButton);
        QVERIFY(!controller.titleBarAccessoryViewController());
        QTRY_VERIFY(!view); // folded away and gone

        // Now the cloud banner shows, and its notice follows after a moment.
        QSignalSpy signIn(&controller, &EditWindowController::cloudSignInRequested);
        controller.presentKeyloftCloudAuthTitleBarAccessoryViewController();
        QCOMPARE(controller.titleBarAccessoryViewController()->type(), 1u);
        QCOMPARE(bannerText(controller), QStringLiteral("Sign in to Keyloft Cloud to resume automatic syncing."));
        QTRY_COMPARE(notifier.posted().size(), 1);
        // A copy is kept because its two identifiers are needed further down to answer the notice.
        const DesktopNotification notice = notifier.posted().first();
        QCOMPARE(notice.identifier, QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationIdentifier"));
        QCOMPARE(notice.title, QStringLiteral("Password Required"));
        QCOMPARE(notice.body, QStringLiteral("Sign in to Keyloft Cloud to resume automatic syncing."));
        QCOMPARE(notice.actionIdentifier,
                 QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationShowKeyloftActionIdentifier"));
        // Unfolded, then pictured.
        QTRY_COMPARE(controller.titleBarAccessoryViewController()->view()->maximumHeight(), QWIDGETSIZE_MAX);
        // The line above waits for QWIDGETSIZE_MAX, Qt's value for no height limit, which is
        // reached when the unfolding is over. An earlier picture would show a banner cut short.
        TestSupport::saveScreenshot(controller.window(), QStringLiteral("banner-cloud-sign-in.png"));
        QTest::mouseClick(bannerButton(controller, "bannerFirstButton"), Qt::LeftButton);
        // The spy counts through the rest of the test: 1 after this button, 2 after the notice's
        // action while unlocked, and still 2 after the same action while locked.
        QCOMPARE(signIn.count(), 1);
        // The getting-started dismissal leaves the cloud banner.
        controller.dismissGettingStartedBanner();
        QCOMPARE(controller.titleBarAccessoryViewController()->type(), 1u);

        // The notice's action: at once while unlocked; after the next unlock while locked. Other
        // answers are ignored.
        QVERIFY(notifier.invokeAction(notice.identifier, notice.actionIdentifier));
        QCOMPARE(signIn.count(), 2);
        // Only the delegate's flag changes here, and the same action takes the other path. The
        // lock state is thus looked up when the answer arrives, not when the notice was posted.
        app.locked = true;
        QVERIFY(notifier.invokeAction(notice.identifier, notice.actionIdentifier));
        QCOMPARE(signIn.count(), 2);
        QVERIFY(app.signInAfterLogin);
        // The delegate merely stores the flag, so it is cleared by hand; otherwise the next check
        // would see the value left by the action before.
        app.signInAfterLogin = false;
        // The application is still locked here, so an accepted answer would have set the flag
        // again. That it stays false shows the answer was ignored.
        controller.didReceiveNotificationResponse(notice.identifier, QStringLiteral("default"));
        QVERIFY(!app.signInAfterLogin);
        app.locked = false;

        // The same call that left the getting-started banner alone now removes the banner at once,
        // because the one on show is its own.
        controller.dismissKeyloftCloudTitleBarAccessoryViewController();
        QVERIFY(!controller.titleBarAccessoryViewController());
        MVBundledURLHandler::sharedHandler().setOpener(nullptr);
    }

    void noNoticeWithoutNotificationService() {
        MainWindowFixture db;
        RecordingAutolock app;
        FakeDesktopNotifier notifier;
        // Made unavailable before the controller gets it, so no moment is left in which a notice
        // could be posted.
        notifier.setAvailable(false);
        EditWindowController controller;
        controller.setNotifier(&notifier);
        controller.presentKeyloftCloudAuthTitleBarAccessoryViewController();
        // The banner does not depend on the notifier; without the service the window still tells
        // the user, and just the notice is left out.
        QVERIFY(controller.titleBarAccessoryViewController());
        QTest::qWait(1100);
        QVERIFY(notifier.posted().isEmpty());
    }

    // The rows pair a window colour with the side it must fall on. The tinted ones, such as the
    // violet f0e0ff and the blue 102060, show that a colour cast neither changes the choice nor
    // carries over into the banner.
    void bannerKeepsAPlainLook_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light grey") << QColor(0xd0, 0xd0, 0xd0) << false;
        QTest::newRow("tinted light") << QColor(0xf0, 0xe0, 0xff) << false;
        QTest::newRow("near black") << QColor(0x20, 0x20, 0x28) << true;
        QTest::newRow("dark blue") << QColor(0x10, 0x20, 0x60) << true;
    }
    void bannerKeepsAPlainLook() {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        QWidget host;
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, window);
        // The palette is in place before the view is made, so the view meets the coloured window
        // from the start.
        host.setPalette(palette);
        auto* view = new OLTitleBarAccessoryView(&host);
        using A = OLTitleBarAccessoryView::Appearance;
        QCOMPARE(view->effectiveAppearance(), dark ? A::Dark : A::Light);
        // The colour is compared with the fixed palette of the chosen appearance. On the dark blue
        // host the banner must have the Dark palette's window colour and not 102060.
        QCOMPARE(view->palette().color(QPalette::Window),
                 OLTitleBarAccessoryView::paletteForAppearance(dark ? A::Dark : A::Light).color(QPalette::Window));
    }
};

// The window's own look: the cover while minimised, the toolbar's visibility and items, and
// which menu commands a sync leaves on.
class WindowLookTests : public QObject {
    Q_OBJECT
private slots:
    void coverHidesTheMinimisedWindow() {
        MainWindowFixture db;
        RecordingAutolock app;
        MainWindowFixture::makeEntry(QStringLiteral("Bank"), MainWindowFixture::makeCategory(QStringLiteral("Work")));
        EditWindowController controller;
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.showContentView();
        controller.reloadData();

        controller.window()->setWindowState(Qt::WindowMinimized);
        // The cover may not exist before the first minimising, so the pointer is tested before it
        // is used. Afterwards it is hidden and kept, and the later checks can use it directly.
        QTRY_VERIFY(controller.blockerView() && controller.blockerView()->isVisible());
        // Nothing but the plain colour where the lists were.
        const QImage picture = controller.window()->grab().toImage();
        // The picture shows the whole window while the cover counts from its own corner, so its
        // origin is mapped to window coordinates before pixels are read.
        const QRect covered(controller.blockerView()->mapTo(controller.window(), QPoint(0, 0)),
                            controller.blockerView()->size());
        // A tiny cover could have the right colour at all three points and still hide nothing, so
        // its size is checked first.
        QVERIFY(covered.width() > 100 && covered.height() > 100);
        for (const QPoint& at :
             {covered.topLeft() + QPoint(5, 5), covered.center(), covered.bottomRight() - QPoint(5, 5)})
            QCOMPARE(picture.pixelColor(at), KeyloftColors::keyloftBlueColor());
        controller.window()->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!controller.blockerView()->isVisible());

        // Locked, the unlock screen shows and no cover is made.
        app.locked = true;
        controller.window()->setWindowState(Qt::WindowMinimized);
        // A cover that should not come cannot be waited for, so the event loop gets a short time
        // to show one before the check.
        QTest::qWait(20);
        QVERIFY(!controller.blockerView()->isVisible());
        controller.window()->setWindowState(Qt::WindowNoState);
    }

    void toolbarShownAndCustomised() {
        MainWindowFixture db;
        RecordingAutolock app;
        // The standard defaults outlive this test. A set left there would replace the default one
        // expected below, so the key is removed first, and again at the end together with the
        // setup version.
        UserDefaults::standard().removeObject(EditWindowController::ToolbarItemsKey);
        // The setup version decides which default set applies, so the same "5.0.0" is passed to
        // defaultItemIdentifiers() in the comparisons below.
        UserDefaults::standard().setValue(OLSetupVersionKey, QStringLiteral("5.0.0"));
        const QString integrity = QStringLiteral("OLToolbarIntegrityCheckItemIdentifier");
        {
            // The first controller lives in a block of its own. It is gone before the second is
            // made, so the second can have the chosen set from the stored defaults alone.
            EditWindowController controller;
            showUnlockedWithMenus(controller);
            QAction* toggle = controller.menuAction(QStringLiteral("toggleToolbarShown"));
            // Brings the texts and enabled states up to date before they are read for the first
            // time.
            controller.validateMenuItems();
            QCOMPARE(toggle->text(), QStringLiteral("Hide Toolbar"));
            QVERIFY(toggle->isEnabled());
            controller.performMenuCommand(QStringLiteral("toggleToolbarShown"));
            QVERIFY(!controller.toolbar()->toolBar()->isVisible());
            // No validateMenuItems() comes in between, so the command has to renew the text
            // itself.
            QCOMPARE(toggle->text(), QStringLiteral("Show Toolbar"));
            controller.performMenuCommand(QStringLiteral("toggleToolbarShown"));
            QVERIFY(controller.toolbar()->toolBar()->isVisible());

            // The integrity check is in no default set; customising adds it.
            QVERIFY(!controller.toolbar()->actionForIdentifier(integrity));
            controller.performMenuCommand(QStringLiteral("runToolbarCustomizationPalette"));
            ToolbarCustomizationSheet* sheet = controller.toolbarCustomizationSheet();
            QVERIFY(sheet && sheet->isVisible());
            QCOMPARE(sheet->itemIdentifiers(), ToolbarItems::defaultItemIdentifiers(QStringLiteral("5.0.0")));
            // Row -1 clears the selection, so the first addition has no row to follow.
            sheet->selectShownRow(-1);
            sheet->addItem(integrity);
            sheet->addItem(integrity); // at most once
            QCOMPARE(sheet->itemIdentifiers().count(integrity), 1);
            // Nothing was selected by hand since the selection was cleared, so this works because
            // adding an item also selects it.
            sheet->removeSelectedItem();
            QVERIFY(!sheet->itemIdentifiers().contains(integrity));
            sheet->selectShownRow(0);
            sheet->addItem(integrity); // after the first item
            QCOMPARE(sheet->itemIdentifiers().indexOf(integrity), 1);
            // The item is still selected from being added, and -1 moves it one place towards the
            // front, from index 1 to 0.
            sheet->moveSelectedItem(-1);
            QCOMPARE(sheet->itemIdentifiers().indexOf(integrity), 0);
            TestSupport::saveScreenshot(sheet, QStringLiteral("toolbar-customization.png"));
            // Accepting passes the order on to this window's toolbar and also stores it, since the
            // next window starts with it.
            sheet->accept();
            QAction* item = controller.toolbar()->actionForIdentifier(integrity);
            QVERIFY(item);
            QCOMPARE(controller.toolbar()->itemIdentifiers().first(), integrity);
            QCOMPARE(controller.toolbar()->toolBar()->actions().first(), item);
            QSignalSpy check(&controller, &EditWindowController::integrityCheckRequested);
            // The item's state is refreshed first, because trigger() on a disabled QAction does
            // nothing and the signal would not come.
            controller.validateToolbar();
            QVERIFY(item->isEnabled());
            item->trigger();
            QCOMPARE(check.count(), 1);
        }
        // The next window shows the chosen set; Use Default Set brings the default back.
        EditWindowController controller;
        controller.showWindow();
        QCOMPARE(controller.toolbar()->itemIdentifiers().first(), integrity);
        controller.runToolbarCustomizationPalette();
        // This fills the sheet with the default set; the toolbar is compared after accept(), as
        // with the set chosen before.
        controller.toolbarCustomizationSheet()->useDefaultSet();
        controller.toolbarCustomizationSheet()->accept();
        QVERIFY(!controller.toolbar()->actionForIdentifier(integrity));
        QCOMPARE(controller.toolbar()->itemIdentifiers(),
                 ToolbarItems::defaultItemIdentifiers(QStringLiteral("5.0.0")));
        UserDefaults::standard().removeObject(EditWindowController::ToolbarItemsKey);
        UserDefaults::standard().removeObject(OLSetupVersionKey);
    }

    void outsideChangesKeepTheEditorsPlace() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const DMEntryPtr bank = MainWindowFixture::makeEntry(QStringLiteral("Bank"), work);
        MainWindowFixture::addField(bank, QStringLiteral("User"), QStringLiteral("ada"));
        MainWindowFixture::addField(bank, QStringLiteral("PIN"), QStringLiteral("4711"));
        // With three attachments, a.txt and c.txt can be selected and b.txt left out, so a
        // restored selection can be told from one that took in everything.
        for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")})
            bank->addAttachment(
                MVAttachmentImport(name, QByteArrayLiteral("text"), QStringLiteral("text/plain")).makeAttachment());
        bank->save();
        EditWindowController controller;
        int typeLoads = 0;
        // The count stays 0 through showWindow() and reloadData() below and grows by one with each
        // reload from outside, as the totals of 1 and 2 further down show.
        controller.content()->setTypesLoader([&typeLoads] { ++typeLoads; });
        controller.showWindow();
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        const auto reloadFromOutside = [&] {
            // The reload is only queued by this call. Handling the events right away runs it, so
            // the checks after the lambda see the reloaded editor.
            controller.content()->reloadDataLater();
            QCoreApplication::processEvents();
        };
        const auto selectedLabels = [&] {
            // Labels are collected instead of row numbers or field pointers, as a reload may put
            // new objects and rows in their place.
            QStringList labels;
            for (const QModelIndex& index : editor->fieldsView()->selectionModel()->selectedRows())
                labels << editor->fieldsModel()->fieldAtRow(index.row())->type()->name();
            return labels;
        };

        // The row is searched by its label, so the test does not depend on the order of the
        // fields. Rows without a field or type are passed over, and -1 is left when no label
        // matches.
        int pin = -1;
        for (int row = 0; row < editor->fieldsModel()->rowCount(); ++row)
            if (const DMFieldPtr field = editor->fieldsModel()->fieldAtRow(row);
                field && field->type() && field->type()->name() == QLatin1String("PIN"))
                pin = row;
        QVERIFY(pin >= 0);
        editor->fieldsView()->selectRow(pin);
        // Checked once before the reload, so that the same result afterwards means the selection
        // was kept and not that it was wrong all along.
        QCOMPARE(selectedLabels(), QStringList{QStringLiteral("PIN")});
        reloadFromOutside();
        // Keys are compared because the reload may hold the same entry in a new object.
        QCOMPARE(controller.content()->selectedEntry()->key(), bank->key());
        QCOMPARE(selectedLabels(), QStringList{QStringLiteral("PIN")});

        QCOMPARE(typeLoads, 1); // the labels are read again first

        // The attachments tab and its selection come back.
        editor->selectTabViewItem(1);
        OLAttachmentsTabView* attachments = editor->attachmentsTab();
        // The names are sorted, so the order in which the rows are listed or selected does not
        // matter for the comparison.
        const auto selectedNames = [attachments] {
            QStringList names;
            for (const DMFileAttachmentPtr& attachment : attachments->attachmentsAtRows(attachments->selectedRows()))
                names << attachment->name();
            names.sort();
            return names;
        };
        // Holds one name for each row in row order, so the index of a name is also the row to
        // select.
        QStringList rowsOf;
        for (int row = 0; row < attachments->model()->rowCount(); ++row)
            rowsOf << attachments->model()->attachmentAt(row)->name();
        attachments->selectRows(
            {int(rowsOf.indexOf(QStringLiteral("a.txt"))), int(rowsOf.indexOf(QStringLiteral("c.txt")))});
        QCOMPARE(selectedNames(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
        reloadFromOutside();
        // Both the tab and the rows in it must survive: 1 is the attachments tab chosen before the
        // reload, and the names after it show the selection there.
        QCOMPARE(editor->selectedTabIndex(), 1);
        QCOMPARE(selectedNames(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
        QCOMPARE(typeLoads, 2);
    }

    void menusWhileASyncBlocksTheDatabase() {
        MainWindowFixture db;
        SyncAnswers app;
        app.valid = {QStringLiteral("showExport:"), QStringLiteral("showEntryInfoWindow:")};
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("Bank"), work);
        EditWindowController controller;
        showUnlockedWithMenus(controller);
        controller.reloadData();
        // With a category chosen and an entry in it, all four commands are on before the block.
        // Whatever goes off later is then the work of the block.
        controller.selectCategory(work);
        // enabled() walks through this list in order, so its result can be compared with the list
        // itself or with a part of it in the same order.
        const QStringList commands{QStringLiteral("showExport"), QStringLiteral("showEntryInfoWindow"),
                                   QStringLiteral("addEntry"), QStringLiteral("editEntry")};
        // Validates anew on each call, because the actions keep their old state until then. A
        // command without a menu action counts as off.
        const auto enabled = [&] {
            controller.validateMenuItems();
            QStringList on;
            for (const QString& command : commands)
                if (controller.menuAction(command) && controller.menuAction(command)->isEnabled())
                    on << command;
            return on;
        };
        QCOMPARE(enabled(), commands);
        // The block is set on the shared session, which outlives this test. Lifting it again keeps
        // later tests free of it and also shows that the commands come back.
        MVSession::sharedSession().setShouldBlockDatabaseOperations(true);
        QCOMPARE(enabled(), (QStringList{QStringLiteral("showExport"), QStringLiteral("showEntryInfoWindow")}));
        MVSession::sharedSession().setShouldBlockDatabaseOperations(false);
        QCOMPARE(enabled(), commands);
    }
};

// The test classes are known in this .cpp alone, so the runner gets them as plain QObject
// pointers. They have no parent, which leaves the deleting to the caller.
QObject* createWindowLookTests() {
    return new WindowLookTests;
}

QObject* createBannerTests() {
    return new BannerTests;
}

#include "tst_banners.moc"
