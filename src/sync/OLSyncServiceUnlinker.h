#pragma once

#include "platform/foundation/Error.h"

#include <functional>

// How the document signs the application out of one sync service: Google Drive (3) and Dropbox
// (2) sign out, Keyloft Cloud (0) discards the session client's authorisation. The client of
// each service installs its own; a service without one has nothing to sign out of. `done`
// runs exactly once, on any thread, with the error of a failed discard or none.
class OLSyncServiceUnlinker {
public:
    using Done = std::function<void(const Error& error)>;
    using Unlink = std::function<void(Done done)>;

    static void setUnlinker(int serviceType, Unlink unlink);
    // Runs the service's sign-out, or `done` at once without error when it has none.
    static void unlink(int serviceType, Done done);
    static bool hasUnlinker(int serviceType);
};
