/*
 * Measures a text, sizes a popup to it and places the popup beside a control within the screen.
 * The passed text takes precedence and is copied to the label when the popup is shown, so a text
 * set while it is open appears at the next showing. Measuring and showing use the same point size;
 * if they differed, the wrapped text would not fit the computed size.
 */
#include "controls/OLPopoverViewController.h"

#include "ui_OLPopoverViewController.h"

#include <QFontMetrics>
#include <QLayout>
#include <QScreen>
#include <QTimer>

#include <algorithm>

OLPopoverViewController::OLPopoverViewController(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    // Closing only hides the popover, so it can be shown again; its parent or creator has to
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

OLPopoverViewController::~OLPopoverViewController() {
    delete m_ui;
}

OLPopoverViewController* OLPopoverViewController::initFromStoryboardWithText(const QString& text, QWidget* parent) {
    auto* popover = new OLPopoverViewController(parent);
    popover->m_ui = new Ui::OLPopoverViewController;
    popover->m_ui->setupUi(popover);
    popover->m_label = popover->m_ui->label;
    popover->m_passedText = text;
    return popover;
}

QMargins OLPopoverViewController::labelMargins() const {
    // A margin that is not set adds nothing.
    return layout() ? layout()->contentsMargins() : QMargins();
}

QSize OLPopoverViewController::preferredContentSize() const {
    QString text = m_passedText;
    if (text.isEmpty()) {
        if (!m_label)
            return {MeasureWidth, 300};
        text = m_label->text();
    }
    QFont font = m_label ? m_label->font() : this->font();
    font.setPointSize(FontPointSize);
    // The huge height leaves the width as the only limit, so the text wraps at MeasureWidth and
    // the result gives the height it needs.
    const QRect measured =
        QFontMetrics(font).boundingRect(QRect(0, 0, MeasureWidth, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, text);
    const QMargins margins = labelMargins();
    return {measured.width() + margins.left() + margins.right(), measured.height() + margins.top() + margins.bottom()};
}

QSize OLPopoverViewController::sizeHint() const {
    return preferredContentSize();
}

void OLPopoverViewController::viewWillAppear() {
    if (!m_passedText.isEmpty() && m_label)
        m_label->setText(m_passedText);
}

void OLPopoverViewController::showEvent(QShowEvent* event) {
    viewWillAppear();
    if (m_label) {
        QFont font = m_label->font();
        font.setPointSize(FontPointSize);
        m_label->setFont(font);
        m_label->setWordWrap(true);
    }
    // Follows the text and font changes above, so that the window gets its final size before it
    // appears.
    resize(preferredContentSize());
    QWidget::showEvent(event);
}

void OLPopoverViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Sent for every hide event, not just after close().
    emit closed();
}

void OLPopoverViewController::showRelativeTo(QWidget* control) {
    const QSize size = preferredContentSize();
    // Centred under the control with a gap of 4: a control 100 wide and a popover 250 wide give an
    // x offset of 50 - 125 = -75.
    QPoint at = control->mapToGlobal(QPoint(control->width() / 2 - size.width() / 2, control->height() + 4));
    if (const QScreen* screen = control->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + size.height() > area.bottom())
            at.setY(control->mapToGlobal(QPoint(0, 0)).y() - size.height() - 4);
        // std::clamp needs its lower bound not above the upper one; the inner max ensures that
        // when the popover is wider than the screen, which then puts it at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    }
    move(at);
    show();
}

void OLPopoverViewController::closeAfter(int ms) {
    // With this as the context object, the timer does not fire once the popover is destroyed.
    QTimer::singleShot(ms, this, [this] {
        if (isVisible())
            close();
    });
}
