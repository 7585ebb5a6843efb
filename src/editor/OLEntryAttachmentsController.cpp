// The attachments tab of the entry editor: adding from the open panel, by drop and by paste
// (with the size check), removing, renaming and copying attachments, with their undo steps.

#include "editor/OLEntryAttachmentsController.h"

#include "editor/OLEntryAttachmentsPasteboard.h"
#include "editor/OLEntryViewController.h"

#include "platform/datamodel/DMSession.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/ui/Prompts.h"
#include "attachments/OLAttachmentCollectionView.h"
#include "attachments/OLAttachmentCompressionRun.h"
#include "attachments/OLAttachmentDropDestinationView.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentRules.h"
#include "attachments/OLAttachmentExporter.h"
#include "attachments/OLAttachmentTableView.h"
#include "attachments/OLAttachmentWindowOpener.h"
#include "attachments/OLAttachmentsTabView.h"

#include <QApplication>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

namespace {
constexpr int AttachmentsTabIndex = 1;
constexpr int PaperClipWidth = 24;
} // namespace

// The view is both the QObject parent and the reference used throughout, so the view has to
// outlive this controller.
OLEntryAttachmentsController::OLEntryAttachmentsController(OLEntryViewController& view)
    : QObject(&view), m_view(view) {}

// Has to run before the other methods, which use the tab, the window opener and the paper clip
// without a null check. The controller makes itself the delegate of the model and the views here,
// so drops, clicks and renames come back to it.
QWidget* OLEntryAttachmentsController::buildAttachmentsTab() {
    m_attachmentsTab = new OLAttachmentsTabView(m_view.tabView());
    m_attachmentWindows = new OLAttachmentWindowOpener(this);
    m_attachmentsTab->setObjectName(AttachmentsTabItemIdentifier);
    m_attachmentsTab->model()->setViewDelegate(this);
    m_attachmentsTab->collectionView()->setViewDelegate(this);
    m_attachmentsTab->collectionView()->setAttachmentDelegate(this);
    m_attachmentsTab->tableView()->setViewDelegate(this);
    m_attachmentsTab->dropDestinationView()->setDraggingDelegate(this);
    connect(m_attachmentsTab->tableView(), &OLAttachmentTableView::doubleClickedRow, this,
            &OLEntryAttachmentsController::doubleClickedAttachment);
    connect(m_attachmentsTab->collectionView(), &OLAttachmentCollectionView::contextMenuRequested, this,
            &OLEntryAttachmentsController::showAttachmentsContextMenu);
    connect(m_attachmentsTab->tableView(), &OLAttachmentTableView::contextMenuRequested, this,
            &OLEntryAttachmentsController::showAttachmentsContextMenu);
    // The paper clip, U+1F4CE, lies beyond the 16 bits of one QChar and is put together from its
    // surrogate pair: 0xF4CE above 0x10000 splits into 0xD83D and 0xDCCE.
    m_paperClip = new QLabel(QString(QChar(0xD83D)) + QChar(0xDCCE), &m_view);
    m_paperClip->setObjectName(QStringLiteral("paperClip"));
    m_paperClip->setAlignment(Qt::AlignCenter);
    m_paperClip->setToolTip(tr("Has attachments"));
    updatePaperClip();
    return m_attachmentsTab;
}

void OLEntryAttachmentsController::showEntryAttachments() {
    // The clicked row is a position in the old list and would point at some other attachment once
    // the new list is in. Without an entry the list becomes empty.
    m_attachmentsTab->clearClickedRow();
    m_attachmentsTab->model()->setAttachments(m_view.entry() ? m_view.entry()->attachments()
                                                             : QList<DMFileAttachmentPtr>());
    m_attachmentsTab->model()->setEditable(m_view.isEditing());
    updatePaperClip();
}

void OLEntryAttachmentsController::attachmentsEditingDidChange() {
    m_attachmentsTab->model()->setEditable(m_view.isEditing());
}

void OLEntryAttachmentsController::updatePaperClip() {
    const bool has = m_view.entry() && m_view.entry()->hasAttachments();
    m_paperClip->setVisible(has);
    // The width goes to 0 along with hiding, so the clip claims no room when there is nothing to
    // show.
    m_paperClip->setFixedWidth(has ? PaperClipWidth : 0);
}

void OLEntryAttachmentsController::selectAttachmentsTab() {
    // A tab that is already current is not selected again.
    if (m_view.m_tabViewSegmentedControl->currentIndex() != AttachmentsTabIndex)
        m_view.selectTabViewItem(AttachmentsTabIndex);
}

// Adding.

void OLEntryAttachmentsController::showOpenPanelForAttachmentSelection() {
    auto* panel = new QFileDialog(&m_view);
    panel->setFileMode(QFileDialog::ExistingFiles);
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        types << QString::fromLatin1(type);
    types << OLEntryAttachmentsPasteboard::PdfMimeType;
    panel->setMimeTypeFilters(types);
    panel->setNameFilters({tr("Images and PDF documents (%1)")
                               .arg(QStringLiteral("*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff *.webp *.pdf"))});
    panel->setWindowModality(Qt::WindowModal);
    // The controller may be gone when the panel closes, hence the guarded pointer. An empty choice
    // changes nothing.
    Prompts::shared().filePanel(panel, [self = QPointer(this)](const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        if (self && !urls.isEmpty())
            self->attemptToAddAttachmentsFromURLs(urls);
    });
}

void OLEntryAttachmentsController::receivedDraggedFileURLs(const QList<QUrl>& urls) {
    attemptToAddAttachmentsFromURLs(urls);
}

void OLEntryAttachmentsController::attemptToAddAttachmentsFromURLs(const QList<QUrl>& urls) {
    QList<MVAttachmentImportPtr> imports;
    // URLs that give no import are left out and the others still go on: of three URLs with one
    // unusable, two are imported. Only when none is left does the method stop with a log line.
    for (const QUrl& url : urls)
        if (MVAttachmentImportPtr import = MVAttachmentImport::fromURL(url))
            imports << import;
    if (imports.isEmpty()) {
        qCWarning(lcEditor, "Couldn't construct any attachments to import");
        return;
    }
    attemptToAddAttachmentImports(imports);
}

void OLEntryAttachmentsController::attemptedToPasteOnAttachmentsTab() {
    const QList<MVAttachmentImportPtr> imports = OLEntryAttachmentsPasteboard::importsFromPasteboard();
    // The user asked for this paste, so a pasteboard without usable content is answered with a
    // beep and not just a log line.
    if (imports.isEmpty()) {
        QApplication::beep();
        return;
    }
    attemptToAddAttachmentImports(imports);
}

bool OLEntryAttachmentsController::shouldAllowPasteOntoAttachmentsTab() const {
    return OLEntryAttachmentsPasteboard::canPaste();
}

bool OLEntryAttachmentsController::shouldAllowCopyOnAttachmentsTab() const {
    // Looks at the selection alone; a clicked row outside it does not enable copying here.
    return !m_attachmentsTab->selectedRows().isEmpty();
}

// Sorts the imports by size and asks only when some are too large. With three imports, one of them
// too large, Exclude adds the two others, Compress hands both lists to the run, and Cancel adds
// nothing, not even the two that would fit.
void OLEntryAttachmentsController::attemptToAddAttachmentImports(const QList<MVAttachmentImportPtr>& imports) {
    QList<MVAttachmentImportPtr> standard;
    QList<MVAttachmentImportPtr> tooLarge;
    for (const MVAttachmentImportPtr& import : imports)
        (import->isTooLarge() ? tooLarge : standard) << import;
    if (tooLarge.isEmpty()) {
        addAttachmentsFromAttachmentImports(standard);
        return;
    }
    const QString message = tr("Compress Images?");
    const QString informative =
        tr("Some files being imported are larger than the maximum file size of %1. Please choose whether Keyloft "
           "should compress these files, exclude them from import, or cancel import.")
            .arg(MVAttachmentImport::maxAttachmentSizeFormatted());
    // What the user chose, once the alert has closed.
    const QPointer<OLEntryAttachmentsController> self(this);
    // Both lists are captured by value, so the choice does not depend on this method's locals, and
    // the guarded pointer covers a controller deleted while the alert was open.
    const auto resolve = [self, standard, tooLarge](CompressChoice choice) {
        if (!self)
            return;
        switch (choice) {
        case CompressChoice::Exclude:
            self->addAttachmentsFromAttachmentImports(standard);
            break;
        case CompressChoice::Compress: {
            // Compressed off the interface under the progress sheet; Done adds what fits, Cancel
            // adds nothing.
            auto* run = new OLAttachmentCompressionRun(self->m_view.window(), standard, tooLarge,
                                                       [self](const QList<MVAttachmentImportPtr>& done) {
                                                           if (self)
                                                               self->finishedCompressingAttachmentImports(done);
                                                       });
            // The parent makes the run go away with the controller, and the connection frees it
            // when it ends. Both are in place before start(), so even a run that ends at once is
            // cleaned up.
            run->setParent(self);
            connect(run, &OLAttachmentCompressionRun::ended, run, &QObject::deleteLater);
            run->start();
            break;
        }
        case CompressChoice::Cancel:
            break;
        }
    };
    MVMacAlertController alert(message, informative, MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel,
                                                   [resolve] { resolve(CompressChoice::Cancel); }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Compress"), MVAlertAction::Default,
                                                   [resolve] { resolve(CompressChoice::Compress); }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Exclude"), MVAlertAction::Destructive,
                                                   [resolve] { resolve(CompressChoice::Exclude); }));
    alert.presentAlert(&m_view);
}

void OLEntryAttachmentsController::finishedCompressingAttachmentImports(const QList<MVAttachmentImportPtr>& imports) {
    addAttachmentsFromAttachmentImports(imports);
}

void OLEntryAttachmentsController::addAttachmentsFromAttachmentImports(const QList<MVAttachmentImportPtr>& imports) {
    if (imports.isEmpty() || !m_view.entry())
        return;
    QList<DMFileAttachmentPtr> attachments;
    QList<int> indexes;
    const int count = int(m_view.entry()->attachments().size());
    for (const MVAttachmentImportPtr& import : imports) {
        // New attachments go behind the existing ones: with three in the entry, two imports get
        // the positions 3 and 4. The position is taken before the attachment is appended, as the
        // growing list supplies the offset.
        indexes << count + int(attachments.size());
        attachments << import->makeAttachment();
    }
    addAttachments(attachments, indexes);
}

// Stores or deletes one attachment right away. Data model errors end here, so a caller looping
// over several goes on with the next one.
void OLEntryAttachmentsController::writeAttachment(const DMFileAttachmentPtr& attachment, bool deleting) {
    // Written at once, keeping the session open; the end of editing ends it.
    attachment->setEndSessionWhenSaving(false);
    try {
        if (deleting)
            attachment->destroy();
        else
            attachment->save();
        // Reached only when the write did not throw. Once true, the flag stays true; a write
        // outside editing does not set it.
        m_view.m_wroteDuringEditing = m_view.m_wroteDuringEditing || m_view.isEditing();
    } catch (const DataModelException& error) {
        // A failed save is written by the entry's own save later.
        qCWarning(lcEditor) << (deleting ? "Deleting" : "Saving") << "an attachment failed:" << error.what();
    }
}

// Serves a first adding, its redo and the undo of a removal. The two lists run in parallel, one
// position for each attachment, and lists of different lengths are refused.
void OLEntryAttachmentsController::addAttachments(const QList<DMFileAttachmentPtr>& attachments,
                                                  const QList<int>& indexes) {
    if (!m_view.entry() || attachments.isEmpty() || attachments.size() != indexes.size())
        return;
    if (!m_view.isEditing())
        m_view.beginEditingThroughOwner(); // so that the end of this edit ends the session, as for added fields
    // The owner may not have switched editing on; then nothing is added and no undo step is
    // recorded.
    if (!m_view.isEditing())
        return;
    selectAttachmentsTab();
    m_view.makeDefaultFirstResponderBasedOnSelectedTab();
    // In order of position, so that each index is the attachment's place in the end.
    QList<int> order(attachments.size());
    // Sorts positions in the lists and not the lists themselves, so each attachment keeps its
    // index. The order matters: to put X back at 1 and Y at 3 into A, B, C, X goes first and gives
    // A, X, B, C, then Y gives A, X, B, Y, C. With Y first, it would end at 4.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&indexes](int a, int b) { return indexes.at(a) < indexes.at(b); });
    QList<int> placed;
    for (int i : order) {
        const DMFileAttachmentPtr& attachment = attachments.at(i);
        // The entry may be shorter than the index expects; then the attachment goes to the end.
        // The upper bound grows with each attachment placed, so later ones can follow directly
        // behind.
        const int index = std::clamp(indexes.at(i), 0, int(m_view.entry()->attachments().size()));
        // A removed attachment comes back as a new row; the ones after it move up one place.
        if (attachment->isNewRecord())
            attachment->setDirty(true);
        // The attachment is put in place by appending: those from the index on are taken off, the
        // new one is added, and they follow again. X at 1 in A, B, C takes off B and C and leaves
        // A, X, B, C. The list is a copy, so changing the entry does not disturb the loops.
        const QList<DMFileAttachmentPtr> after = m_view.entry()->attachments().mid(index);
        for (const DMFileAttachmentPtr& later : after)
            m_view.entry()->removeAttachment(later);
        m_view.entry()->addAttachment(attachment);
        for (const DMFileAttachmentPtr& later : after)
            m_view.entry()->addAttachment(later);
        // The model gets the same index as the entry, which keeps rows and entry positions equal;
        // the removal relies on that.
        m_attachmentsTab->model()->insertAttachment(index, attachment);
        // The clamped index is kept, not the requested one, so that undo removes the row the
        // attachment really got.
        placed << index;
        m_view.countChange();
    }
    // Goes through the whole entry, not just the new attachments, so that an existing one left
    // dirty by its move is saved too. Unchanged ones are skipped.
    for (const DMFileAttachmentPtr& attachment : m_view.entry()->attachments())
        if (attachment->isDirty() || attachment->isNewRecord())
            writeAttachment(attachment, false);
    // The list cannot be empty here, because empty input was turned away above and each pass adds
    // one row. Its last row is the furthest down.
    m_attachmentsTab->scrollToRow(placed.last());
    // Undo works by row and redo by attachment, so a redo puts the same attachment objects back
    // instead of making new ones from the imports.
    m_view.pushCommand(
        OLAttachmentRules::addActionName(int(attachments.size())),
        [this, placed]() { removeAttachmentsAtArrangedObjectIndexes(placed); },
        [this, attachments, indexes]() { addAttachments(attachments, indexes); });
    m_attachmentsTab->selectRows(placed);
    updatePaperClip();
}

// Removing.

void OLEntryAttachmentsController::removeAttachments() {
    // Read before the clicked row is cleared, because the rows a command acts on can come from
    // that click.
    const QList<int> rows = m_attachmentsTab->attachmentSet();
    m_attachmentsTab->clearClickedRow();
    if (!m_view.isEditing() || rows.isEmpty())
        return;
    removeAttachmentsAtArrangedObjectIndexes(rows);
    // Counted here and not in the method above, which also runs as the undo of an adding and as
    // the redo of a removal.
    m_view.countChange();
}

// Works in phases: first it settles which rows can go and loads their bytes, then it changes the
// model and the entry, and only after that it writes. Rows that drop out in the first phase leave
// no trace in the lists or in the undo step.
void OLEntryAttachmentsController::removeAttachmentsAtArrangedObjectIndexes(const QList<int>& indexes) {
    if (!m_view.entry())
        return;
    QList<int> rows = indexes;
    // Duplicates have to go, or the same attachment would be collected twice: 5, 2, 5 becomes 2,
    // 5. std::unique drops only neighbours, so the sort comes first, and the removal below needs
    // the ascending order as well.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<DMFileAttachmentPtr> removed;
    QList<int> removedRows;
    for (int row : std::as_const(rows)) {
        const DMFileAttachmentPtr attachment = m_attachmentsTab->model()->attachmentAt(row);
        // A row that has no attachment in the model is passed over, and the others are still
        // removed.
        if (!attachment)
            continue;
        try {
            attachment->loadBinaryData(); // so that an undo can store it again
        } catch (const DataModelException& error) {
            qCWarning(lcEditor) << "Loading an attachment before its removal failed:" << error.what();
            continue; // without its bytes it could not come back: it stays
        }
        removed << attachment;
        removedRows << row;
    }
    if (removed.isEmpty())
        return;
    // The selection is remembered as attachments, because row numbers shift: with B and D selected
    // in A, B, C, D, removing B moves D from row 3 to row 2.
    const QList<DMFileAttachmentPtr> selected = m_attachmentsTab->attachmentsAtRows(m_attachmentsTab->selectedRows());
    // From the bottom up, so that the rows still to be removed keep their numbers. Going down
    // through rows 1 and 3, the first removal would turn row 3 into the former row 4.
    for (qsizetype i = removedRows.size() - 1; i >= 0; --i) {
        m_attachmentsTab->model()->removeAttachmentAt(removedRows.at(i));
        m_view.entry()->removeAttachment(removed.at(i));
    }
    QList<int> reselect;
    for (const DMFileAttachmentPtr& attachment : selected) {
        const int row = m_attachmentsTab->model()->rowOf(attachment.data());
        // Removed attachments are no longer found in the model and drop out of the selection here.
        if (row >= 0)
            reselect << row;
    }
    m_attachmentsTab->selectRows(reselect);
    for (const DMFileAttachmentPtr& attachment : std::as_const(removed))
        writeAttachment(attachment, true);
    // Those after a removed one moved up.
    for (const DMFileAttachmentPtr& attachment : m_view.entry()->attachments())
        if (attachment->isDirty())
            writeAttachment(attachment, false);
    // Both steps use the rows really removed, not the requested ones. Attachments and rows were
    // collected side by side, so addAttachments() gets lists of equal length and can put each one
    // back where it was.
    m_view.pushCommand(
        OLAttachmentRules::removeActionName(int(removed.size())),
        [this, removed, removedRows]() { addAttachments(removed, removedRows); },
        [this, removedRows]() { removeAttachmentsAtArrangedObjectIndexes(removedRows); });
    updatePaperClip();
}

// Takes out a single attachment for good: unlike the removal by rows, it loads no bytes and
// records no undo step.
void OLEntryAttachmentsController::didDeleteAttachment(const DMFileAttachmentPtr& attachment) {
    if (!m_view.entry() || !attachment)
        return;
    const int row = m_attachmentsTab->model()->rowOf(attachment.data());
    // An attachment that is not in the list shown now is ignored, and nothing is deleted.
    if (row < 0)
        return;
    m_attachmentsTab->model()->removeAttachmentAt(row);
    m_view.entry()->removeAttachment(attachment);
    writeAttachment(attachment, true);
    updatePaperClip();
}

// Renaming.

void OLEntryAttachmentsController::attachmentNameDidEndEditing(const DMFileAttachmentPtr& attachment,
                                                               const QString& oldName, const QString& newName) {
    // An empty or unchanged name ends here, without a write, a counted change or an undo step.
    if (!attachment || oldName == newName || newName.isEmpty())
        return;
    setAttachmentName(attachment, newName);
    m_view.countChange();
    // The steps hold the attachment and not its row, so they still reach the right one after
    // others were added or removed.
    m_view.pushCommand(
        tr("Change Image Name"), [this, attachment, oldName]() { setAttachmentName(attachment, oldName); },
        [this, attachment, newName]() { setAttachmentName(attachment, newName); });
}

// Shared by the rename, its undo and its redo. It records no step of its own, and a failed write
// is logged without reaching the caller.
void OLEntryAttachmentsController::setAttachmentName(const DMFileAttachmentPtr& attachment, const QString& name) {
    try {
        // Written now (with a new modification time), so a rename needs no later save.
        attachment->updateAttribute(QStringLiteral("name"), name);
        // Renaming a new record does not set the flag, nor does a rename outside editing; a flag
        // that is already set stays set.
        m_view.m_wroteDuringEditing = m_view.m_wroteDuringEditing || (m_view.isEditing() && !attachment->isNewRecord());
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Renaming an attachment failed:" << error.what();
    }
}

// Copying and showing.

void OLEntryAttachmentsController::copyAttachments() {
    // The attachments are fetched before the clicked row is cleared, as that row can decide what
    // is copied.
    const QList<DMFileAttachmentPtr> attachments =
        m_attachmentsTab->attachmentsAtRows(m_attachmentsTab->attachmentSet());
    m_attachmentsTab->clearClickedRow();
    if (!OLEntryAttachmentsPasteboard::copyAttachments(attachments))
        QApplication::beep();
}

void OLEntryAttachmentsController::doubleClickedAttachment(int row) {
    // A double click inside the selection opens the tab's whole set, one outside it only the
    // attachment under the pointer. With rows 1 and 2 selected, a double click on row 4 opens just
    // that one.
    if (m_attachmentsTab->tableView()->selectionModel()->isRowSelected(row, {}))
        showAttachments();
    else if (DMFileAttachmentPtr attachment = m_attachmentsTab->model()->attachmentAt(row))
        showAttachment(attachment);
    // Needed for the single attachment, whose way to the windows does not clear the clicked row as
    // takeAttachmentSet() does.
    m_attachmentsTab->tableView()->setClickedRow(-1);
}

void OLEntryAttachmentsController::showAttachment(const DMFileAttachmentPtr& attachment) {
    const int row = m_attachmentsTab->model()->rowOf(attachment.data());
    // In the grid, a selected attachment stands for the set, as a double click in the table does.
    // Otherwise it is opened alone, and one that is not in the list opens nothing.
    if (m_attachmentsTab->isGridShown() && m_attachmentsTab->selectedRows().contains(row))
        showAttachments();
    else if (row >= 0)
        openAttachmentWindows({attachment});
}

void OLEntryAttachmentsController::openAttachmentWindows(const QList<DMFileAttachmentPtr>& attachments) {
    // Emitted first, so directly connected receivers hear of the request before the windows are
    // opened.
    emit m_view.attachmentWindowsRequested(attachments);
    m_attachmentWindows->openWindows(attachments);
}

// The attachments a command on the tab acts on; empty, with a beep, when there are none.
QList<DMFileAttachmentPtr> OLEntryAttachmentsController::takeAttachmentSet() {
    // Collected first and cleared afterwards, so that the click counts for this command but not
    // for the next one.
    const QList<DMFileAttachmentPtr> attachments =
        m_attachmentsTab->attachmentsAtRows(m_attachmentsTab->attachmentSet());
    m_attachmentsTab->clearClickedRow();
    if (attachments.isEmpty())
        QApplication::beep();
    return attachments;
}

void OLEntryAttachmentsController::exportAttachments() {
    const QList<DMFileAttachmentPtr> attachments = takeAttachmentSet();
    // An empty set has already been answered with a beep, so the command just ends.
    if (!attachments.isEmpty())
        OLAttachmentExporter::exportAttachments(attachments, m_view.window(), OLAttachmentExporter::alertOnFailure());
}

void OLEntryAttachmentsController::showAttachments() {
    const QList<DMFileAttachmentPtr> attachments = takeAttachmentSet();
    if (!attachments.isEmpty())
        openAttachmentWindows(attachments);
}

void OLEntryAttachmentsController::showAttachmentsContextMenu(const QPoint& globalPosition) {
    const int clicked = m_attachmentsTab->clickedRow();
    OLAttachmentCollectionView* grid = m_attachmentsTab->collectionView();
    // Worked out before the menu runs, since a command chosen there clears the clicked row.
    const bool outside = clicked >= 0 && !m_attachmentsTab->selectedRows().contains(clicked);
    QMenu menu(&m_view);
    menu.setObjectName(QStringLiteral("kAttachmentsContextMenu"));
    // Asks for the same set the commands will take, so an enabled item has something to act on.
    const bool any = !m_attachmentsTab->attachmentSet().isEmpty();
    menu.addAction(tr("Open"), this, &OLEntryAttachmentsController::showAttachments)->setEnabled(any);
    menu.addAction(tr("Copy"), this, &OLEntryAttachmentsController::copyAttachments)->setEnabled(any);
    menu.addAction(tr("Export…"), this, &OLEntryAttachmentsController::exportAttachments)->setEnabled(any);
    // Removal is offered only while editing, the same condition removeAttachments() checks for
    // itself.
    if (m_view.isEditing()) {
        menu.addSeparator();
        menu.addAction(tr("Remove Attachment"), this, &OLEntryAttachmentsController::removeAttachments)
            ->setEnabled(any);
    }
    // The border shows in the grid that the menu is about the clicked item and not about the
    // selection elsewhere.
    if (outside && m_attachmentsTab->isGridShown())
        grid->toggleBorderForClickedItem(true);
    // Blocks until the menu closes, which is why the menu can be a local object and the clean-up
    // can follow directly.
    menu.exec(globalPosition);
    grid->toggleBorderForClickedItem(false);
    // A command chosen above has run by now; a dismissed menu leaves no clicked item behind.
    m_attachmentsTab->clearClickedRow();
}
