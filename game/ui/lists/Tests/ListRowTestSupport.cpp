/*
 * Registers the recording purchase with the game assembly, once per program, however many fixtures
 * call this during their SetUp.
 */
#include "game/ui/lists/Tests/ListRowTestSupport.h"

#include "game/GameAssembly.h"

namespace ListRowTest
{
    void RegisterListRowTestClasses()
    {
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingPurchase>("ListRowTests", "RecordingPurchase");
            return true;
        }();
        (void)s_Registered;
    }
}
