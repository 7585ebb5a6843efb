#pragma once

#include "platform/datamodel/DMFileAttachment.h"

#include <QString>

// The owner of the attachments grid and list (the entry editor): it performs every command
// the views forward and answers whether Copy and Paste are possible.
class OLAttachmentViewDelegate {
public:
    virtual ~OLAttachmentViewDelegate() = default;

    virtual void showAttachments() {}
    virtual void copyAttachments() {}
    virtual void attemptedToPasteOnAttachmentsTab() {}
    virtual bool shouldAllowCopyOnAttachmentsTab() const { return true; }
    virtual bool shouldAllowPasteOntoAttachmentsTab() const { return true; }
    // Only the entry editor's answers to the two queries above count in menu validation.
    virtual bool isEntryViewController() const { return false; }

    // A name field's edit ended with a text other than `oldName`; the owner records it and
    // gives the attachment the new name.
    virtual void attachmentNameDidEndEditing(const DMFileAttachmentPtr& attachment, const QString& oldName,
                                             const QString& newName) {
        (void)oldName;
        attachment->setName(newName);
    }
};
