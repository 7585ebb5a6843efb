#pragma once

#include <QString>

class OLAttachmentViewDelegate;
class QKeyEvent;

// What the grid and the list share: their keys and the validation of Copy and Paste.
namespace OLAttachmentViewCommands {

// Return opens the selection, the copy and paste keys copy and paste; every other key is
// consumed without effect, so the arrow keys move nothing. Answers whether the key was one
// of those three.
bool handleKey(QKeyEvent* event, OLAttachmentViewDelegate* delegate);

// "copy" and "paste" ask the entry editor; anything else, or another delegate, is allowed.
bool validateMenuItem(const QString& action, const OLAttachmentViewDelegate* delegate);

} // namespace OLAttachmentViewCommands
