// Kept apart from the state itself: only its users need the user defaults.
#include "platform/corekeyloft/MVSyncConfiguration.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/foundation/UserDefaults.h"

void MVSyncConfiguration::clearHaltingErrorAndRemoveFromUserDefaults() {
    setHaltingError({});
    UserDefaults::standard().removeObject(OLSessionHaltingErrorKey);
}
