// Kept apart from the state itself: only its users need the user defaults.
#include "MVSyncConfiguration.h"

#include "CoreKeyloftConstants.h"
#include "UserDefaults.h"

void MVSyncConfiguration::clearHaltingErrorAndRemoveFromUserDefaults()
{
    setHaltingError({});
    UserDefaults::standard().removeObject(OLSessionHaltingErrorKey);
}
