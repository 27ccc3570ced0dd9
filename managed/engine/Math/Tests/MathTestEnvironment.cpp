// Registers the core module's value types once for this test program, as the
// start-up does, so that boxed values answer through their own members.
#include <gtest/gtest.h>

#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Object.h"

namespace
{
    class MathEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            mrt::Assembly& core = mrt::Registry::Get().AddAssembly("VezozEngine.CoreModule.dll");
            VezozEngine::RegisterObjectClasses(core);
            VezozEngine::RegisterVectorClasses(core);
            VezozEngine::RegisterQuaternionClasses(core);
            VezozEngine::RegisterRectClasses(core);
            VezozEngine::RegisterColorClasses(core);
            VezozEngine::RegisterBoundsClasses(core);
        }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new MathEnvironment);
}
