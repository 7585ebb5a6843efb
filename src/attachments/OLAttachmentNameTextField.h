#pragma once

#include <QLineEdit>

// The name field of an attachment being renamed. When editing begins it selects the name
// without its extension, after `selectionDelayMs` (0: on the next turn of the event loop)
// and only while it still has the focus. A text emptied to nothing is never committed: the
// text it began with comes back (see OLAttachmentItemDelegate).
class OLAttachmentNameTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OLAttachmentNameTextField(int selectionDelayMs, QWidget* parent = nullptr);

    // The name when editing began.
    QString textAtBeginEditing() const { return m_textAtBegin; }
    void setTextAtBeginEditing(const QString& text) { m_textAtBegin = text; }
    // Puts the text it began with back (an edit that would end empty).
    void undoToBeginning();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void selectBaseName();

    int m_selectionDelayMs;
    QString m_textAtBegin;
};

// The grid's name field: selects 0.1 s after editing begins.
class OLAttachmentNameCollectionViewTextField : public OLAttachmentNameTextField {
    Q_OBJECT
public:
    explicit OLAttachmentNameCollectionViewTextField(QWidget* parent = nullptr)
        : OLAttachmentNameTextField(100, parent) {}
};

// The list's name field: selects on the next turn of the event loop.
class OLAttachmentNameTableViewTextField : public OLAttachmentNameTextField {
    Q_OBJECT
public:
    explicit OLAttachmentNameTableViewTextField(QWidget* parent = nullptr) : OLAttachmentNameTextField(0, parent) {}
};
