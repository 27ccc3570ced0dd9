/*
 * Drives the display manager with made-up screens and checks what the engine then sees: its table
 * of displays, the surfaces built for them and the sizes reported back. Connections are reached
 * through the manager's instance, so Initialize comes before any use of MainDisplay. The checks
 * set the connection's own surface against the engine's display record and against the log of
 * recorded engine calls, which must tell the same story. Process exit is replaced for one check,
 * so that a broken contract can be observed without ending the test program.
 */
#include <cmath>
#include <limits>

#include "Classes/Vezoz/Tests/DisplayTestSupport.h"
#include "PlatformDependent/iPhonePlayer/DisplayBindings.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/Misc/ProcessExit.h"

// This file's own names: its test program compiles as one unit.
namespace DisplayManagerTestsFile
{

using DisplayManagerTest = DisplayTest;

namespace
{
    // Kept at file scope because the exit hook is a plain function pointer and can carry no state
    // of its own; clear it before each use.
    std::vector<int> s_Exits;
    void RecordExit(int status) { s_Exits.push_back(status); }
}

TEST_F(DisplayManagerTest, SecondaryScreensJoinTheListAndGetASurfaceAtTheFirstSizeQuery)
{
    Choose(apiOpenGLES3);
    DisplayManager::Initialize();
    MainDisplay();
    RecordingEngineCalls& calls = GetRecordingEngineCalls();

    appshell::Screen second;
    // 32 x 16 at scale 2 make the 64 x 32 pixels expected from the size queries below.
    second.SetBoundsSize({32, 16});
    second.SetScale(2);
    appshell::AddScreenForTests(&second);
    using List = std::vector<const appshell::Screen*>;
    // The order counts too: the main screen has index 0 and the added one index 1, which the
    // record lookup further down relies on.
    EXPECT_EQ(Listed(), (List{&appshell::GetMainScreen(), &second}));
    EXPECT_EQ(IosShellDisplayCount(), 2u);
    DisplayConnection* connection = DisplayManager::Instance()->display(&second);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->view(), nullptr) << "nothing before the engine asks";
    EXPECT_EQ(connection->surface(), nullptr);

    // This query is what creates the window, view and surface, so the null checks above have to
    // stay ahead of it.
    int32_t width = 0, height = 0;
    IosShellDisplaySystemSize(&second, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    ASSERT_NE(connection->window(), nullptr);
    EXPECT_FALSE(connection->window()->hidden);
    EXPECT_NE(dynamic_cast<VezozRenderingView*>(connection->view()), nullptr);
    ASSERT_NE(connection->surfaceGLES(), nullptr);
    EXPECT_NE(connection->surfaceGLES()->systemFB, 0u);
    // Taken after the first build, so that the second size query can be shown to add nothing.
    const int builds = Count("IosPlayerCreateColorSurface");
    width = height = 0;
    IosShellDisplayRenderingSize(&second, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(Count("IosPlayerCreateColorSurface"), builds) << "a complete surface is not built again";
    // The engine's record and the scripts' sizes are the surface's.
    const DisplayRecord* record = GetDisplaySurface(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->connection, &second);
    EXPECT_EQ(record->renderingWidth, 64);
    EXPECT_EQ(record->renderingHeight, 32);
    // The first pair takes the rendering size, the second pair the system size.
    int32_t sizes[4] = {0, 0, 0, 0};
    DisplayBindings::GetRenderingExtImpl(&second, &sizes[0], &sizes[1]);
    DisplayBindings::GetSystemExtImpl(&second, &sizes[2], &sizes[3]);
    EXPECT_EQ(std::vector<int32_t>(sizes, sizes + 4), (std::vector<int32_t>{64, 32, 64, 32}));
    // 7 is no size that occurs here, so finding it again proves that the output was not written.
    sizes[0] = sizes[1] = 7;
    DisplayBindings::GetRenderingExtImpl(nullptr, &sizes[0], &sizes[1]);
    EXPECT_EQ(sizes[0], 7) << "a null display leaves the outputs";
    width = height = 7;
    IosShellDisplaySystemSize(nullptr, &width, &height);
    EXPECT_EQ(width, 7) << "a null screen writes nothing";

    // At shutdown the engine lets every display with a surface release its
    // engine buffers.
    MainDisplay().recreateSurface(Params(1));
    // Shows that there are engine buffers to release; without them the count of 0 after the
    // enumeration would prove nothing.
    EXPECT_GT(CountTestRenderSurfaces(), 0);
    IosShellEnumerateDisplays();
    EXPECT_EQ(CountTestRenderSurfaces(), 0);
    // The surface objects outlive the release and only lose their engine buffers, so surface() can
    // still be followed here.
    EXPECT_EQ(connection->surface()->engineColorBuffer, nullptr);
    EXPECT_EQ(MainDisplay().surface()->engineColorBuffer, nullptr);

    // A screen that never got a surface goes without the engine's notice.
    appshell::Screen third;
    // The third screen takes index 2 and is never asked for a size, so no surface is built for it.
    appshell::AddScreenForTests(&third);
    EXPECT_EQ(Listed().size(), 3u);
    appshell::RemoveScreenForTests(&third);
    EXPECT_EQ(calls.screenDisconnects, 0);
    // Two screens are left but the count stays 3, so the record count is an upper bound for
    // indices and not a number of screens.
    EXPECT_EQ(GetDisplayRecordCount(), 3u) << "a gone screen leaves its entry empty";
    EXPECT_EQ(Listed(), (List{&appshell::GetMainScreen(), &second}));
    // Its engine buffers are already released, yet the display still has its surface, and that is
    // what decides about the notice.
    appshell::RemoveScreenForTests(&second);
    EXPECT_EQ(calls.screenDisconnects, 1) << "a display with a surface tells the engine";
    EXPECT_EQ(Listed(), (List{&appshell::GetMainScreen()}));
    EXPECT_FALSE(DisplayManager::Instance()->displayAvailable(&second));

    // The list holds eight screens at most.
    std::vector<appshell::Screen> many(9);
    // The main screen and nine more make ten connected displays. Eight of them fit into the
    // engine's table, while the display count goes on reporting ten.
    for (appshell::Screen& s : many)
        appshell::AddScreenForTests(&s);
    EXPECT_EQ(Listed().size(), 8u);
    EXPECT_EQ(GetDisplayConnection(0), &appshell::GetMainScreen());
    EXPECT_EQ(IosShellDisplayCount(), 10u);
    // The screens are locals that are destroyed before TearDown runs, so they have to leave the
    // list of screens here.
    appshell::RemoveScreensForTests();
}

TEST_F(DisplayManagerTest, RecreateRebuildsOnlyWhatChangedAndAlwaysTellsTheEngine)
{
    Choose(apiOpenGLES3);
    DisplayManager::Initialize();
    DisplayConnection& main = MainDisplay();
    DisplayManager::Instance()->updateDisplayListCacheInVezoz();
    const struct
    {
        // The steps form a sequence, each starting from the surface the one before it left:
        // "unchanged" expects no rebuild only because the first build used the same settings.
        // Adding or moving a step changes what its neighbours must expect. A width of 40 with a
        // height of -2 gives 40 x 64, as each side falls back to the layer by itself.
        const char* what;
        bool multisampling;
        RenderingSurfaceParams params;
        bool rebuilds;
        uint32_t targetWidth, targetHeight;
        int32_t samples;
    } steps[] = {
        {"first build", false, Params(1), true, 64, 64, 0},
        {"unchanged", false, Params(1), false, 64, 64, 0},
        {"a requested size of 0 follows the layer", false, Params(1, 0, 0), false, 64, 64, 0},
        {"a smaller target", false, Params(1, 32, 16), true, 32, 16, 0},
        {"width given, height not positive: the layer's height", false, Params(1, 40, -2), true, 40, 64, 0},
        {"back to the layer", false, Params(1, -1, -1), true, 64, 64, 0},
        {"without multisampling 4 samples are stored as 0", false, Params(4), false, 64, 64, 0},
        {"and a later count changes nothing", false, Params(2), false, 64, 64, 0},
        {"with multisampling the count rebuilds", true, Params(4), true, 64, 64, 4},
        {"same count", true, Params(4), false, 64, 64, 4},
    };
    for (const auto& step : steps)
    {
        // Set before the request because it decides which count is stored: 4 samples become 0
        // while multisampling is off and stay 4 once it is on.
        SetMultisamplingAllowed(step.multisampling);
        // A size the engine holds until the display tells it of a change
        // (asked once the surface exists: the question builds a missing one).
        if (main.surface() != nullptr)
            if (DisplayRecord* record = GetDisplaySurface(0))
                record->renderingWidth = -1;
        // Only growth is checked below, so a build is free to create more than one color surface.
        const int before = Count("IosPlayerCreateColorSurface");
        main.recreateSurface(step.params);
        EXPECT_EQ(Count("IosPlayerCreateColorSurface") > before, step.rebuilds) << step.what;
        const DisplayRecord* record = GetDisplaySurface(0);
        ASSERT_NE(record, nullptr) << step.what;
        EXPECT_EQ(record->connection, &appshell::GetMainScreen()) << step.what;
        // The -1 planted above must be gone even after a step that rebuilds nothing, which shows
        // that the engine was told.
        EXPECT_EQ(record->renderingWidth, (int32_t)step.targetWidth) << "asked again: " << step.what;
        const VezozDisplaySurfaceBase* s = main.surface();
        EXPECT_EQ(s->targetWidth, step.targetWidth) << step.what;
        EXPECT_EQ(s->targetHeight, step.targetHeight) << step.what;
        EXPECT_EQ(s->msaaSamples, step.samples) << step.what;
        // The system size is the layer's and stays 64 whatever target is requested.
        EXPECT_EQ(s->systemWidth, 64u) << step.what;
    }

    // Colour settings alone rebuild nothing and are kept for the next build.
    RenderingSurfaceParams srgb = Params(4);
    // Starts from the settings of the last step, so the two colour flags are the only difference.
    srgb.srgb = 1;
    srgb.wideColor = 1;
    const int before = Count("IosPlayerCreateColorSurface");
    main.recreateSurface(srgb);
    EXPECT_EQ(Count("IosPlayerCreateColorSurface"), before);
    EXPECT_EQ(main.surface()->srgb, 1);
    EXPECT_EQ(main.surface()->wideColor, 1);

    // A requested resolution applies at the next present, with the stored
    // settings.
    main.requestRenderingResolution({24.9, 20.2});
    // The request is only noted at first, with fractions dropped: 24.9 x 20.2 becomes 24 x 20. The
    // present applies it and clears the flag.
    EXPECT_TRUE(main.needRecreateSurface());
    main.present();
    EXPECT_FALSE(main.needRecreateSurface());
    EXPECT_EQ(main.surface()->targetWidth, 24u);
    EXPECT_EQ(main.surface()->targetHeight, 20u);
    EXPECT_EQ(main.surface()->msaaSamples, 4);
    EXPECT_EQ(main.surface()->srgb, 1);
    EXPECT_EQ(main.requestedRenderingSize().width, 24);
    EXPECT_EQ(main.requestedRenderingSize().height, 20);
}

TEST_F(DisplayManagerTest, ScreenFactsAndContractMessages)
{
    appshell::Screen screen;
    const struct { double nativeScale; float scale; } scales[] = {
        {0.0, 1.0f}, {std::numeric_limits<double>::quiet_NaN(), 1.0f}, {2.0, 2.0f}, {3.0, 3.0f}};
    for (const auto& c : scales)
    {
        // A native scale of 0 or NaN answers 1; the usable values pass through unchanged.
        screen.SetNativeScale(c.nativeScale);
        EXPECT_EQ(IosShellScreenScale(&screen), c.scale) << c.nativeScale;
    }

    appshell::GetMainScreen().SetMaximumFramesPerSecond(120);
    EXPECT_EQ(IosShellMaxFramesPerSecond(), 120);
    // The 120 set before is still stored, so the 30 can only come from the fallback.
    appshell::GetMainScreen().SetAnswersMaximumFramesPerSecond(false);
    EXPECT_EQ(IosShellMaxFramesPerSecond(), 30) << "a screen without the query caps at 30";

    // A connection takes the preferred mode without overscan compensation;
    // the adopted view's size is rounded before the scale.
    appshell::GetMainScreen().SetScale(2);
    DisplayManager::Initialize();
    // Taken from the manager and not through MainDisplay, which would attach the view; the size is
    // still the screen's own, 64 x 2 = 128.
    DisplayConnection& main = *DisplayManager::Instance()->mainDisplay();
    EXPECT_EQ(appshell::GetMainScreen().overscanCompensation, 2);
    EXPECT_EQ(main.screenSize().width, 128);
    // 10.5 rounds to 11 and 20.4 to 20, which at scale 2 give 22 and 40. Scaling first would give
    // 21 and 41.
    m_View->SetBounds({{0, 0}, {10.5, 20.4}});
    m_View->contentScaleFactor = 2;
    main.createWithWindow(m_Window.get(), m_View.get());
    EXPECT_EQ(main.screenSize().width, 22);
    EXPECT_EQ(main.screenSize().height, 40);
    EXPECT_EQ(IosShellMainDisplayIndex(), 0);

    LoggedErrors errors;
    // The second call reports the error and leaves the existing connection in use, so main remains
    // valid below.
    DisplayManager::Initialize();
    EXPECT_TRUE(errors.Has("[DisplayManager Initialize] called after creating handler"));
    main.createView(true);
    EXPECT_TRUE(errors.Has("DisplayConnection for mainScreen should be created with createWithWindow:andView:"));
    EXPECT_EQ(main.view(), m_View.get()) << "the main screen keeps its view";
    main.initRendering();
    s_Exits.clear();
    const ProcessExitFunction previous = SetProcessExitFunction(&RecordExit);
    // Asking for a Metal surface under another API logs the failed condition and requests exit
    // with status 1. As the replaced exit returns, the call goes on and answers null.
    EXPECT_EQ(main.surfaceMTL(), nullptr);
    SetProcessExitFunction(previous);
    EXPECT_TRUE(errors.Has("_surface->api == apiMetal"));
    EXPECT_EQ(s_Exits, std::vector<int>{1}) << "a broken contract ends the process";
}

}  // namespace DisplayManagerTestsFile
