/*
 * Shows an underlined title in a child label and turns a press on the text itself into clicked().
 * The label lets mouse events through to this widget, where isOnText() maps the position into the
 * label and tests it against the text's rectangle. The press stores the result in m_pressedOnText,
 * and the release uses it up. Title and emphasis changes both go through showTitle(), which sets
 * font, colour and text together.
 */
#include "controls/OLLinkButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

OLLinkButton::OLLinkButton(QWidget* parent) : QWidget(parent), m_titleLabel(new QLabel(this)) {
    m_titleLabel->setTextFormat(Qt::PlainText); // titles are data, never markup
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleLabel);
    // Without tracking, move events would arrive only while a mouse button is held, and the hand
    // cursor wouldn't appear on hovering.
    setMouseTracking(true);
}

void OLLinkButton::setTitle(const QString& title) {
    showTitle(title, m_emphasized);
}

void OLLinkButton::setEmphasized(bool emphasized) {
    m_emphasized = emphasized;
    showTitle(m_title, emphasized);
}

void OLLinkButton::showTitle(const QString& title, bool emphasized) {
    m_title = title;
    // Emphasis set before the first title is only stored, and its colour is applied when
    // setTitle() passes the flag in.
    if (title.isNull())
        return;
    QFont underlined = m_titleLabel->font();
    underlined.setUnderline(true);
    m_titleLabel->setFont(underlined);
    QPalette colors = m_titleLabel->palette();
    const QColor color = emphasized ? QColor(Qt::white) : palette().color(QPalette::Link);
    // Inside an item view the label draws with the Text role, elsewhere with WindowText.
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Text, color);
    m_titleLabel->setPalette(colors);
    m_titleLabel->setText(title);
}

QList<QRect> OLLinkButton::textRects() const {
    const QString text = m_titleLabel->text();
    if (text.isEmpty())
        return {};
    const QRect area = m_titleLabel->contentsRect();
    // The label can be larger than its text, so the style works out where the aligned text falls
    // within it.
    const QRect textRect = m_titleLabel->style()->itemTextRect(m_titleLabel->fontMetrics(), area,
                                                               int(m_titleLabel->alignment()), true, text);
    // Text too long for the label would otherwise count as hit beyond the label's edge.
    return {textRect.intersected(area)};
}

bool OLLinkButton::isOnText(const QPoint& pos) const {
    const QPoint inLabel = m_titleLabel->mapFrom(this, pos);
    for (const QRect& rect : textRects()) {
        if (rect.contains(inLabel))
            return true;
    }
    return false;
}

void OLLinkButton::mousePressEvent(QMouseEvent* event) {
    // Each press overwrites the flag, so an earlier press can't decide a later release.
    m_pressedOnText = isOnText(event->position().toPoint());
    if (m_pressedOnText)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void OLLinkButton::mouseReleaseEvent(QMouseEvent* event) {
    // Qt hands the release to the widget under the press even when the press went on to the
    // parent, so only a press on the text makes a click.
    if (!m_pressedOnText) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The flag is reset and the event accepted before the signal, so no member is used after the
    // slots have run.
    m_pressedOnText = false;
    event->accept();
    emit clicked();
}

void OLLinkButton::mouseMoveEvent(QMouseEvent* event) {
    if (isOnText(event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}
