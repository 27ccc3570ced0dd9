#include <gtest/gtest.h>

#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"

// The framework's classes live in an assembly of their own, which the
// engine's start registers once.
TEST(CommonFramework, AssemblyIsRegisteredUnderItsFileName)
{
    EXPECT_NE(mrt::Registry::Get().FindAssembly(TallowinCommonCore::kCommonFrameworkAssembly), nullptr);
}
