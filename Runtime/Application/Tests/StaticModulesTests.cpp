#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Modules/PerformanceReporting/PerformanceReportingService.h"
#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Modules/ModuleTable.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/ParticleSystem/ParticleSystemRegistration.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/UIModuleRegistration.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

// The static module list is what makes module interfaces reachable in the
// player: once its modules are registered, the engine's init list installs
// them and the clean-up list takes them away again.
namespace
{
    // Registration fills the process-wide lifecycle record; a static init and
    // clean-up pass drops it, so each test counts from an empty one.
    class StaticModules : public testing::Test
    {
    protected:
        void SetUp() override { Reset(); }
        void TearDown() override { Reset(); }
        static void Reset()
        {
            RunInitCallbacks();
            RunCleanupCallbacks();
        }
    };
}

TEST_F(StaticModules, RegisteredModulesInstallTheirInterfacesThroughTheLifecycleLists)
{
    ModuleLifecycleCallbacks& lists = GetModuleLifecycleCallbacks();
    const size_t before = lists.moduleDescriptors.size();
    RegisterStaticModules();
    EXPECT_EQ(lists.moduleDescriptors.size(), before + 18)
        << "animation, audio, asset bundles, JSON serialization, UI, text rendering, immediate-mode GUI, image conversion, "
           "screen capture, 2D physics, 3D physics, crash reporting, connect, analytics, performance reporting, web requests, TLS and the social platform";

    ASSERT_EQ(GetIAssetBundle(), nullptr);
    lists.initialize.Invoke();
    EXPECT_TRUE(IsAssetBundleInterfaceInstalled());
    EXPECT_NE(GetIAnimation(), nullptr);
    EXPECT_NE(CrashReportingService::Get(), nullptr) << "the crash reporter listens to the log from the start";
    EXPECT_NE(VezozEngine::Analytics::PerformanceReportingService::Get(), nullptr);
    lists.cleanup.Invoke();
    EXPECT_EQ(GetIAssetBundle(), nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(CrashReportingService::Get(), nullptr);
    EXPECT_EQ(VezozEngine::Analytics::PerformanceReportingService::Get(), nullptr);
}

// Each module hands its static requirement record to the lifecycle record
// with its no-op callback. An empty list reads {null, 0}; asking again hands
// back the same record unchanged.
TEST_F(StaticModules, EachModuleListsItsComponentRequirementsInTheLifecycleRecord)
{
    const ModuleLifecycleCallbacks& lists = GetModuleLifecycleCallbacks();
    const uint32_t noOpsBefore = lists.registered.GetCount();
    RegisterCoreModule();
    RegisterStaticModules();
    // One no-op callback per module beside its record.
    EXPECT_EQ(lists.registered.GetCount(), noOpsBefore + 19);
    struct Case
    {
        const char* module;
        const ModuleComponentRequirements* (*getter)();
        std::vector<ComponentRequirement> pairs;
    };
    const Case cases[] = {
        {"core", &CoreModule::GetModuleComponentRequirements, {}},
        {"asset bundles", &AssetBundleModule::GetModuleComponentRequirements, {}},
        {"JSON", &JSONSerializeModule::GetModuleComponentRequirements, {}},
        {"UI", &UIModule::GetModuleComponentRequirements,
         {{UI::Canvas::GetTypeStatic(), UI::RectTransform::GetTypeStatic()}}},
        {"text rendering", &TextRendering::GetTextRenderingModuleRequirements, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.module);
        const ModuleComponentRequirements* record = c.getter();
        ASSERT_NE(record, nullptr);
        const ModuleComponentRequirements before = *record;
        EXPECT_EQ(c.getter(), record);
        EXPECT_EQ(record->requirements, before.requirements);
        ASSERT_EQ(record->count, c.pairs.size());
        if (c.pairs.empty())
        {
            EXPECT_EQ(record->requirements, nullptr);
        }
        for (size_t i = 0; i < c.pairs.size(); ++i)
        {
            EXPECT_EQ(record->requirements[i].component, c.pairs[i].component);
            EXPECT_EQ(record->requirements[i].required, c.pairs[i].required);
        }
        EXPECT_NE(std::find(lists.moduleDescriptors.begin(), lists.moduleDescriptors.end(), static_cast<const void*>(record)),
                  lists.moduleDescriptors.end());
    }
    EXPECT_EQ(GetCoreModuleDescriptor(), CoreModule::GetModuleComponentRequirements());
}

// The module table is the one list of the modules' types: every class the
// engine registered outside "Core" belongs to the row of that name, and each
// row that registers types has some.
TEST(EngineModuleRows, EveryModuleClassComesFromTheRowOfItsModule)
{
    size_t count = 0;
    const EngineModuleRow* rows = GetEngineModuleRows(count);
    std::set<std::string> rowsWithTypes;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].registerTypes != nullptr)
            rowsWithTypes.insert(rows[i].name);

    // The engine's whole class list, in a registry of the test's own unless
    // an engine is up.
    const bool ownRegistry = !HasTypeRegistry();
    if (ownRegistry)
    {
        CreateTypeRegistry();
        RegisterAllClasses();
        GetTypeRegistry().InitializeAllTypes();
    }
    std::set<std::string> modulesSeen;
    for (uint32_t i = 0; i < GetRuntimeTypeCount(); ++i)
    {
        const RuntimeTypeRecord* type = GetTypeByRuntimeIndex(i);
        const std::string module = type->module != nullptr ? type->module : "";
        if (module == "Core" || module == "undefined")
            continue;
        EXPECT_EQ(rowsWithTypes.count(module), 1u) << type->className << " of " << module;
        modulesSeen.insert(module);
    }
    EXPECT_EQ(modulesSeen, rowsWithTypes);
    if (ownRegistry)
        DestroyTypeRegistry();
}

// The particle system registers from its row alone: its types there, and
// its hooks with the other rows' (in from the hook step of the start, out at
// the final clean-up), so while an engine runs a system's "destroy" stop
// action goes through the delayed calls, and after it nothing is left in.
TEST(EngineModuleRows, TheParticleRowHandsTheSystemsTheDelayedDestructionWhileTheEngineRuns)
{
    const EngineStartOptions options;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(StartEngine(options));
        EXPECT_EQ(GetParticleSystemDestroyFunction(), &DestroyObjectDelayed);
        StopEngine();
        EXPECT_EQ(GetParticleSystemDestroyFunction(), nullptr);
    }
}
