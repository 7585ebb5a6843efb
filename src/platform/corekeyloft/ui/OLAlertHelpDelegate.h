#pragma once

#include <QString>

#include <mutex>

class MVMacAlertController;

// The one delegate that answers the Help button of Keyloft's alerts: it opens the address of
// the help key that the last alert set up stored, through MVBundledURLHandler. Alerts are
// modal and each sets the key just before it is shown, so one slot serves them all.
class OLAlertHelpDelegate {
public:
    static OLAlertHelpDelegate& sharedDelegate();

    QString helpURLKey() const;
    // An empty key leaves the Help button without an address.
    void setHelpURLKey(const QString& key);

    // The Help button of `alert`: opens the key's address and answers true; without a key
    // logs the error line and answers false.
    bool alertShowHelp(const MVMacAlertController* alert = nullptr);

private:
    OLAlertHelpDelegate() = default;

    mutable std::mutex m_mutex;
    QString m_helpURLKey;
};
