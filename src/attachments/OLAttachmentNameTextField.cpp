/*
 * Selects the part of a name before its extension once the focus has settled, and refills an
 * emptied field from its undo history or, failing that, from the stored starting name.
 */
#include "attachments/OLAttachmentNameTextField.h"

#include "attachments/OLAttachmentRules.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

OLAttachmentNameTextField::OLAttachmentNameTextField(int selectionDelayMs, QWidget* parent)
    : QLineEdit(parent), m_selectionDelayMs(selectionDelayMs) {}

void OLAttachmentNameTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (isReadOnly() || !isEnabled())
        return;
    QPointer<OLAttachmentNameTextField> self(this);
    // Selecting at once would be lost, as a mouse press or the view's own selection can follow the
    // focus event.
    QTimer::singleShot(m_selectionDelayMs, this, [self]() {
        if (self)
            self->selectBaseName();
    });
}

void OLAttachmentNameTextField::selectBaseName() {
    if (!hasFocus())
        return;
    const int length = OLAttachmentRules::baseNameSelectionLength(text());
    if (length > 0)
        setSelection(0, length);
}

void OLAttachmentNameTextField::undoToBeginning() {
    // Undo stops at the first state that has text; the stored name is used only if there is none.
    while (text().isEmpty() && isUndoAvailable())
        undo();
    if (text().isEmpty())
        setText(m_textAtBegin);
}
