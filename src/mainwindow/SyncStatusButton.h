#pragma once

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/foundation/Error.h"

#include <QString>
#include <QToolButton>

class QTimer;

// The main window's sync status button: the chosen service's icon and tool tip, the cloud
// state's icon turning while work runs, and a menu with the one step the user should take
// next (the halting error, the sync-key set-up, the cloud sign-in).
class SyncStatusButton : public QToolButton {
    Q_OBJECT
public:
    // The rules of the button, by sync service type (-1, 0 cloud ... 5 none).
    static bool isHidden(int serviceType);
    static QString toolTipFor(int serviceType, const QString& cloudMessage);
    // "service.folder", ...; the cloud state's icon name for type 0; empty for none.
    static QString imageNameFor(int serviceType, const QString& cloudIconName);
    static bool spinsFor(int serviceType, int cloudState);
    // The menu's one item: "Show Sync Error", "Setup Sync Key", "Sign In to Keyloft Cloud" or none.
    static QString menuItemFor(bool haltingError, bool hasSyncKey, int serviceType, bool cloudAuthorized);

    explicit SyncStatusButton(QWidget* parent = nullptr);

    QString imageName() const { return m_imageName; }
    // Whether the chosen service shows the button (its toolbar item follows).
    bool isShown() const { return m_shown; }
    bool isSpinning() const;
    // Reads the shared sync state again.
    void refresh();

    // Alerts `error` as the error that halts sync, unless the same error was alerted before.
    static void reportHaltingError(const Error& error, QWidget* window);
    // The alert of the halting error now set; Resume clears it.
    static void presentAlertForHaltingError(QWidget* window);
    // A new message to the support address (the setting OLSupportEmailAddressKey).
    static void openSupportMail(const QString& subject, const QString& body);

signals:
    void setupSyncKeyRequested();
    void signInRequested();

private:
    void clicked();
    void turn();

    QString m_imageName;
    bool m_shown = false;
    QTimer* m_spin = nullptr;
    int m_angle = 0;
};
