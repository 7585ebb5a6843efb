#pragma once

#include "platform/datamodel/DMFileAttachment.h"
#include "platform/datamodel/MVAttachmentImport.h"
#include "attachments/OLAttachmentDelegate.h"
#include "attachments/OLAttachmentViewDelegate.h"
#include "attachments/OLEntryViewAttachmentDragging.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class OLAttachmentWindowOpener;
class OLAttachmentsTabView;
class OLEntryViewController;
class QLabel;
class QPoint;
class QWidget;

// The attachments half of the entry editor: the attachments tab and the paper clip in the
// header, adding (open panel, drop, paste, with the size check), removing, renaming, copying,
// exporting and opening attachments. Owned by its entry editor, whose entry, editing state,
// undo stack and change count it shares: adding and removing count changes, are undoable and
// write the attachments at once, keeping the sync session open until editing ends. What goes
// on and comes off the clipboard is OLEntryAttachmentsPasteboard's.
class OLEntryAttachmentsController : public QObject,
                                     public OLAttachmentViewDelegate,
                                     public OLAttachmentDelegate,
                                     public OLEntryViewAttachmentDragging {
    // Its texts keep the entry editor's translation context.
    Q_DECLARE_TR_FUNCTIONS(OLEntryViewController)
public:
    // The size alert's buttons, in this order.
    enum class CompressChoice { Cancel, Compress, Exclude };

    // A child of `view`.
    explicit OLEntryAttachmentsController(OLEntryViewController& view);

    // Makes the tab (a page of the editor's tab view) and the paper clip.
    QWidget* buildAttachmentsTab();
    OLAttachmentsTabView* attachmentsTab() const { return m_attachmentsTab; }
    QLabel* paperClip() const { return m_paperClip; }
    OLAttachmentWindowOpener* attachmentWindows() const { return m_attachmentWindows; }

    // The editor shows another entry, or starts or stops editing.
    void showEntryAttachments();
    void attachmentsEditingDidChange();
    void updatePaperClip();

    void showOpenPanelForAttachmentSelection();
    void receivedDraggedFileURLs(const QList<QUrl>& urls) override;
    void attemptedToPasteOnAttachmentsTab() override;
    bool shouldAllowPasteOntoAttachmentsTab() const override;
    bool shouldAllowCopyOnAttachmentsTab() const override;
    bool isEntryViewController() const override { return true; }
    void finishedCompressingAttachmentImports(const QList<MVAttachmentImportPtr>& imports);
    void addAttachments(const QList<DMFileAttachmentPtr>& attachments, const QList<int>& indexes);
    void removeAttachments();
    void removeAttachmentsAtArrangedObjectIndexes(const QList<int>& indexes);
    void didDeleteAttachment(const DMFileAttachmentPtr& attachment) override;
    void copyAttachments() override;
    void showAttachment(const DMFileAttachmentPtr& attachment) override;
    void showAttachments() override;
    void doubleClickedAttachment(int row);
    void exportAttachments();
    void attachmentNameDidEndEditing(const DMFileAttachmentPtr& attachment, const QString& oldName,
                                     const QString& newName) override;

private:
    void selectAttachmentsTab();
    void attemptToAddAttachmentsFromURLs(const QList<QUrl>& urls);
    void attemptToAddAttachmentImports(const QList<MVAttachmentImportPtr>& imports);
    void openAttachmentWindows(const QList<DMFileAttachmentPtr>& attachments);
    QList<DMFileAttachmentPtr> takeAttachmentSet();
    void addAttachmentsFromAttachmentImports(const QList<MVAttachmentImportPtr>& imports);
    void setAttachmentName(const DMFileAttachmentPtr& attachment, const QString& name);
    void writeAttachment(const DMFileAttachmentPtr& attachment, bool deleting);
    void showAttachmentsContextMenu(const QPoint& globalPosition);

    OLEntryViewController& m_view;
    OLAttachmentsTabView* m_attachmentsTab = nullptr;
    QLabel* m_paperClip = nullptr;
    OLAttachmentWindowOpener* m_attachmentWindows = nullptr;
};
