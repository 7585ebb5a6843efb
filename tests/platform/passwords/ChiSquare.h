#pragma once

#include <QList>

#include <cmath>

// Pearson's chi-square statistic of observed counts against equal expected counts, and the
// value that a uniform source exceeds with a probability of about 3e-7 (Wilson-Hilferty,
// z = 5): a fixed tolerance that a fair generator practically never trips, while a biased
// one over the numbers of draws used here lands far above it.
namespace ChiSquare {
inline double statistic(const QList<qint64>& counts) {
    qint64 total = 0;
    for (qint64 c : counts)
        total += c;
    const double expected = double(total) / double(counts.size());
    double sum = 0;
    for (qint64 c : counts)
        sum += (double(c) - expected) * (double(c) - expected) / expected;
    return sum;
}

inline double criticalValue(int degreesOfFreedom) {
    const double k = degreesOfFreedom;
    const double z = 5.0;
    const double t = 1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k));
    return k * t * t * t;
}
} // namespace ChiSquare
