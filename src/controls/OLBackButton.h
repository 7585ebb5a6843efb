#pragma once

#include "controls/OLInvertedColorButton.h"

// The wizards' back button: an inverted big button with a left chevron before its title.
class OLBackButton : public OLInvertedColorButton {
    Q_OBJECT
public:
    explicit OLBackButton(QWidget* parent = nullptr);

    QColor chevronColor() const { return m_chevronColor; }
    void setChevronColor(const QColor& color);

    // The point size the chevron is measured in: the button font's.
    double chevronPointSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_chevronColor;
};
