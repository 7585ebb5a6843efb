#pragma once

#include "platform/datamodel/DMFileAttachment.h"
#include "util/OLLockingWindowController.h"

class OLAttachmentViewController;

// One window per opened attachment, with the viewer its kind asks for: a picture, a PDF
// document, or the size and date of any other file. It closes by itself at the lock.
class OLAttachmentWindowController : public OLLockingWindowController {
    Q_OBJECT
public:
    OLAttachmentWindowController(DMFileAttachmentPtr attachment, int windowOriginOffset, QObject* parent = nullptr);
    ~OLAttachmentWindowController() override;

    DMFileAttachmentPtr attachment() const { return m_attachment; }
    int windowOriginOffset() const { return m_windowOriginOffset; }
    OLAttachmentViewController* viewer() const;

    // The height of the window's title bar, by which the next window of one command is moved.
    int titleBarHeight();

    void windowWillClose() override;

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    DMFileAttachmentPtr m_attachment;
    int m_windowOriginOffset = 0;
};
