/*
 * Opens the database from one of two inputs, a password typed into the panel or one read from the
 * keychain after a biometric check, and sends both outcomes through finish(). Success goes out
 * through the unlocked handler; failure shakes the panel and selects the typed text for
 * correction. Two flags mark attempts in progress: one blocks a second typed attempt, the other is
 * read by the panel so that it stays up while the biometric check runs.
 */
#include "quickaccess/OLHKUnlockForm.h"

#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBiometryStatus.h"
#include "platform/bioauth/MVKeychainItem.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sealbase/SealbaseManager.h"
#include "quickaccess/OLDatabaseUnlock.h"
#include "ui_OLHotKeyPanel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPropertyAnimation>

#include <algorithm>

OLHKUnlockForm::OLHKUnlockForm(Ui::OLHotKeyPanel& ui, QWidget* panel, Handlers handlers)
    : m_ui(ui), m_panel(panel), m_handlers(std::move(handlers)) {}

OLHKUnlockForm::~OLHKUnlockForm() = default;

void OLHKUnlockForm::start() {
    m_ui.passwordField->setFocus();
    Error unavailable;
    // The setting is tested first, so the availability query is skipped while it is off.
    const bool biometry = UserDefaults::standard().boolForKey(OLTouchIDEnabledKey) &&
                          MVBiometryStatus().isBiometricAuthAvailable(&unavailable);
    m_ui.biometryButton->setVisible(biometry);
    if (biometry)
        loginWithBiometry();
}

void OLHKUnlockForm::loginWithBiometry() {
    Error error;
    m_keychainItem = MVKeychainItem::create(
        OLTouchIDKeychainAccountName,
        QCoreApplication::translate("OLHotKeyPanelController", "Authenticate to access Sidewick"), &error);
    if (!m_keychainItem) {
        m_handlers.showMessage(error.localizedDescription());
        m_ui.passwordField->setFocus();
        return;
    }
    m_loggingInWithTouchID = true;
    // The reply can come after the form is gone. The QPointer turns null when the form is
    // destroyed, so the callback tests it before touching any member.
    QPointer<OLHKUnlockForm> self(this);
    m_keychainItem->lookupPassword([self](int status, SecureBytes password) {
        if (!self)
            return;
        self->m_loggingInWithTouchID = false;
        // Resetting the item here could destroy the callback that is still running, so the reset
        // is posted. The form is tested again because it may go in between.
        MainThread::post([self] {
            if (self)
                self->m_keychainItem.reset();
        });
        // Status -128 ends the attempt quietly, with neither message nor shake; other non-zero
        // values show their error text.
        if (status == -128) {
            self->m_ui.passwordField->setFocus();
            return;
        }
        if (status != 0) {
            self->m_handlers.showMessage(MVKeychainItem::errorMessageForStatus(status).localizedDescription());
            self->m_ui.passwordField->setFocus();
            return;
        }
        QString text = password.toString();
        const bool opened = SealbaseManager::sharedManager()->openKeyloftDatabaseWithPassword(text);
        wipeString(text);
        self->finish(opened);
    });
}

void OLHKUnlockForm::submitPassword() {
    // Disabling the button does not stop Return in the password field, so the flag has to turn
    // away a second attempt.
    if (m_loggingIn)
        return;
    QString password = m_ui.passwordField->text();
    if (password.isEmpty())
        return;
    m_loggingIn = true;
    m_ui.progressSpinner->show();
    m_ui.unlockButton->setEnabled(false);
    OLDatabaseUnlock::openInBackground(SealbaseManager::sharedManager(), password, this, [this](bool opened) {
        // The controls are restored before finish(), so a failed attempt leaves the form ready for
        // another try.
        m_loggingIn = false;
        m_ui.progressSpinner->hide();
        m_ui.unlockButton->setEnabled(true);
        finish(opened);
    });
    wipeString(password);
}

void OLHKUnlockForm::finish(bool opened) {
    if (opened)
        m_handlers.unlocked();
    else
        failed();
}

void OLHKUnlockForm::failed() {
    // The password stays for correction; the window shakes.
    const QPoint origin = m_panel->pos();
    // A twentieth of the width and at least one pixel: a panel 520 wide swings 26 pixels to each
    // side.
    const int offset = std::max(1, m_panel->width() / 20);
    auto* shake = new QPropertyAnimation(m_panel, "pos", m_panel);
    shake->setDuration(500);
    for (int i = 0; i < 3; ++i) {
        // Three swings, left then right, evenly spaced: with 500 ms the first left stop is at
        // 0.5/6 (about 42 ms), the first right one at 1.5/6 (125 ms) and the last right one at
        // 5.5/6 (about 458 ms).
        shake->setKeyValueAt((2 * i + 0.5) / 6.0, origin - QPoint(offset, 0));
        shake->setKeyValueAt((2 * i + 1.5) / 6.0, origin + QPoint(offset, 0));
    }
    shake->setKeyValueAt(0, origin);
    shake->setKeyValueAt(1, origin);
    // The animation deletes itself at the end; as a child of the panel it also goes if the panel
    // is destroyed first.
    shake->start(QAbstractAnimation::DeleteWhenStopped);
    m_ui.passwordField->selectAll();
    m_ui.passwordField->setFocus();
}
