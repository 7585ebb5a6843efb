#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/KFSyncKeyScanResult.h"
#include "synckey/OLNavigationContentViewController.h"

#include <functional>

class MVSessionManager;
class MVSessionSyncKeyHelper;

// Receives a sync key obtained in a wizard instead of having it stored.
class KFSyncKeyDelegate {
public:
    virtual ~KFSyncKeyDelegate() = default;
    virtual void collectedSyncKeyScanResult(const KFSyncKeyScanResult& result) = 0;
};

// A page of the set-up wizard: stores a key obtained on it (asking before it replaces another
// key) or hands it to a key receiver.
class OLOnBoardThisDeviceNavigationContentViewController : public OLNavigationContentViewController {
    Q_OBJECT
public:
    static QString errorDomain(); // "MVOnBoardSyncKeyErrorDomain"

    explicit OLOnBoardThisDeviceNavigationContentViewController(QWidget* parent = nullptr);

    KFSyncKeyDelegate* syncKeyDelegate() const { return m_syncKeyDelegate; }
    void setSyncKeyDelegate(KFSyncKeyDelegate* delegate) { m_syncKeyDelegate = delegate; }

    // Stores the key of `result` and runs `success` once it is stored; on failure an alert
    // explains (with Cancel and Overwrite when another key is stored).
    void attemptToSetSyncKeyUsingScanResult(const KFSyncKeyScanResult& result, std::function<void()> success);
    void completedOnBoardingThisDevice();

    void viewDidAppear() override;

    // The key store the wizards use: the shared session's unless one is given (tests).
    static MVSessionSyncKeyHelper syncKeyHelper();
    static void setSessionManagerForTesting(MVSessionManager* manager);

private:
    void displayAlertForError(const Error& error, const KFSyncKeyScanResult& result, std::function<void()> success);

    KFSyncKeyDelegate* m_syncKeyDelegate = nullptr;
};
