/*
 * Logs a refused second release, so that the pool templates need no Debug include.
 */
#include "managed/ui/Utility/ObjectPool.h"

#include "managed/engine/Debug.h"

namespace VezozEngine::UI::detail
{
    void LogReleasedTwice()
    {
        Debug::LogError(mrt::Str("Internal error. Trying to destroy object that is already released to pool."));
    }
}
