/*
 * Checks that the module starts as one of the engine's startup steps, that the kit is then
 * installed with its messages going to the engine's log, and that the debug view state exists
 * while the engine runs and not while it is stopped. The tests use the environment's running
 * engine, so the stopped scope in the second one ends the shared state and a new one is made
 * afterwards.
 */
#include <gtest/gtest.h>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/GI/Enlighten/GIModule.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "testing/EngineTestEnvironment.h"

TEST(GIModule, StartsWithTheEngine)
{
    const std::vector<const char*> steps = GetEngineStartupStepNames();
    // The step count stands for "not found"; the ASSERT below rules that out for the module before
    // the order is compared.
    size_t module = steps.size(), init = steps.size();
    for (size_t i = 0; i < steps.size(); ++i)
    {
        if (std::string(steps[i]) == "GIModuleStaticInit")
            module = i;
        if (std::string(steps[i]) == "RunInitCallbacks")
            init = i;
    }
    ASSERT_LT(module, steps.size());
    EXPECT_LT(module, init) << "the nodes are linked before the init pass";

    EXPECT_TRUE(IsGIKitInstalled());
    ASSERT_TRUE(HasGIDebugViewState());
    const GIDebugViewState* state = GetGIDebugViewState();
    EXPECT_EQ(state->m_TextureType, 3);
    EXPECT_EQ(state->m_CycleInterval, 2.0f);
    EXPECT_EQ(state->m_Texture, nullptr);

    // Kit errors reach the engine's log.
    gitest::LogRecorder log;
    Geo::GeoPrintf(Geo::kMessageError, "kit says %d", 16);
    EXPECT_EQ(log.Count("kit says 16"), 1);
}

TEST(GIModule, DebugViewStateLivesBetweenInitAndCleanUp)
{
    GIDebugViewState* first = GetGIDebugViewState();
    ASSERT_NE(first, nullptr);
    {
        StoppedEngineScope stopped;
        EXPECT_FALSE(HasGIDebugViewState());
        EXPECT_EQ(GetGIDebugViewState(), nullptr);
    }
    ASSERT_NE(GetGIDebugViewState(), nullptr) << "made again when the engine starts again";

    // A second creation keeps the object there.
    GIDebugViewState* current = GetGIDebugViewState();
    // A marker on the engine's own state. The holder below is a separate slot, so creating and
    // destroying there must leave the 7 untouched.
    current->m_CycleIndex = 7;
    LazyStatic holder(kMemGI, 16);
    CreateGIDebugViewState(&holder);
    void* made = holder.Get();
    CreateGIDebugViewState(&holder);
    EXPECT_EQ(holder.Get(), made);
    DestroyGIDebugViewState(&holder);
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(GetGIDebugViewState()->m_CycleIndex, 7);
}
