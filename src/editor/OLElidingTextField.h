#pragma once

#include <QLineEdit>

// The text field of a one-line value: while it only shows (read-only, not focused) a value too
// long for it is cut at the end with an ellipsis, so its beginning stays in sight.
class OLElidingTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OLElidingTextField(QWidget* parent = nullptr);

    // The text as drawn now.
    QString displayedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool elides() const;
    QRect textArea() const;
};
