/*
 * Builds the labels and the progress bar that several screens share, so they look alike. The
 * headings and the error labels both start from paragraph(), so a change to its centring or word
 * wrap reaches them too.
 */
#include "document/OLScreenParts.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace OLScreenParts {

QLabel* heading(const QString& text, QWidget* parent) {
    QLabel* label = paragraph(text, parent);
    makeHeading(label);
    return label;
}

// The size is relative to the label's present font: 10 points become 16, and a second call on the
// same label would make them 25.6.
void makeHeading(QLabel* label) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    label->setFont(font);
}

QLabel* paragraph(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QProgressBar* spinner(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An empty range makes Qt show a moving busy bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    bar->hide();
    return bar;
}

QLabel* errorLabel(const QString& objectName, QWidget* parent) {
    QLabel* label = paragraph(QString(), parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: #d0021b;"));
    label->hide();
    return label;
}

void paintControlBackground(QWidget* view) {
    QPainter painter(view);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(view->rect(), view->palette().color(QPalette::Window));
}

} // namespace OLScreenParts
