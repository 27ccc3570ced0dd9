#include "game/foundation/core/Tests/GameTestSupport.h"

#include "Platform/AppShell/Clock.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    // The engine's test support lists "Game.dll" without classes, and the
    // start registers an assembly's classes only the first time it meets its
    // name; so the game's classes go in as further classes, which run after
    // every assembly exists, whatever order the support files load in.
    void RegisterGameAssemblyClasses()
    {
        mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
        if (game == nullptr)
            game = &mrt::Registry::Get().AddAssembly(Game::kGameAssembly);
        Game::RegisterGameClasses(*game);
    }

    void FillOptions(EngineStartOptions& options)
    {
        options.registerManagedClasses.push_back(&RegisterGameAssemblyClasses);
    }
    // Game time in tests moves only when a test steps the clock.
    void UseSteppedClock() { appshell::UseSteppedClock(); }

    const EngineTestSetup s_Setup(&FillOptions, &UseSteppedClock);
}
