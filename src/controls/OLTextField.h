#pragma once

#include <QLabel>

// A label that lets every click through to the views behind it.
class OLTextField : public QLabel {
    Q_OBJECT
public:
    explicit OLTextField(QWidget* parent = nullptr);
    explicit OLTextField(const QString& text, QWidget* parent = nullptr);
};
