#pragma once

#include <QColor>

// The four colours of a big button: at rest and while pressed.
struct OLButtonPalette {
    QColor bgColor;
    QColor txtColor;
    QColor clickBgColor;
    QColor clickTxtColor;

    static OLButtonPalette primary();   // the product's big button
    static OLButtonPalette inverted();  // clear background, grey title
    static OLButtonPalette secondary(); // the secondary big button
};

// The colours a big button shows now. Pressing shows the pressed pair, releasing the rest
// pair; disabling only fades the background to half opacity and leaves the title colour as
// it was.
class OLButtonAppearance {
public:
    explicit OLButtonAppearance(const OLButtonPalette& palette = OLButtonPalette::primary());

    const OLButtonPalette& palette() const { return m_palette; }
    void setPalette(const OLButtonPalette& palette);

    void showDefaultColors();
    void showClickColors();
    void showDisabledColors();

    QColor backgroundColor() const { return m_background; }
    QColor textColor() const { return m_text; }

private:
    OLButtonPalette m_palette;
    QColor m_background;
    QColor m_text;
};
