#pragma once

#include <QString>

// Formats a string for display. Mode 1 splits a one-time code into two groups with a space
// ("287082" -> "287 082", "94287082" -> "9428 7082"); mode 0 leaves the text as it is.
class MVStringDisplayFormatter {
public:
    enum Mode { Plain = 0, OneTimeCode = 1 };

    explicit MVStringDisplayFormatter(int mode = Plain) : m_mode(mode) {}
    int mode() const { return m_mode; }
    QString stringForObjectValue(const QString& text) const;

private:
    int m_mode;
};
