#pragma once

#include <QString>

// The title of a button that shows its alternate title while on. The first title seen is
// kept as the original and comes back on every state other than on (1).
class OLAltTitleRule {
public:
    static constexpr int onState = 1;

    QString originalTitle() const { return m_originalTitle; }

    // The title to show for the new state, given the title shown now.
    QString titleForState(int state, const QString& currentTitle, const QString& alternateTitle);

private:
    QString m_originalTitle;
};
