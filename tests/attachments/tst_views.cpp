/*
 * Exercises the attachments tab as a user would, with keys, context clicks, renaming and drops
 * sent to real widgets. Grid and list share one model and one owner, so many checks run on both
 * and expect the same answer. The recording delegates note the calls that reach the owner, which
 * separates what a view passes on from what it handles itself. Tests that need focus or item
 * positions first wait until the window is exposed, and the last test works on the model alone to
 * follow thumbnails as they load.
 */
#include "AttachmentsTests.h"

#include "support/AttachmentTestImages.h"
#include "support/DataModelFixture.h"
#include "platform/datamodel/MVAttachmentImport.h"
#include "attachments/OLAttachmentCollectionView.h"
#include "attachments/OLAttachmentDropDestinationView.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentNameTextField.h"
#include "attachments/OLAttachmentTableView.h"
#include "attachments/OLAttachmentViewDelegate.h"
#include "attachments/OLAttachmentsTabView.h"
#include "attachments/OLEntryViewAttachmentDragging.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
std::unique_ptr<DataModelFixture> g_fixture;

// Stands in for the tab's owner. Commands are noted as words in order of arrival, and the flags
// are the answers it gives when a view asks what is allowed.
struct RecordingViewDelegate : OLAttachmentViewDelegate {
    void showAttachments() override { calls << "show"; }
    void copyAttachments() override { calls << "copy"; }
    void attemptedToPasteOnAttachmentsTab() override { calls << "paste"; }
    bool shouldAllowCopyOnAttachmentsTab() const override { return allowCopy; }
    bool shouldAllowPasteOntoAttachmentsTab() const override { return allowPaste; }
    bool isEntryViewController() const override { return entryEditor; }
    QStringList calls;
    bool allowCopy = false;
    bool allowPaste = false;
    bool entryEditor = true;
};

// Keeps one list per call, so one drop of two files differs from two drops of one file.
struct RecordingDragging : OLEntryViewAttachmentDragging {
    void receivedDraggedFileURLs(const QList<QUrl>& urls) override { received << urls; }
    QList<QList<QUrl>> received;
};

// Numbering starts at 0, so row 1 holds "image 1.png"; emptiedNameStaysInEditing relies on that.
QList<DMFileAttachmentPtr> someAttachments(int count) {
    QList<DMFileAttachmentPtr> attachments;
    for (int i = 0; i < count; ++i)
        attachments << MVAttachmentImport(QStringLiteral("image %1.png").arg(i), pngBytes(40, 30), "image/png")
                           .makeAttachment();
    return attachments;
}

// A shown tab with `count` attachments and a recording owner.
struct ShownTab {
    explicit ShownTab(int count) {
        tab.model()->setAttachments(someAttachments(count));
        tab.collectionView()->setViewDelegate(&owner);
        tab.tableView()->setViewDelegate(&owner);
        tab.resize(700, 500);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
    }
    OLAttachmentsTabView tab;
    RecordingViewDelegate owner;
};
} // namespace

void TestAttachmentViews::init() {
    g_fixture = std::make_unique<DataModelFixture>();
}

void TestAttachmentViews::cleanup() {
    g_fixture.reset();
}

void TestAttachmentViews::keys_data() {
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("call");
    // Seven keys on two views make 14 rows. An empty call means that nothing may reach the owner.
    // Keys and modifiers travel as int and are turned back into Qt types in keys().
    for (bool grid : {true, false}) {
        const char* view = grid ? "grid" : "list";
        QTest::addRow("%s: Return opens", view) << grid << int(Qt::Key_Return) << 0 << "show";
        QTest::addRow("%s: Copy", view) << grid << int(Qt::Key_C) << int(Qt::ControlModifier) << "copy";
        QTest::addRow("%s: Paste", view) << grid << int(Qt::Key_V) << int(Qt::ControlModifier) << "paste";
        QTest::addRow("%s: an arrow does nothing", view) << grid << int(Qt::Key_Right) << 0 << "";
        QTest::addRow("%s: down does nothing", view) << grid << int(Qt::Key_Down) << 0 << "";
        QTest::addRow("%s: a letter does nothing", view) << grid << int(Qt::Key_A) << 0 << "";
        QTest::addRow("%s: select all does nothing", view) << grid << int(Qt::Key_A) << int(Qt::ControlModifier) << "";
    }
}

void TestAttachmentViews::keys() {
    QFETCH(bool, grid);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, call);
    ShownTab shown(4);
    OLAttachmentsTabView& tab = shown.tab;
    tab.toggleAttachmentThumbnailView(grid ? OLAttachmentsTabView::GridSegment : OLAttachmentsTabView::ListSegment);
    QAbstractItemView* view = tab.shownView();
    // Both branches of the conditional need one common pointer type, hence the cast of the grid to
    // the base class.
    QCOMPARE(view, grid ? static_cast<QAbstractItemView*>(tab.collectionView()) : tab.tableView());
    // Row 1 of 4 has a neighbour on each side, so a key that moved the current item or widened the
    // selection would show in the checks below.
    tab.selectRows({1});
    view->setFocus();
    QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Comparing the whole list also catches a command sent twice. The owner's allow flags are
    // false here, yet copy and paste have to arrive: the flags decide about menu items, not about
    // these keys.
    QCOMPARE(shown.owner.calls, call.isEmpty() ? QStringList() : QStringList{call});
    // Neither the selection nor the current item moved.
    QCOMPARE(tab.selectedRows(), QList<int>{1});
    QCOMPARE(view->currentIndex().row(), 1);
}

void TestAttachmentViews::menuValidation_data() {
    QTest::addColumn<bool>("entryEditor");
    QTest::addColumn<bool>("allowCopy");
    QTest::addColumn<bool>("allowPaste");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("paste");
    QTest::newRow("the entry editor decides: no") << true << false << false << false << false;
    QTest::newRow("the entry editor decides: copy only") << true << true << false << true << false;
    // The flags count only when the owner is the entry editor. Here both are false and both
    // commands are still enabled.
    QTest::newRow("another owner: always") << false << false << false << true << true;
}

void TestAttachmentViews::menuValidation() {
    QFETCH(bool, entryEditor);
    QFETCH(bool, allowCopy);
    QFETCH(bool, allowPaste);
    QFETCH(bool, copy);
    QFETCH(bool, paste);
    RecordingViewDelegate owner;
    owner.entryEditor = entryEditor;
    owner.allowCopy = allowCopy;
    owner.allowPaste = allowPaste;
    OLAttachmentCollectionView grid;
    OLAttachmentTableView list;
    grid.setViewDelegate(&owner);
    list.setViewDelegate(&owner);
    QCOMPARE(grid.validateMenuItem("copy"), copy);
    QCOMPARE(grid.validateMenuItem("paste"), paste);
    QCOMPARE(list.validateMenuItem("copy"), copy);
    QCOMPARE(list.validateMenuItem("paste"), paste);
    // Commands other than copy and paste do not depend on the owner's flags.
    QVERIFY(grid.validateMenuItem("selectAll"));
    // With no delegate set there is nobody to ask, and both commands stay enabled.
    OLAttachmentCollectionView alone;
    QVERIFY(alone.validateMenuItem("copy") && alone.validateMenuItem("paste"));
}

void TestAttachmentViews::gridRowsStartAtTheLeftInset() {
    ShownTab shown(3);
    OLAttachmentCollectionView* grid = shown.tab.collectionView();
    const QRect first = grid->visualRect(shown.tab.model()->index(0, 0));
    const QRect second = grid->visualRect(shown.tab.model()->index(1, 0));
    const QRect third = grid->visualRect(shown.tab.model()->index(2, 0));
    // Three items take 3 * 203 = 609 of the tab's 700, so they share one row.
    QCOMPARE(first.size(), QSize(203, 203));
    QCOMPARE(first.left(), 0);
    QCOMPARE(second.left(), first.left() + 203); // 0 points apart
    QCOMPARE(third.left(), second.left() + 203);
    QCOMPARE(second.top(), first.top());
    // The inset lies outside the items' area.
    QCOMPARE(grid->viewport()->geometry().left() - grid->contentsRect().left(), 10);
}

void TestAttachmentViews::contextClickSetsClickedIndex() {
    ShownTab shown(3);
    OLAttachmentCollectionView* grid = shown.tab.collectionView();
    QSignalSpy menus(grid, &OLAttachmentCollectionView::contextMenuRequested);
    const QRect second = grid->visualRect(shown.tab.model()->index(1, 0));
    // The event goes to the viewport, so its position uses the same coordinates as visualRect.
    QContextMenuEvent onItem(QContextMenuEvent::Mouse, second.center(), grid->viewport()->mapToGlobal(second.center()));
    QApplication::sendEvent(grid->viewport(), &onItem);
    QCOMPARE(grid->clickedIndex(), 1);
    QCOMPARE(menus.count(), 1);
    grid->toggleBorderForClickedItem(true);
    QVERIFY(grid->clickedItemHasBorder());
    grid->toggleBorderForClickedItem(false);
    QVERIFY(!grid->clickedItemHasBorder());
    // Below the last row: no item, and no border to draw.
    const QPoint empty(second.center().x(), second.bottom() + 50);
    QContextMenuEvent between(QContextMenuEvent::Mouse, empty, grid->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(grid->viewport(), &between);
    QCOMPARE(grid->clickedIndex(), int(OLAttachmentCollectionView::NotFound));
    // With no clicked item the request to draw a border has to be ignored. Otherwise a border
    // could stay on the item clicked before.
    grid->toggleBorderForClickedItem(true);
    QVERIFY(!grid->clickedItemHasBorder());
    // A context click outside the selection makes the commands act on that item alone.
    shown.tab.selectRows({0, 2});
    grid->setClickedIndex(1);
    QCOMPARE(shown.tab.attachmentSet(), QList<int>{1});
    // Row 2 is part of the selection, so the commands act on all of it again.
    grid->setClickedIndex(2);
    QCOMPARE(shown.tab.attachmentSet(), (QList<int>{0, 2}));
}

void TestAttachmentViews::switchingViewsKeepsSelection() {
    ShownTab shown(4);
    OLAttachmentsTabView& tab = shown.tab;
    QVERIFY(tab.isGridShown());
    tab.selectRows({1, 3});
    // This switch goes through the control, as a user's click does, and the one below calls the
    // function directly. Between them they cover both directions, and the selection has to be
    // carried over each time.
    tab.viewModeControl()->setCurrentIndex(OLAttachmentsTabView::ListSegment);
    QVERIFY(!tab.isGridShown());
    QVERIFY(tab.collectionView()->isHidden());
    QVERIFY(tab.tableView()->isVisible());
    QCOMPARE(tab.selectedRows(), (QList<int>{1, 3}));
    tab.selectRows({0});
    tab.toggleAttachmentThumbnailView(OLAttachmentsTabView::GridSegment);
    QVERIFY(tab.isGridShown() && tab.tableView()->isHidden());
    QCOMPARE(tab.selectedRows(), QList<int>{0});
}

void TestAttachmentViews::nameFieldSelectsBaseName_data() {
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    for (bool grid : {true, false}) {
        const char* view = grid ? "grid" : "list";
        // The letters "pdf" also begin the base name, so a field that looked for the extension's
        // text from the front would select the wrong part.
        QTest::addRow("%s: base name", view) << grid << "pdf report.pdf"
                                             << "pdf report";
        QTest::addRow("%s: no extension: all of it", view) << grid << "README"
                                                           << "README";
    }
}

void TestAttachmentViews::nameFieldSelectsBaseName() {
    QFETCH(bool, grid);
    QFETCH(QString, name);
    QFETCH(QString, selected);
    QWidget window;
    // Holds the focus first, so that giving it to the name field is a real change of focus.
    QLineEdit other(&window);
    OLAttachmentNameTextField* field =
        grid ? static_cast<OLAttachmentNameTextField*>(new OLAttachmentNameCollectionViewTextField(&window))
             : new OLAttachmentNameTableViewTextField(&window);
    field->move(0, 40);
    field->setText(name);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other.setFocus();
    field->setFocus(Qt::OtherFocusReason); // a field taking the focus selects all of its text first
    field->selectAll();
    // The field narrows the selection to the base name after the focus code has selected
    // everything, so the result has to be awaited.
    QTRY_COMPARE(field->selectedText(), selected);
    if (grid) {
        // 0.1 s later; then the selection stays.
        QTest::qWait(150);
        QCOMPARE(field->selectedText(), selected);
    }
}

void TestAttachmentViews::emptiedNameStaysInEditing() {
    ShownTab shown(2);
    OLAttachmentsTabView& tab = shown.tab;
    // The list opens an editor only for items the model reports as editable.
    tab.model()->setEditable(true);
    tab.toggleAttachmentThumbnailView(OLAttachmentsTabView::ListSegment);
    OLAttachmentTableView* list = tab.tableView();
    const QModelIndex index = tab.model()->index(1, OLAttachmentListModel::NameColumn);
    list->setCurrentIndex(index);
    list->edit(index);
    // The editor is created by edit() as a descendant of the list, so it can be found there by its
    // type.
    auto* field = list->findChild<OLAttachmentNameTextField*>();
    QVERIFY(field);
    QTRY_VERIFY(field->hasFocus());
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString());
    QTest::keyClick(field, Qt::Key_Return);
    // The typing is undone and the field stays open.
    QCOMPARE(field->text(), QString("image 1.png"));
    // The same pointer shows that the editor stayed open and was not closed and replaced by a new
    // one.
    QCOMPARE(list->findChild<OLAttachmentNameTextField*>(), field);
    QVERIFY(field->isVisible());
    // The empty name must not have reached the attachment, even for a moment that the restored
    // text would hide.
    QCOMPARE(tab.model()->attachmentAt(1)->name(), QString("image 1.png"));
    // A real name is taken.
    field->setText("renamed.png");
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(tab.model()->attachmentAt(1)->name(), QString("renamed.png"));
}

void TestAttachmentViews::dropAcceptsOnlySupportedFiles_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("an image and a PDF") << QStringList{"a.png", "b.pdf"} << true;
    QTest::newRow("one unsupported refuses all") << QStringList{"a.png", "notes.txt"} << false;
    QTest::newRow("no files") << QStringList{} << false;
}

void TestAttachmentViews::dropAcceptsOnlySupportedFiles() {
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const QString& name : names) {
        // The files exist but are empty, so the view has to accept them without finding valid
        // image or PDF data inside.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        urls << QUrl::fromLocalFile(file.fileName());
    }
    OLAttachmentDropDestinationView view;
    RecordingDragging owner;
    view.setDraggingDelegate(&owner);
    view.resize(200, 200);
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // The source offers both copy and move. Answering with move would allow it to remove the
    // user's original file after the drop.
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
    // A source that only moves is refused.
    QDragEnterEvent moveOnly(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &moveOnly);
    QVERIFY(!moveOnly.isAccepted());
    if (!accepted)
        return;
    // Qt delivers a drop only after an accepted drag, so the refused rows stop before this point.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    // One call with both files in their given order is expected.
    QCOMPARE(owner.received, QList<QList<QUrl>>{urls});
}

void TestAttachmentViews::thumbnailArrivesWithoutReset() {
    auto entry = DMEntryPtr::create();
    entry->setName("Scans");
    const DMFileAttachmentPtr withThumbnail =
        MVAttachmentImport("page.png", pngBytes(60, 40), "image/png").makeAttachment();
    // Created directly, not through MVAttachmentImport, so no thumbnail is made for it and the
    // model has to report it as unavailable.
    const DMFileAttachmentPtr without = DMFileAttachmentPtr::create("notes.pdf", "%PDF-1.4", "application/pdf");
    entry->addAttachment(withThumbnail);
    entry->addAttachment(without);
    entry->save();
    // As read back: no thumbnails loaded yet.
    const QList<DMFileAttachmentPtr> stored = DMFileAttachment::attachmentsForEntry(entry->key());
    QCOMPARE(stored.size(), 2);
    OLAttachmentListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setAttachments(stored);
    // Setting the attachments resets the model once by design. That reset is cleared so that only
    // later ones count.
    resets.clear();
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const auto state = [&model](int row) {
        return model.index(row, 0).data(OLAttachmentListModel::ThumbnailStateRole).toInt();
    };
    // No events have been processed since the attachments were set, so both rows must still be
    // loading. A thumbnail fetched inside setAttachments would fail here.
    QCOMPARE(state(0), int(OLAttachmentListModel::ThumbnailLoading));
    QCOMPARE(state(1), int(OLAttachmentListModel::ThumbnailLoading));
    QTRY_COMPARE(state(0), int(OLAttachmentListModel::ThumbnailLoaded));
    QCOMPARE(state(1), int(OLAttachmentListModel::ThumbnailUnavailable));
    // One change for each row, including the row without a thumbnail, whose view would otherwise
    // go on showing it as loading.
    QCOMPARE(changes.count(), 2);
    // A reset would make attached views drop their selection and close an open name editor, so
    // thumbnails have to arrive as plain data changes.
    QCOMPARE(resets.count(), 0);
    QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}
