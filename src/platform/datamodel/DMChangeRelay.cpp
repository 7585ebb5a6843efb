/*
 * Hands out one process-wide change relay, made on the first call.
 */
#include "platform/datamodel/DMChangeRelay.h"

DMChangeRelay* DMChangeRelay::shared() {
    static DMChangeRelay* const relay = new DMChangeRelay;
    return relay;
}
