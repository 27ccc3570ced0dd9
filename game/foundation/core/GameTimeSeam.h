#pragma once

// The scheduler of game-time tweens and callbacks, as the director advances it
// every frame.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // Scheduled game-time tweens and callbacks, advanced every frame.
    class IGameTimeScheduler : public mrt::Object
    {
        MRT_CLASS(IGameTimeScheduler, mrt::Object)
    public:
        virtual void Update(double gameMs) = 0;
        // Ends every running sequence without its callbacks (a game is loaded).
        virtual void ResetAll() {}
    };
}
