#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class MVKeychainItem;
class QWidget;
namespace Ui {
class OLHotKeyPanel;
}

// The quick-access panel's unlock form: the master password typed into the panel (opened off
// the main thread), the fingerprint, and the shake of a failed attempt. The panel owns it once
// its window is loaded; the panel switches its views when the database opens.
class OLHKUnlockForm : public QObject {
public:
    struct Handlers {
        // A message for under the content (empty clears it).
        std::function<void(const QString&)> showMessage;
        // The database opened.
        std::function<void()> unlocked;
    };

    OLHKUnlockForm(Ui::OLHotKeyPanel& ui, QWidget* panel, Handlers handlers);
    ~OLHKUnlockForm() override;

    // The password field has the focus; the fingerprint is offered (and asked for) when it is
    // turned on and available.
    void start();
    void loginWithBiometry();
    // Opens the database with the typed password; nothing while an attempt is running.
    void submitPassword();

    // A fingerprint check is waiting for the user: the panel stays up while it loses the focus.
    bool isLoggingInWithBiometry() const { return m_loggingInWithTouchID; }

private:
    void finish(bool opened);
    void failed();

    Ui::OLHotKeyPanel& m_ui;
    QWidget* m_panel;
    Handlers m_handlers;
    std::unique_ptr<MVKeychainItem> m_keychainItem;
    bool m_loggingInWithTouchID = false;
    bool m_loggingIn = false;
};
