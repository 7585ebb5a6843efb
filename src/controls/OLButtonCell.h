#pragma once

#include <QPushButton>

// A push button whose image is drawn 8 points left of where it would otherwise go; the
// title stays in place.
class OLButtonCell : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    static constexpr double imageShift = 8.0;
    static QRect imageFrame(const QRect& frame) { return frame.translated(-int(imageShift), 0); }

    // Where the image and the title go inside the contents rectangle, before the shift: the
    // two centred together, the image first.
    static QRect naturalImageFrame(const QRect& contents, const QSize& imageSize, int titleWidth, int spacing);

protected:
    void paintEvent(QPaintEvent* event) override;
};
