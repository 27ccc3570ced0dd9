/*
 * Starts and stops the whole engine fifty times to show that the XR objects come and go with it
 * and that their callback registrations don't pile up. Snapshots of the shared callback lists and
 * of three player loop hooks are taken with the engine down and up, and later rounds are compared
 * with the first ones.
 */
#include <gtest/gtest.h>

#include "Modules/XR/XREventRelay.h"
#include "Modules/XR/XRInputDevices.h"
#include "Modules/XR/XRInputManager.h"
#include "Modules/XR/XRInputToISX.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Camera/CameraRendering.h"
#include "testing/EngineTestEnvironment.h"

namespace XRRuntimeLifecycleTestsFile
{
    // What the XR objects leave in lists that outlive them.
    struct Footprint
    {
        uint32_t beforeRender;
        uint32_t globalLists[kGlobalCallbackCount];
        PlayerLoopSystemCallback systems[3];

        static Footprint Take()
        {
            Footprint f{};
            f.beforeRender = GetCameraBeforeRenderCallbacks().GetCount();
            // Only the counts are kept: a callback registered twice or not removed changes a
            // count, whichever list it is in.
            for (size_t i = 0; i < kGlobalCallbackCount; ++i)
                f.globalLists[i] = GetGlobalCallbacks().GetBase(i)->GetCount();
            const char* const names[] = {"Initialization/XREarlyUpdate", "EarlyUpdate/XRUpdate", kXRPostPresentSystem};
            for (int i = 0; i < 3; ++i)
                f.systems[i] = GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex(names[i]));
            return f;
        }
    };

    // The registry and the relay are asked through their IfCreated getters.
    // GetXRInputDeviceRegistry returns a reference, so it has no way to answer that there is none.
    bool AnyXRObject()
    {
        return GetXREventRelayIfCreated() != nullptr || GetXRSubsystemManager() != nullptr || GetVRDeviceShim() != nullptr ||
               GetXRSubsystemDescriptorList() != nullptr || GetXRInputDeviceRegistryIfCreated() != nullptr ||
               GetXRInputManager() != nullptr || GetXRInputTracking() != nullptr || GetXRInputToISX() != nullptr;
    }
}
using namespace XRRuntimeLifecycleTestsFile;

TEST(XRRuntimeLifecycle, EveryStartMakesTheObjectsAndEveryStopTakesThemAndTheirRegistrationsAway)
{
    StoppedEngineScope stopped;
    ASSERT_FALSE(AnyXRObject());
    // The level each stop has to return to. It is measured rather than taken as zero, since other
    // code may have entries in these lists.
    const Footprint down = Footprint::Take();
    EXPECT_EQ(down.systems[0], nullptr);
    const EngineStartOptions options;
    Footprint up{};
    for (int round = 0; round < 50; ++round)
    {
        ASSERT_TRUE(StartEngine(options));
        ASSERT_NE(GetXREventRelayIfCreated(), nullptr);
        ASSERT_NE(GetXRInputToISX(), nullptr);
        const Footprint now = Footprint::Take();
        if (round == 0)
            up = now;
        // The relay's hooks are in and nothing piles up from round to round.
        EXPECT_NE(now.systems[1], nullptr);
        EXPECT_EQ(now.beforeRender, up.beforeRender) << round;
        // Compared with round 0: if a stop left one entry behind, round 1 would already count one
        // more than the first start did.
        for (size_t i = 0; i < kGlobalCallbackCount; ++i)
            EXPECT_EQ(now.globalLists[i], up.globalLists[i]) << "list " << i << " round " << round;
        // An empty relay's hooks return at once.
        now.systems[0]();
        now.systems[1]();
        now.systems[2]();
        StopEngine();
        ASSERT_FALSE(AnyXRObject()) << round;
        const Footprint after = Footprint::Take();
        // The hooks have to be null again, or the player loop would keep calling into objects that
        // are gone.
        EXPECT_EQ(after.beforeRender, down.beforeRender);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(after.systems[i], nullptr) << i;
    }
}
