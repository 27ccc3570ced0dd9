#include "game/flow/Tests/FlowTestSupport.h"

namespace FlowTest
{
    void RegisterFlowTestClasses()
    {
        static const bool s_Registered = [] {
            mrt::Assembly& a = mrt::Registry::Get().AddAssembly("FlowTests.dll");
            a.Register<TestDirector>("FlowTest", "TestDirector");
            return true;
        }();
        (void)s_Registered;
    }
}
