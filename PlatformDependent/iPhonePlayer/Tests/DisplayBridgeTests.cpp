/*
 * Covers the bridge between the shell's screens and the engine's rendering: the choice of
 * rendering APIs, the table of displays, and the re-creation of the back buffers. The display
 * tests hand over lists of screens and look at which entry each one lands in. The re-creation
 * tests record the device calls and compare their order, first on a plain recording device with a
 * pretended owner, then with a real render thread behind the threaded client. The display table,
 * the selected API, the screen state and the current device are global, so the tests reset or
 * restore those they change.
 */
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/VezozAppController.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace DisplayBridgeTestsFile
{

namespace
{
    // The table is emptied on both sides of a test, since entries point at screens that live on a
    // test's stack.
    class DisplayBridgeTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ResetDisplayTable(); }
        void TearDown() override
        {
            ResetDisplayTable();
            DisplayManager::Shutdown();
        }

        // Only the pointers are handed over; a screen is told from another by its address, so the
        // screens must outlive the checks on them.
        static void Hand(std::vector<appshell::Screen*> screens) { IosPlayerUpdateDisplayList(screens.data(), (int)screens.size()); }
    };

    // The recording device as the current and real one, owned by another
    // thread or by this one.
    class DeviceScope
    {
    public:
        explicit DeviceScope(bool ownedElsewhere)
        {
            // Recording stays off while the devices are swapped, so calls caused by the swap
            // itself do not show up in the expected lists.
            device.recording = false;
            m_Previous = SetGfxDevice(&device);
            m_PreviousReal = GetRealGfxDevicePtr();
            SetRealGfxDevice(&device);
            // One more than this thread's id is an id this thread does not have, which is enough
            // to make the bridge see a foreign owner without starting a thread.
            SetRealGfxDeviceOwnerThread(ownedElsewhere ? GetCurrentGfxThreadId() + 1 : GetCurrentGfxThreadId());
            device.recording = true;
        }
        // Undoes the constructor in reverse, with ownership back on this thread before the earlier
        // devices return. Recording is off again, as in the constructor.
        ~DeviceScope()
        {
            device.recording = false;
            SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
            SetRealGfxDevice(m_PreviousReal);
            SetGfxDevice(m_Previous);
        }
        RecordingGfxDevice device;

    private:
        GfxDevice* m_Previous = nullptr;
        GfxDevice* m_PreviousReal = nullptr;
    };
}

TEST(DisplayBridge, RenderingApisComeFromTheFirstEntriesOfTheBuildList)
{
    // The maximum limits how many entries are looked at, not how many are found: {99, 16} with 1
    // stops at the unknown 99 and never reaches 16. When nothing usable was found the answer is
    // the single API 2, as for the empty list.
    const struct
    {
        std::vector<int32_t> renderers;
        int max;
        std::vector<int> apis;
    } cases[] = {
        {{16, 11}, 1, {4}},
        {{16, 11}, 3, {4, 3}},
        {{11, 8, 16}, 3, {3, 2, 4}},
        {{17, 5, 99}, 3, {2}},
        {{99, 16}, 1, {2}},
        {{}, 3, {2}},
    };
    for (const auto& c : cases)
    {
        // Three slots match the largest maximum in the table; only the first n are compared.
        int apis[3] = {0, 0, 0};
        const int n = IosPlayerMapRenderingApis(c.renderers.data(), (int)c.renderers.size(), c.max, apis);
        EXPECT_EQ(std::vector<int>(apis, apis + n), c.apis) << "list of " << c.renderers.size() << ", max " << c.max;
    }
}

TEST_F(DisplayBridgeTest, ScreensTakeFreedEntriesAndTheTableHoldsEightAtMost)
{
    appshell::Screen main, second, third;
    Hand({&main, &second});
    ASSERT_EQ(GetDisplayRecordCount(), 2u);
    // Leaving out the second screen empties entry 1 but does not shorten the table, so indices
    // held elsewhere keep their meaning.
    Hand({&main});
    EXPECT_EQ(GetDisplayRecordCount(), 2u) << "the count stays";
    EXPECT_EQ(GetDisplaySurface(1), nullptr) << "an empty entry gives none";
    Hand({&main, &third});
    EXPECT_EQ(GetDisplayRecordCount(), 2u);
    ASSERT_NE(GetDisplaySurface(1), nullptr);
    EXPECT_EQ(GetDisplaySurface(1)->connection, &third);
    EXPECT_EQ(GetDisplaySurface(0)->connection, &main);
    // The list now names the third screen first, yet main stays at entry 0: position in the list
    // does not decide the entry.
    Hand({&third, &main});
    EXPECT_EQ(GetDisplayConnection(0), &main) << "a known screen keeps its entry";

    // With main that makes nine screens for eight entries. The third screen is gone, so more[0]
    // takes entry 1, more[1] to more[6] take 2 to 7, and more[7] finds no room.
    std::vector<appshell::Screen> more(8);
    std::vector<appshell::Screen*> all{&main};
    for (appshell::Screen& s : more)
        all.push_back(&s);
    Hand(all);
    EXPECT_EQ(GetDisplayRecordCount(), 8u);
    EXPECT_EQ(GetDisplayConnection(1), &more[0]) << "the gone third's entry";
    EXPECT_EQ(GetDisplayConnection(7), &more[6]);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(GetDisplayConnection(i), &more[7]) << "a ninth display is not tracked";
    for (int index : {-1, 8, 9})
        EXPECT_EQ(GetDisplaySurface(index), nullptr) << index;

    EXPECT_TRUE(IosPlayerIsMainDisplay(0));
    EXPECT_FALSE(IosPlayerIsMainDisplay(1));
    // Set to 5 beforehand, so the zeros checked below must have been written by the call, even
    // though it returns 0.
    int32_t display = 5, x = 5, y = 5;
    EXPECT_EQ(IosPlayerRelativeMouseAt(10.f, 20.f, &display, &x, &y), 0);
    EXPECT_EQ(display, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(DisplayBridgeTest, ReCreatedBackBuffersSetTheRenderingSizeAndTargetUnderOwnership)
{
    const int previousApi = GetShellState().selectedRenderingApi;
    // The shell's pair as the device would keep it: only the sizes matter.
    RenderSurfaceBase colorRecord{}, depthRecord{};
    colorRecord.width = depthRecord.width = 320;
    colorRecord.height = depthRecord.height = 200;
    colorRecord.colorSurface = 1;
    RenderSurfaceBase* color = &colorRecord;
    RenderSurfaceBase* depth = &depthRecord;
    // Two independent rules cross in these rows. Ownership is taken and given back only when
    // another thread holds the device, whatever the API; the back buffers are set on the device
    // only for Metal.
    const struct
    {
        const char* what;
        int api;
        bool ownedElsewhere;
        std::vector<std::string> calls;
    } cases[] = {
        {"Metal, the render thread owns the device", kIosApiMetal, true,
         {"AcquireThreadOwnership", "SetBackBufferColorDepthSurface", "ReleaseThreadOwnership"}},
        {"Metal on the owning thread", kIosApiMetal, false, {"SetBackBufferColorDepthSurface"}},
        {"OpenGL ES, owned elsewhere", kIosApiOpenGLES3, true, {"AcquireThreadOwnership", "ReleaseThreadOwnership"}},
        {"OpenGL ES", kIosApiOpenGLES3, false, {}},
    };
    for (const auto& c : cases)
    {
        GetShellState().selectedRenderingApi = c.api;
        // Zeroed for each row, so 320 by 200 can only come from this row's re-creation.
        GetIosScreenState().screenWidth = GetIosScreenState().screenHeight = 0;
        DeviceScope scope(c.ownedElsewhere);
        IosPlayerRecreateRenderingSurface(color, depth);
        // The device's own back-buffer body copies the pair through further
        // operations; only the bridge's calls and their order matter here.
        std::vector<std::string> bridgeCalls;
        // Counted apart from the ordered list, since every row expects exactly one such call, also
        // the OpenGL ES rows that set no back buffers.
        int targets = 0;
        for (const std::string& name : scope.device.Names())
        {
            if (name == "AcquireThreadOwnership" || name == "SetBackBufferColorDepthSurface" || name == "ReleaseThreadOwnership")
                bridgeCalls.push_back(name);
            targets += name == "SetRenderTargets";
        }
        EXPECT_EQ(bridgeCalls, c.calls) << c.what;
        EXPECT_EQ(targets, 1) << c.what << ": the pair becomes the target";
        EXPECT_EQ(GetIosScreenState().screenWidth, 320) << c.what;
        EXPECT_EQ(GetIosScreenState().screenHeight, 200) << c.what;
    }
    {
        // A scope of its own gives a fresh recording device, without calls left from the rows
        // above.
        DeviceScope scope(false);
        IosPlayerOrientationChanged();
        EXPECT_EQ(scope.device.Names(), std::vector<std::string>{"Finish"}) << "the current device finishes";
    }
    GetShellState().selectedRenderingApi = previousApi;
}

// The render thread runs the Metal device behind the threaded client: the
// re-creation takes the device from it (the hand-over command 10151, after
// which it releases the device) and gives it back after (10150, after which
// it takes the device again), the back buffers set in between.
class DisplayBridgeThreadedTest : public ThreadedClientFixture
{
};

TEST_F(DisplayBridgeThreadedTest, AThreadedMetalDeviceIsTakenFromTheRenderThreadAroundTheReCreation)
{
    // Guards against a hang, which a hand-over between two threads could otherwise turn into a
    // test that never ends.
    GfxTestWatchdog watchdog("re-creation under ownership");
    GfxDevice& device = Make(kGfxThreadingModeThreaded);
    watchdog.Watch(&Client().GetWorker());
    GfxDevice* previousDevice = SetGfxDevice(&device);
    const int previousApi = GetShellState().selectedRenderingApi;
    GetShellState().selectedRenderingApi = kIosApiMetal;
    // The device finishes first and the calls recorded up to then are dropped, so the list
    // compared below begins with the re-creation.
    device.Finish();
    Real().calls.clear();
    // With this thread as owner there would be no hand-over to observe, so the test stops here.
    ASSERT_FALSE(IsRealGfxDeviceOwnerThread());

    // The pair in records of the device's size: the client copies them whole.
    constexpr size_t kRecordBytes = 2048;
    // Checked before the call because the client copies as many bytes as the device names; a
    // larger record would be read past the end of the arrays.
    ASSERT_LE(device.GetPlatformRenderSurfaceSize(true), kRecordBytes);
    ASSERT_LE(device.GetPlatformRenderSurfaceSize(false), kRecordBytes);
    // Static arrays keep their content between runs, so they are zeroed each time before the sizes
    // are filled in.
    alignas(16) static uint8_t colorBytes[kRecordBytes], depthBytes[kRecordBytes];
    std::fill(std::begin(colorBytes), std::end(colorBytes), 0);
    std::fill(std::begin(depthBytes), std::end(depthBytes), 0);
    auto* color = reinterpret_cast<RenderSurfaceBase*>(colorBytes);
    auto* depth = reinterpret_cast<RenderSurfaceBase*>(depthBytes);
    color->width = depth->width = 320;
    color->height = depth->height = 200;
    color->colorSurface = 1;
    IosPlayerRecreateRenderingSurface(color, depth);
    // Ownership has to be back when the call returns, not at some later frame.
    EXPECT_FALSE(IsRealGfxDeviceOwnerThread()) << "the render thread owns the device again";
    std::vector<std::string> bridgeCalls;
    for (const std::string& name : Names())
        if (name == "AcquireThreadOwnership" || name == "SetBackBufferColorDepthSurface" || name == "ReleaseThreadOwnership")
            bridgeCalls.push_back(name);
    // The outer two calls come from the render thread letting go and taking hold again; the inner
    // three are the bridge's, the same three as in the plain Metal case with a foreign owner. A
    // back buffer call outside the inner pair would mean that both threads could use the device at
    // once.
    EXPECT_EQ(bridgeCalls, (std::vector<std::string>{"ReleaseThreadOwnership", "AcquireThreadOwnership",
                                                     "SetBackBufferColorDepthSurface", "ReleaseThreadOwnership",
                                                     "AcquireThreadOwnership"}));
    // The API and the current device are global and outlive the fixture's client, so both go back
    // before the test ends.
    GetShellState().selectedRenderingApi = previousApi;
    SetGfxDevice(previousDevice);
}

}  // namespace DisplayBridgeTestsFile
