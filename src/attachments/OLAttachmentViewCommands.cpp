/*
 * Maps keys to delegate calls and menu validation to delegate queries, with no state of its own.
 */
#include "attachments/OLAttachmentViewCommands.h"

#include "attachments/OLAttachmentViewDelegate.h"

#include <QKeyEvent>

namespace OLAttachmentViewCommands {

bool handleKey(QKeyEvent* event, OLAttachmentViewDelegate* delegate) {
    // Accepted before any test, so the key does not travel on to a parent widget, even when it is
    // unknown or there is no delegate.
    event->accept();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (delegate)
            delegate->showAttachments();
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        if (delegate)
            delegate->copyAttachments();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        if (delegate)
            delegate->attemptedToPasteOnAttachmentsTab();
        return true;
    }
    return false;
}

bool validateMenuItem(const QString& action, const OLAttachmentViewDelegate* delegate) {
    // Without a delegate the item stays enabled; the command itself then has no one to act on it.
    if (!delegate || !delegate->isEntryViewController())
        return true;
    if (action == QLatin1String("paste"))
        return delegate->shouldAllowPasteOntoAttachmentsTab();
    if (action == QLatin1String("copy"))
        return delegate->shouldAllowCopyOnAttachmentsTab();
    return true;
}

} // namespace OLAttachmentViewCommands
