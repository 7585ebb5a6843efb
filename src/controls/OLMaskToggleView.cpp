/*
 * Stacks a masked and a plain line edit in one grid cell under a button and swaps which of them is
 * hidden. The hidden flag of the masked field is the only record of the current mode. Text is
 * copied at the moment of a toggle, not while typing, so the hidden field can hold old text and
 * callers should read through activeTextField(). Return in either field goes to the delegate, if
 * one is set.
 */
#include "controls/OLMaskToggleView.h"

#include "controls/ControlShapes.h"
#include "controls/OLHoverButton.h"
#include "controls/OLInsetSecureTextField.h"
#include "controls/OLMaskSelection.h"
#include "controls/OLMaskToggleViewDelegate.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

OLMaskToggleView::OLMaskToggleView(QWidget* parent)
    : QWidget(parent), m_securePasswordField(new OLInsetSecureTextField), m_plaintextPasswordField(new QLineEdit),
      m_maskButton(new OLHoverButton), m_contentView(new QWidget(this)) {
    buildContent();
    // The content fills the view.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_contentView);
}

void OLMaskToggleView::buildContent() {
    const int buttonSide = m_securePasswordField->sizeHint().height();
    m_maskButton->setFlat(true);
    // Reached by Tab (Space then shows or hides the text); a click leaves the focus in the field.
    m_maskButton->setFocusPolicy(Qt::TabFocus);
    m_maskButton->setFixedSize(buttonSide, buttonSide);
    m_maskButton->setIcon(ControlShapes::eyeIcon(buttonSide));

    // The inset equals the button's width, which keeps the text from running under the button.
    m_securePasswordField->setInsetSide(OLInsetTextFieldCell::RightInset);
    m_securePasswordField->setInsetAmount(buttonSide);
    m_securePasswordField->cell().applyTo(m_plaintextPasswordField);
    m_plaintextPasswordField->hide();

    auto* grid = new QGridLayout(m_contentView);
    grid->setContentsMargins(0, 0, 0, 0);
    // These widgets get their parent here, and later siblings lie on top, so the button must be
    // added last to stay visible and clickable over the fields.
    grid->addWidget(m_securePasswordField, 0, 0);
    grid->addWidget(m_plaintextPasswordField, 0, 0);
    grid->addWidget(m_maskButton, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    connect(m_maskButton, &QAbstractButton::clicked, this, [this] { toggleMasking(m_maskButton); });
    connect(m_securePasswordField, &QLineEdit::returnPressed, this,
            [this] { returnKeyPressed(m_securePasswordField); });
    connect(m_plaintextPasswordField, &QLineEdit::returnPressed, this,
            [this] { returnKeyPressed(m_plaintextPasswordField); });
}

QLineEdit* OLMaskToggleView::activeTextField() const {
    // isHidden() rather than isVisible(): before the view itself is shown neither field is
    // visible, but only the one explicitly hidden reports isHidden().
    if (!m_securePasswordField->isHidden())
        return m_securePasswordField;
    return m_plaintextPasswordField;
}

void OLMaskToggleView::toggleMasking(QObject*) {
    QLineEdit* active = activeTextField();
    QLineEdit* other = active == m_securePasswordField ? m_plaintextPasswordField : m_securePasswordField;
    // Must come before hide(), which takes the focus away; capture() would then treat the field as
    // not being edited and lose the selection.
    const OLMaskSelection selection = OLMaskSelection::capture(active);

    active->hide();
    other->setText(active->text());
    other->show();

    // Focus moves on a later turn of the event loop, once the swap has settled; a newer
    // toggle in between wins.
    QPointer<QLineEdit> target(other);
    QMetaObject::invokeMethod(
        this,
        [this, target, selection] {
            // The target is null if the field was destroyed meanwhile, and no longer active if a
            // second toggle ran first.
            if (!target || target != activeTextField())
                return;
            target->setFocus(Qt::OtherFocusReason);
            selection.applyTo(target);
            m_maskButton->updateTrackingAreas();
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this] { m_maskButton->updateCursor(); }, Qt::QueuedConnection);
}

void OLMaskToggleView::returnKeyPressed(QObject* sender) {
    if (m_delegate)
        m_delegate->maskViewReturnKeyPressed(sender);
}

void OLMaskToggleView::setPlaceholderString(const QString& key) {
    const QByteArray source = key.toUtf8();
    m_placeholderString = QCoreApplication::translate("OLMaskToggleView", source.constData());
    // Both fields get the text, so an empty field shows the same placeholder in either mode.
    m_securePasswordField->setPlaceholderText(m_placeholderString);
    m_plaintextPasswordField->setPlaceholderText(m_placeholderString);
}
