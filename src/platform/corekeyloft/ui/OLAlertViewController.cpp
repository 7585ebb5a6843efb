/*
 * Builds an alert from a generated form: paragraphs and buttons go into its layouts, then
 * presentOver() sets the modality, centres the alert and opens it. A click reaches
 * clickedButton(), which queues the caller's action on its target and may close the alert. Having
 * no window frame, the dialog paints its own background and follows mouse drags itself.
 */
#include "platform/corekeyloft/ui/OLAlertViewController.h"

#include "platform/corekeyloft/ui/OLAlertButton.h"
#include "ui_OLAlertViewController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

OLAlertViewController::OLAlertViewController(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::OLAlertViewController>()) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

OLAlertViewController::~OLAlertViewController() = default;

QLabel* OLAlertViewController::alertTitle() const {
    return m_ui->alertTitle;
}

QVBoxLayout* OLAlertViewController::messageStackView() const {
    return m_ui->messageStackView;
}

QVBoxLayout* OLAlertViewController::buttonStackView() const {
    return m_ui->buttonStackView;
}

void OLAlertViewController::addMessageParagraph(const QString& text) {
    auto* label = new QLabel(m_ui->messageStack);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_ui->messageStackView->addWidget(label);
    m_paragraphs.append(label);
}

OLAlertButton* OLAlertViewController::addButtonWithTitle(const QString& title, QObject* target,
                                                         std::function<void()> action, bool dismissWindow) {
    auto* button = new OLAlertButton(title, m_ui->buttonStack);
    button->setActualTarget(target);
    button->setActualAction(std::move(action));
    button->setShouldDismissWindow(dismissWindow);
    connect(button, &QPushButton::clicked, this, [this, button] { clickedButton(button); });
    m_ui->buttonStackView->addWidget(button);
    m_buttons.append(button);
    if (m_buttons.size() == 1) {
        button->setEmphasized(true);
        button->setDefault(true);
        button->setAutoDefault(true);
    } else {
        // Push buttons in a dialog are auto-default unless told otherwise and would take Return
        // when focused.
        button->setAutoDefault(false);
    }
    return button;
}

// Needs both an action and a live target: if the target is destroyed, even between the click and
// the timer, nothing runs. Closing depends on neither.
void OLAlertViewController::clickedButton(OLAlertButton* button) {
    // The action runs after the current event, so a closing alert is gone by then.
    if (button->actualAction() && button->actualTarget())
        QTimer::singleShot(0, button->actualTarget(), button->actualAction());
    if (button->shouldDismissWindow())
        dismiss();
}

void OLAlertViewController::dismiss() {
    done(QDialog::Accepted);
}

void OLAlertViewController::presentOver(QWidget* window) {
    setAttribute(Qt::WA_DeleteOnClose);
    if (window) {
        // Passing the flags keeps this a separate window; setParent() with the parent alone would
        // drop the window type and embed it.
        setParent(window, windowFlags());
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    // Sized first, as centring uses rect(): a 300 by 200 alert over the centre (800, 500) moves to
    // (651, 401).
    adjustSize();
    if (window) {
        const QPoint centre = window->mapToGlobal(window->rect().center());
        move(centre - rect().center());
    }
    open();
}

void OLAlertViewController::showEvent(QShowEvent* event) {
    // constFirst() below needs a non-empty list.
    if (m_buttons.isEmpty())
        addButtonWithTitle(tr("Dismiss"), this, [this] { dismiss(); });
    QDialog::showEvent(event);
    if (OLAlertButton* first = m_buttons.constFirst())
        first->setFocus(Qt::OtherFocusReason);
}

void OLAlertViewController::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel in from each edge, so the thin outline is not cut off at the border.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, palette().window());
    painter.setPen(palette().mid().color());
    painter.drawPath(path);
}

void OLAlertViewController::mousePressEvent(QMouseEvent* event) {
    // Pressing at (520, 310) with the frame at (500, 300) stores (20, 10); dragging to (560, 330)
    // then moves the frame to (540, 320).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void OLAlertViewController::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}
