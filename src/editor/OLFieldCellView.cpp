#include "OLFieldCellView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

OLFieldCellView::OLFieldCellView(QWidget* parent) : QWidget(parent) {}

OLFieldCellView::~OLFieldCellView() { disconnect(m_valueConnection); }

void OLFieldCellView::setObjectValue(const DMFieldPtr& field) {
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

void OLFieldCellView::setIsEditing(bool editing) { m_editing = editing; }

void OLFieldCellView::setEditableField(QLineEdit* field) {
    m_editableField = field;
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_field)
            m_field->setValue(text);
        emit textDidChange(this);
    });
    showFieldValue();
}

void OLFieldCellView::watchForActivation(QWidget* widget) { widget->installEventFilter(this); }

void OLFieldCellView::showFieldValue() {
    if (!m_editableField)
        return;
    const QString value = m_field ? m_field->value() : QString();
    if (m_editableField->text() != value)
        m_editableField->setText(value);
}

void OLFieldCellView::cancelOperation() {
    if (!m_typing || !m_editableField)
        return;
    m_editableField->setText(m_textAtBegin);
    if (m_field)
        m_field->setValue(m_textAtBegin);
    emit textDidChange(this);
}

bool OLFieldCellView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)
        emit activated(this);
    if (watched == m_editableField) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!m_editableField->isReadOnly() && !m_typing) {
                m_typing = true;
                m_textAtBegin = m_editableField->text();
                emit textDidBeginEditing(this);
            }
            break;
        case QEvent::FocusOut:
            if (m_typing) {
                emit textDidEndEditing(this);
                m_typing = false;
                m_textAtBegin.clear();
            }
            break;
        case QEvent::KeyPress:
            if (m_typing && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                cancelOperation();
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
