#pragma once

#include <QColor>
#include <QWidget>

// A plain view with a rounded border: 2 points wide, corner radius 5, in the text colour
// unless set otherwise.
class ViewWithBorder : public QWidget {
    Q_OBJECT
public:
    explicit ViewWithBorder(QWidget* parent = nullptr);

    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_borderWidth = 2.0;
    double m_cornerRadius = 5.0;
    QColor m_borderColor;
};
