#pragma once

#include "platform/datamodel/DMField.h"

#include <QPointer>
#include <QWidget>

#include <QLineEdit>
#include <QPlainTextEdit>

// Base of the cells of the fields table: the field shown (the object value), the editing
// state and the row's background style. Subclasses extend the setters and call the base first.
//
// A cell whose value is typed into reports the typing to its owner: begin (the text at that
// moment is kept), each change (the field's value follows the text at once) and end. Escape
// while typing puts the text and the field's value back to what they were when typing began.
class OLFieldCellView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isEditing READ isEditing WRITE setIsEditing NOTIFY isEditingChanged)
public:
    enum class BackgroundStyle { Normal, Emphasized };

    explicit OLFieldCellView(QWidget* parent = nullptr);
    ~OLFieldCellView() override;

    DMFieldPtr objectValue() const { return m_field; }
    virtual void setObjectValue(const DMFieldPtr& field);
    bool isEditing() const { return m_editing; }
    virtual void setIsEditing(bool editing);
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    virtual void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }

    // The field's one-line text being typed into, or null when the cell has none (or has a
    // text view of many lines instead).
    QLineEdit* editableField() const { return m_editableField; }
    // The text view of a value of many lines, or null.
    QPlainTextEdit* editableTextView() const { return m_editableTextView; }
    // Whichever of the two the cell has.
    QWidget* editableWidget() const;
    // The text when typing began (empty outside typing).
    QString textAtBeginEditing() const { return m_textAtBegin; }

    // Escape while typing.
    void cancelOperation();

signals:
    void isEditingChanged(bool editing);
    void textDidBeginEditing(OLFieldCellView* cell);
    void textDidChange(OLFieldCellView* cell);
    void textDidEndEditing(OLFieldCellView* cell);
    // The cell was clicked or took focus: its row becomes the selected one.
    void activated(OLFieldCellView* cell);

protected:
    // Makes `field` the cell's typed-into text field and keeps it and the field's value in step.
    void setEditableField(QLineEdit* field);
    // The same for a text view of many lines.
    void setEditableTextView(QPlainTextEdit* view);
    // Called when the object value is set and when its value changed (an undo, a sync).
    virtual void fieldValueChanged() {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Lets `widget` report clicks and focus as activation of this cell.
    void watchForActivation(QWidget* widget);

private:
    void showFieldValue();
    QString editedText() const;
    void setEditedText(const QString& text);
    bool isEditedWidget(const QObject* object) const;
    bool isEditedReadOnly() const;

    DMFieldPtr m_field;
    QMetaObject::Connection m_valueConnection;
    QPointer<QLineEdit> m_editableField;
    QPointer<QPlainTextEdit> m_editableTextView;
    bool m_showingValue = false;
    QString m_textAtBegin;
    bool m_typing = false;
    bool m_editing = false;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::Normal;
};
