/*
 * Chooses a title by state; while the stored original is empty, each call takes the current title
 * as the original.
 */
#include "controls/OLAltTitleRule.h"

QString OLAltTitleRule::titleForState(int state, const QString& currentTitle, const QString& alternateTitle) {
    if (m_originalTitle.isEmpty())
        m_originalTitle = currentTitle;
    return state == onState ? alternateTitle : m_originalTitle;
}
