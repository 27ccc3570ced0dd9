#pragma once

// Destruction of engine objects that works in the running player and
// outside play mode.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Object.h"

namespace VezozEngine::UI
{
    class Misc final
    {
    public:
        // While playing: deferred, a game object detached from its parent
        // first; otherwise at once.
        static void Destroy(const mrt::Ref<Object>& obj);
        // In the player always the deferred destruction.
        static void DestroyImmediate(const mrt::Ref<Object>& obj);
    };
}
