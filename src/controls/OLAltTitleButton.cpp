/*
 * Keeps title and checked state in step by sending clicks and direct calls through setState, which
 * changes the title first, so toggled handlers already see the new one.
 */
#include "OLAltTitleButton.h"

OLAltTitleButton::OLAltTitleButton(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
}

void OLAltTitleButton::setState(int state) {
    setText(m_rule.titleForState(state, text(), m_alternateTitle));
    setChecked(state == OLAltTitleRule::onState);
}

void OLAltTitleButton::nextCheckState() {
    setState(isChecked() ? 0 : OLAltTitleRule::onState);
}
