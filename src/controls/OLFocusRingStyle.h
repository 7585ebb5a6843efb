#pragma once

#include <QProxyStyle>

// The application's style: the platform's own, with a focus ring drawn around flat and default
// push buttons, auto-raise tool buttons, pop-up buttons and the current tab of a tab bar that have the keyboard focus,
// whose focus the
// platform style leaves unmarked or looking like their resting state, so a keyboard user
// always sees where the focus is.
class OLFocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit OLFocusRingStyle(QStyle* base = nullptr);

    // Makes it the application's style (once).
    static void install();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    void drawFocusRing(const QRect& rect, const QStyleOption* option, QPainter* painter) const;
};
