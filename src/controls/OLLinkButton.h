#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class QLabel;

// A hyperlink-like control: an underlined title that reacts only on its text. Over the
// text the cursor is the pointing hand; a press on the text is taken and the following
// release sends clicked(); a press beside the text goes to the parent and makes no click.
class OLLinkButton : public QWidget {
    Q_OBJECT
public:
    explicit OLLinkButton(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // A null title is stored but leaves the label's text as it was.
    void setTitle(const QString& title);
    bool isEmphasized() const { return m_emphasized; }
    // Emphasized titles are white (for a dark, selected row); others in the link colour.
    void setEmphasized(bool emphasized);

    QLabel* titleLabel() const { return m_titleLabel; }

    // The rectangles of the title's text, in the label's coordinates.
    QList<QRect> textRects() const;
    bool isOnText(const QPoint& pos) const; // pos in the control's coordinates

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void showTitle(const QString& title, bool emphasized);

    QString m_title;
    bool m_emphasized = false;
    bool m_pressedOnText = false;
    QLabel* m_titleLabel;
};
