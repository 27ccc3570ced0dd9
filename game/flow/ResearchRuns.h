#pragma once

// The research runs as a screen that lets a staff member go uses them: the
// member's running research leaves the list with him. The director's
// research answers it.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class Character;

    class IResearchRuns : public mrt::Object
    {
        MRT_CLASS(IResearchRuns, mrt::Object)
    public:
        // Ends the member's research run; nothing when he runs none.
        virtual void EndRunOf(Character& member) = 0;
    };
}
