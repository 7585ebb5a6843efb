#include "MVSessionEngine.h"

void LocalSessionEngine::endSession(bool, Done done)
{
    done(true, {});
}

void LocalSessionEngine::detach(bool, Done done)
{
    done(true, {});
}
