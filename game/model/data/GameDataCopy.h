#pragma once

// The copy operation of the data objects that the game-data texts fill: a
// freshly read instance hands its content to the instance that the rest of
// the game already holds, which keeps its identity.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class IGameData
    {
    public:
        virtual ~IGameData() = default;
        // target is an instance of the same class.
        virtual void CopyDataInto(mrt::Object* target) = 0;
    };
}
