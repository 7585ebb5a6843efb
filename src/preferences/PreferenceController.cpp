#include "PreferenceController.h"

PreferenceController::PreferenceController(QObject* parent) : WindowController(QStringLiteral("Preferences"), parent) {}

void PreferenceController::showTabWithIdentifier(const QString& identifier) {
    m_selectedTab = identifier;
    showWindow();
}
