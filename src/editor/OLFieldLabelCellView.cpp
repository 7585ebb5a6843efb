/*
 * Shows a field's label name as text, or as an editable combo box while editing. showLabel()
 * rebuilds both from the field's type and the offered labels. A pick from the list, or a typed
 * name passing through typedNameFinished(), goes out as labelChosen; the cell does not apply the
 * choice to the field itself.
 */
#include "editor/OLFieldLabelCellView.h"

#include "controls/KeyloftColors.h"
#include "editor/OLFieldCellWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

OLFieldLabelCellView::OLFieldLabelCellView(QWidget* parent)
    : OLFieldCellView(parent), m_textField(new QLabel(this)), m_labelPopUpButton(new QComboBox(this)) {
    auto* layout = OLFieldCellWidgets::rowLayout(this);
    layout->addWidget(m_textField, 1);
    layout->addWidget(m_labelPopUpButton, 1);
    m_textField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    watchForActivation(m_textField);
    watchForActivation(m_labelPopUpButton);
    // Must come before the uses of lineEdit() below, which is null until the box is editable.
    m_labelPopUpButton->setEditable(true);
    // Keeps the box from adding typed names to its own list; they leave through labelChosen
    // instead.
    m_labelPopUpButton->setInsertPolicy(QComboBox::NoInsert);
    // The inner line edit gets its own focus and key events, which a filter on the box alone would
    // miss.
    watchForActivation(m_labelPopUpButton->lineEdit());
    connect(m_labelPopUpButton, &QComboBox::activated, this, [this](int index) {
        emit labelChosen(this, m_labelPopUpButton->itemData(index).toString(), m_labelPopUpButton->itemText(index));
    });
    connect(m_labelPopUpButton->lineEdit(), &QLineEdit::editingFinished, this,
            &OLFieldLabelCellView::typedNameFinished);
    setBackgroundStyle(BackgroundStyle::Normal);
    // The flag is already false, so this emits nothing and just hides the box.
    setIsEditing(false);
}

void OLFieldLabelCellView::setObjectValue(const DMFieldPtr& field) {
    // Tests for a null name, not an empty one: the replacement's "" is empty but not null, so it
    // is not replaced again. This changes the field itself, before showLabel() reads its type.
    if (field && (!field->type() || field->type()->name().isNull()))
        field->setType(DMType::typeWithName(QString(""), false));
    OLFieldCellView::setObjectValue(field);
    showLabel();
}

void OLFieldLabelCellView::setLabels(const QList<DMTypePtr>& labels) {
    m_labels = labels;
    showLabel();
}

void OLFieldLabelCellView::showLabel() {
    const DMTypePtr type = objectValue() ? objectValue()->type() : DMTypePtr();
    const QString name = type ? type->name() : QString();
    m_textField->setText(name);
    // Clearing and refilling changes the current index; blocking keeps that from reaching
    // listeners on the box.
    const QSignalBlocker block(m_labelPopUpButton);
    m_labelPopUpButton->clear();
    int current = -1;
    for (const DMTypePtr& label : std::as_const(m_labels)) {
        // Matched by key, so labels sharing a name stay distinct.
        if (type && label->key() == type->key())
            current = m_labelPopUpButton->count();
        m_labelPopUpButton->addItem(label->name(), label->key());
    }
    // A label that is not offered is appended so the box can still show it: with three offered
    // labels and no match it becomes index 3.
    if (current < 0) {
        current = m_labelPopUpButton->count();
        m_labelPopUpButton->addItem(name, type ? type->key() : QString());
    }
    m_labelPopUpButton->setCurrentIndex(current);
    // A long label shows from its start.
    m_labelPopUpButton->lineEdit()->setCursorPosition(0);
}

void OLFieldLabelCellView::typedNameFinished() {
    const QString typed = m_labelPopUpButton->lineEdit()->text().trimmed();
    const DMTypePtr type = objectValue() ? objectValue()->type() : DMTypePtr();
    // An empty or unchanged name restores the display and reports nothing, so merely leaving the
    // box chooses no label.
    if (typed.isEmpty() || (type && typed == type->name())) {
        showLabel();
        return;
    }
    // The match is exact and case-sensitive: typing "email" when only "Email" is offered sends an
    // empty key.
    const int index = m_labelPopUpButton->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    emit labelChosen(this, index >= 0 ? m_labelPopUpButton->itemData(index).toString() : QString(), typed);
}

void OLFieldLabelCellView::setIsEditing(bool editing) {
    // Compared before the base call overwrites the old state.
    const bool changed = editing != isEditing();
    OLFieldCellView::setIsEditing(editing);
    if (changed)
        emit isEditingChanged(editing);
    m_labelPopUpButton->setVisible(editing);
    m_textField->setVisible(!editing);
}

void OLFieldLabelCellView::setBackgroundStyle(BackgroundStyle style) {
    OLFieldCellView::setBackgroundStyle(style);
    const QColor color =
        style == BackgroundStyle::Emphasized ? QColor::fromRgbF(1, 1, 1, 0.8) : KeyloftColors::keyloftBlueColor();
    // Inside a table the text takes the Text role, elsewhere WindowText.
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    m_textField->setPalette(palette);
}

bool OLFieldLabelCellView::eventFilter(QObject* watched, QEvent* event) {
    if (isEditing() && event->type() == QEvent::KeyPress &&
        (watched == m_labelPopUpButton || watched == m_labelPopUpButton->lineEdit())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool onward = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, so that one is ignored; with any other modifier the
        // key takes its usual path.
        if (onward && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // Listeners hear of the move before any labelChosen that follows from the typed name.
            emit movedOnToValue(this);
            typedNameFinished();
            // Consuming the key stops Return from also triggering editingFinished in the line
            // edit, and Tab from moving the focus by Qt's own order.
            return true;
        }
    }
    return OLFieldCellView::eventFilter(watched, event);
}
