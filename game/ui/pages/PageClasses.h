#pragma once

// Registers the pick pages' classes; what the pages share.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class GameProject;
    class IGameDirector;

    void RegisterPageClasses(mrt::Assembly& assembly);
    // The project in preparation of the director's company, or null.
    mrt::Ref<GameProject> CurrentProjectOf(const mrt::Ref<IGameDirector>& director);
}
