/*
 * Shows the current one-time code beside a countdown, or the secret's field while editing.
 * setObjectValue() shows the code and starts the countdown if the value parses; the progress view
 * then reports back through the two delegate methods, which renew the code or turn it red. Editing
 * stops the countdown, and leaving editing does not restart it: that takes another
 * setObjectValue() once editing is off.
 */
#include "editor/OLFieldTOTPCellView.h"

#include "controls/KeyloftColors.h"
#include "editor/MVStringDisplayFormatter.h"
#include "editor/MVTOTPProgressView.h"
#include "editor/OLFieldCellWidgets.h"
#include "controls/OLNonEditableSecureTextField.h"

#include "platform/datamodel/DMOneTimePassword.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// Sets both roles because a line edit draws its text with Text and a label with WindowText, and
// the callers pass both kinds of widget.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
} // namespace

OLFieldTOTPCellView::OLFieldTOTPCellView(QWidget* parent)
    : OLFieldCellView(parent), m_textField(OLFieldCellWidgets::plainField(this)),
      m_codeField(OLFieldCellWidgets::plainField(this)), m_secureTextField(OLFieldCellWidgets::secureField(this)),
      m_progressView(new MVTOTPProgressView(this)) {
    auto* layout = OLFieldCellWidgets::rowLayout(this);
    layout->addWidget(m_textField, 1);
    layout->addWidget(m_codeField);
    layout->addWidget(m_progressView);
    layout->addWidget(m_secureTextField);
    layout->addStretch();
    m_secureTextField->hide();
    m_codeField->setMinimumWidth(90);
    setEditableField(m_textField);
    watchForActivation(m_codeField);
    setIsEditing(false);
}

OLFieldTOTPCellView::~OLFieldTOTPCellView() {
    // The progress view is a child widget, destroyed by the QWidget base only after this part of
    // the object is gone, so it has to let go of the delegate first.
    m_progressView->setDelegate(nullptr);
}

void OLFieldTOTPCellView::setObjectValue(const DMFieldPtr& field) {
    // The base class takes the field first, because showCurrentCode() reads it back through
    // objectValue().
    OLFieldCellView::setObjectValue(field);
    if (isEditing() || !field)
        return;
    showCurrentCode();
    if (const auto otp = DMOneTimePassword::fromValue(field->value())) {
        // Period and delegate are in place before the animation starts, so its first callback
        // already finds them.
        m_progressView->setPeriod(otp->period());
        m_progressView->setDelegate(this);
        m_progressView->startAnimating();
        m_progressView->show();
    } else {
        m_progressView->stopAnimating();
        m_progressView->hide();
    }
}

void OLFieldTOTPCellView::setIsEditing(bool editing) {
    OLFieldCellView::setIsEditing(editing);
    m_textField->setReadOnly(!editing);
    m_textField->setFocusPolicy(editing ? Qt::StrongFocus : Qt::ClickFocus);
    m_textField->setVisible(editing);
    m_codeField->setVisible(!editing);
    // Shown only if it is already running, so a value that did not parse as a one-time password
    // keeps the countdown hidden after editing.
    m_progressView->setVisible(!editing && m_progressView->isAnimating());
    if (editing)
        m_progressView->stopAnimating();
}

void OLFieldTOTPCellView::showCurrentCode() {
    // Undoes the red that progressNearingCompletion() may have set for the code before this one.
    setTextColor(m_codeField, palette().color(QPalette::Text));
    const DMFieldPtr field = objectValue();
    const std::optional<QString> code =
        field ? field->totpCodeAt(MVTOTPProgressView::currentTime()) : std::optional<QString>();
    // A missing field ends up here as well, since it yields no code either.
    if (!code)
        m_codeField->setText(tr("Invalid Key"));
    else
        m_codeField->setText(m_formatter ? m_formatter->stringForObjectValue(*code) : *code);
}

void OLFieldTOTPCellView::progressCompleted() {
    showCurrentCode();
}

void OLFieldTOTPCellView::progressNearingCompletion() {
    setTextColor(m_codeField, KeyloftColors::redAlertColor());
}

void OLFieldTOTPCellView::setBackgroundStyle(BackgroundStyle style) {
    // In magnified display the style is ignored altogether, base class included, so the colours
    // stay as they were.
    if (m_forMagnifyDisplay)
        return;
    OLFieldCellView::setBackgroundStyle(style);
    const bool emphasized = style == BackgroundStyle::Emphasized;
    setTextColor(m_progressView->countdownLabel(),
                 emphasized ? palette().color(QPalette::Text) : KeyloftColors::darkGreyLabelColor());
    m_progressView->setSelected(emphasized);
}
