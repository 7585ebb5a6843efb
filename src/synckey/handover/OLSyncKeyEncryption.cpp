#include "OLSyncKeyEncryption.h"

#include "MVSessionSyncKeyCryptInfo.h"
#include "MVSessionSyncKeyHelper.h"
#include "OLOnBoardThisDeviceNavigationContentViewController.h"

namespace OLSyncKeyEncryption {

std::function<OLSyncKeyEncryptionResult()> ofStoredSyncKey() {
    const MVSessionSyncKeyHelper helper = OLOnBoardThisDeviceNavigationContentViewController::syncKeyHelper();
    return [helper] {
        MVSessionSyncKeyCryptInfo info = helper.cryptInfoForSyncKey();
        const bool success = info.encrypt();
        return OLSyncKeyEncryptionResult{success, success ? info.qrURLStrings() : QStringList()};
    };
}

} // namespace OLSyncKeyEncryption
