#pragma once

#include "platform/datamodel/DMFileAttachment.h"
#include "util/OLLockingWindowDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>

class OLAttachmentWindowController;

// Opens a viewer window per attachment, each one title bar lower and further right than the
// one before it in the same command, and keeps them until they close (by the user or the lock).
class OLAttachmentWindowOpener : public QObject, public OLLockingWindowDelegate {
    Q_OBJECT
public:
    explicit OLAttachmentWindowOpener(QObject* parent = nullptr);
    ~OLAttachmentWindowOpener() override;

    void openWindows(const QList<DMFileAttachmentPtr>& attachments);
    QList<OLAttachmentWindowController*> windowControllers() const;

    void lockingWindowControllerWillClose(OLLockingWindowController* controller) override;

private:
    QList<QPointer<OLAttachmentWindowController>> m_controllers;
};
