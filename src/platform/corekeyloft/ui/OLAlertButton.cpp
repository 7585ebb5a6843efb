/*
 * Restyles a flat button of fixed height through one style sheet template, in which %1 takes the
 * background and text colours and %2 the outline shown while focused. The constructor applies the
 * plain look, and setEmphasized() replaces the whole sheet on each call.
 */
#include "platform/corekeyloft/ui/OLAlertButton.h"

OLAlertButton::OLAlertButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFlat(true);
    setFixedHeight(30);
    setEmphasized(false);
}

void OLAlertButton::setEmphasized(bool on) {
    m_emphasized = on;
    // Rounded, full-width; the focus keeps a visible outline for keyboard users.
    const QString base = QStringLiteral("QPushButton { border-radius: 8px; padding: 0 12px; %1 }"
                                        "QPushButton:focus { border: 2px solid %2; }"
                                        "QPushButton:pressed { background-color: palette(mid); }");
    setStyleSheet(on ? base.arg(QStringLiteral("background-color: #0a64d6; color: white;"), QStringLiteral("#0b2f66"))
                     : base.arg(QStringLiteral("background-color: palette(midlight); color: palette(button-text);"),
                                QStringLiteral("palette(highlight)")));
}
