/*
 * Drives InitGfxDevice and DestroyGfxDevice with the module slots pointed at a recording device,
 * then checks which threading mode, renderer and job sync point result and in which order the
 * slots run. The slot functions capture nothing, so a case passes its inputs through file-level
 * statics, boot keys and a parsed command line. These must be set before InitGfxDevice, which
 * reads them while it creates the device. The fixture saves the slots, hooks and arguments it
 * replaces, and destroys the device before it puts them back.
 */
#include "Runtime/GfxDevice/GfxDeviceCreation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/BootConfig.h"

namespace
{
    // The slot lambdas installed in SetUp read these when they are called, not when they are
    // installed, so a test may change them at any time before InitGfxDevice.
    int32_t s_Processors = 1;
    int32_t s_Api = 4;
    bool s_DeviceFails = false;
    std::vector<std::string> s_Slots;

    // Returns null while s_DeviceFails is set, which is how a test makes creation fail after the
    // renderer has been picked.
    GfxDevice* MakeRecordingDevice(GfxDeviceRenderer renderer)
    {
        if (s_DeviceFails)
            return nullptr;
        return NewGfxDevice<RecordingGfxDevice>(renderer);
    }

    // Only the on/off keys belong here, because ClearBootKeys writes "false" to each. The sync key
    // takes a word as its value and is reset separately.
    const char* const kBootKeys[] = {"force-gfx-direct", "force-gfx-st", "force-gfx-mt", "gfx-disable-mt-rendering"};
    // Index 0 is the hook for the after-script-update point and index 1 the one for
    // after-script-late-update. The tests pick hooks by these positions, so the order matters.
    const char* const kSyncPoints[] = {"PreLateUpdate/EndGraphicsJobsAfterScriptUpdate",
                                       "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate"};

    // Runs device creation against a recording device for any renderer, with
    // the processor count, rendering API, command line and boot keys of the
    // case, and puts every global back afterwards.
    class GfxDeviceCreation : public ::testing::Test
    {
    protected:
        // Saves the arguments, slots and hooks before anything is replaced. Each test then starts
        // from one processor, rendering API 4, a working device factory and no keys switched on.
        void SetUp() override
        {
            m_Argc = GetArgc();
            m_Argv = GetArgv();
            m_Slots = GetGfxDeviceModuleSlots();
            for (int i = 0; i < 2; ++i)
                m_SyncCallbacks[i] = GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex(kSyncPoints[i]));
            GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
            slots.createGLESDevice = &MakeRecordingDevice;
            slots.createMetalDevice = [] { return MakeRecordingDevice(kGfxRendererMetal); };
            slots.renderingApi = [] { return s_Api; };
            slots.processorCount = [] { return s_Processors; };
            s_Processors = 1;
            s_Api = 4;
            s_DeviceFails = false;
            s_Slots.clear();
            ClearBootKeys();
            // Parsing just the program name hides the test runner's own switches, which could
            // otherwise change the mode that is chosen.
            Run({});
        }

        // The device goes first, while the test's slots are still installed, because destruction
        // calls into them. Some tests get here with the device already destroyed or never created,
        // so DestroyGfxDevice has to accept that too.
        void TearDown() override
        {
            DestroyGfxDevice();
            GetGfxDeviceModuleSlots() = m_Slots;
            for (int i = 0; i < 2; ++i)
                SetPlayerLoopSystemCallback(kSyncPoints[i], m_SyncCallbacks[i]);
            ClearBootKeys();
            SetGfxThreadingMode(kGfxThreadingModeDirect);
            ParseCommandLine(m_Argc, m_Argv);
        }

        // The switches after the program name.
        void Run(std::vector<const char*> switches)
        {
            // The argument list is a member rather than a local, so the array handed to
            // ParseCommandLine stays alive after Run returns.
            m_Arguments = {"player"};
            m_Arguments.insert(m_Arguments.end(), switches.begin(), switches.end());
            ParseCommandLine((int)m_Arguments.size(), m_Arguments.data());
        }

        static void ClearBootKeys()
        {
            for (const char* key : kBootKeys)
                GetBootConfigData().Set(key, "false");
            // A null value means something different per key: here it leaves no sync word, which
            // selects point 0, while for the keys above it would switch them on. That is why those
            // are written as "false".
            GetBootConfigData().Set("gfx-jobs-sync", nullptr);
        }

        // The cast is unchecked, so it holds only while GetGfxDevice returns the recording device
        // itself. The test that uses it runs with one processor and so in direct mode.
        static RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }

    private:
        int m_Argc = 0;
        const char* const* m_Argv = nullptr;
        std::vector<const char*> m_Arguments;
        GfxDeviceModuleSlots m_Slots;
        PlayerLoopSystemCallback m_SyncCallbacks[2] = {};
    };
}

// Checks the mode at two stages. With two processors on API 3 the choice is threaded, but once the
// renderer is known InitGfxDevice turns it into direct, because only Metal keeps the render
// thread.
TEST_F(GfxDeviceCreation, TheThreadingModeFollowsProcessorsKeysAndRenderer)
{
    struct Case
    {
        const char* what;
        int32_t processors;
        int32_t api;
        std::vector<const char*> switches;
        std::vector<const char*> trueKeys;
        GfxThreadingMode chosen;
        GfxThreadingMode adjusted;
    };
    // Rows that name two keys fix their precedence: force-gfx-direct and force-gfx-st each win
    // over force-gfx-mt. The key force-gfx-mt in turn wins over a processor count of one.
    const Case cases[] = {
        {"one processor, no keys", 1, 4, {}, {}, kGfxThreadingModeDirect, kGfxThreadingModeDirect},
        {"two processors on Metal", 2, 4, {}, {}, kGfxThreadingModeThreaded, kGfxThreadingModeThreaded},
        {"eight processors on Metal", 8, 4, {}, {}, kGfxThreadingModeThreaded, kGfxThreadingModeThreaded},
        {"two processors on ES 3", 2, 3, {}, {}, kGfxThreadingModeThreaded, kGfxThreadingModeDirect},
        {"two processors on ES 2", 2, 2, {}, {}, kGfxThreadingModeThreaded, kGfxThreadingModeDirect},
        {"direct beats threaded", 8, 4, {}, {"force-gfx-direct", "force-gfx-mt"}, kGfxThreadingModeDirect, kGfxThreadingModeDirect},
        {"single-threaded beats threaded", 8, 4, {}, {"force-gfx-st", "force-gfx-mt"}, kGfxThreadingModeNonThreaded, kGfxThreadingModeNonThreaded},
        {"threaded on one processor", 1, 4, {}, {"force-gfx-mt"}, kGfxThreadingModeThreaded, kGfxThreadingModeThreaded},
        {"batch mode", 8, 4, {"-batchmode"}, {}, kGfxThreadingModeNonThreaded, kGfxThreadingModeNonThreaded},
        {"batch mode ignores the render-thread switch", 8, 4, {"-batchmode"}, {"gfx-disable-mt-rendering"},
         kGfxThreadingModeNonThreaded, kGfxThreadingModeNonThreaded},
        {"no render thread when asked", 8, 4, {}, {"gfx-disable-mt-rendering"}, kGfxThreadingModeDirect, kGfxThreadingModeDirect},
        {"automated runs are not interactive", 8, 4, {"-automated"}, {}, kGfxThreadingModeNonThreaded, kGfxThreadingModeNonThreaded},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        s_Processors = c.processors;
        s_Api = c.api;
        Run(c.switches);
        // Boot keys are global and outlive a case, so without this a key from an earlier row would
        // still decide the mode of the next one.
        ClearBootKeys();
        // Setting a key with no value switches it on, like a bare switch on a command line.
        for (const char* key : c.trueKeys)
            GetBootConfigData().Set(key, nullptr);
        EXPECT_EQ(ChooseGfxThreadingMode(), c.chosen);
        ASSERT_NE(InitGfxDevice(), nullptr);
        EXPECT_EQ(GetGfxThreadingMode(), c.adjusted);
        EXPECT_EQ(GetGfxDevice().GetRenderer(), RendererForRenderingApi(c.api));
        // InitGfxDevice returns the existing device when there is one, so the next case needs this
        // one gone to get its own renderer and mode.
        DestroyGfxDevice();
    }
}

// The renderer is a plain integer so that values without a named constant can be tried as well.
// Only threaded modes fall back to direct: native jobs become client jobs on Metal but stay as
// they are on 13, and direct jobs pass through unchanged.
TEST_F(GfxDeviceCreation, OnlyMetalKeepsAClient)
{
    struct Case
    {
        GfxThreadingMode mode;
        int32_t renderer;
        GfxThreadingMode expected;
    };
    const Case cases[] = {
        {kGfxThreadingModeThreaded, kGfxRendererMetal, kGfxThreadingModeThreaded},
        {kGfxThreadingModeNonThreaded, kGfxRendererMetal, kGfxThreadingModeNonThreaded},
        {kGfxThreadingModeNativeJobs, kGfxRendererMetal, kGfxThreadingModeClientJobs},
        {kGfxThreadingModeNativeJobs, 13, kGfxThreadingModeNativeJobs},
        {kGfxThreadingModeThreaded, kGfxRendererOpenGLES3x, kGfxThreadingModeDirect},
        {kGfxThreadingModeThreaded, kGfxRendererOpenGLES20, kGfxThreadingModeDirect},
        {kGfxThreadingModeThreaded, 17, kGfxThreadingModeDirect},
        {kGfxThreadingModeThreaded, 1, kGfxThreadingModeDirect},
        {kGfxThreadingModeThreaded, 24, kGfxThreadingModeDirect},
        {kGfxThreadingModeDirectJobs, kGfxRendererNull, kGfxThreadingModeDirectJobs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustGfxThreadingModeForRenderer(c.mode, c.renderer), c.expected) << c.mode << " on " << c.renderer;
}

// Matching ignores case but is otherwise exact, so "after-script-update " with its trailing space
// falls back to point 0, as an unknown word does.
TEST_F(GfxDeviceCreation, TheJobSyncPointComesFromTheBootKey)
{
    struct Case
    {
        const char* text;
        int32_t point;
    };
    const Case cases[] = {
        {nullptr, 0}, {"end-of-frame", 0}, {"After-Script-Update", 1}, {"after-script-late-update", 2},
        {"WAIT-FOR-PRESENT", 3}, {"sometimes", 0}, {"after-script-update ", 0}, {"", 0},
    };
    for (const Case& c : cases)
    {
        GetBootConfigData().Set("gfx-jobs-sync", c.text);
        RecordingGfxDevice device;
        // Starting from 3 shows that the fallback really writes 0; an option reader that left the
        // point alone would fail those rows.
        device.SetJobSyncPoint(3);
        ReadGfxJobsSyncOption(device);
        EXPECT_EQ(device.GetJobSyncPoint(), c.point) << (c.text != nullptr ? c.text : "no value");
    }
}

TEST_F(GfxDeviceCreation, AfterScriptUpdateOnlyThePreLateUpdateHookEndsTheJobs)
{
    // The key has to be set before creation, since the device already carries its sync point when
    // InitGfxDevice returns.
    GetBootConfigData().Set("gfx-jobs-sync", "After-Script-Update");
    ASSERT_NE(InitGfxDevice(), nullptr);
    RecordingGfxDevice& device = Device();
    EXPECT_EQ(device.GetJobSyncPoint(), kGfxJobsSyncAfterScriptUpdate);

    // Creation may have recorded calls of its own; dropping them makes the empty check below speak
    // only for the two sync points tried here.
    device.calls.clear();
    GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex(kSyncPoints[1]))();
    EndGfxJobsAtSyncPoint(kGfxJobsSyncEndOfFrame);
    EXPECT_TRUE(device.calls.empty()) << "neither the late-update hook nor end-of-frame rendering";

    GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex(kSyncPoints[0]))();
    EXPECT_EQ(device.Names(), std::vector<std::string>{"EndGeometryJobFrame"});

    device.calls.clear();
    EndGfxJobsNow();
    EXPECT_EQ(device.Names(), std::vector<std::string>{"EndGeometryJobFrame"}) << "now ends them whatever the point";
}

// With two processors the choice is threaded, and it is still in place after the failure, so the
// mode is stored before the device is made.
TEST_F(GfxDeviceCreation, AFailedCreationChangesNothing)
{
    s_Processors = 2;
    s_DeviceFails = true;
    EXPECT_EQ(InitGfxDevice(), nullptr);
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(GetRealGfxDevicePtr(), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded) << "the chosen mode, not the adjusted one";

    s_DeviceFails = false;
    // The factory works again at this point, so the null result comes from the API value alone.
    s_Api = 7;
    EXPECT_EQ(InitGfxDevice(), nullptr) << "an unknown rendering API has no device";
    EXPECT_FALSE(IsGfxDeviceCreated());
}

namespace
{
    std::vector<int32_t> s_Events;
    // A free function gives Register and Unregister the same pointer, so the callback can be found
    // again and removed.
    void OnDeviceEvent(int32_t event) { s_Events.push_back(event); }
}

// The switch -nographics outranks the rest: -batchmode alone would give the non-threaded mode and
// force-gfx-mt the threaded one, yet the result is direct.
TEST_F(GfxDeviceCreation, NoGraphicsIsTheNullDeviceDirectWithoutAClient)
{
    s_Processors = 8;
    Run({"-batchmode", "-nographics"});
    GetBootConfigData().Set("force-gfx-mt", nullptr);
    s_Events.clear();
    GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Register(&OnDeviceEvent);
    GfxDevice* device = InitGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    EXPECT_EQ(GetRealGfxDevicePtr(), device) << "no client stands in front of it";
    EXPECT_TRUE(IsRealGfxDeviceOwnerThread());
    EXPECT_EQ(InitGfxDevice(), device) << "a second call keeps it";
    DestroyGfxDevice();
    // Unregistering waits until after destruction so that the shutdown event is recorded. The
    // exact two-entry list also proves that the second InitGfxDevice sent no further initialize
    // event.
    GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Unregister(&OnDeviceEvent);
    EXPECT_EQ(s_Events, (std::vector<int32_t>{kGfxDeviceEventInitialize, kGfxDeviceEventShutdown}));
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(GetRealGfxDevicePtr(), nullptr);
}

TEST_F(GfxDeviceCreation, CreationAndDestructionReachTheLaterAreasInOrder)
{
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    slots.deviceInitStarting = [] { s_Slots.push_back("deviceInitStarting"); };
    slots.capsInitialized = [] { s_Slots.push_back("capsInitialized"); };
    slots.createRenderSurfaceMap = [] { s_Slots.push_back("createRenderSurfaceMap"); };
    slots.createAsyncComputeQueue = [] { s_Slots.push_back("createAsyncComputeQueue"); };
    slots.activateBackBuffer = [] { s_Slots.push_back("activateBackBuffer"); };
    slots.releaseMeshResources = [] { s_Slots.push_back("releaseMeshResources"); };
    slots.clearTextureIdMap = [] { s_Slots.push_back("clearTextureIdMap"); };
    slots.destroyRenderSurfaceMap = [] { s_Slots.push_back("destroyRenderSurfaceMap"); };
    slots.destroyAsyncComputeQueue = [] { s_Slots.push_back("destroyAsyncComputeQueue"); };
    // The capabilities are global and TearDown does not restore them, so the flag is cleared by
    // hand below, once destruction has also run with it set.
    GetGraphicsCaps().hasAsyncCompute = true;
    GetGraphicsCaps().rendererString = "Recording";

    ASSERT_NE(InitGfxDevice(), nullptr);
    EXPECT_EQ(GetRealGfxDevicePtr(), GetGfxDevicePtr());
    EXPECT_EQ(s_Slots, (std::vector<std::string>{"deviceInitStarting", "capsInitialized", "createRenderSurfaceMap",
                                                 "createAsyncComputeQueue", "activateBackBuffer"}));
    s_Slots.clear();
    DestroyGfxDevice();
    GetGraphicsCaps().hasAsyncCompute = false;
    EXPECT_EQ(s_Slots, (std::vector<std::string>{"releaseMeshResources", "clearTextureIdMap", "destroyRenderSurfaceMap",
                                                 "destroyAsyncComputeQueue"}));
    EXPECT_TRUE(GetGraphicsCaps().rendererString.empty()) << "the identity texts go with the device";
}
