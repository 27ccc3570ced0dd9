/*
 * Checks which callback lists of the event relay run from which player loop system, and in what
 * order. A test registers one recording function in several lists with the list's number as its
 * data, calls systems by name through their callback slots, and compares the recorded numbers. The
 * camera event has its own route and is invoked by hand, without rendering. The relay is shared by
 * the whole process, so the fixture takes the callbacks out again after a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/XR/XREventRelay.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace XREventRelayTestsFile
{
    std::vector<std::string> s_Calls;
    Camera* s_Seen = nullptr;

    void Record(void* name) { s_Calls.push_back(static_cast<const char*>(name)); }
    void SeeCamera(Camera& camera) { s_Seen = &camera; }

    void RunSystem(const char* name)
    {
        const int32_t index = FindPlayerLoopSystemIndex(name);
        // A failed ASSERT returns from this helper alone, so a null callback is never called but
        // the calling test goes on.
        ASSERT_GE(index, 0) << name;
        PlayerLoopSystemCallback callback = GetPlayerLoopSystemCallback(index);
        ASSERT_NE(callback, nullptr) << name;
        callback();
    }

    // Each hook's system and the lists it runs, in order.
    struct HookCase
    {
        const char* system;
        std::vector<int> lists;
    };
    const HookCase kHooks[] = {
        {"Initialization/XREarlyUpdate", {0, 1}},
        {"EarlyUpdate/XRUpdate", {2}},
        {"FixedUpdate/XRFixedUpdate", {3}},
        {"PostLateUpdate/XRPostLateUpdate", {4}},
        {"PostLateUpdate/XRPreEndFrame", {5}},
        {"PostLateUpdate/XRPostPresent", {6}},
    };
    // These very pointers are the callbacks' data, so registering and unregistering both take them
    // from here. The table needs an entry for each of the relay's lists.
    const char* const kNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};

    class XREventRelayTest : public ::testing::Test
    {
    protected:
        void SetUp() override { s_Calls.clear(); }
        void TearDown() override
        {
            // Lists that a test left alone are cleaned too, so Unregister is also called for
            // entries that are not there.
            XREventRelay& relay = GetXREventRelay();
            for (int list = 0; list < XREventRelay::kListCount; ++list)
                relay.GetList(list).Unregister(&Record, const_cast<char*>(kNames[list]));
            relay.GetFrameEventList().Unregister(&SeeCamera);
        }
    };
}
using namespace XREventRelayTestsFile;

TEST_F(XREventRelayTest, EachHookRunsItsListsOnceInOrderAndListEightNever)
{
    XREventRelay& relay = GetXREventRelay();
    for (const HookCase& hook : kHooks)
        RunSystem(hook.system);
    EXPECT_TRUE(s_Calls.empty()) << "an empty relay calls nothing";

    // The frame event list is left out because its callbacks take a camera. List 8 gets its
    // recorder too, so an 8 turning up in a comparison would fail it.
    for (int list = 0; list < XREventRelay::kListCount; ++list)
        if (list != XREventRelay::kFrameEventList)
            relay.GetList(list).Register(&Record, const_cast<char*>(kNames[list]));
    for (const HookCase& hook : kHooks)
    {
        s_Calls.clear();
        RunSystem(hook.system);
        std::vector<std::string> expected;
        for (int list : hook.lists)
            expected.push_back(kNames[list]);
        EXPECT_EQ(s_Calls, expected) << hook.system;
    }
}

TEST_F(XREventRelayTest, TheFrameEventHandsTheCameraOnToListSeven)
{
    GameObject* go = CreateGameObjectWithComponents("XR Eye", "Transform", "Camera", nullptr);
    Camera* camera = go->QueryComponent<Camera>();
    GetXREventRelay().GetFrameEventList().Register(&SeeCamera);
    // Cleared here because SetUp leaves it alone; a camera seen earlier must not pass for this
    // one.
    s_Seen = nullptr;
    GetCameraBeforeRenderCallbacks().Invoke(*camera);
    EXPECT_EQ(s_Seen, camera);
    DestroyObjectHighLevel(go, true);
}

TEST_F(XREventRelayTest, TheLateHooksHaveSlotsOfTheirOwnOutsideTheDefaultLoop)
{
    // The default loop's systems keep their number; the three further slots
    // follow them, so the default loop never runs them.
    for (const char* name : {kXRPostLateUpdateSystem, kXRPreEndFrameSystem, kXRPostPresentSystem})
    {
        // Slots from the system count up to the slot count belong to no system of the default
        // loop, yet the lookup by name still finds them.
        const int32_t index = FindPlayerLoopSystemIndex(name);
        EXPECT_GE(index, kPlayerLoopSystemCount) << name;
        EXPECT_LT(index, kPlayerLoopSlotCount) << name;
    }
    EXPECT_LT(FindPlayerLoopSystemIndex("EarlyUpdate/XRUpdate"), kPlayerLoopSystemCount);

    // One frame of the default loop runs list 2 once and list 4 not at all.
    XREventRelay& relay = GetXREventRelay();
    relay.GetList(2).Register(&Record, const_cast<char*>(kNames[2]));
    relay.GetList(4).Register(&Record, const_cast<char*>(kNames[4]));
    BuildDefaultPlayerLoop();
    const PlayerLoopStepList& loop = GetDefaultPlayerLoop();
    ASSERT_FALSE(loop.empty());
    int xrUpdates = 0;
    // Steps point at a callback slot and not at the function itself, so slot addresses are
    // compared. Other steps are not called, which keeps the rest of the frame out of the test.
    for (const PlayerLoopStep& step : loop)
        if (step.updateFunction == GetPlayerLoopSystemCallbackSlot(FindPlayerLoopSystemIndex("EarlyUpdate/XRUpdate")))
        {
            ++xrUpdates;
            step.updateFunction->load()();
        }
        else
        {
            for (const char* late : {kXRPostLateUpdateSystem, kXRPreEndFrameSystem, kXRPostPresentSystem})
            {
                EXPECT_NE(step.updateFunction, GetPlayerLoopSystemCallbackSlot(FindPlayerLoopSystemIndex(late)));
            }
        }
    EXPECT_EQ(xrUpdates, 1);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"2"}));
}
