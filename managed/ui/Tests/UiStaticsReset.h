#pragma once

// The UI package's run-long registries and caches, put back as at start
// between tests. Never called by the player.

#include "managed/ui/Utility/ReflectionMethodsCache.h"

namespace UiTest
{
    inline void ResetUiStatics() { VezozEngine::UI::ReflectionMethodsCache::ResetForTests(); }
}
