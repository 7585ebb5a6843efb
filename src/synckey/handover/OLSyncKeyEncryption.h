#pragma once

#include "synckey/handover/OLOnBoardAnotherDeviceLandingViewController.h" // OLSyncKeyEncryptionResult

#include <functional>

namespace OLSyncKeyEncryption {

// Encrypts the stored sync key, with the authorization id, under the master password of the open
// database into the two QR strings. Runs off the main thread; reads the key when it runs.
std::function<OLSyncKeyEncryptionResult()> ofStoredSyncKey();

} // namespace OLSyncKeyEncryption
