#pragma once

#include "platform/foundation/Error.h"

#include <atomic>
#include <functional>

class MVSessionSyncManager;
class MVSyncFolderFiles;

// The step engine's own steps of a run, between the transport's file work: what a first
// sync sends (9), which of the folder's files to fetch (14), applying what came (16), what
// to send (17) and the record of the run at its end (20). Each works on the run's folder
// files and the engine's session manager, and answers the error that ends the run (none:
// the run goes on). Reads the run's operation, conflict authority, service and database
// from the engine.
class MVSyncExchange {
public:
    MVSyncExchange(const MVSessionSyncManager& engine, MVSyncFolderFiles& files);

    // Forgets what the last run chose.
    void reset() { m_joining = false; }
    // Step 9: this device starts the folder. Its whole state is queued and sealed as file 1
    // (a restore has nothing to start from).
    Error startNewFolder();
    // Step 14: picks the files to fetch, after the check that the folder is not older than
    // what this device has applied from it.
    Error chooseFiles();
    // Step 16: applies the fetched changesets and queues the replies. `cancel` is set when
    // the session manager asks the apply to stop; an apply stopped by it sets `*canceled`
    // and answers no error (the run then ends as canceled).
    Error applyFetched(std::atomic<bool>& cancel, const std::function<void(int, int)>& progress, bool* canceled);
    // Step 17: seals this device's queued changesets as the folder's next file.
    Error prepareUpload();
    // The end of a regular run: drops the sent changesets and records the remote.
    void recordRun();

private:
    Error sealOutgoing(qint64 sequence);

    const MVSessionSyncManager& m_engine;
    MVSyncFolderFiles& m_files;
    bool m_joining = false; // a first sync of this device with a folder others started
};
