/*
 * Packages the encryption of the stored sync key as a function to be run later.
 */
#include "synckey/handover/OLSyncKeyEncryption.h"

#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"

namespace OLSyncKeyEncryption {

std::function<OLSyncKeyEncryptionResult()> ofStoredSyncKey() {
    // The helper is fetched when the function is made and captured by value; the crypt info is
    // created anew on each run. A failed run returns no strings.
    const MVSessionSyncKeyHelper helper = OLOnBoardThisDeviceNavigationContentViewController::syncKeyHelper();
    return [helper] {
        MVSessionSyncKeyCryptInfo info = helper.cryptInfoForSyncKey();
        const bool success = info.encrypt();
        return OLSyncKeyEncryptionResult{success, success ? info.qrURLStrings() : QStringList()};
    };
}

} // namespace OLSyncKeyEncryption
