#include "managed/common-framework/Flow/Tests/RootTestSupport.h"

namespace FlowTest
{
    void RegisterTestRoots()
    {
        static const bool s_Done = [] {
            mrt::Assembly& game = *mrt::Registry::Get().FindAssembly("Game.dll");
            TallowinCommonCore::RegisterRootClass<TestRoot>(game, "Game", "TestRoot");
            TallowinCommonCore::RegisterRootClass<LateRoot>(game, "Game", "LateRoot");
            return true;
        }();
        (void)s_Done;
    }
}
