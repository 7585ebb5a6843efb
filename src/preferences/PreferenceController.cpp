#include "PreferenceController.h"

#include "OLGeneralPreferenceViewController.h"
#include "OLLockingPreferenceViewController.h"
#include "OLPasswordPreferenceViewController.h"
#include "OLPreferenceTabViewController.h"
#include "OLSyncPreferenceViewController.h"
#include "OLUpdatePreferenceViewController.h"

#include <QVBoxLayout>

namespace {
const char* const IdentifierProperty = "tabIdentifier";
}

PreferenceController::PreferenceController(QObject* parent) : WindowController(QStringLiteral("Preferences"), parent) {}

QString PreferenceController::windowTitle() {
    return tr("Settings");
}

std::unique_ptr<QWidget> PreferenceController::loadWindow() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(windowTitle());
    m_tabs = new OLPreferenceTabViewController(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(m_tabs);

    const auto add = [this](OLPreferenceViewController* pane, const QString& label, const QString& identifier) {
        pane->setProperty(IdentifierProperty, identifier);
        m_tabs->addTab(pane, label);
    };
    add(new OLGeneralPreferenceViewController, tr("General"), QStringLiteral("GeneralTabIdentifier"));
    add(new OLSyncPreferenceViewController, tr("Sync"), syncTabIdentifier());
    add(new OLLockingPreferenceViewController, tr("Locking"), QStringLiteral("LockingTabIdentifier"));
    add(new OLPasswordPreferenceViewController, tr("Passwords"), QStringLiteral("PasswordTabIdentifier"));
    add(new OLUpdatePreferenceViewController, tr("Updates"), QStringLiteral("UpdateTabIdentifier"));
    return window;
}

OLPreferenceTabViewController* PreferenceController::contentViewController() {
    window();
    return m_tabs;
}

template <class T> T* PreferenceController::paneAt(int index) {
    OLPreferenceTabViewController* tabs = contentViewController();
    return tabs ? qobject_cast<T*>(tabs->widget(index)) : nullptr;
}

OLGeneralPreferenceViewController* PreferenceController::generalTabViewController() {
    return paneAt<OLGeneralPreferenceViewController>(GeneralTab);
}

OLPreferenceViewController* PreferenceController::syncTabViewController() {
    return paneAt<OLPreferenceViewController>(SyncTab);
}

OLSyncPreferenceViewController* PreferenceController::syncPane() {
    return paneAt<OLSyncPreferenceViewController>(SyncTab);
}

OLLockingPreferenceViewController* PreferenceController::lockingTabViewController() {
    return paneAt<OLLockingPreferenceViewController>(LockingTab);
}

OLPasswordPreferenceViewController* PreferenceController::passwordTabViewController() {
    return paneAt<OLPasswordPreferenceViewController>(PasswordTab);
}

OLUpdatePreferenceViewController* PreferenceController::updateTabViewController() {
    return paneAt<OLUpdatePreferenceViewController>(UpdateTab);
}

void PreferenceController::showTabWithIdentifier(const QString& identifier) {
    OLPreferenceTabViewController* tabs = contentViewController();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->property(IdentifierProperty).toString() == identifier)
            tabs->setCurrentIndex(i);
    showWindow();
}

QString PreferenceController::selectedTabIdentifier() {
    QWidget* pane = contentViewController()->currentWidget();
    return pane ? pane->property(IdentifierProperty).toString() : QString();
}

void PreferenceController::dismiss() {
    close();
}
