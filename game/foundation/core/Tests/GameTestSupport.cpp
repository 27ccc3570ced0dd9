#include "game/foundation/core/Tests/GameTestSupport.h"

#include "Platform/AppShell/Clock.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    // The engine's test support lists "Game.dll" without classes, the start
    // registers an assembly's classes only the first time it meets its name,
    // and the order of the support files' further classes is the order of
    // their static initialisers. So the game's classes register once the
    // engine is up: after every assembly and the framework's classes they
    // build on, whatever the order of the support files.
    void RegisterGameAssemblyClasses()
    {
        mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
        if (game == nullptr)
            game = &mrt::Registry::Get().AddAssembly(Game::kGameAssembly);
        Game::RegisterGameClasses(*game);
    }

    void AfterStart()
    {
        RegisterGameAssemblyClasses();
        // Game time in tests moves only when a test steps the clock.
        appshell::UseSteppedClock();
    }

    const EngineTestSetup s_Setup(nullptr, &AfterStart);
}
