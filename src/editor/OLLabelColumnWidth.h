#pragma once

#include <QList>

// The width of the fields table's label column: wide enough for the widest label name plus a
// margin, at least 130 points, at most half the table.
class OLLabelColumnWidth {
public:
    static constexpr double MinimumWidth = 130;
    static constexpr double Margin = 8;

    // `labelWidths`: each label name measured in the editor font.
    static double widthForLabels(const QList<double>& labelWidths, double tableWidth);
};
