#pragma once

// The pages (the main menu's and the pick pages) and their rows, registered
// in the game's assembly; what the pick pages share.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class GameProject;
    class IGameSession;

    void RegisterPageClasses(mrt::Assembly& assembly);
    // The project in preparation of the director's company, or null.
    mrt::Ref<GameProject> CurrentProjectOf(const mrt::Ref<IGameSession>& director);
}
