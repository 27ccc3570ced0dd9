#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

// The static module list is what makes module interfaces reachable in the
// player: once its modules are registered, the engine's init list installs
// them and the clean-up list takes them away again.
TEST(StaticModules, RegisteredModulesInstallTheirInterfacesThroughTheLifecycleLists)
{
    ModuleLifecycleCallbacks& lists = GetModuleLifecycleCallbacks();
    const size_t before = lists.moduleDescriptors.size();
    RegisterStaticModules();
    EXPECT_EQ(lists.moduleDescriptors.size(), before + 2) << "asset bundles and JSON serialization";

    ASSERT_EQ(GetIAssetBundle(), nullptr);
    lists.initialize.Invoke();
    EXPECT_TRUE(IsAssetBundleInterfaceInstalled());
    lists.cleanup.Invoke();
    EXPECT_EQ(GetIAssetBundle(), nullptr);
}
