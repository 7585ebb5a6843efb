#pragma once

#include "controls/OLButtonPalette.h"

#include <QPushButton>

// The flat, rounded big button in the product's colours. It shows its pressed colours while
// the mouse button is held on it and fades its background when disabled. Over the button
// the cursor is the arrow unless unsetCursor() hands the cursor back to the parent.
class OLButton : public QPushButton {
    Q_OBJECT
public:
    explicit OLButton(QWidget* parent = nullptr);
    explicit OLButton(const QString& title, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title) { setText(title); }

    QColor bgColor() const { return m_appearance.palette().bgColor; }
    void setBgColor(const QColor& color);
    QColor txtColor() const { return m_appearance.palette().txtColor; }
    void setTxtColor(const QColor& color);
    QColor clickBgColor() const { return m_appearance.palette().clickBgColor; }
    void setClickBgColor(const QColor& color);
    QColor clickTxtColor() const { return m_appearance.palette().clickTxtColor; }
    void setClickTxtColor(const QColor& color);

    double customFontSize() const { return m_customFontSize; }
    void setCustomFontSize(double size);
    double customCornerRadius() const { return m_customCornerRadius; }
    void setCustomCornerRadius(double radius);
    double horizontalTitlePadding() const { return m_horizontalTitlePadding; }
    void setHorizontalTitlePadding(double padding);

    bool isClickedDown() const { return m_clickedDown; }
    // The colours being shown now.
    const OLButtonAppearance& appearance() const { return m_appearance; }
    // The title's font: the button's font family at customFontSize.
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    OLButton(const OLButtonPalette& palette, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setPaletteColor(QColor OLButtonPalette::*slot, const QColor& color);
    void showRestingColors();

    OLButtonAppearance m_appearance;
    double m_customFontSize = 25.0;
    double m_customCornerRadius = 7.0;
    double m_horizontalTitlePadding = 0.0;
    bool m_clickedDown = false;
};
