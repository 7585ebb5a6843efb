#pragma once

#include "platform/datamodel/DMFileAttachment.h"

// What a grid item tells its owner: open its attachment, or delete it at once.
class OLAttachmentDelegate {
public:
    virtual ~OLAttachmentDelegate() = default;
    virtual void showAttachment(const DMFileAttachmentPtr& attachment) { (void)attachment; }
    virtual void didDeleteAttachment(const DMFileAttachmentPtr& attachment) { (void)attachment; }
};
