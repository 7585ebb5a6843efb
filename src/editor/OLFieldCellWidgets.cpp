/*
 * Builds the widgets shared by the field cells and switches them between showing and editing. The
 * text widgets start read-only; apply() then sets the plain one's editability and the visibility
 * of all parts from the flags it is given. The parent passed in owns what is created.
 */
#include "editor/OLFieldCellWidgets.h"

#include "editor/OLElidingTextField.h"
#include "controls/OLNonEditableSecureTextField.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextOption>

namespace OLFieldCellWidgets {

QLineEdit* plainField(QWidget* parent) {
    auto* field = new OLElidingTextField(parent);
    field->setFrame(false);
    field->setReadOnly(true);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The selector matches only the read-only state, so an editable field is not given the
    // transparent background.
    field->setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: transparent; }"));
    return field;
}

QPlainTextEdit* plainTextView(QWidget* parent) {
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(QStringLiteral("multiLineValue"));
    view->setFrameShape(QFrame::NoFrame);
    view->setReadOnly(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Breaks even a long word without spaces, which would otherwise run past the edge with no
    // scroll bar to reach it.
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control; Return starts a new line.
    view->setTabChangesFocus(true);
    view->document()->setDocumentMargin(2);
    view->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    return view;
}

OLNonEditableSecureTextField* secureField(QWidget* parent) {
    auto* field = new OLNonEditableSecureTextField(parent);
    field->setFrame(false);
    field->setEchoMode(QLineEdit::Password);
    field->setReadOnly(true);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    return field;
}

QHBoxLayout* rowLayout(QWidget* cell) {
    // Constructing the layout with the cell installs it there, so the cell must not have a layout
    // already.
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    return layout;
}

void apply(const OLFieldCellVisibility& visibility, QWidget* plain, QWidget* secure, QWidget* link) {
    // Set by property name because QLineEdit and QPlainTextEdit both have "readOnly" but share no
    // base class with a setter for it.
    plain->setProperty("readOnly", !visibility.plainEditable);
    // ClickFocus keeps a read-only value out of the Tab order while a click can still focus it to
    // select text.
    plain->setFocusPolicy(visibility.plainEditable ? Qt::StrongFocus : Qt::ClickFocus);
    plain->setVisible(visibility.plainVisible);
    secure->setVisible(visibility.secureVisible);
    if (link)
        link->setVisible(visibility.linkVisible);
}

} // namespace OLFieldCellWidgets
