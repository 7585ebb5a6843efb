#include "editor/OLLabelColumnWidth.h"

#include <cmath>

double OLLabelColumnWidth::widthForLabels(const QList<double>& labelWidths, double tableWidth) {
    double width = MinimumWidth;
    for (double measured : labelWidths) {
        // Compared with a width that already holds the margin.
        if (std::ceil(measured) > width)
            width = std::ceil(measured + Margin);
    }
    const double half = tableWidth / 2;
    return width > half ? std::ceil(half) : std::ceil(width);
}
