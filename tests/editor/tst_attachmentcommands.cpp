// The attachment commands of the entry editor over a real database: adding from files, by
// paste and by drop, the size check, removal, renaming and their undo steps.

#include "support/TestMain.h"
#include "support/AttachmentTestImages.h"
#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "platform/datamodel/MVAttachmentImport.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "support/ScriptedPrompts.h"
#include "platform/foundation/NotificationCenter.h"
#include "attachments/OLAttachmentCollectionView.h"
#include "attachments/OLAttachmentDropDestinationView.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentTableView.h"
#include "attachments/OLAttachmentWindowController.h"
#include "attachments/OLAttachmentWindowOpener.h"
#include "attachments/OLAttachmentsTabView.h"
#include "attachments/OLCompressionProgressViewController.h"
#include "editor/OLEntryViewController.h"
#include "util/OLLockingNotifications.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>
#include <sys/stat.h>

namespace {
// Shared by the helpers and the tests: init makes it and cleanup destroys it for each test and
// each row. An EditingEntry reads it and must therefore be a local of the test function, gone
// before cleanup runs.
std::unique_ptr<DataModelFixture> g_fixture;

// The entry's attachments as stored, "name" in order.
QStringList storedNames(const DMEntryPtr& entry) {
    // Queries by the entry's key instead of reading the entry's own list, so a change that was
    // made in memory but not stored shows up as a difference.
    QStringList names;
    for (const DMFileAttachmentPtr& attachment : DMFileAttachment::attachmentsForEntry(entry->key()))
        names << attachment->name();
    return names;
}

// The counterpart of storedNames, read from the model behind the attachments tab. Tests compare
// both to see that the view and the database agree after a command or an undo.
QStringList shownNames(const OLEntryViewController& editor) {
    QStringList names;
    for (const DMFileAttachmentPtr& attachment : editor.attachmentsTab()->model()->attachments())
        names << attachment->name();
    return names;
}

// An editor in editing mode over a saved entry with `count` stored attachments, shown in a window.
struct EditingEntry {
    // Needs g_fixture to exist already, since makeBankEntry saves and the last line reads the
    // session. Each picture gets its own width, 30 + i by 20, so a test can tell by the bytes or
    // the size which one it got back: "scan 2.png" is 32 wide.
    explicit EditingEntry(int count = 0) : entry(makeBankEntry()) {
        for (int i = 0; i < count; ++i)
            entry->addAttachment(
                MVAttachmentImport(QStringLiteral("scan %1.png").arg(i), pngBytes(30 + i, 20), "image/png")
                    .makeAttachment());
        entry->save();
        entry = DMEntry::entryWithKey(entry->key()); // as the main window hands it over
        editor.setEditingDelegate(&owner);
        editor.setEntry(entry);
        editor.resize(800, 600);
        editor.show();
        editor.startEditing();
        // Taken last, so that session ends caused by the saves above are left out and sessionEnds
        // starts at 0 in every test.
        endsBefore = g_fixture->session.ends;
    }
    int sessionEnds() const { return g_fixture->session.ends - endsBefore; }
    // Returns the full path. The QFile closes when it goes out of scope, so the bytes are on disk
    // once the caller has the path; writing the same name again replaces the file.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // Removes itself with all files in it when the test ends, including the named pipe one test
    // makes there.
    QTemporaryDir dir;
    OLEntryViewController editor;
    RecordingEditorOwner owner;
    DMEntryPtr entry;
    int endsBefore = 0;
};
} // namespace

class TestAttachmentCommands : public QObject {
    Q_OBJECT
private slots:
    void init() { g_fixture = std::make_unique<DataModelFixture>(); }
    void cleanup() {
        // The size limit is set through a static call, so the 1000 or 3000 a test chose would
        // otherwise still hold in the next one.
        MVAttachmentImport::setMaxAttachmentSize(0);
        QApplication::clipboard()->clear();
        g_fixture.reset();
    }

    void addFromOpenPanel() {
        EditingEntry e;
        const QString png = e.writeFile("photo.png", pngBytes(50, 40));
        const QString pdf = e.writeFile("manual.pdf", "%PDF-1.4 manual");
        // A named pipe that passes for a picture by its name. Opening a pipe for reading blocks
        // until something writes to it, so an import that went by the suffix alone would hang
        // here; the expected names below leave it out.
        QVERIFY(::mkfifo(QFile::encodeName(e.dir.filePath("pipe.png")).constData(), 0600) == 0);
        e.editor.selectTabViewItem(1);
        ScriptedPrompts prompts;
        Prompts::install(&prompts);
        prompts.addFiles({{png, e.dir.filePath("pipe.png"), pdf}, {}});
        QVERIFY(!e.editor.paperClip()->isVisibleTo(&e.editor));
        e.editor.addFieldOrAttachment(); // the Add command on the attachments tab
        QCOMPARE(shownNames(e.editor), (QStringList{"photo.png", "manual.pdf"}));
        QCOMPARE(storedNames(e.entry), (QStringList{"photo.png", "manual.pdf"}));
        // Two of the three chosen paths are usable and each added attachment counts as one change,
        // while both share the single undo step checked next. Removal counts differently, see
        // removeAndUndo.
        QCOMPARE(e.editor.numberOfChangesMade(), quint64(2));
        QCOMPARE(e.editor.undoStack()->undoText(), QString("Add Images"));
        // The new attachments are selected after the import, here rows 0 and 1 because the entry
        // had none before.
        QCOMPARE(e.editor.attachmentsTab()->selectedRows(), (QList<int>{0, 1}));
        QVERIFY(e.editor.paperClip()->isVisibleTo(&e.editor));
        QCOMPARE(e.editor.paperClip()->width(), 24);
        // Stored while editing without ending the session; the end of editing ends it once.
        QCOMPARE(e.sessionEnds(), 0);
        e.editor.stopEditing();
        QCOMPARE(e.sessionEnds(), 1);
        const QList<DMFileAttachmentPtr> stored = DMFileAttachment::attachmentsForEntry(e.entry->key());
        // The bytes are loaded explicitly before data() is read; the tests do this with each
        // record they get from a query.
        stored.first()->loadBinaryData();
        QCOMPARE(stored.first()->data(), pngBytes(50, 40));
    }

    void addOneIsUndoneAsAddImage() {
        EditingEntry e(1);
        const QString png = e.writeFile("photo.png", pngBytes(50, 40));
        // The entry already holds "scan 0.png", so this also shows that a new attachment goes to
        // the end and that undo takes away the new one only.
        e.editor.receivedDraggedFileURLs({QUrl::fromLocalFile(png)});
        QCOMPARE(e.editor.undoStack()->undoText(), QString("Add Image"));
        QCOMPARE(storedNames(e.entry), (QStringList{"scan 0.png", "photo.png"}));
        e.editor.undoStack()->undo();
        QCOMPARE(storedNames(e.entry), QStringList{"scan 0.png"});
        QCOMPARE(shownNames(e.editor), QStringList{"scan 0.png"});
        e.editor.undoStack()->redo();
        QCOMPARE(storedNames(e.entry), (QStringList{"scan 0.png", "photo.png"}));
    }

    void noUsableFileAddsNothing() {
        EditingEntry e;
        const QString text = e.writeFile("notes.txt", "plain");
        // Must come before the call that logs. Qt Test also fails the test if the announced
        // message never arrives, so this line checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, "Couldn't construct any attachments to import");
        // Two different reasons to be refused: notes.txt exists but is plain text, and no.png was
        // never written.
        e.editor.receivedDraggedFileURLs({QUrl::fromLocalFile(text), QUrl::fromLocalFile(e.dir.filePath("no.png"))});
        QVERIFY(storedNames(e.entry).isEmpty());
        QCOMPARE(e.editor.numberOfChangesMade(), quint64(0));
        // An import that adds nothing must not leave an empty step behind, or the user's next Undo
        // would seem to do nothing.
        QCOMPARE(e.editor.undoStack()->count(), 0);
    }

    void addByDrop() {
        EditingEntry e;
        const QString png = e.writeFile("dropped.png", pngBytes(20, 20));
        e.editor.selectTabViewItem(1);
        OLAttachmentDropDestinationView* drop = e.editor.attachmentsTab()->dropDestinationView();
        // A local is enough here, because the events only point at the data while they are being
        // handled. The paste test needs a heap object instead.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(png)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop, &enter);
        // In a real drag Qt sends the drop only to a widget that accepted the enter event.
        // sendEvent delivers it regardless, so the acceptance has to be checked on its own.
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop, &dropped);
        QCOMPARE(storedNames(e.entry), QStringList{"dropped.png"});
    }

    void addByPaste_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("names");
        // The content word is matched by its parts in the test: "image+pdf" starts with "image"
        // and ends with "pdf", so that row puts both formats on the clipboard at once.
        QTest::newRow("an image") << "image" << QStringList{"Pasted Image.jpg"};
        QTest::newRow("an image and a PDF") << "image+pdf" << QStringList{"Pasted Image.jpg", "Pasted PDF.pdf"};
        QTest::newRow("copied files") << "files" << QStringList{"copied.png"};
        QTest::newRow("plain text: nothing") << "text" << QStringList{};
    }

    void addByPaste() {
        QFETCH(QString, content);
        QFETCH(QStringList, names);
        EditingEntry e;
        // Made with new and not deleted here, since setMimeData hands the object over to the
        // clipboard.
        auto* data = new QMimeData;
        if (content.startsWith("image"))
            data->setImageData(QImage::fromData(pngBytes(64, 48)));
        if (content.endsWith("pdf"))
            data->setData("application/pdf", "%PDF-1.4 pasted");
        if (content == "files")
            data->setUrls({QUrl::fromLocalFile(e.writeFile("copied.png", pngBytes(10, 10)))});
        if (content == "text")
            data->setText("not an attachment");
        MVEraseboard::sharedEraseboard().pasteboard()->setMimeData(data);
        // The question whether pasting is allowed must agree with what pasting does: the plain
        // text row expects no names, so it expects false here too.
        QCOMPARE(e.editor.shouldAllowPasteOntoAttachmentsTab(), !names.isEmpty());
        e.editor.selectTabViewItem(1);
        // The paste goes through the key press in the grid and not through a direct call, so the
        // shortcut's path to the editor is covered as well.
        e.editor.attachmentsTab()->collectionView()->setFocus();
        QTest::keyClick(e.editor.attachmentsTab()->collectionView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(storedNames(e.entry), names);
        if (content.startsWith("image")) {
            const DMFileAttachmentPtr pasted = DMFileAttachment::attachmentsForEntry(e.entry->key()).first();
            QCOMPARE(pasted->mimeType(), QString("image/jpeg"));
            pasted->loadBinaryData();
            // The pasted picture was stored as JPEG, which does not keep pixels exactly, so only
            // its size is compared with the 64 by 48 original.
            QCOMPARE(QImage::fromData(pasted->data(), "JPEG").size(), QSize(64, 48));
        }
    }

    void copiedAttachmentsPasteEveryOne() {
        // Two pictures and a PDF copied from one entry arrive whole in another, each kind counted.
        EditingEntry source(2);
        source.entry->addAttachment(
            MVAttachmentImport(QStringLiteral("doc.pdf"), "%PDF-1.4 copied", "application/pdf").makeAttachment());
        source.entry->save();
        // The editor still has the entry it was given before the PDF was added, so it gets a
        // freshly fetched one; otherwise row 2 selected below might not be there.
        source.editor.setEntry(DMEntry::entryWithKey(source.entry->key()));
        source.editor.selectTabViewItem(1);
        source.editor.attachmentsTab()->selectRows({0, 1, 2});
        source.editor.copyAttachments();
        // Other applications still see one picture and the PDF.
        const QMimeData* copied = MVEraseboard::sharedEraseboard().pasteboard()->mimeData();
        QVERIFY(copied->hasImage());
        QCOMPARE(copied->data("application/pdf"), QByteArray("%PDF-1.4 copied"));
        EditingEntry target;
        target.editor.selectTabViewItem(1);
        target.editor.attemptedToPasteOnAttachmentsTab();
        // Plain clipboard formats carry just one picture, so the second can only arrive through
        // data the application adds for itself. The numbers run separately for each kind: the
        // second picture becomes "Pasted Image 1.jpg", while the first PDF stays without a number.
        QCOMPARE(storedNames(target.entry), (QStringList{"Pasted Image.jpg", "Pasted Image 1.jpg", "Pasted PDF.pdf"}));
    }

    void tooLargeFiles_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("withSmallFile");
        QTest::addColumn<QStringList>("names");
        using Choice = OLEntryViewController::CompressChoice;
        QTest::newRow("Exclude: the others") << int(Choice::Exclude) << true << QStringList{"small.png"};
        // With small.png missing from the list, excluding the large file leaves nothing to import,
        // and that must end as quietly as Cancel.
        QTest::newRow("Exclude when all are too large: nothing") << int(Choice::Exclude) << false << QStringList{};
        QTest::newRow("Cancel: nothing") << int(Choice::Cancel) << true << QStringList{};
    }

    void tooLargeFiles() {
        QFETCH(int, choice);
        QFETCH(bool, withSmallFile);
        QFETCH(QStringList, names);
        EditingEntry e;
        // large.pdf has 8 + 2000 = 2008 bytes and is over this limit, which the alert shows as 1
        // kB.
        MVAttachmentImport::setMaxAttachmentSize(1000);
        QList<QUrl> urls{QUrl::fromLocalFile(e.writeFile("large.pdf", "%PDF-1.4" + QByteArray(2000, 'x')))};
        if (withSmallFile)
            urls << QUrl::fromLocalFile(e.writeFile("small.png", pngBytes(4, 4)));
        ScriptedPrompts prompts({choice}); // the alert's buttons follow the choices' order
        Prompts::install(&prompts);
        e.editor.receivedDraggedFileURLs(urls);
        QCOMPARE(prompts.answeredTitles(), QStringList{"Compress Images?"});
        QCOMPARE(prompts.answeredAlerts().constFirst().description(),
                 QString("Some files being imported are larger than the maximum file size of 1 kB. "
                         "Please choose whether Keyloft should compress these files, exclude them from "
                         "import, or cancel import."));
        QCoreApplication::processEvents(); // the answer comes from the event loop
        // In the rows that expect nothing this comparison holds from the start, so it would pass
        // before the answer was handled; the pass of the event loop above lets the answer take
        // effect first.
        QTRY_COMPARE(storedNames(e.entry), names);
    }

    void compressAddsWhatFits() {
        EditingEntry e;
        // Both files are over the limit: a 400 by 300 bitmap takes 15,000 bytes even at one bit a
        // pixel, and the PDF has 8 + 4000 = 4008.
        MVAttachmentImport::setMaxAttachmentSize(3000);
        const QByteArray bmp = bmpBytes(400, 300);
        const QList<QUrl> urls{QUrl::fromLocalFile(e.writeFile("big.bmp", bmp)),
                               QUrl::fromLocalFile(e.writeFile("big.pdf", "%PDF-1.4" + QByteArray(4000, 'x')))};
        ScriptedPrompts prompts({int(OLEntryViewController::CompressChoice::Compress)});
        Prompts::install(&prompts);
        e.editor.receivedDraggedFileURLs(urls);
        // The image is compressed away from the interface under the progress sheet; the PDF
        // cannot be and is left out once the user presses Done.
        OLCompressionProgressViewController* sheet = nullptr;
        // The sheet appears only after the alert's answer has been handled, so the search, with
        // its assignment, is repeated until it finds one.
        QTRY_VERIFY((sheet = e.editor.findChild<OLCompressionProgressViewController*>()));
        QTRY_COMPARE(sheet->actionButtonText(), QString("Done"));
        // A file that fails still counts as processed: both are done, 2/2, and the PDF is the one
        // error.
        QCOMPARE(sheet->totalProgressText(), QString("2/2 images processed"));
        QCOMPARE(sheet->totalErrorsText(), QString("(1 errors)"));
        // Compressed results wait for Done. Until then nothing may be written, not even the
        // picture that already fits.
        QVERIFY(storedNames(e.entry).isEmpty());
        sheet->doneButtonPressed();
        // The suffix follows the new format, so big.bmp is stored as big.jpg.
        QTRY_COMPARE(storedNames(e.entry), QStringList{"big.jpg"});
    }

    void removeAndUndo() {
        EditingEntry e(3);
        e.editor.selectTabViewItem(1);
        OLAttachmentsTabView* tab = e.editor.attachmentsTab();
        tab->selectRows({0, 1, 2});
        QVERIFY(e.editor.canRemoveFieldOrAttachments());
        e.editor.removeFieldOrAttachments(); // the Remove command on the attachments tab
        // Removing three attachments at once is one change, whereas adding two counted as two.
        QCOMPARE(e.editor.numberOfChangesMade(), quint64(1));
        QVERIFY(storedNames(e.entry).isEmpty());
        QVERIFY(shownNames(e.editor).isEmpty());
        QVERIFY(!e.entry->hasAttachments());
        QVERIFY(!e.editor.paperClip()->isVisibleTo(&e.editor));
        QCOMPARE(e.editor.undoStack()->undoText(), QString("Remove Images"));
        e.editor.undoStack()->undo();
        const QStringList all{"scan 0.png", "scan 1.png", "scan 2.png"};
        QCOMPARE(storedNames(e.entry), all);
        QCOMPARE(shownNames(e.editor), all);
        QVERIFY(e.editor.paperClip()->isVisibleTo(&e.editor));
        // Stored again with their bytes.
        const QList<DMFileAttachmentPtr> stored = DMFileAttachment::attachmentsForEntry(e.entry->key());
        stored.at(2)->loadBinaryData();
        // Row 2 was made 30 + 2 = 32 wide, so equal bytes show that undo brought back the right
        // content and not just the name.
        QCOMPARE(stored.at(2)->data(), pngBytes(32, 20));
        // Undone removal can be redone.
        e.editor.undoStack()->redo();
        QVERIFY(storedNames(e.entry).isEmpty());
    }

    void removeFromTheMiddleKeepsOrder() {
        EditingEntry e(3);
        e.editor.selectTabViewItem(1);
        OLAttachmentsTabView* tab = e.editor.attachmentsTab();
        tab->selectRows({1});
        // Removing the middle one tests the position: an undo that merely appended would give scan
        // 0, scan 2, scan 1.
        e.editor.removeAttachments();
        QCOMPARE(storedNames(e.entry), (QStringList{"scan 0.png", "scan 2.png"}));
        QCOMPARE(e.editor.undoStack()->undoText(), QString("Remove Image"));
        e.editor.undoStack()->undo();
        QCOMPARE(storedNames(e.entry), (QStringList{"scan 0.png", "scan 1.png", "scan 2.png"}));
        e.editor.stopEditing();
        const DMEntryPtr fresh = DMEntry::entryWithKey(e.entry->key());
        // A newly fetched entry is loaded so that the positions come from the database and not
        // from the lists the editor kept while undoing.
        fresh->load();
        QCOMPARE(fresh->attachments().size(), 3);
        // Stored positions must run 0, 1, 2 again, with no gap and no number used twice after the
        // removal and its undo.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(fresh->attachments().at(i)->idx(), i);
    }

    void contextClickActsOnTheClickedItemOnly() {
        EditingEntry e(3);
        e.editor.selectTabViewItem(1);
        OLAttachmentsTabView* tab = e.editor.attachmentsTab();
        tab->selectRows({0, 2});
        // Stands for a context click on row 1 while rows 0 and 2 are selected. The clicked row
        // wins, so "scan 1.png" goes and the selection stays.
        tab->collectionView()->setClickedIndex(1);
        e.editor.removeAttachments();
        QCOMPARE(storedNames(e.entry), (QStringList{"scan 0.png", "scan 2.png"}));
        // The clicked row is forgotten once the command has run; if it were kept, a later command
        // from the keyboard would act on it instead of the selection.
        QCOMPARE(tab->collectionView()->clickedIndex(), int(OLAttachmentCollectionView::NotFound));
    }

    void removingNeedsEditing() {
        EditingEntry e(2);
        e.editor.stopEditing();
        e.editor.selectTabViewItem(1);
        e.editor.attachmentsTab()->selectRows({0});
        QVERIFY(!e.editor.canRemoveFieldOrAttachments());
        // Called although the check above said no: the command has to refuse by itself as well,
        // because a caller may not have asked first.
        e.editor.removeAttachments();
        QCOMPARE(storedNames(e.entry).size(), 2);
    }

    void rename() {
        EditingEntry e(2);
        e.editor.selectTabViewItem(1);
        OLAttachmentListModel* model = e.editor.attachmentsTab()->model();
        QVERIFY(model->flags(model->index(1, 0)).testFlag(Qt::ItemIsEditable));
        // Renaming goes through the model's setData, the call an item view makes when its inline
        // editor is finished, and it is stored at once.
        QVERIFY(model->setData(model->index(1, 0), "receipt.png"));
        QCOMPARE(storedNames(e.entry), (QStringList{"scan 0.png", "receipt.png"}));
        QCOMPARE(e.editor.undoStack()->undoText(), QString("Change Image Name"));
        // An empty name is never taken.
        QVERIFY(!model->setData(model->index(1, 0), ""));
        // Still the one step from the rename before: a refused name must not push an undo step.
        QCOMPARE(e.editor.undoStack()->count(), 1);
        e.editor.undoStack()->undo();
        QCOMPARE(storedNames(e.entry), (QStringList{"scan 0.png", "scan 1.png"}));
        // Undo has to reach the model too, or the view would go on showing "receipt.png" after the
        // database has the old name.
        QCOMPARE(model->index(1, 0).data().toString(), QString("scan 1.png"));
        e.editor.undoStack()->redo();
        QCOMPARE(storedNames(e.entry), (QStringList{"scan 0.png", "receipt.png"}));
        // Outside editing the names cannot be changed.
        e.editor.stopEditing();
        QVERIFY(!model->flags(model->index(1, 0)).testFlag(Qt::ItemIsEditable));
        // setData can be called whatever the flags say, so it needs its own refusal outside
        // editing.
        QVERIFY(!model->setData(model->index(1, 0), "other.png"));
    }

    void menuTitlesPerTab() {
        EditingEntry e(1);
        e.editor.selectTabViewItem(0);
        QCOMPARE(e.editor.addFieldOrAttachmentTitle(), QString("Add Field"));
        QCOMPARE(e.editor.removeFieldOrAttachmentsTitle(), QString("Remove Field"));
        e.editor.selectTabViewItem(1);
        // The commands say Attachment here, while the undo texts in the other tests say Image,
        // even when a PDF is among the files added.
        QCOMPARE(e.editor.addFieldOrAttachmentTitle(), QString("Add Attachment"));
        QCOMPARE(e.editor.removeFieldOrAttachmentsTitle(), QString("Remove Attachment"));
        // Remove on the attachments tab wants an attachment to act on.
        e.editor.attachmentsTab()->selectRows({});
        QVERIFY(!e.editor.canRemoveFieldOrAttachments());
        e.editor.attachmentsTab()->selectRows({0});
        QVERIFY(e.editor.canRemoveFieldOrAttachments());
    }

    void copyNeedsASelection() {
        EditingEntry e(2);
        e.editor.selectTabViewItem(1);
        OLAttachmentsTabView* tab = e.editor.attachmentsTab();
        tab->selectRows({});
        QVERIFY(!e.editor.shouldAllowCopyOnAttachmentsTab());
        // The grid and the table below are two views of the same tab, and each answers for its own
        // Copy menu item, so one is asked without a selection and the other with one.
        QVERIFY(!tab->collectionView()->validateMenuItem("copy"));
        tab->selectRows({1});
        QVERIFY(e.editor.shouldAllowCopyOnAttachmentsTab());
        QVERIFY(tab->tableView()->validateMenuItem("copy"));
        tab->collectionView()->setFocus();
        QTest::keyClick(tab->collectionView(), Qt::Key_C, Qt::ControlModifier);
        const QImage copied = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
        // Picture 1 was made 30 + 1 = 31 wide, so the size shows that the selected row was copied
        // and not the first.
        QCOMPARE(copied.size(), QSize(31, 20));
    }

    void gridSelectionAndKeyboard() {
        EditingEntry e(3);
        e.editor.selectTabViewItem(1);
        OLAttachmentsTabView* tab = e.editor.attachmentsTab();
        QSignalSpy windows(&e.editor, &OLEntryViewController::attachmentWindowsRequested);
        OLAttachmentCollectionView* grid = tab->collectionView();
        // Clicks are aimed at item rectangles, which are dependable only once the window is shown
        // and the grid laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&e.editor));
        // A click selects, Control adds to the selection.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(2, 0)).center());
        QCOMPARE(tab->selectedRows(), (QList<int>{0, 2}));
        QTest::keyClick(grid, Qt::Key_Right);
        // With several items selected an arrow key must leave the selection alone, and the Return
        // that follows relies on both still being selected.
        QCOMPARE(tab->selectedRows(), (QList<int>{0, 2}));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(windows.count(), 1);
        // One signal carries both attachments; it is not sent once for each.
        QCOMPARE(windows.first().first().value<QList<DMFileAttachmentPtr>>().size(), 2);
        // Each opens in a viewer window of its own, which the lock closes.
        QCOMPARE(e.editor.attachmentWindows()->windowControllers().size(), 2);
        // Only the first 10 characters are compared, exactly the length of "scan 2.png", so
        // whatever follows the name in the title is not checked.
        QCOMPARE(e.editor.attachmentWindows()->windowControllers().last()->window()->windowTitle().left(10),
                 QString("scan 2.png"));
        NotificationCenter::defaultCenter().post(OLApplicationWillLockNotification);
        // The list may empty only after the event loop has run, so the check is repeated instead
        // of made once.
        QTRY_COMPARE(e.editor.attachmentWindows()->windowControllers().size(), 0);
        // Nothing selected: Return opens nothing.
        tab->selectRows({});
        QTest::keyClick(grid, Qt::Key_Return);
        // The count is still 1 from the first Return, so no signal with an empty list was sent.
        QCOMPARE(windows.count(), 1);
        // A double click on an item outside the selection opens that one.
        tab->selectRows({0});
        // Row 0 is selected but row 1 is double-clicked, so the clicked item must be the one
        // opened; opening the old selection would give "scan 0.png".
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        QCOMPARE(windows.count(), 2);
        QCOMPARE(windows.last().first().value<QList<DMFileAttachmentPtr>>().first()->name(), QString("scan 1.png"));
    }
};

// The test class is defined in a .cpp file, so the moc output has to be included below, after the
// class, or its meta-object would be missing when linking.
KEYLOFT_TEST_MAIN(TestAttachmentCommands)

#include "tst_attachmentcommands.moc"
