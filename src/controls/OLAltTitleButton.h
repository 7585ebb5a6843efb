#pragma once

#include "OLAltTitleRule.h"

#include <QPushButton>

// A two-state button that shows its alternate title while on and its original title
// otherwise. Clicking it goes through setState() as well.
class OLAltTitleButton : public QPushButton {
    Q_OBJECT
public:
    explicit OLAltTitleButton(QWidget* parent = nullptr);

    QString alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(const QString& title) { m_alternateTitle = title; }
    QString originalTitle() const { return m_rule.originalTitle(); }

    int state() const { return isChecked() ? OLAltTitleRule::onState : 0; }
    void setState(int state);

protected:
    void nextCheckState() override;

private:
    OLAltTitleRule m_rule;
    QString m_alternateTitle;
};
