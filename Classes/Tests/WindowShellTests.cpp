/*
 * Drives the window shell through a real controller and checks what reaches the screen state, the
 * display surfaces and the engine calls. The engine starts once for the suite, while the fixture
 * rebuilds the shared shell state around each case: arguments, screen record, bundle info, bundle
 * folder and exit function. A case usually edits the bundle info or the screen state first, calls
 * Launch to turn it into a controller with a window, then triggers a layout, a request or a
 * present and reads the result from globals. Cases that put build settings into the manager slot
 * destroy the controller first, then empty the slot, then destroy the settings. The later cases go
 * down to OpenGL ES contexts, and one compares pixels of a real window on an X server.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <sys/utsname.h>
#include <vector>

#include "Classes/Tests/RecordingEngineCalls.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VezozView.h"
#include "Classes/UI/VezozViewControllerBase.h"
#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/BundleInfo.h"
#include "Platform/AppShell/DeviceServices.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/HostLoop.h"
#include "Platform/AppShell/PngImage.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/GlesContextGlue.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Utilities/Argv.h"

// This file's own names: its test program compiles as one unit.
namespace WindowShellTestsFile
{

using appshell::AffineTransform;

namespace
{
    // Filled by RecordExit in place of ending the process, so a case can go on after a fatal check
    // and look at the status it asked for. SetUp empties it, since it outlives the single case.
    std::vector<int> s_Exits;
    void RecordExit(int status) { s_Exits.push_back(status); }

    // A controller with its window content, without an engine start: the
    // engine calls of the screen record run as they are, the later ones are
    // the recording stand-ins.
    class WindowShellTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { ASSERT_TRUE(StartEngine(PlayerTestOptions())); }
        static void TearDownTestSuite() { StopEngine(); }

        // Runs before the case body and makes no controller. A case can therefore still change
        // m_Info, the screen record or the device model, and those changes count when it calls
        // Launch.
        void SetUp() override
        {
            static const char* const kArguments[] = {"player"};
            // No "-nographics" here, so a case can select a rendering API. TearDown puts that
            // argument back for whatever runs next in the process. The array is static, so its
            // pointers stay valid after SetUp returns.
            SetupArgv(1, kArguments);
            ResetRecordingEngineCalls();
            ResetDisplayTable();
            // Replaces the whole record, so this has to come before the two orientation fields are
            // set below; the other way round it would wipe the pending request.
            GetIosScreenState() = IosScreenState();
            // The engine's default orientation, landscape right, requested
            // as the engine start does.
            GetIosScreenState().orientationRequestPending = true;
            GetIosScreenState().requestedOrientation = 3;
            m_Info = appshell::GetPlayerBundleInfo();
            // The shell gets the address of the fixture's own copy. Later edits of m_Info, even
            // assigning a whole new BundleInfo to it, are seen without registering it again, and
            // TearDown has to take the pointer back before the fixture dies.
            appshell::SetBundleInfo(&m_Info);
            appshell::GetMainScreen() = appshell::Screen();
            appshell::GetMainScreen().SetBoundsSize({1280, 720});
            appshell::GetMainScreen().SetAppliedOrientation(3);
            appshell::SetUserInterfaceIdiom(0);
            // The process id keeps test programs running at the same time apart. Cases within one
            // process share the path, which is why TearDown deletes the folder.
            m_Bundle = std::filesystem::temp_directory_path() / ("vezoz-window-shell-" + std::to_string(::getpid()));
            std::filesystem::create_directories(m_Bundle);
            IosShellSetBundlePath(m_Bundle.c_str());
            // The folder has the same path in each case of this process, so an image cached by an
            // earlier case could otherwise be served for a file that has since changed or gone.
            ClearBundleImageCache();
            m_PreviousExit = SetProcessExitFunction(&RecordExit);
            s_Exits.clear();
        }

        void TearDown() override
        {
            // The controller goes first, while the rendering API, the bundle info and the bundle
            // path it was built with are still in place.
            m_Controller.reset();
            IosShellReleaseRenderingAPI();
            appshell::SetBundleInfo(nullptr);
            // Runs again after the bundle info is taken back, so version flags worked out from a
            // case's own platformLevel do not leak into the next one.
            IosShellInitTrampoline();
            IosShellSetBundlePath(nullptr);
            SetProcessExitFunction(m_PreviousExit);
            // The overload with an error code does not throw, so a folder that cannot be removed
            // does not fail the case.
            std::error_code ignored;
            std::filesystem::remove_all(m_Bundle, ignored);
            static const char* const kArguments[] = {"player", "-nographics"};
            SetupArgv(2, kArguments);
        }

        // The version flags are worked out before the controller is made, so a platformLevel set
        // by the case already holds while the window content is built. The fixture keeps
        // ownership; the reference is good until m_Controller is reset or Launch is called again.
        VezozAppController& Launch()
        {
            IosShellInitTrampoline();
            m_Controller = std::make_unique<VezozAppController>();
            m_Controller->createWindowContent();
            return *m_Controller;
        }

        appshell::BundleInfo m_Info;
        std::filesystem::path m_Bundle;
        std::unique_ptr<VezozAppController> m_Controller;
        ProcessExitFunction m_PreviousExit = nullptr;
    };

    // Joins both places a message can end up in, so a search does not depend on whether the text
    // went to the console or to the log. Each log entry gets a line end of its own.
    std::string AllText(const PlayerOutputCapture& capture)
    {
        std::string text = capture.console;
        for (const std::string& log : capture.logs)
            text += log + "\n";
        return text;
    }

    // Writes an opaque image of one colour, with green, blue and alpha at 255 and red as given.
    // The ASSERT inside leaves only this helper when encoding fails; the calling case is marked as
    // failed but runs on.
    void WritePng(const std::filesystem::path& path, int w, int h, uint8_t red)
    {
        appshell::Image image;
        image.width = w;
        image.height = h;
        image.rgba.assign((size_t)w * h * 4, 0xFF);
        // Four bytes per pixel with red first, so pixel i has its red at i * 4. The size_t casts
        // keep the product out of int arithmetic.
        for (size_t i = 0; i < (size_t)w * h; ++i)
            image.rgba[i * 4] = red;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(appshell::EncodePngImage(image, bytes));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read back at once.
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
}

// Goes through three platform levels and checks that the count of flags, the version questions,
// the safe area and the home indicator updates agree with each other. The level comes from the
// bundle info alone, while the version text given to scripts stays the release that uname reports.
TEST_F(WindowShellTest, PlatformLevelSetsTheVersionFlagsAndTheirBranches)
{
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    // The second number is how many flags are expected to be set. At 10.3 that is 9, so the 9.1
    // question answers yes and the 11 question no; at 8.0 both answer no.
    const struct { const char* level; int flagsSet; } cases[] = {{"13.0", 13}, {"10.3", 9}, {"8.0", 0}};
    for (const auto& c : cases)
    {
        m_Info.platformLevel = c.level;
        VezozAppController& app = Launch();
        int set = 0;
        for (bool flag : GetShellState().systemVersionFlags)
            set += flag ? 1 : 0;
        EXPECT_EQ(set, c.flagsSet) << c.level;
        const bool newer = c.flagsSet == 13;
        EXPECT_EQ(IosShellIsOS91OrNewer(), c.flagsSet >= 5) << c.level;
        EXPECT_EQ(IosShellIsOS11OrNewer(), newer) << c.level;
        EXPECT_STREQ(IosShellSystemVersion(), names.release) << "scripts keep the system's own text";

        // The insets are top 10, left 20, bottom 30, right 40. From level 11 on the area is 1280 -
        // 20 - 40 = 1220 wide and 720 - 10 - 30 = 680 high; on the older levels the insets are
        // ignored and the full screen is reported.
        app.vezozView()->SetSafeAreaInsets({10, 20, 30, 40});
        const IosScreenState& screen = GetIosScreenState();
        // 1280 x 720 points at scale 1: x = left, y = bottom, the rest inside.
        EXPECT_EQ(screen.safeAreaX, newer ? 20.f : 0.f) << c.level;
        EXPECT_EQ(screen.safeAreaY, newer ? 30.f : 0.f) << c.level;
        EXPECT_EQ(screen.safeAreaWidth, newer ? 1220.f : 1280.f) << c.level;
        EXPECT_EQ(screen.safeAreaHeight, newer ? 680.f : 720.f) << c.level;

        app.createRootViewControllerForOrientation(3);
        app.notifyHideHomeButtonChange();
        app.notifyDeferSystemGesturesChange();
        // Sums the update counters of all the view controllers, because the case asks only whether
        // the two notifications reached one of them. On the older levels both calls have to leave
        // the sum at 0.
        int updates = 0;
        app.executeForEveryViewController([&](appshell::ViewController& vc) {
            updates += vc.GetHomeIndicatorUpdates() + vc.GetDeferredEdgesUpdates();
        });
        EXPECT_EQ(updates > 0, newer) << c.level;
        // Assigning in Launch would build the new controller before the old one is destroyed. The
        // reset keeps two controllers from being alive at once.
        m_Controller.reset();
    }
}

// Feeds different renderer lists through selectRenderingAPI and checks the choice, the context
// that comes with it and the Metal device. An entry that cannot be made is passed over: {16, 8}
// without a Metal device gives OpenGL ES 2, while {16, 11} with one gives Metal.
TEST_F(WindowShellTest, RenderingApiChoiceTakesTheFirstThatCanBeMade)
{
    BuildSettings* settings = CreateObjectOfType<BuildSettings>(kMemManager);
    SetManagerInSlot(kBuildSettingsSlot, settings);
    // Only its address matters, as a device pointer that is not null. It is static so that the
    // lambda in the table can use it without a capture, which it needs to convert to a plain
    // function pointer.
    static int s_Device = 0;
    // A contextVersion of 0 stands for no OpenGL ES context at all, as in the Metal row. The empty
    // list shows the fallback to OpenGL ES 2.
    const struct { std::vector<int32_t> renderers; void* (*metal)(); int api; int contextVersion; } cases[] = {
        {{11, 8}, nullptr, apiOpenGLES3, 3},
        {{21, 17}, nullptr, apiOpenGLES2, 2},
        {{}, nullptr, apiOpenGLES2, 2},
        {{16, 8}, nullptr, apiOpenGLES2, 2},
        {{16, 11}, [] { return (void*)&s_Device; }, apiMetal, 0},
    };
    for (const auto& c : cases)
    {
        settings->m_GraphicsAPIs.clear();
        for (int32_t r : c.renderers)
            settings->m_GraphicsAPIs.push_back(r);
        IosShellSetMetalDeviceFactory(c.metal);
        VezozAppController app;
        app.selectRenderingAPI();
        EXPECT_EQ(app.renderingAPI(), c.api);
        EXPECT_EQ(VezozSelectedRenderingAPI(), c.api);
        appshell::GLContext* context = IosShellSelectedGLContext();
        EXPECT_EQ(context != nullptr, c.contextVersion != 0);
        if (context != nullptr)
        {
            // Mesa answers a request for 2 with a context that also offers 3.
            EXPECT_EQ(context->GetAPI(), c.contextVersion);
            EXPECT_GE(context->GetMajorVersion(), c.contextVersion);
        }
        EXPECT_EQ(IosShellMetalDevice() != nullptr, c.api == apiMetal);
        {
            PlayerOutputCapture capture;
            // A second selection on the same controller has to be reported. The capture lives in a
            // block of its own, so it holds the output of this call only.
            app.selectRenderingAPI();
            EXPECT_NE(AllText(capture).find("[VezozAppController selectRenderingApi] called twice"), std::string::npos);
        }
        // The selected API is shared shell state and not part of the controller, so it is released
        // by hand before the next row selects again.
        IosShellReleaseRenderingAPI();
    }
    // The slot is emptied before the object is destroyed, so the manager table does not keep a
    // pointer to a dead object.
    SetManagerInSlot(kBuildSettingsSlot, nullptr);
    DestroySingleObject(settings);

    static const char* const kNoGraphics[] = {"player", "-nographics"};
    SetupArgv(2, kNoGraphics);
    VezozAppController app;
    app.selectRenderingAPI();
    EXPECT_EQ(VezozSelectedRenderingAPI(), apiNone);
    EXPECT_EQ(IosShellSelectedGLContext(), nullptr) << "without graphics no context exists";
}

// Sets frame rates through the controller's callback and reads the pacer's rate and the touch pump
// flag. The rate is the smaller of target and refresh, so 120 on a 60 Hz screen gives 60 and 30
// stays 30. The pump is expected for a target of 60 or more, and only with more than one
// processor.
TEST_F(WindowShellTest, DisplayLinkRunsAtTheLesserOfTargetAndRefresh)
{
    appshell::GetMainScreen().SetMaximumFramesPerSecond(60);
    VezozAppController app;
    appshell::HostLoop loop(app);
    app.createDisplayLink();
    appshell::FramePacer* link = app.vezozDisplayLink();
    ASSERT_NE(link, nullptr);
    // Asked of the machine the test runs on, since the expected pump flag depends on it.
    const bool multiCore = IosShellProcessorCount() > 1;
    // Targets of 0 and -1 fall back to this value, so the last two rows work out their expectation
    // from it and not from a fixed number.
    const int engineTarget = IosPlayerGetTargetFrameRate();
    const struct { int target; int rate; bool pump; } cases[] = {
        {120, 60, multiCore}, {60, 60, multiCore}, {30, 30, false},
        {0, std::min(engineTarget, 60), engineTarget >= 60 && multiCore}, {-1, std::min(engineTarget, 60), engineTarget >= 60 && multiCore},
    };
    for (const auto& c : cases)
    {
        app.callbackFramerateChange(c.target);
        EXPECT_EQ(link->GetPreferredFramesPerSecond(), c.rate) << c.target;
        EXPECT_EQ(GetShellState().pumpTouchEvents, c.pump) << c.target;
    }
    appshell::GetMainScreen().SetMaximumFramesPerSecond(0);
    EXPECT_EQ(IosShellMaxFramesPerSecond(), 60) << "an unknown refresh counts as 60";
    app.destroyDisplayLink();
}

TEST_F(WindowShellTest, OrientationGeometry)
{
    // Turns of +90 degrees go round in the cycle 1, 3, 2, 4 and back to 1; -90 runs the same cycle
    // backwards, and 180 swaps 1 with 2 and 3 with 4. Orientation 0 stays 0 whatever the turn.
    const struct { int from; double degrees; int to; } turns[] = {
        {1, 90, 3}, {2, 90, 4}, {3, 90, 2}, {4, 90, 1}, {1, -90, 4}, {2, -90, 3}, {3, -90, 1}, {4, -90, 2},
        {1, 180, 2}, {3, -180, 4}, {4, 180, 3}, {2, 0, 2}, {0, 0, 0}, {0, 90, 0},
    };
    for (const auto& t : turns)
        EXPECT_EQ(OrientationAfterTransform(t.from, AffineTransform::Rotation(t.degrees * M_PI / 180.0)), t.to)
            << t.from << " by " << t.degrees;
    // Checks the two functions against each other: the rotation made for a pair of orientations
    // has to lead from the first to the second.
    EXPECT_EQ(OrientationAfterTransform(3, RotationBetween(3, 1)), 1);
    EXPECT_EQ(OrientationAfterTransform(1, RotationBetween(1, 2)), 2);
    // None of the turns so far may have hit the angle check, because the next block counts on the
    // list being empty.
    EXPECT_TRUE(s_Exits.empty());
    {
        PlayerOutputCapture capture;
        // The angle fails the check, which logs its condition and asks for exit status 1. The
        // recording exit returns, so the case goes on; the result of the call is of no interest.
        OrientationAfterTransform(1, AffineTransform::Rotation(M_PI / 4));
        EXPECT_NE(AllText(capture).find("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180"),
                  std::string::npos);
    }
    EXPECT_EQ(s_Exits, std::vector<int>{1}) << "a 45-degree turn ends the process";
    // Values beyond the four interface orientations come back as 1.
    for (int o : {5, 6})
        EXPECT_EQ(ToInterfaceOrientation(o), 1);

    appshell::ViewController vc;
    // The orientation is read from the corner of the 1280 x 720 screen at which the coordinate
    // space starts. The origin with 1e-8 still counts as {0, 0}, so the comparison has to allow
    // for rounding.
    const struct { appshell::Point origin; int orientation; } spaces[] = {
        {{0, 0}, 1}, {{0, 1e-8}, 1}, {{0, 720}, 4}, {{1280, 0}, 3}, {{1280, 720}, 2}};
    for (const auto& s : spaces)
    {
        appshell::GetMainScreen().SetCoordinateSpaceOrigin(s.origin);
        EXPECT_EQ(ControllerOrientation(vc), s.orientation) << s.origin.x << "," << s.origin.y;
    }
}

// Follows one view through layout, surface rebuilds and orientation changes. The shell flags are
// switched by hand to stand for the stages of an engine start, and the steps build on each other:
// the counts of rebuilds and repaints are running totals, so a step added in between shifts the
// numbers after it.
TEST_F(WindowShellTest, ViewReportsSizeOrientationAndRebuilds)
{
    // The pause state needs build settings.
    BuildSettings* settings = CreateObjectOfType<BuildSettings>(kMemManager);
    SetManagerInSlot(kBuildSettingsSlot, settings);
    VezozAppController& app = Launch();
    VezozView& view = *app.vezozView();
    DisplayConnection& display = *app.mainDisplay();
    const IosScreenState& screen = GetIosScreenState();
    // Counts recorded calls by name, as each rebuild hands the engine its new render target once.
    // The total runs from the reset in SetUp.
    auto rebuilds = [] {
        const std::vector<std::string>& calls = GetRecordingEngineCalls().calls;
        return (int)std::count(calls.begin(), calls.end(), "IosPlayerSetRenderTarget");
    };

    // Unchanged size: no rebuild, but the reports go out again.
    GetIosScreenState().safeAreaWidth = 0;
    // safeAreaWidth was set to 0 just before, so finding 1280 again proves that this layout wrote
    // the report and that it is not a value left from Launch.
    view.SetNeedsLayout();
    view.LayoutIfNeeded();
    EXPECT_FALSE(view.shouldRecreateView());
    EXPECT_EQ(screen.safeAreaWidth, 1280.f);
    EXPECT_EQ(screen.systemWidth, 1280u);

    // Before the graphics device the rebuild only clears the flag.
    view.SetBounds({{0, 0}, {1000, 600}});
    // The bounds moved from 1280 x 720 to 1000 x 600. The layout only marks the view for a
    // rebuild; the rebuild itself waits for the call below.
    view.LayoutIfNeeded();
    EXPECT_TRUE(view.shouldRecreateView());
    view.recreateRenderingSurfaceIfNeeded();
    EXPECT_FALSE(view.shouldRecreateView());
    EXPECT_EQ(rebuilds(), 0);

    // With both flags set the view takes the graphics device and the engine as ready, so from here
    // on a rebuild reaches the surface and the recorder.
    GetShellState().renderingInited = true;
    GetShellState().engineReady = true;
    view.recreateRenderingSurface();
    EXPECT_EQ(rebuilds(), 1);
    int w = 0, h = 0;
    IosPlayerGetRequestedRenderingSize(&w, &h);
    ASSERT_NE(display.surface(), nullptr);
    EXPECT_EQ(display.surface()->targetWidth, (uint32_t)w) << "no request: the system size";
    EXPECT_EQ(display.surface()->targetHeight, (uint32_t)h);
    EXPECT_EQ(view.repaintsByRebuild(), 1);
    view.recreateRenderingSurfaceIfNeeded();
    EXPECT_EQ(rebuilds(), 1) << "nothing changed";
    // Anti-aliasing counts only where multisampling is allowed.
    GetRecordingEngineCalls().antiAliasing = 4;
    view.recreateRenderingSurfaceIfNeeded();
    EXPECT_EQ(rebuilds(), 1) << "multisampling not allowed";
    SetMultisamplingAllowed(true);
    view.recreateRenderingSurfaceIfNeeded();
    EXPECT_EQ(rebuilds(), 2) << "anti-aliasing changed";
    view.recreateRenderingSurfaceIfNeeded();
    // The view remembers the sample count it was last built with, so asking again with the same
    // value adds nothing.
    EXPECT_EQ(rebuilds(), 2);
    SetMultisamplingAllowed(false);

    // Paused: no frame; rotating: two.
    app.setPaused(true);
    // No host loop runs in this case, so the main-thread calls are run by hand before the pause
    // state is read.
    IosPlayerRunMainThreadCalls();
    ASSERT_TRUE(IosPlayerIsPaused());
    view.recreateRenderingSurface();
    // Two repaints so far: one from the first rebuild and one from the anti-aliasing rebuild. The
    // paused rebuild adds none.
    EXPECT_EQ(view.repaintsByRebuild(), 2);
    app.setPaused(false);
    IosPlayerRunMainThreadCalls();
    view.willRotateToOrientation(1, 3);
    view.recreateRenderingSurface();
    // The rebuild during the rotation adds two frames, so the total goes from 2 to 4. The view
    // counts as rotating from willRotateToOrientation until didRotate.
    EXPECT_EQ(view.repaintsByRebuild(), 4);
    view.didRotate();
    // A requested rendering size of 0 or below is the system size.
    GetIosScreenState().requestedWidth = 0;
    GetIosScreenState().requestedHeight = -3;
    view.recreateRenderingSurface();
    int systemWidth = 0, systemHeight = 0;
    IosPlayerGetSystemSize(&systemWidth, &systemHeight);
    EXPECT_EQ(display.surface()->targetWidth, (uint32_t)systemWidth);
    EXPECT_EQ(display.surface()->targetHeight, (uint32_t)systemHeight);
    // Keeps the two comparisons above from passing with 0 on both sides.
    EXPECT_GT(systemWidth, 0);
    // These flags live in the shared shell state and SetUp does not clear them, so the case takes
    // them back itself.
    GetShellState().engineReady = false;
    GetShellState().renderingInited = false;

    // Orientation corrected to the size's aspect.
    const struct { double w, h; int from, to; } aspects[] = {
        {1280, 720, 1, 3}, {1280, 720, 2, 4}, {720, 1280, 3, 2}, {720, 1280, 4, 1}, {1280, 720, 0, 0}};
    for (const auto& a : aspects)
    {
        // The first argument is the orientation to turn to, the second the one to come from.
        // Passing 0 as the second makes it differ from each non-zero start value, so the turn is
        // taken.
        view.willRotateToOrientation(a.from, 0);
        EXPECT_EQ(view.contentOrientation(), a.from);
        view.onUpdateSurfaceSize({a.w, a.h});
        EXPECT_EQ(view.contentOrientation(), a.to) << a.w << "x" << a.h << " from " << a.from;
    }
    view.willRotateToOrientation(4, 0);
    view.willRotateToOrientation(2, 2);
    EXPECT_EQ(view.contentOrientation(), 4) << "a turn to itself changes nothing";
    m_Controller.reset();
    SetManagerInSlot(kBuildSettingsSlot, nullptr);
    DestroySingleObject(settings);
}

// Writes requests into the screen record as the engine would and lets checkOrientationRequest act
// on them. It goes from the start state to a locked orientation, repeats that request, changes to
// autorotation and then changes only the allowed set. Each step starts from the controller the
// step before has left.
TEST_F(WindowShellTest, OrientationRequestsSwapControllers)
{
    // The screen manager is made only if there is none, and released at the end only if it was
    // made here, so one that belongs to the running engine is left alone.
    const bool ownsScreenManager = GetScreenManagerPtr() == nullptr;
    if (ownsScreenManager)
        CreateScreenManager();
    GetScreenManager().SetIsOrientationEnabled(15, true);
    VezozAppController& app = Launch();
    app.showGameUI();
    std::vector<const void*> objects;
    std::vector<std::string> names;
    // The observer refers to the local lists and the controller, so it is removed before the
    // controller is reset.
    const int token = appshell::NotificationCenter::Default().AddObserver("", [&](const appshell::Notification& n) {
        if (n.name.rfind("kVezozView", 0) == 0)
        {
            names.push_back(n.name);
            // The root controller changes during the swap, so the comparison has to be made at the
            // moment of the notification. A match is stored as null, and a different object keeps
            // its address and fails the check further down.
            objects.push_back(n.object == app.rootViewController() ? nullptr : n.object);
        }
    });
    IosScreenState& screen = GetIosScreenState();
    // A locked orientation requested: its controller, the window's sides swap.
    screen.autorotationRequested = false;
    screen.orientationRequestPending = true;
    screen.requestedOrientation = 1;
    app.checkOrientationRequest();
    EXPECT_EQ(app.rootViewController(), app.viewControllerForOrientation(1));
    // The screen is 1280 x 720 in landscape, so the locked portrait orientation leaves the window
    // 720 wide and 1280 high.
    EXPECT_EQ(app.window()->GetBounds().size.width, 720);
    EXPECT_EQ(app.window()->GetBounds().size.height, 1280);
    EXPECT_EQ(app.interfaceOrientation(), 1);
    EXPECT_FALSE(screen.orientationRequestPending);
    for (const char* name : {"kVezozViewWillAppear", "kVezozViewDidAppear", "kVezozViewWillDisappear",
                                    "kVezozViewDidDisappear", "kVezozViewWillLayoutSubviews", "kVezozViewDidLayoutSubviews"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const void* object : objects)
        EXPECT_EQ(object, nullptr) << "the root controller of the moment is the object";

    // The same orientation again only clears the request.
    appshell::ViewController* shown = app.rootViewController();
    screen.orientationRequestPending = true;
    screen.requestedOrientation = 1;
    app.checkOrientationRequest();
    // The same pointer shows that no second controller was made and swapped in for an orientation
    // already on screen.
    EXPECT_EQ(app.rootViewController(), shown);
    EXPECT_FALSE(screen.orientationRequestPending);

    // Autorotation from a locked controller: slot 0.
    screen.autorotationRequested = true;
    screen.orientationRequestPending = true;
    screen.requestedOrientation = 5;
    app.checkOrientationRequest();
    ASSERT_NE(app.viewControllerForOrientation(0), nullptr);
    // Slot 0 holds the autorotating controller and slots 1 to 4 the locked ones, so leaving a lock
    // means a change of controller even where the orientation could stay.
    EXPECT_EQ(app.rootViewController(), app.viewControllerForOrientation(0));

    // Allowed orientations change but keep the current one: no new controller.
    appshell::ViewController* slot0 = app.viewControllerForOrientation(0);
    screen.enabledOrientationsChanged = true;
    app.checkOrientationRequest();
    EXPECT_EQ(app.viewControllerForOrientation(0), slot0);
    EXPECT_FALSE(screen.enabledOrientationsChanged);
    appshell::NotificationCenter::Default().RemoveObserver(token);
    m_Controller.reset();
    if (ownsScreenManager)
        ReleaseScreenManager();
}

// Checks the list of file names tried for a launch image, from the most specific to the plain one.
// It depends on the arguments alone, so no window is launched.
TEST_F(WindowShellTest, LaunchImageCandidates)
{
    OrientationMask portrait;
    portrait.portrait = true;
    OrientationMask landscape;
    landscape.landscapeLeft = landscape.landscapeRight = true;
    using Names = std::vector<std::string>;
    EXPECT_EQ(LaunchImageCandidates(0, portrait, {375, 667}, 1, 2.0),
              (Names{"LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x", "LaunchImage"}));
    // The height in this name is in pixels: 812 points at scale 3 are 2436. The row above uses the
    // point height, 667, for its names. No name with "~" is offered for this size.
    const Names x = LaunchImageCandidates(0, portrait, {375, 812}, 1, 3.0);
    ASSERT_FALSE(x.empty());
    EXPECT_EQ(x.front(), "LaunchImage-1100-Portrait-2436h@3x");
    for (const std::string& name : x)
        EXPECT_EQ(name.find("~"), std::string::npos) << name;
    // Idiom 1 adds the "~ipad" ending, and a landscape mask picks the landscape name.
    EXPECT_EQ(LaunchImageCandidates(1, landscape, {1024, 768}, 3, 2.0),
              (Names{"LaunchImage-700-Landscape@2x~ipad", "LaunchImage"}));
    // A size without a name of its own leaves only the plain one. This is the fixture's screen,
    // which is why the image cases write their file as LaunchImage.png.
    EXPECT_EQ(LaunchImageCandidates(0, portrait, {1280, 720}, 3, 1.0), (Names{"LaunchImage"}));
}

// Launches once for each kind of splash: orientation fallback, nib, storyboard, image with
// indicator, and hidden indicator. The splash objects are global, so the controller is reset after
// each launch before the bundle info for the next is set.
TEST_F(WindowShellTest, SplashSetUpAndContent)
{
    // Upside down only on a device without it: portrait, with the message.
    appshell::SetDeviceModel("iPhone10,3");
    m_Info.supportedInterfaceOrientations = {"UIInterfaceOrientationPortraitUpsideDown"};
    {
        PlayerOutputCapture capture;
        Launch();
        // The answer comes from the shell, so the message and the portrait fallback are checked
        // only when this device model has no upside down.
        if (!IosShellDeviceSupportsUpsideDown())
        {
            EXPECT_NE(AllText(capture).find("This device does not support UpsideDown orientation, so we switched to Portrait."),
                      std::string::npos);
            auto* splash = dynamic_cast<SplashScreenController*>(SplashScreenController::Instance());
            ASSERT_NE(splash, nullptr);
            EXPECT_TRUE(splash->supportedOrientations().portrait);
        }
        m_Controller.reset();
    }
    appshell::SetDeviceModel(nullptr);

    // A non-rotating nib splash: landscape only starts in 3, interface
    // landscape left only in 4.
    m_Info.platformLevel = "10.3";
    m_Info.launchStoryboardName = "LaunchScreen-iPhone";
    // Each row gives the listed orientations and the one the splash is fixed to. With both
    // landscapes listed it is 3; with the left one alone it is 4.
    const struct { std::vector<std::string> listed; int fixed; } nibs[] = {
        {{"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"}, 3},
        {{"UIInterfaceOrientationLandscapeLeft"}, 4},
    };
    for (const auto& n : nibs)
    {
        m_Info.supportedInterfaceOrientations = n.listed;
        Launch();
        EXPECT_FALSE(GetSplashState().splashFollowsRotation);
        EXPECT_TRUE(GetSplashState().usesLaunchScreenNib);
        EXPECT_EQ(GetSplashState().fixedSplashOrientation, n.fixed);
        m_Controller.reset();
    }

    // A launch storyboard: no image is loaded, no indicator has a place.
    WritePng(m_Bundle / "LaunchImage.png", 8, 8, 0x80);
    m_Info = appshell::GetPlayerBundleInfo();
    m_Info.launchStoryboardName = "Launch.storyboard";
    m_Info.storyboards = {"Launch"};
    m_Info.hasLoadingActivityIndicatorStyle = true;
    m_Info.loadingActivityIndicatorStyle = 1;
    Launch();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_NE(SplashScreenController::Instance(), nullptr);
    // Either outcome will do: no indicator at all, or one that was made but sits in no view.
    EXPECT_TRUE(IosShellLoadingIndicator() == nullptr || IosShellLoadingIndicator()->GetSuperview() == nullptr)
        << "the indicator has no splash view to appear in";
    m_Controller.reset();

    // The launch image and the indicator; the game UI hides both.
    m_Info = appshell::GetPlayerBundleInfo();
    m_Info.hasLoadingActivityIndicatorStyle = true;
    m_Info.loadingActivityIndicatorStyle = 1;
    VezozAppController& app = Launch();
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    ASSERT_NE(SplashScreen::Instance()->imageView(), nullptr);
    // The width of 8 is that of the PNG written above, so the picture shown is the file from the
    // bundle folder.
    EXPECT_EQ(SplashScreen::Instance()->imageView()->GetImage()->width, 8);
    ASSERT_NE(IosShellLoadingIndicator(), nullptr);
    EXPECT_TRUE(IosShellLoadingIndicator()->IsAnimating());
    // Ends the splash phase: it removes the indicator and the splash, makes the app's root
    // controller the window's, and marks the engine as ready.
    app.showGameUI();
    EXPECT_EQ(IosShellLoadingIndicator(), nullptr);
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(app.window()->GetRootViewController(), app.rootViewController());
    EXPECT_TRUE(GetShellState().engineReady);
    m_Controller.reset();
    // Set by showGameUI and not undone by the controller's end, so it is taken back before the
    // next launch.
    GetShellState().engineReady = false;

    // Style -1 shows nothing.
    m_Info.loadingActivityIndicatorStyle = -1;
    Launch();
    EXPECT_EQ(IosShellLoadingIndicator(), nullptr);
    m_Controller.reset();
}

// Writes a good PNG, damages its bytes in two ways and launches with each. The launch has to go on
// with a splash that has no image view, and the reason has to be in the output.
TEST_F(WindowShellTest, DamagedLaunchImageIsLoggedAndNotShown)
{
    WritePng(m_Bundle / "LaunchImage.png", 16, 16, 0x10);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(m_Bundle / "LaunchImage.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so a cut at 40 keeps the image
    // size but loses the pixels. The second row changes the last type letter of the chunk after
    // the header, and a data byte close to the end, ahead of the 4-byte checksum and the 12-byte
    // end chunk.
    const struct { const char* name; std::vector<uint8_t> data; } cases[] = {
        {"truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)},
        {"corrupt", [&] { auto b = bytes; b[b.size() - 20] ^= 0xFF; b[40] ^= 0x33; return b; }()},
    };
    for (const auto& c : cases)
    {
        std::ofstream(m_Bundle / "LaunchImage.png", std::ios::binary).write((const char*)c.data.data(), (std::streamsize)c.data.size());
        // Both rows use the same file name, so without this the second launch could get the result
        // of the first.
        ClearBundleImageCache();
        PlayerOutputCapture capture;
        Launch();
        EXPECT_NE(AllText(capture).find("Launch image \"LaunchImage.png\" cannot be read: "), std::string::npos) << c.name;
        ASSERT_NE(SplashScreen::Instance(), nullptr);
        EXPECT_EQ(SplashScreen::Instance()->imageView(), nullptr) << c.name;
        m_Controller.reset();
    }
}

namespace
{
    // The frame observer is a plain function, so it leaves the context it saw in a static for the
    // case to read.
    appshell::GLContext* s_ContextInFrame = nullptr;
    void RecordContextInFrame() { s_ContextInFrame = appshell::GLContext::GetCurrent(); }

    // Follows the main display's rendering events; asks for a smaller
    // target on each rebuild.
    struct RecordingRenderDelegate : RenderPluginDelegate
    {
        std::vector<std::string> events;
        // Kept only to compare addresses; the surface belongs to the display.
        VezozDisplaySurfaceBase* inited = nullptr;
        void mainDisplayInited(VezozDisplaySurfaceBase* surface) override
        {
            events.push_back("inited");
            inited = surface;
        }
        // Half of 1280 x 720 on each side. The target then differs from the layer, so a present
        // has to copy it across, and the case counts that copy.
        void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
        {
            events.push_back("before");
            params->renderWidth = 640;
            params->renderHeight = 360;
        }
        void onAfterMainDisplaySurfaceRecreate() override { events.push_back("after"); }
        void onFrameResolved() override { events.push_back("resolved"); }
    };
}

// Takes the main display from the API choice to a finished frame: its own context, the surface
// built when graphics are ready, the buffers handed to the engine, then presents and a repaint.
// The delegate's list of events shows the order in which the surface was set up.
TEST_F(WindowShellTest, GraphicsReadyBuildsTheMainDisplaySurfaceThatFramesRenderToAndPresentsShow)
{
    BuildSettings* settings = CreateObjectOfType<BuildSettings>(kMemManager);
    settings->m_GraphicsAPIs = {11};
    SetManagerInSlot(kBuildSettingsSlot, settings);
    VezozAppController& app = Launch();
    app.selectRenderingAPI();
    ASSERT_EQ(VezozSelectedRenderingAPI(), apiOpenGLES3);
    DisplayConnection* main = app.mainDisplay();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, DisplayManager::Instance()->mainDisplay());
    EXPECT_EQ(main->view(), app.vezozView());
    // Makes the display's context only. The surface sizes and buffers follow in callbackGfxInited,
    // which also tells the delegate, so the delegate has to be set between the two.
    IosShellInitMainDisplayRendering();
    ASSERT_NE(main->surfaceGLES(), nullptr);
    ASSERT_NE(main->surfaceGLES()->context, nullptr);
    EXPECT_NE(main->surfaceGLES()->context, IosShellSelectedGLContext()) << "a display context of its own, sharing";

    auto delegate = std::make_shared<RecordingRenderDelegate>();
    app.setRenderDelegate(delegate);
    app.callbackGfxInited();
    const VezozDisplaySurfaceGLES* s = main->surfaceGLES();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"inited", "before", "after"}));
    EXPECT_EQ(delegate->inited, main->surface());
    EXPECT_EQ(s->targetWidth, 640u) << "the delegate's change of the request holds";
    EXPECT_EQ(s->targetHeight, 360u);
    EXPECT_NE(s->targetFB, 0u);
    EXPECT_TRUE(GetShellState().renderingInited);
    EXPECT_EQ(s->captureEnabled, 1);
    EXPECT_TRUE(IsMultisamplingAllowed());
    EXPECT_NE(s->systemFB, 0u);
    EXPECT_EQ(s->systemWidth, 1280u);
    EXPECT_EQ(s->systemHeight, 720u);
    EXPECT_EQ(app.vezozView()->GetDrawableLayer().GetWidth(), 1280) << "the layer's storage is the surface's";
    EXPECT_EQ(IosShellMainColorBuffer(), s->engineColorBuffer);
    EXPECT_EQ(IosShellMainDepthBuffer(), s->engineDepthBuffer);
    EXPECT_NE(IosShellMainColorBuffer(), nullptr);
    IosShellBindMainDisplayTarget();
    EXPECT_EQ(GetRecordingEngineCalls().renderTarget[0], s->engineColorBuffer);
    EXPECT_EQ(GetRecordingEngineCalls().renderTarget[1], s->engineDepthBuffer);
    EXPECT_EQ(IosShellMainCommandQueue(), nullptr) << "no Metal surface";
    EXPECT_EQ(IosShellMainDrawableCommandQueue(), nullptr);
    EXPECT_EQ(IosShellMainDisplayContextGLES(), s->context);

    // Presents show the layer unless skipped or resigned.
    const struct { bool skip, resigned; int shown; } presents[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
    for (const auto& p : presents)
    {
        GetShellState().skipPresent = p.skip;
        GetShellState().appResignedActive = p.resigned;
        const int before = app.vezozView()->GetDrawableLayer().GetPresentCount();
        IosShellPresent();
        EXPECT_EQ(app.vezozView()->GetDrawableLayer().GetPresentCount() - before, p.shown) << p.skip << p.resigned;
    }
    // Three presents were asked for and one went through, so both the delegate and the copy list
    // have a single entry.
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "resolved"), 1) << "one frame presented";
    EXPECT_EQ(GetRecordingEngineCalls().displayCopies.size(), 1u) << "the smaller target copied onto the layer";
    GetShellState().skipPresent = GetShellState().appResignedActive = false;

    // A frame runs with the main display's context current, and the one
    // before it after.
    appshell::GLContext::ClearCurrent();
    s_ContextInFrame = nullptr;
    IosShellSetFrameObserver(&RecordContextInFrame);
    IosShellRepaint();
    IosShellSetFrameObserver(nullptr);
    EXPECT_EQ(s_ContextInFrame, s->context);
    EXPECT_EQ(appshell::GLContext::GetCurrent(), nullptr);

    m_Controller.reset();
    EXPECT_EQ(CountTestRenderSurfaces(), 0) << "the displays went with the delegate";
    SetManagerInSlot(kBuildSettingsSlot, nullptr);
    DestroySingleObject(settings);
    // callbackGfxInited switched this on, as checked above. It is global, and
    // ViewReportsSizeOrientationAndRebuilds expects it to be off at its start.
    SetMultisamplingAllowed(false);
}

namespace
{
    // Does nothing on application events, so pumping the real window's events in the X server case
    // does not reach the app controller and start or pause it.
    struct QuietDelegate : appshell::ApplicationDelegate
    {
        bool DidFinishLaunching() override { return true; }
        void DidBecomeActive() override {}
        void WillResignActive() override {}
        void DidEnterBackground() override {}
        void WillEnterForeground() override {}
        void DidReceiveMemoryWarning() override {}
        void WillTerminate() override {}
    };

    // The engine's frame: its framebuffer of the main display cleared.
    void ClearEngineFrame(const VezozDisplaySurfaceGLES& s, float r, float g, float b)
    {
        const TestRenderSurface* engine = GetTestRenderSurface(s.engineColorBuffer);
        ASSERT_NE(engine, nullptr);
        // Framebuffer objects are not shared between OpenGL contexts, so the engine's framebuffer
        // can be bound only while the context of its surface is current.
        appshell::GLContextGuard current(s.context);
        glBindFramebuffer(GL_FRAMEBUFFER, engine->framebuffer);
        glViewport(0, 0, (GLsizei)s.targetWidth, (GLsizei)s.targetHeight);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // A part of the root window through xwd and netpbm, saved as a PNG.
    bool WindowShot(int x, int y, int w, int h, appshell::Image& shot, const std::string& png)
    {
        // The whole root window is captured and cut to the rectangle, so x and y are screen
        // positions, and whatever covers the window would be in the shot. pnmdepth brings the
        // samples to one byte each.
        const std::string command = "xwd -silent -root | xwdtopnm 2>/dev/null | pnmcut " + std::to_string(x) + " " +
                                    std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) +
                                    " | pnmdepth 255";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return false;
        int width = 0, height = 0, max = 0;
        const bool header = std::fscanf(pipe, "P6 %d %d %d", &width, &height, &max) == 3 && max == 255;
        // Takes the single white space that ends the P6 header. Left in place, it would shift all
        // the pixel bytes by one.
        std::fgetc(pipe);
        // A failed header can leave a size unread or negative, and the clamp keeps that from
        // becoming a huge allocation.
        std::vector<uint8_t> rgb((size_t)std::max(width, 0) * std::max(height, 0) * 3);
        // If the header was not read, the pixels are not tried. A short read counts as failure
        // too, and the pipe is closed in both cases before the function returns.
        const bool read = header && std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size();
        pclose(pipe);
        if (!read)
            return false;
        shot.width = width;
        shot.height = height;
        shot.rgba.resize((size_t)width * height * 4);
        for (size_t i = 0; i < (size_t)width * height; ++i)
        {
            std::copy_n(&rgb[i * 3], 3, &shot.rgba[i * 4]);
            shot.rgba[i * 4 + 3] = 255;
        }
        std::vector<uint8_t> bytes;
        // The PNG is there for a person to look at after a failure, so a failed encoding does not
        // make the shot fail.
        if (appshell::EncodePngImage(shot, bytes))
            std::ofstream(png, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        return true;
    }

    // The worst channel difference from the colour inside the shot, two
    // pixels in from its edges.
    int WorstDifference(const appshell::Image& shot, const uint8_t (&rgb)[3])
    {
        // Leaves out a border of two pixels, so edge effects do not count. One wrong channel in
        // one pixel is enough to raise the result; 0 means all inner pixels match.
        int worst = 0;
        for (int y = 2; y < shot.height - 2; ++y)
            for (int x = 2; x < shot.width - 2; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs((int)shot.rgba[((size_t)y * shot.width + x) * 4 + c] - (int)rgb[c]));
        return worst;
    }
}

// Opens a real window, presents a flat colour, reads it back from the screen, then does the same
// after a quarter turn. This covers what the other cases cannot see: that the presented layer
// arrives on the screen at the window's new size.
TEST_F(WindowShellTest, WindowDisplayPresentShowsTheLayerAndARotationRebuildsTheSurface)
{
    if (std::getenv("VZ_WINDOW_TESTS") == nullptr || std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run on an X server by Classes.WindowDisplayUnderX";
    // The window back end brings its own OpenGL set-up, so the one used so far in this process is
    // shut down first. The case ends with the same call, so later cases do not go on with the
    // window's.
    appshell::ShutdownGL();
    appshell::WindowBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Open(160, 96, "displays", error)) << error;
    BuildSettings* settings = CreateObjectOfType<BuildSettings>(kMemManager);
    settings->m_GraphicsAPIs = {11};
    SetManagerInSlot(kBuildSettingsSlot, settings);
    VezozAppController& app = Launch();
    app.selectRenderingAPI();
    ASSERT_EQ(VezozSelectedRenderingAPI(), apiOpenGLES3);
    IosShellInitMainDisplayRendering();
    app.callbackGfxInited();
    app.showGameUI();
    GetShellState().engineReady = false;
    QuietDelegate quiet;
    appshell::HostLoop loop(quiet);
    // The window appears only after the X server has answered, so events are pumped three times
    // with 20 ms between them before the check.
    for (int i = 0; i < 3; ++i)
    {
        backend.PumpEvents(loop);
        SDL_Delay(20);
    }
    ASSERT_TRUE(backend.IsShown());

    // The bytes are the floats times 255: 0.2 gives 51, 0.6 gives 153, 0.4 gives 102, and 0.8
    // gives 204. The two colours differ, so an old frame left from the first turn cannot pass for
    // the second.
    const struct { float r, g, b; uint8_t rgb[3]; } colours[] = {{0.2f, 0.6f, 0.4f, {51, 153, 102}},
                                                                  {0.8f, 0.2f, 1.0f, {204, 51, 255}}};
    for (int turn = 0; turn < 2; ++turn)
    {
        if (turn == 1)
        {
            // A quarter turn swaps the window's sides; the view follows and
            // the next frame rebuilds the surface at the new drawable size.
            app.window()->ApplyInterfaceOrientation(app.window()->GetBounds().size.width > app.window()->GetBounds().size.height ? 1 : 3);
            app.window()->LayoutIfNeeded();
            app.vezozView()->recreateRenderingSurfaceIfNeeded();
            for (int i = 0; i < 3; ++i)
            {
                backend.PumpEvents(loop);
                SDL_Delay(20);
            }
        }
        // Asked for again on each turn, after the rebuild, so the sizes read below are those of
        // the current surface.
        const VezozDisplaySurfaceGLES* s = app.mainDisplay()->surfaceGLES();
        ASSERT_NE(s, nullptr);
        const int w = backend.GetPixelWidth(), h = backend.GetPixelHeight();
        EXPECT_EQ(s->systemWidth, (uint32_t)w) << "turn " << turn;
        EXPECT_EQ(s->systemHeight, (uint32_t)h) << "turn " << turn;
        EXPECT_EQ(app.vezozView()->GetDrawableLayer().GetWidth(), w) << "turn " << turn;
        EXPECT_EQ(app.vezozView()->GetDrawableLayer().GetHeight(), h) << "turn " << turn;
        // The window opens at 160 x 96, so the quarter turn makes it 96 wide.
        EXPECT_EQ(w, turn == 0 ? 160 : 96);
        const auto& c = colours[turn];
        // Twice: the first swap of a new size may show the old frame.
        for (int i = 0; i < 2; ++i)
        {
            ClearEngineFrame(*s, c.r, c.g, c.b);
            IosShellPresent();
            SDL_Delay(30);
        }
        int wx = 0, wy = 0;
        // The shot is cut from the root window, so the window's place on the screen is needed.
        SDL_GetWindowPosition(SDL_GetWindowFromID(backend.GetWindowID()), &wx, &wy);
        appshell::Image shot;
        const std::string png = std::string(::testing::TempDir()) + "window-display-" + std::to_string(turn) + ".png";
        ASSERT_TRUE(WindowShot(wx, wy, w, h, shot, png)) << "xwd or netpbm failed";
        // Allows 2 steps out of 255 per channel for rounding on the way from float to screen.
        EXPECT_LE(WorstDifference(shot, c.rgb), 2) << "turn " << turn << " (screenshot " << png << ")";
    }
    // The controller with its surfaces goes first, then the window. The rendering API is released
    // here and not left to TearDown, so the shell's contexts are gone before OpenGL is shut down
    // at the end.
    m_Controller.reset();
    backend.Close();
    SetManagerInSlot(kBuildSettingsSlot, nullptr);
    DestroySingleObject(settings);
    SetMultisamplingAllowed(false);
    IosShellReleaseRenderingAPI();
    appshell::ShutdownGL();
}

namespace
{
    // LateSurfaceContext is installed as a plain function, so its count and its answer are kept
    // here. The case sets both before installing it.
    int s_SurfaceQuestions = 0;
    appshell::GLContext* s_SurfaceAnswer = nullptr;
    // Empty at the first question, the display's context after.
    appshell::GLContext* LateSurfaceContext()
    {
        return ++s_SurfaceQuestions == 1 ? nullptr : s_SurfaceAnswer;
    }
}

// Checks the layer between the engine's OpenGL ES device and the shell: which context it takes,
// when it asks for one again, and what it passes on at each present. The glue keeps its contexts
// in global state, so it is reset at the start, between the parts and at the end.
TEST_F(WindowShellTest, GlesGlueTakesTheShellsContextsAndHandsEachPresentARecord)
{
    BuildSettings* settings = CreateObjectOfType<BuildSettings>(kMemManager);
    settings->m_GraphicsAPIs = {11};
    SetManagerInSlot(kBuildSettingsSlot, settings);
    VezozAppController& app = Launch();
    app.selectRenderingAPI();
    ASSERT_EQ(VezozSelectedRenderingAPI(), apiOpenGLES3);
    appshell::GLContext::ClearCurrent();
    IosGLESResetContexts();

    // A camera whose aspect follows the screen takes the screen's size again
    // at OpenGL ES start; one with an aspect of its own keeps it.
    GameObject* follows = CreateGameObjectWithComponents("Follows", "Transform", "Camera", nullptr);
    GameObject* fixed = CreateGameObjectWithComponents("Fixed", "Transform", "Camera", nullptr);
    fixed->QueryComponent<Camera>()->SetAspect(0.5f);
    // 300 / 100 gives the aspect of 3 expected below. The check after it makes sure the camera did
    // not have that aspect beforehand.
    GetIosScreenState().screenWidth = 300;
    GetIosScreenState().screenHeight = 100;
    ASSERT_NE(follows->QueryComponent<Camera>()->GetAspect(), 3.0f);
    // Also sets up the main display's rendering: this case does not call
    // IosShellInitMainDisplayRendering, yet the display has a surface with a context afterwards.
    EXPECT_TRUE(IosGLESInitContext());
    EXPECT_FLOAT_EQ(follows->QueryComponent<Camera>()->GetAspect(), 3.0f);
    EXPECT_FLOAT_EQ(fixed->QueryComponent<Camera>()->GetAspect(), 0.5f);
    DestroyObjectHighLevel(follows, true);
    DestroyObjectHighLevel(fixed, true);
    DisplayConnection* main = app.mainDisplay();
    ASSERT_NE(main->surfaceGLES(), nullptr) << "the main display's rendering is initialised";
    appshell::GLContext* surfaceContext = main->surfaceGLES()->context;
    ASSERT_NE(surfaceContext, nullptr);
    EXPECT_EQ(appshell::GLContext::GetCurrent(), surfaceContext);
    EXPECT_EQ(IosGLESCurrentContext(), surfaceContext);
    EXPECT_EQ(IosGLESGetSharedContext(), IosShellSelectedGLContext());
    // Clears only what is current. The glue still knows the surface's context, so the next call
    // brings it back.
    IosGLESClearCurrent();
    EXPECT_EQ(appshell::GLContext::GetCurrent(), nullptr);
    EXPECT_TRUE(IosGLESMakeCurrent());
    EXPECT_EQ(appshell::GLContext::GetCurrent(), surfaceContext);

    // A context not known yet is asked for twice when the first answer is
    // empty.
    IosGLESResetContexts();
    appshell::GLContext::ClearCurrent();
    s_SurfaceQuestions = 0;
    s_SurfaceAnswer = surfaceContext;
    // Returns the query used until now, which is put back afterwards so that the rest of the case
    // asks the shell again.
    const IosGLESSurfaceContextQuery previous = SetIosGLESSurfaceContextQuery(&LateSurfaceContext);
    EXPECT_TRUE(IosGLESMakeCurrent());
    // The first answer is empty and the second is the context, so the count stops at 2. The next
    // call finds the context known and leaves the count as it is.
    EXPECT_EQ(s_SurfaceQuestions, 2);
    EXPECT_EQ(appshell::GLContext::GetCurrent(), surfaceContext);
    EXPECT_TRUE(IosGLESMakeCurrent());
    EXPECT_EQ(s_SurfaceQuestions, 2) << "a known context is not asked for again";
    SetIosGLESSurfaceContextQuery(previous);

    EXPECT_TRUE(IosGLESIsValidState());
    // Starts as true, so the false read below must have been written by the call.
    bool valid = true;
    EXPECT_TRUE(IosGLESHandleInvalidState(&valid));
    EXPECT_FALSE(valid);

    // Each present hands the shell the frame's counters and its time, and
    // the displays present.
    app.callbackGfxInited();
    RecordingGfxDevice device;
    // The recording device is a local object, so the previous one is put back before the case ends
    // and the global pointer does not outlive it.
    GfxDevice* previousDevice = SetGfxDevice(&device);
    const int layerPresents = app.vezozView()->GetDrawableLayer().GetPresentCount();
    // Starts the timer, so the record has a start time and a running state to be compared with the
    // device's.
    device.BeginFrameStatsTimer();
    IosGLESPresent();
    const IosGLESPresentRecord* first = IosShellLastPresentRecord();
    ASSERT_NE(first, nullptr);
    const FrameStats& stats = device.GetFrameStats();
    EXPECT_EQ(first->stats.defaultA[0], stats.defaultA[0]);
    EXPECT_EQ(first->stats.defaultC, stats.defaultC);
    EXPECT_EQ(first->stats.timerStart, stats.timerStart);
    EXPECT_EQ(first->stats.timerRunning, stats.timerRunning);
    // Copied out because the record is asked for again after the second present, and the pointer
    // may then show the newer values.
    const uint32_t firstFrame = first->frame;
    const double firstTime = first->presentTime;
    EXPECT_GT(firstTime, 0.0);
    IosGLESPresent();
    EXPECT_EQ(IosShellLastPresentRecord()->frame, firstFrame + 1);
    EXPECT_GE(IosShellLastPresentRecord()->presentTime, firstTime);
    EXPECT_EQ(app.vezozView()->GetDrawableLayer().GetPresentCount() - layerPresents, 2) << "the displays presented";
    SetGfxDevice(previousDevice);

    // The glue forgets its contexts while they still exist. After the controller's reset the
    // display's context is gone, and a pointer to it would be stale.
    IosGLESResetContexts();
    appshell::GLContext::ClearCurrent();
    m_Controller.reset();
    SetManagerInSlot(kBuildSettingsSlot, nullptr);
    DestroySingleObject(settings);
    SetMultisamplingAllowed(false);
}

}  // namespace WindowShellTestsFile
