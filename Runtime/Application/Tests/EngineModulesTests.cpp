/*
 * Starts the engine's modules against a lifecycle record of the test's own and checks that a
 * second start on that record changes nothing. A counting function stands in for the static module
 * registration, and a run-once callback notes which record it was handed. The real registration
 * function goes back in at the end, before the clean-up callbacks run.
 */
#include <gtest/gtest.h>

#include "Runtime/Application/EngineModules.h"
#include "Modules/ModuleTable.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    int s_StaticRegistrations = 0;
    int s_OnceCalls = 0;
    ModuleLifecycleCallbacks* s_Seen = nullptr;
    void RegisterStatic() { ++s_StaticRegistrations; }
    void Once(ModuleLifecycleCallbacks* record)
    {
        ++s_OnceCalls;
        s_Seen = record;
    }
}

TEST(EngineModules, EngineModulesStartOnceWithTheCoreModuleFirst)
{
    ModuleLifecycleCallbacks state;
    state.initializeOnce.Register(&Once);
    SetStaticModuleRegistration(&RegisterStatic);
    // The descriptors land in the process-wide record, not in the local one, so the old size is
    // also the index where the core module's descriptor must appear.
    const size_t before = GetModuleLifecycleCallbacks().moduleDescriptors.size();
    InitializeEngineModulesOnce(state);
    EXPECT_TRUE(state.modulesInitialized);
    EXPECT_EQ(s_StaticRegistrations, 1);
    EXPECT_EQ(s_OnceCalls, 1);
    EXPECT_EQ(s_Seen, &state) << "the run-once list gets the record";
    ASSERT_GT(GetModuleLifecycleCallbacks().moduleDescriptors.size(), before);
    EXPECT_EQ(GetModuleLifecycleCallbacks().moduleDescriptors[before], static_cast<const void*>(GetCoreModuleDescriptor()));
    InitializeEngineModulesOnce(state);
    EXPECT_EQ(s_StaticRegistrations, 1) << "a second call does nothing";
    EXPECT_EQ(s_OnceCalls, 1);
    // Leave the process as the engine's own start expects to find it: the
    // static clean-up pass also drops the lifecycle record.
    SetStaticModuleRegistration(&RegisterStaticModules);
    RunCleanupCallbacks();
}
