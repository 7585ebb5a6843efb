/*
 * Keeps a field's value and the widget it is typed into in step both ways, and turns focus and key
 * events into begin, change and end signals. Typing writes to the field, whose valueChanged brings
 * the text back through showFieldValue(). A typing session runs from focus in to focus out, with
 * m_typing and m_textAtBegin as its state; cancelOperation() works only within it.
 */
#include "editor/OLFieldCellView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

OLFieldCellView::OLFieldCellView(QWidget* parent) : QWidget(parent) {}

OLFieldCellView::~OLFieldCellView() {
    // Cut here because the handler uses this class's members and a virtual method, while QObject
    // would drop the connection only after those members are destroyed.
    disconnect(m_valueConnection);
}

void OLFieldCellView::setObjectValue(const DMFieldPtr& field) {
    // The previous field may live on elsewhere; left connected, its changes would still redraw a
    // cell that now shows another field.
    disconnect(m_valueConnection);
    m_field = field;
    if (m_field)
        m_valueConnection = connect(m_field.data(), &DMField::valueChanged, this, [this]() {
            showFieldValue();
            fieldValueChanged();
        });
    showFieldValue();
    fieldValueChanged();
}

void OLFieldCellView::setIsEditing(bool editing) {
    // Only stores the flag. An override that emits isEditingChanged must compare with isEditing()
    // before calling this.
    m_editing = editing;
}

void OLFieldCellView::setEditableField(QLineEdit* field) {
    m_editableField = field;
    field->installEventFilter(this);
    // textEdited fires for user edits but not for setText(), so showing a value here cannot write
    // it back to the field.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_field)
            m_field->setValue(text);
        emit textDidChange(this);
    });
    showFieldValue();
}

void OLFieldCellView::setEditableTextView(QPlainTextEdit* view) {
    m_editableTextView = view;
    view->installEventFilter(this);
    // textChanged also fires for setPlainText(), unlike the line edit's textEdited, hence the
    // extra guards.
    connect(view, &QPlainTextEdit::textChanged, this, [this]() {
        // Only typing changes the field; showing its value does not.
        if (m_showingValue || !m_editableTextView || m_editableTextView->isReadOnly())
            return;
        if (m_field)
            m_field->setValue(m_editableTextView->toPlainText());
        emit textDidChange(this);
    });
    showFieldValue();
}

QWidget* OLFieldCellView::editableWidget() const {
    if (m_editableTextView)
        return m_editableTextView;
    return m_editableField;
}

void OLFieldCellView::watchForActivation(QWidget* widget) {
    widget->installEventFilter(this);
}

QString OLFieldCellView::editedText() const {
    if (m_editableTextView)
        return m_editableTextView->toPlainText();
    return m_editableField ? m_editableField->text() : QString();
}

void OLFieldCellView::setEditedText(const QString& text) {
    m_showingValue = true;
    if (m_editableTextView) {
        // Equal text is left alone: when typing comes back through valueChanged, setting it again
        // would move the caret and, in the text view, drop the undo history.
        if (m_editableTextView->toPlainText() != text)
            m_editableTextView->setPlainText(text);
    } else if (m_editableField && m_editableField->text() != text) {
        m_editableField->setText(text);
        // A long value shows from its start, until it is typed into.
        if (!m_editableField->hasFocus())
            m_editableField->setCursorPosition(0);
    }
    m_showingValue = false;
}

bool OLFieldCellView::isEditedWidget(const QObject* object) const {
    return object && (object == m_editableField || object == m_editableTextView);
}

bool OLFieldCellView::isEditedReadOnly() const {
    if (m_editableTextView)
        return m_editableTextView->isReadOnly();
    // A cell with neither widget counts as read-only.
    return !m_editableField || m_editableField->isReadOnly();
}

void OLFieldCellView::showFieldValue() {
    if (!editableWidget())
        return;
    setEditedText(m_field ? m_field->value() : QString());
}

void OLFieldCellView::cancelOperation() {
    if (!m_typing || !editableWidget())
        return;
    // The widget is restored before the field, so a resulting valueChanged finds equal text.
    // Typing stays on afterwards: a later Escape returns to the same starting text.
    setEditedText(m_textAtBegin);
    if (m_field)
        m_field->setValue(m_textAtBegin);
    emit textDidChange(this);
}

bool OLFieldCellView::eventFilter(QObject* watched, QEvent* event) {
    // Applies to every watched widget, read-only ones included, and comes before the typing
    // signals.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
        emit activated(this);
    if (isEditedWidget(watched)) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Focus on a read-only widget starts no typing, and a repeated focus in keeps the
            // first starting text.
            if (!isEditedReadOnly() && !m_typing) {
                m_typing = true;
                m_textAtBegin = editedText();
                emit textDidBeginEditing(this);
            }
            break;
        case QEvent::FocusOut:
            if (m_typing) {
                // Emitted before the state is cleared, so that receivers can still compare with
                // textAtBeginEditing().
                emit textDidEndEditing(this);
                m_typing = false;
                m_textAtBegin.clear();
            }
            break;
        case QEvent::KeyPress:
            if (m_typing && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                cancelOperation();
                // Consumes Escape, so that a surrounding dialog does not also react to it.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OLFieldCellView::mousePressEvent(QMouseEvent* event) {
    emit activated(this);
    QWidget::mousePressEvent(event);
}
