/*
 * Looks the entry point up anew on each request, and flips a static flag on the first miss so
 * later misses stay silent.
 */
#include "game/plugin-helpers/NativeReview.h"

#include <utility>

#include "Platform/NativeServices/NativeEntryPoints.h"
#include "managed/engine/Debug.h"

namespace Game
{
    void RateAppRequest::Request()
    {
        if (const nativeservices::EntryPoint entry = nativeservices::FindEntryPoint(kEntryPoint))
            return entry();
        static bool s_Told = false;
        if (!std::exchange(s_Told, true))
            VezozEngine::Debug::LogError(mrt::Str(kMissingEntryPoint));
    }
}
