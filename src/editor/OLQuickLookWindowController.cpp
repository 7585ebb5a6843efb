/*
 * Shows the value of one field in large type in a floating window. window() builds the form once
 * and keeps it; each setField() after that replaces the cell inside, using one kind of cell for
 * one-time codes and another for other values. showMagnified() measures the text, passes its width
 * to the cell, then sizes and centres the window on a screen. Escape or a click into another
 * window closes it, which only hides it for the next use.
 */
#include "editor/OLQuickLookWindowController.h"

#include "editor/MVStringDisplayFormatter.h"
#include "editor/MVTOTPProgressView.h"
#include "editor/OLFieldTOTPCellView.h"
#include "editor/OLFieldValueCellView.h"

#include "ui_OLQuickLookWindowController.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>

#include <cmath>

namespace {
constexpr int MagnifyPointSize = 50;
constexpr double WindowOpacity = 0.9;
constexpr int LineEditPadding = 8; // a line edit's frame and the caret's room
} // namespace

void OLQuickLookView::cancelOperation() {
    if (QWidget* top = window())
        top->close();
}

void OLQuickLookView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancelOperation();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

OLQuickLookWindowController::OLQuickLookWindowController(QObject* parent)
    : QObject(parent), m_ui(std::make_unique<Ui::OLQuickLookWindowController>()) {}

OLQuickLookWindowController::~OLQuickLookWindowController() = default;

void OLQuickLookWindowController::setField(const DMFieldPtr& field) {
    m_field = field;
    // Before the window exists the field is only stored; window() makes its cell later.
    if (m_window)
        windowDidLoad();
}

void OLQuickLookWindowController::setColumnWidth(int width) {
    m_columnWidth = width;
    if (m_cell)
        applyColumnWidth();
}

QWidget* OLQuickLookWindowController::window() {
    if (!m_window) {
        m_window = std::make_unique<OLQuickLookView>();
        m_ui->setupUi(m_window.get());
        m_window->setWindowFlag(Qt::Tool);
        // The unique_ptr owns the window. If closing deleted it, the pointer would dangle and the
        // window would be destroyed twice.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->installEventFilter(this);
        windowDidLoad();
    }
    return m_window.get();
}

// Valid only after window() has run setupUi(), which creates the form's widgets.
QScrollArea* OLQuickLookWindowController::scrollView() const {
    return m_ui->scrollView;
}

QFont OLQuickLookWindowController::magnifyFont() {
    QFont font(QStringLiteral("Menlo"), MagnifyPointSize);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// A one-time code is the one current at the moment of the call; when there is none, the text is
// just the added space.
QString OLQuickLookWindowController::displayedText(const DMField& field) {
    if (field.isTOTP())
        return field.currentTOTPCode().value_or(QString()) + u' ';
    return field.value();
}

QSize OLQuickLookWindowController::measuredSize(const QString& text, const QFont& font, int maxWidth) {
    // The great height keeps the rectangle from limiting the text, and the width is kept at 1 or
    // more. Lines break between words, so a single long word can measure wider than maxWidth;
    // windowSizeFor() then caps the window.
    const QRect bounds =
        QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, maxWidth), 1 << 24), Qt::TextWordWrap, text);
    return bounds.size();
}

// On a visible area of 1440 by 875, a text of 300 by 60 gives 340 by 76, and one of 2000 by 1000
// is held to 1440 by 775.
QSize OLQuickLookWindowController::windowSizeFor(const QSize& measured, const QSize& visible) {
    return {std::min(visible.width(), measured.width() + 40), std::min(measured.height() + 16, visible.height() - 100)};
}

void OLQuickLookWindowController::windowDidLoad() {
    m_window->setWindowOpacity(WindowOpacity);
    m_window->setWindowTitle(m_field && m_field->type() ? m_field->type()->name() : QString());
    makeCell();
}

void OLQuickLookWindowController::makeCell() {
    // The old cell goes before m_formatter is replaced below, because it was given a plain pointer
    // to that formatter.
    delete m_cell;
    m_cell = nullptr;
    if (!m_field)
        return;
    if (m_field->isTOTP()) {
        auto* cell = new OLFieldTOTPCellView(m_ui->row);
        cell->setObjectName(QStringLiteral("kTOTPCellViewIdentifier"));
        cell->setForMagnifyDisplay(true);
        cell->setIsEditing(false);
        cell->setDisplayedMasked(false);
        m_formatter = std::make_unique<MVStringDisplayFormatter>(MVStringDisplayFormatter::OneTimeCode);
        cell->setFormatter(m_formatter.get());
        m_cell = cell;
    } else {
        auto* cell = new OLFieldValueCellView(m_ui->row);
        cell->setObjectName(QStringLiteral("kValueCellViewIdentifier"));
        cell->setIsEditing(false);
        cell->setDisplayedMasked(false);
        m_cell = cell;
    }
    m_cell->setFont(magnifyFont());
    // Neither the cell nor its children take the focus, so key presses stay with the view, which
    // handles Escape.
    m_cell->setFocusPolicy(Qt::NoFocus);
    // The cell's fields carry a font of their own.
    for (QWidget* child : m_cell->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
        if (qobject_cast<QLineEdit*>(child))
            child->setFont(magnifyFont());
    }
    m_cell->setObjectValue(m_field);
    m_ui->rowLayout->addWidget(m_cell);
    applyColumnWidth();
}

void OLQuickLookWindowController::applyColumnWidth() {
    // Zero or less means that no width has been measured; the cell then keeps its natural size.
    if (m_columnWidth <= 0)
        return;
    QLineEdit* shown = nullptr;
    if (auto* totp = qobject_cast<OLFieldTOTPCellView*>(m_cell))
        shown = totp->TOTPField();
    else if (auto* value = qobject_cast<OLFieldValueCellView*>(m_cell))
        shown = value->textField();
    if (!shown)
        return;
    // The text's width and the field's own margins, so the value is never cut.
    const QMargins margins = shown->textMargins() + shown->contentsMargins();
    // A text 300 wide in a field with margins of 2 on each side gets 300 + 2 + 2 + 8 = 312.
    shown->setMinimumWidth(m_columnWidth + margins.left() + margins.right() + LineEditPadding);
}

void OLQuickLookWindowController::showMagnified(QWidget* near) {
    // Comes first because the form's widgets, used below, exist only after this call.
    QWidget* shown = window();
    QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Without a field the default QSize of -1 by -1 is used, which makes a window of 39 by 15.
    const QSize measured = m_field ? measuredSize(displayedText(*m_field), magnifyFont(), visible.width()) : QSize();
    setColumnWidth(measured.width());
    const QSize size = windowSizeFor(measured, visible.size());
    shown->resize(size);
    shown->move(visible.center() - QPoint(size.width() / 2, size.height() / 2));
    shown->show();
    shown->raise();
    shown->activateWindow();
    // The view needs the focus for Escape to reach its keyPressEvent().
    shown->setFocus(Qt::OtherFocusReason);
    m_ui->scrollView->setFixedHeight(size.height());
}

// The visibility check keeps a window that is already hidden from being closed again. The event is
// only watched, and goes on to the window.
bool OLQuickLookWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Clicking into another window ends the magnified display.
    if (watched == m_window.get() && event->type() == QEvent::WindowDeactivate && m_window->isVisible())
        m_window->close();
    return QObject::eventFilter(watched, event);
}
