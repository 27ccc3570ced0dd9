#include <gtest/gtest.h>

#include <algorithm>

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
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

// Each module hands its static requirement record to the lifecycle record;
// these modules' components need nothing, so each reads {null, 0}, and asking
// again hands back the same record unchanged.
TEST(StaticModules, EachModuleListsItsComponentRequirementsInTheLifecycleRecord)
{
    RegisterCoreModule();
    RegisterStaticModules();
    const ModuleComponentRequirements* const records[] = {
        CoreModule::GetModuleComponentRequirements(),
        AssetBundleModule::GetModuleComponentRequirements(),
        JSONSerializeModule::GetModuleComponentRequirements(),
    };
    const dynamic_array<const void*>& listed = GetModuleLifecycleCallbacks().moduleDescriptors;
    for (const ModuleComponentRequirements* record : records)
    {
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->requirements, nullptr);
        EXPECT_EQ(record->count, 0u);
        EXPECT_NE(std::find(listed.begin(), listed.end(), static_cast<const void*>(record)), listed.end());
    }
    EXPECT_EQ(CoreModule::GetModuleComponentRequirements(), records[0]);
    EXPECT_EQ(records[0]->count, 0u);
    EXPECT_EQ(GetCoreModuleDescriptor(), records[0]);
}
