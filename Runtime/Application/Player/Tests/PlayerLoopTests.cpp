#include "Runtime/Application/Player/PlayerLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Application/Player/PlayerRenderFrame.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/Mono/ManagedTempMemScope.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"

namespace
{
    std::vector<int32_t> s_Ran;
    PlayerLoopSystemCallback s_Original[kPlayerLoopSystemCount];
    void (*s_Extra[kPlayerLoopSystemCount])() = {};

    template<int32_t I>
    void Record()
    {
        s_Ran.push_back(I);
        if (s_Extra[I] != nullptr)
            s_Extra[I]();
        if (s_Original[I] != nullptr)
            s_Original[I]();
    }

    template<int32_t... I>
    constexpr auto MakeRecorders(std::integer_sequence<int32_t, I...>)
    {
        return std::array<PlayerLoopSystemCallback, sizeof...(I)>{&Record<I>...};
    }
    const auto kRecorders = MakeRecorders(std::make_integer_sequence<int32_t, kPlayerLoopSystemCount>());

    int32_t Index(const char* name) { return FindPlayerLoopSystemIndex(name); }

    class PlayerLoopTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            appshell::UseSteppedClock();
            ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
            s_Ran.clear();
            for (int32_t i = 0; i < kPlayerLoopSystemCount; ++i)
            {
                s_Original[i] = GetPlayerLoopSystemCallback(i);
                s_Extra[i] = nullptr;
                if (s_Original[i] != nullptr)
                    SetPlayerLoopSystemCallback(GetPlayerLoopSystemTypeName(i), kRecorders[i]);
            }
            // Settle the clocks: the first frames measure only real time.
            RunFrame(0.0);
            RunFrame(0.0);
            s_Ran.clear();
        }
        void TearDown() override
        {
            for (int32_t i = 0; i < kPlayerLoopSystemCount; ++i)
                SetPlayerLoopSystemCallback(GetPlayerLoopSystemTypeName(i), s_Original[i]);
            StopTestPlayer();
            appshell::UseSystemClock();
        }
        static void RunFrame(double seconds)
        {
            appshell::StepClock(seconds);
            PlayerLoop();
        }
        static int Count(int32_t index) { return int(std::count(s_Ran.begin(), s_Ran.end(), index)); }
    };
}

TEST_F(PlayerLoopTest, DefaultListHoldsThePhasesAndEverySystem)
{
    const PlayerLoopStepList& list = GetDefaultPlayerLoop();
    ASSERT_EQ(list.size(), 120u);
    EXPECT_EQ(list[0].childCount, 119u);
    size_t at = 1;
    for (const PlayerLoopPhase& phase : kPlayerLoopPhases)
    {
        SCOPED_TRACE(phase.name);
        EXPECT_EQ(list[at].childCount, uint64_t(phase.count));
        EXPECT_EQ(list[at].updateFunction, nullptr);
        EXPECT_EQ(list[at].loopCondition != nullptr, std::string(phase.name) == "FixedUpdate");
        for (int32_t i = 0; i < phase.count; ++i)
            EXPECT_EQ(list[at + 1 + i].updateFunction, GetPlayerLoopSystemCallbackSlot(phase.first + i));
        at += 1 + phase.count;
    }
}

TEST_F(PlayerLoopTest, AFrameRunsTheFilledSystemsInTableOrder)
{
    // The core fills its own systems; the transforms fill theirs when their
    // class initialises, device creation the two that end geometry jobs and
    // the sorting-group manager and the sprite atlas manager their own when
    // they are made. Of the modules, screen capture and the GUI (its queued
    // events) fill a system, audio its three and web requests one; the
    // director its ten.
    for (int32_t i = 0; i < kPlayerLoopSystemCount; ++i)
    {
        const bool transforms = i == Index("PostLateUpdate/UpdateRectTransform");
        const bool device = i == Index("PreLateUpdate/EndGraphicsJobsAfterScriptUpdate") ||
                            i == Index("PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate");
        const bool sortingGroups = i == Index("PostLateUpdate/SortingGroupsUpdate") ||
                                   i == Index("EarlyUpdate/SpriteAtlasManagerUpdate");
        // The readback manager's poll is installed with the engine's hooks;
        // the screen-capture module installs its system when the engine starts.
        const bool readback = i == Index("EarlyUpdate/UpdateAsyncReadbackManager");
        const bool screenshots = i == Index("PostLateUpdate/UpdateCaptureScreenshot");
        // The canvas manager sizes the canvases from its two systems.
        const bool canvases = i == Index("EarlyUpdate/UpdateCanvasRectTransform") ||
                              i == Index("PostLateUpdate/UpdateCanvasRectTransform");
        const bool guiEvents = i == Index("PreUpdate/IMGUISendQueuedEvents");
        // The skinned mesh renderer's class fills the frame's skinning pass.
        const bool skinning = i == Index("PostLateUpdate/UpdateAllSkinnedMeshes");
        const bool audio = i == Index("FixedUpdate/AudioFixedUpdate") || i == Index("PostLateUpdate/UpdateAudio") ||
                           i == Index("PostLateUpdate/UpdateVideoTextures");
        // The web request module's update is installed when the module initialises.
        const bool webRequests = i == Index("EarlyUpdate/VezozWebRequestUpdate");
        // The 2D physics settings' class fills the fixed step and the poses between steps.
        const bool physics2D = i == Index("FixedUpdate/Physics2DFixedUpdate") || i == Index("PreUpdate/Physics2DUpdate");
        // The 3D physics manager's class fills its step, its poses between
        // steps and their reset.
        const bool physics = i == Index("FixedUpdate/PhysicsFixedUpdate") || i == Index("PreUpdate/PhysicsUpdate") ||
                             i == Index("EarlyUpdate/PhysicsResetInterpolatedTransformPosition");
        // The particle systems' class fills the frame's begin and end of their update.
        const bool particles = i == Index("PreLateUpdate/ParticleSystemBeginUpdateAll") ||
                               i == Index("PostLateUpdate/ParticleSystemEndUpdateAll");
        // The legacy animation class fills its fixed and its frame step.
        const bool legacyAnimation = i == Index("FixedUpdate/LegacyFixedAnimationUpdate") ||
                                     i == Index("PreLateUpdate/LegacyAnimationUpdate");
        const std::string name = GetPlayerLoopSystemTypeName(i);
        const bool director = name.find("/Director") != std::string::npos;
        // The XR module's relay runs its callback lists from its three systems.
        const bool xr = name == "Initialization/XREarlyUpdate" || name == "EarlyUpdate/XRUpdate" || name == "FixedUpdate/XRFixedUpdate";
        // The constraint manager fills its late-update system when it is made.
        const bool constraints = name == "PreLateUpdate/ConstraintManagerUpdate";
        // The realtime GI module's start installs the GI update.
        const bool realtimeGI = name == "PostLateUpdate/EnlightenRuntimeUpdate";
        // The analytics core fills its update while the analytics module runs.
        const bool analytics = name == "EarlyUpdate/AnalyticsCoreStatsUpdate";
        // Performance reporting's service installs its frame statistics' update.
        const bool performance = name == "EarlyUpdate/PerformanceAnalyticsUpdate";
        // The social platform's module installs the step that runs its queued answers.
        const bool socialAnswers = name == "PostLateUpdate/ExecuteGameCenterCallbacks";
        // The tree-wind start-up installs the wind update.
        const bool wind = name == "PreUpdate/WindUpdate";
        EXPECT_EQ(s_Original[i] != nullptr,
                  IsCorePlayerLoopFunction(i) || transforms || device || sortingGroups || readback || screenshots || canvases ||
                      guiEvents || skinning || audio || webRequests || physics2D || physics || particles || director || xr ||
                      constraints || legacyAnimation || realtimeGI || analytics || performance || socialAnswers || wind)
            << GetPlayerLoopSystemTypeName(i);
    }
    RunFrame(0.001);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < kPlayerLoopSystemCount; ++i)
    {
        const bool fixed = i >= kPlayerLoopPhases[2].first && i < kPlayerLoopPhases[3].first;
        if (s_Original[i] != nullptr && !fixed)
            expected.push_back(i);
    }
    EXPECT_EQ(s_Ran, expected) << "a frame shorter than the fixed step runs no fixed pass";
}

TEST_F(PlayerLoopTest, LongFrameRunsOneFixedPassPerDueStep)
{
    const float step = GetTimeManager().GetFixedDeltaTime();
    RunFrame(step * 3.5);
    std::vector<int32_t> fixed;
    for (int32_t i : s_Ran)
        if (i >= kPlayerLoopPhases[2].first && i < kPlayerLoopPhases[3].first)
            fixed.push_back(i);
    std::vector<int32_t> onePass;
    for (int32_t i = kPlayerLoopPhases[2].first; i < kPlayerLoopPhases[3].first; ++i)
        if (s_Original[i] != nullptr)
            onePass.push_back(i);
    ASSERT_FALSE(onePass.empty());
    ASSERT_EQ(fixed.size() % onePass.size(), 0u);
    const size_t passes = fixed.size() / onePass.size();
    EXPECT_EQ(passes, 3u);
    for (size_t p = 0; p < passes; ++p)
        EXPECT_TRUE(std::equal(onePass.begin(), onePass.end(), fixed.begin() + p * onePass.size())) << p;
}

TEST_F(PlayerLoopTest, RecursiveCallIsRefusedOnceAndTheFrameCompletes)
{
    const int32_t update = Index("Update/ScriptRunBehaviourUpdate");
    s_Extra[update] = &PlayerLoop;
    PlayerOutputCapture capture;
    RunFrame(0.001);
    s_Extra[update] = nullptr;
    EXPECT_EQ(capture.CountLogs("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                                "recursively. Please contact Customer Support with a sample project so that we can "
                                "reproduce the problem and troubleshoot it."),
              1);
    EXPECT_EQ(s_Ran.back(), Index("PostLateUpdate/ProfilerEndFrame"));
    EXPECT_EQ(Count(update), 1);
}

namespace
{
    // A slot changed by a system earlier in the frame.
    void FillLateUpdateSlot() { SetPlayerLoopSystemCallback("PreLateUpdate/ScriptRunBehaviourLateUpdate", kRecorders[Index("PreLateUpdate/ScriptRunBehaviourLateUpdate")]); }
    void EmptyLateUpdateSlot() { SetPlayerLoopSystemCallback("PreLateUpdate/ScriptRunBehaviourLateUpdate", nullptr); }
}

TEST_F(PlayerLoopTest, ASlotChangedDuringAFrameActsLaterInThatFrame)
{
    const int32_t update = Index("Update/ScriptRunBehaviourUpdate");
    const int32_t late = Index("PreLateUpdate/ScriptRunBehaviourLateUpdate");
    s_Extra[update] = &EmptyLateUpdateSlot;
    RunFrame(0.001);
    EXPECT_EQ(Count(update), 1);
    EXPECT_EQ(Count(late), 0) << "emptied before its turn";
    s_Ran.clear();
    s_Extra[update] = &FillLateUpdateSlot;
    RunFrame(0.001);
    s_Extra[update] = nullptr;
    EXPECT_EQ(Count(late), 1) << "filled before its turn";
    // The rows follow a rebuilt default list too.
    s_Ran.clear();
    BuildDefaultPlayerLoop();
    RunFrame(0.001);
    EXPECT_EQ(Count(update), 1);
    EXPECT_EQ(Count(late), 1);
    EXPECT_EQ(s_Ran.back(), Index("PostLateUpdate/ProfilerEndFrame"));
}

TEST_F(PlayerLoopTest, BothDynamicFrameRatePassesRun)
{
    RunFrame(0.001);
    EXPECT_EQ(Count(Index("Update/ScriptRunDelayedDynamicFrameRate")), 1);
    EXPECT_EQ(Count(Index("PostLateUpdate/ScriptRunDelayedDynamicFrameRate")), 1);
}

TEST_F(PlayerLoopTest, QuitCallbacksBringBackTheDefaultList)
{
    PlayerLoopStepList empty(kMemTempAlloc);
    empty.emplace_back();
    SetPendingPlayerLoop(&empty);
    RunFrame(0.001);
    EXPECT_TRUE(s_Ran.empty()) << "the pending list replaced the default";
    GetGlobalCallbacks().Get<kGlobalCallbackPlayerQuit>().Invoke();
    RunFrame(0.001);
    EXPECT_FALSE(s_Ran.empty());
    EXPECT_EQ(GetCurrentPlayerLoop(), &GetDefaultPlayerLoop());
}

namespace
{
    std::vector<bool> s_Rendered;
    void RecordRender(bool present) { s_Rendered.push_back(present); }

    // A recording device inside its frame and the recording render function,
    // as the player's frame has them; both are put back at the end.
    struct RecordedFrame
    {
        GfxDevice* previous = GetGfxDevicePtr();
        RecordingGfxDevice device;
        RecordedFrame()
        {
            device.recording = false;
            device.BeginFrame();
            device.recording = true;
            SetGfxDevice(&device);
            SetPlayerRenderFrameFunction(&RecordRender);
            s_Rendered.clear();
        }
        ~RecordedFrame()
        {
            SetPlayerRenderFrameFunction(nullptr);
            SetGfxDevice(previous);
        }
    };
}

TEST_F(PlayerLoopTest, InactiveFrameNeitherRendersNorPresents)
{
    RecordedFrame frame;
    RecordingGfxDevice& device = frame.device;
    const PlayerLoopSystemCallback finish = s_Original[Index("PostLateUpdate/FinishFrameRendering")];
    const PlayerLoopSystemCallback batch = s_Original[Index("PostLateUpdate/BatchModeUpdate")];
    const PlayerLoopSystemCallback present = s_Original[Index("PostLateUpdate/PresentAfterDraw")];

    SetPlayerFrameActiveFlag(false);
    SetPlayerPresentAfterDrawRequested(true);
    finish();
    batch();
    present();
    EXPECT_TRUE(s_Rendered.empty());
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(GetPlayerPresentAfterDrawRequested()) << "an inactive frame leaves the request alone";

    SetPlayerFrameActiveFlag(true);
    finish();
    present();
    EXPECT_EQ(s_Rendered, std::vector<bool>{false}) << "rendered without presenting";
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"EndFrame", "CompleteAllGeometryJobs", "InvokeRegisteredCallbacks",
                                                       "SetInvertProjectionMatrix", "PresentFrame"}));
    EXPECT_FALSE(GetPlayerPresentAfterDrawRequested());
    EXPECT_FALSE(GetPlayerPresentPending());

    device.calls.clear();
    present();
    EXPECT_TRUE(device.calls.empty()) << "presenting before update, nothing was requested";

}

namespace
{
    int s_FramesCompleted = 0;
    void CountFrameComplete() { ++s_FramesCompleted; }
}

// A frame whose drawing is skipped still completes (its end-of-frame hook
// runs) but neither renders nor presents, even when a present was asked for;
// the next drawn frame renders and presents as usual.
TEST_F(PlayerLoopTest, SkippedDrawingCompletesTheFrameWithoutRenderingOrPresenting)
{
    RecordedFrame frame;
    RecordingGfxDevice& device = frame.device;
    const PlayerLoopHookFunction previousComplete = GetPlayerLoopHook(kHookFrameComplete);
    SetPlayerLoopHook(kHookFrameComplete, &CountFrameComplete);
    s_FramesCompleted = 0;
    const PlayerLoopSystemCallback finish = s_Original[Index("PostLateUpdate/FinishFrameRendering")];
    const PlayerLoopSystemCallback complete = s_Original[Index("PostLateUpdate/PlayerSendFrameComplete")];
    const PlayerLoopSystemCallback present = s_Original[Index("PostLateUpdate/PresentAfterDraw")];

    SetPlayerFrameActiveFlag(true);
    SetPlayerFrameDrawingSkipped(true);
    SetPlayerPresentAfterDrawRequested(true);
    finish();
    complete();
    present();
    EXPECT_TRUE(s_Rendered.empty());
    EXPECT_TRUE(device.calls.empty()) << "nothing presented";
    EXPECT_EQ(s_FramesCompleted, 1);

    SetPlayerFrameDrawingSkipped(false);
    finish();
    complete();
    present();
    EXPECT_EQ(s_Rendered, std::vector<bool>{false});
    EXPECT_EQ(s_FramesCompleted, 2);
    EXPECT_FALSE(device.calls.empty());
    EXPECT_EQ(device.Names().back(), "PresentFrame");

    SetPlayerLoopHook(kHookFrameComplete, previousComplete);
}

namespace
{
    int s_CanvasHookCalls = 0;
    void CountCanvasHook() { ++s_CanvasHookCalls; }
}

// A run with its canvases skipped calls none of the canvas layout, rebuild or
// geometry hooks; the frames after it is lifted call all four again.
TEST_F(PlayerLoopTest, SkippedCanvasesCallNoCanvasHookUntilLifted)
{
    const PlayerLoopHook hooks[] = {kHookCanvasUpdate1, kHookCanvasUpdate2, kHookCanvasGeometry1, kHookCanvasGeometry2};
    PlayerLoopHookFunction previous[4];
    for (int i = 0; i < 4; ++i)
    {
        previous[i] = GetPlayerLoopHook(hooks[i]);
        SetPlayerLoopHook(hooks[i], &CountCanvasHook);
    }
    const PlayerLoopSystemCallback update = s_Original[Index("PostLateUpdate/PlayerUpdateCanvases")];
    const PlayerLoopSystemCallback geometry = s_Original[Index("PostLateUpdate/PlayerEmitCanvasGeometry")];
    ASSERT_NE(update, nullptr);
    ASSERT_NE(geometry, nullptr);
    s_CanvasHookCalls = 0;

    SetPlayerCanvasUpdatesSkipped(true);
    EXPECT_TRUE(ArePlayerCanvasUpdatesSkipped());
    update();
    geometry();
    EXPECT_EQ(s_CanvasHookCalls, 0);

    SetPlayerCanvasUpdatesSkipped(false);
    update();
    geometry();
    EXPECT_EQ(s_CanvasHookCalls, 4);

    for (int i = 0; i < 4; ++i)
        SetPlayerLoopHook(hooks[i], previous[i]);
}

// The engine's start fills the core's systems after the render-texture
// services: the custom render textures' system still updates a queued texture.
namespace
{
    // Makes every render surface it is asked for.
    struct SurfaceMakingDevice : RecordingGfxDevice
    {
        bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
        bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
    };
}

TEST_F(PlayerLoopTest, TheCustomRenderTexturesSystemUpdatesAQueuedTexture)
{
    GfxDevice* previous = GetGfxDevicePtr();
    SurfaceMakingDevice device;
    SetGfxDevice(&device);
    ASSERT_NE(s_Original[Index("PostLateUpdate/UpdateCustomRenderTextures")], nullptr);
    ASSERT_NE(GetCustomRenderTextureManager(), nullptr);
    CustomRenderTexture* texture = CreateObjectOfType<CustomRenderTexture>();
    texture->Reset();
    texture->SetWidth(8);
    texture->SetHeight(8);
    texture->SetDepthFormat(0);
    RunFrame(0.001);
    const int32_t before = texture->GetImageChangeCount();
    GetCustomRenderTextureManager()->QueueUpdate(*texture, 1);
    RunFrame(0.001);
    EXPECT_EQ(texture->GetImageChangeCount(), before + 1);

    GetCustomRenderTextureManager()->QueueUpdate(*texture, 1);
    SetPlayerFrameActiveFlag(false);
    RunFrame(0.001);
    SetPlayerFrameActiveFlag(true);
    EXPECT_EQ(texture->GetImageChangeCount(), before + 1) << "an inactive frame updates nothing";
    DestroySingleObject(texture);
    SetGfxDevice(previous);
}

// A renderer a camera saw goes invisible in the frame after the first frame
// that no camera saw it, from the loop's own notification.
TEST_F(PlayerLoopTest, ARendererNoCameraSawBecomesInvisibleInTheNextFrame)
{
    GameObject* go = CreateGameObjectWithComponents("Seen", "Transform", "MeshRenderer", nullptr);
    Renderer* renderer = go->QueryComponent<Renderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->IsInScene());
    RunFrame(0.001);
    int32_t index = renderer->GetSceneIndex();
    RendererCullingOutput seen;
    seen.visibleDynamic = &index;
    seen.dynamicCount = 1;
    GetCullingOutputCallbacks().Invoke(seen);
    EXPECT_TRUE(renderer->IsVisibleInScene());
    RunFrame(0.001);
    EXPECT_TRUE(renderer->IsVisibleInScene()) << "seen in the frame before";
    RunFrame(0.001);
    EXPECT_FALSE(renderer->IsVisibleInScene()) << "no camera saw it in the last frame";
    DestroyObjectHighLevel(go, true);
}

// The pointer's messages go out once per frame, to the managed side, only
// while the build says a script receives them.
TEST_F(PlayerLoopTest, MouseEventsReachTheManagedSideOnlyWhenTheBuildUsesThem)
{
    PublishTestCoreModule();
    BuildSettings& settings = GetBuildSettings();
    const bool uses = settings.usesOnMouseEvents;
    PlayerTestSendMouseEvents::s_Calls.clear();
    settings.usesOnMouseEvents = true;
    RunFrame(0.001);
    EXPECT_EQ(PlayerTestSendMouseEvents::s_Calls, std::vector<int32_t>{1}) << "render-texture cameras skipped";
    settings.usesOnMouseEvents = false;
    RunFrame(0.001);
    EXPECT_EQ(PlayerTestSendMouseEvents::s_Calls.size(), 1u);
    settings.usesOnMouseEvents = uses;
    WithdrawTestCoreModule();
}

// With a camera that draws motion vectors, each frame rolls the renderers'
// history over and makes every camera's view-projection its previous one.
TEST_F(PlayerLoopTest, AMotionVectorCameraKeepsLastFramesMatrices)
{
    GameObject* go = CreateGameObjectWithComponents("Motion", "Transform", "Camera", nullptr);
    Camera* camera = go->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    RendererTransformUpdateTable* table = GetRendererTransformUpdateTable();
    ASSERT_NE(table, nullptr);
    Matrix4x4f current;
    current.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    camera->SetCurrentViewProjection(current);
    const uint32_t frame = table->GetFrameIndex();
    RunFrame(0.001);
    EXPECT_EQ(table->GetFrameIndex(), frame) << "no camera wants motion vectors";
    EXPECT_NE(camera->GetPreviousViewProjection().Get(0, 3), 1.0f);

    camera->SetWantedDepthTextures(kDepthTextureModeMotionVectors);
    camera->SetCurrentViewProjection(current);
    RunFrame(0.001);
    EXPECT_EQ(table->GetFrameIndex(), frame + 1);
    EXPECT_EQ(camera->GetPreviousViewProjection().Get(0, 3), 1.0f);
    EXPECT_EQ(camera->GetPreviousViewProjection().Get(2, 3), 3.0f);
    DestroyObjectHighLevel(go, true);
}

// After a scene load the device forgets its cached state, moved renderers
// are placed and the current quality level is applied again.
TEST_F(PlayerLoopTest, AfterASceneLoadTheDeviceRenderersAndQualityLevelAreBroughtUpToDate)
{
    RecordedFrame frame;
    GameObject* go = CreateGameObjectWithComponents("Moved", "Transform", "MeshRenderer", nullptr);
    Renderer* renderer = go->QueryComponent<Renderer>();
    RendererTransformUpdateTable* table = GetRendererTransformUpdateTable();
    ASSERT_NE(table, nullptr);
    go->QueryTransform()->SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    ASSERT_FALSE(table->IsRendererUpToDate(*renderer));
    QualitySettings& quality = GetQualitySettings();
    QualitySetting& level = quality.GetQualitySettingsList()[(size_t)quality.GetCurrentIndex()];
    const int32_t textureQuality = level.textureQuality;
    level.textureQuality = textureQuality == 2 ? 1 : 2;
    frame.device.calls.clear();

    PlayerDidLoadScene(0);
    const std::vector<std::string> names = frame.device.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "InvalidateState"), names.end());
    EXPECT_TRUE(table->IsRendererUpToDate(*renderer));
    EXPECT_EQ(Texture::GetMasterTextureLimit(), level.textureQuality);

    level.textureQuality = textureQuality;
    quality.ApplySettings();
    DestroyObjectHighLevel(go, true);
}

namespace
{
    std::vector<std::string> s_DisplayHooks;
    void RecordOverlay(int32_t display) { s_DisplayHooks.push_back("overlay " + std::to_string(display)); }
    void RecordGUI(int32_t display) { s_DisplayHooks.push_back("gui " + std::to_string(display)); }
    int32_t ThreeDisplays() { return 3; }
    // Display 1 shows its own buffers; display 2 is not active.
    RenderSurfaceBase* const kSecondColor = reinterpret_cast<RenderSurfaceBase*>(uintptr_t(0x100));
    bool SecondDisplayOnly(int32_t index, RenderSurfaceBase** color, RenderSurfaceBase** depth)
    {
        if (index != 1)
            return false;
        *color = kSecondColor;
        *depth = nullptr;
        return true;
    }
    struct TargetRecordingDevice : RecordingGfxDevice
    {
        void SetRenderTargets(const RenderTargetSetup* setup) override
        {
            targets.push_back(setup->colorCount > 0 ? setup->color[0] : nullptr);
            RecordingGfxDevice::SetRenderTargets(setup);
        }
        std::vector<RenderSurfaceBase*> targets;
    };
}

// Each active display renders in turn into its own buffers, its overlay and
// GUI hooks called with its index; an inactive one is passed over.
TEST_F(PlayerLoopTest, TheRenderedFrameDrawsEveryActiveDisplayInTurn)
{
    GfxDevice* previous = GetGfxDevicePtr();
    TargetRecordingDevice device;
    SetGfxDevice(&device);
    const PlatformServices saved = GetPlatformServices();
    PlatformServices services = saved;
    services.displayCount = &ThreeDisplays;
    services.displayBackBuffer = &SecondDisplayOnly;
    SetPlatformServices(services);
    const PlayerLoopDisplayHookFunction overlay = GetPlayerLoopDisplayHook(kHookDisplayOverlay);
    const PlayerLoopDisplayHookFunction gui = GetPlayerLoopDisplayHook(kHookDisplayGUI);
    SetPlayerLoopDisplayHook(kHookDisplayOverlay, &RecordOverlay);
    SetPlayerLoopDisplayHook(kHookDisplayGUI, &RecordGUI);
    s_DisplayHooks.clear();

    PlayerRenderFrame(false);
    EXPECT_EQ(s_DisplayHooks, (std::vector<std::string>{"overlay 0", "gui 0", "overlay 1", "gui 1"}));
    EXPECT_NE(std::find(device.targets.begin(), device.targets.end(), kSecondColor), device.targets.end());

    SetPlayerLoopDisplayHook(kHookDisplayOverlay, overlay);
    SetPlayerLoopDisplayHook(kHookDisplayGUI, gui);
    SetPlatformServices(saved);
    SetGfxDevice(previous);
}

// Each behaviour pass of a frame (fixed, update, late) runs inside a scratch
// scope of its own, closed again when the pass ends.
TEST_F(PlayerLoopTest, EveryBehaviourPassRunsInsideAScratchMemoryScope)
{
    GameObject* go = CreateGameObjectWithComponents("Behaving", "Transform", "PlayerTestBehaviour", nullptr);
    ASSERT_NE(go, nullptr);
    PlayerTestBehaviour::s_Scopes.clear();
    RunFrame(GetTimeManager().GetFixedDeltaTime() * 1.5);
    ASSERT_EQ(PlayerTestBehaviour::s_Scopes.size(), 3u) << "one fixed step, the update and the late update";
    for (const void* scope : PlayerTestBehaviour::s_Scopes)
        EXPECT_NE(scope, nullptr);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    DestroyObjectHighLevel(go, true);
}

// The player's start lends the rect transforms the sprite renderers' size:
// one added at run time to a sprite renderer's game object takes it.
TEST_F(PlayerLoopTest, ARectTransformAddedToASpriteRenderersObjectTakesTheSpritesSize)
{
    GameObject* go = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
    ASSERT_NE(go, nullptr);
    core::string error;
    Vezoz::Component* added = AddComponentByName(*go, "RectTransform", &error);
    ASSERT_NE(added, nullptr) << error.c_str();
    UI::RectTransform* rect = static_cast<UI::RectTransform*>(go->QueryTransform());
    ASSERT_TRUE(rect->Is<UI::RectTransform>());
    EXPECT_EQ(rect->GetSizeDelta().x, 1.0f) << "a sprite renderer without a sprite";
    EXPECT_EQ(rect->GetSizeDelta().y, 1.0f);
    DestroyObjectHighLevel(go, true);
}

// The player's quality settings take the level a player stored before, when
// it is stored as an integer.
TEST_F(PlayerLoopTest, TheStoredQualityPreferencePicksTheLevel)
{
    QualitySettings& quality = GetQualitySettings();
    const size_t levels = quality.GetQualitySettingsList().size();
    if (levels < 2)
        quality.GetQualitySettingsList().push_back(quality.GetQualitySettingsList()[0]);
    const int32_t before = quality.GetCurrentIndex();
    const int32_t other = before == 1 ? 0 : 1;
    PlayerPrefs::SetString("VezozGraphicsQuality", "1");
    quality.AwakeAfterLoad(0);
    EXPECT_EQ(quality.GetCurrentIndex(), before) << "a text is no level";
    PlayerPrefs::SetInt("VezozGraphicsQuality", other);
    quality.AwakeAfterLoad(0);
    EXPECT_EQ(quality.GetCurrentIndex(), other);
    PlayerPrefs::DeleteKey("VezozGraphicsQuality");
    quality.GetQualitySettingsList().resize_initialized(levels);
    quality.SetCurrentIndexValue(before);
    quality.ApplySettings();
}
