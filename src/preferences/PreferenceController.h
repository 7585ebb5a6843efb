#pragma once

#include "WindowController.h"

// The preference window: one tab per pane, chosen by identifier.
class PreferenceController : public WindowController {
    Q_OBJECT
public:
    explicit PreferenceController(QObject* parent = nullptr);

    void showTabWithIdentifier(const QString& identifier);
    QString selectedTabIdentifier() const { return m_selectedTab; }

private:
    QString m_selectedTab;
};
