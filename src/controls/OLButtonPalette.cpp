/*
 * Supplies the stock colour sets of the big button and selects which of a set's colours are on
 * show. The shown pair is a copy, so a changed palette counts only once a show method copies from
 * it again; setPalette() does so at once.
 */
#include "controls/OLButtonPalette.h"

#include "controls/KeyloftColors.h"

using namespace KeyloftColors;

OLButtonPalette OLButtonPalette::primary() {
    return {keyloftBigButtonColor(), keyloftBigButtonTextColor(), keyloftBigButtonClickColor(),
            keyloftBigButtonClickTextColor()};
}

OLButtonPalette OLButtonPalette::inverted() {
    // Both backgrounds are clear, so a press shows only in the title colour.
    return {QColor(Qt::transparent), darkGreyLabelColor(), QColor(Qt::transparent), keyloftBigButtonClickTextColor()};
}

OLButtonPalette OLButtonPalette::secondary() {
    return {secondaryBigButtonColor(), secondaryBigButtonTextColor(), secondaryBigButtonClickColor(),
            secondaryBigButtonClickTextColor()};
}

OLButtonAppearance::OLButtonAppearance(const OLButtonPalette& palette) : m_palette(palette) {
    showDefaultColors();
}

void OLButtonAppearance::setPalette(const OLButtonPalette& palette) {
    m_palette = palette;
    showDefaultColors();
}

void OLButtonAppearance::showDefaultColors() {
    m_background = m_palette.bgColor;
    m_text = m_palette.txtColor;
}

void OLButtonAppearance::showClickColors() {
    m_background = m_palette.clickBgColor;
    m_text = m_palette.clickTxtColor;
}

void OLButtonAppearance::showDisabledColors() {
    // Starting from the palette instead of the shown background keeps repeated calls from fading
    // further: alpha 0.8 gives 0.4 each time.
    QColor faded = m_palette.bgColor;
    // Half of the colour's own opacity, so that a clear background stays clear.
    faded.setAlphaF(faded.alphaF() * 0.5f);
    m_background = faded;
}
