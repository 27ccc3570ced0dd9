/*
 * Registers the test sound and screen state with the game assembly, for fixtures to create through
 * mrt::New.
 */
#include "game/ui/panels/Tests/ScreenPanelSupport.h"

#include "game/GameAssembly.h"

namespace ScreenPanelTest
{
    void RegisterSupportClasses()
    {
        // The static's initialiser runs once per program, so repeated SetUp calls don't register
        // the classes again.
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingSound>("ScreenPanelTest", "CountingSound");
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<PanelScreen>("ScreenPanelTest", "PanelScreen");
            return true;
        }();
        (void)s_Registered;
    }
}
