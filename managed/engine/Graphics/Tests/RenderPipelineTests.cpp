/*
 * Exercises the managed rendering hooks that the engine calls: the supported feature queries, the
 * render pipeline manager and the runtime reflection system. Small test classes write what happens
 * to them into s_Events, and the tests compare that list to check both the calls and their order.
 * The pipeline, the active features and the reflection system are static state, so the fixture
 * resets them around each test. A second fixture adds a realtime probe and runs the built-in
 * reflection system through rendered frames and direct ticks.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Camera/Tests/ReflectionProbesTestSupport.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Application/Player/PlayerRenderFrame.h"
#include "managed/engine/Rendering/RenderPipeline.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "testing/TestClasses.h"

namespace RenderPipelineTestsFile
{

namespace R = VezozEngine::Experimental::Rendering;
using Features = R::SupportedRenderingFeatures;

namespace
{
    // Shared by the test classes below; SetUp empties it, and tests clear it between steps to
    // check one step at a time.
    std::vector<std::string> s_Events;

    // A pipeline that records each render as text. Its disposed flag is a plain field, so a test
    // can make it look disposed without going through a real disposal.
    class TestPipeline final : public mrt::Object, public R::IRenderPipeline
    {
        MRT_CLASS(TestPipeline, mrt::Object)
    public:
        bool get_disposed() override { return disposed; }
        void Render(R::ScriptableRenderContext context, mrt::Ref<mrt::Array<mrt::Ref<VezozEngine::Camera>>> cameras) override
        {
            // Writes the loop pointer as a number, then the camera count: pointer 42 with an empty
            // array gives "render 42 0". A null array gives -1, which keeps it apart from an empty
            // one.
            s_Events.push_back("render " + std::to_string(reinterpret_cast<uintptr_t>(context.m_Ptr)) + " " +
                               std::to_string(cameras ? cameras->Length() : -1));
        }
        bool disposed = false;
    };

    // Records when it is asked to create a pipeline or to release what it made. It keeps the
    // newest pipeline in last, so a test can reach the object the manager is using.
    class TestAsset final : public mrt::Object, public R::IRenderPipelineAsset
    {
        MRT_CLASS(TestAsset, mrt::Object)
    public:
        void DestroyCreatedInstances() override { s_Events.push_back("release"); }
        mrt::Ref<mrt::Object> CreatePipeline() override
        {
            s_Events.push_back("create");
            last = mrt::New<TestPipeline>();
            return last;
        }
        mrt::Ref<TestPipeline> last;
    };

    class TestReflectionSystem final : public mrt::Object, public R::IScriptableRuntimeReflectionSystem
    {
        MRT_CLASS(TestReflectionSystem, mrt::Object)
    public:
        bool TickRealtimeProbes() override { return true; }
        void Dispose() override { s_Events.push_back("dispose"); }
    };

    class ThrowingReflectionSystem final : public mrt::Object, public R::IScriptableRuntimeReflectionSystem
    {
        MRT_CLASS(ThrowingReflectionSystem, mrt::Object)
    public:
        // Throw does not return, so the method needs no return value.
        bool TickRealtimeProbes() override { mrt::Throw<mrt::InvalidOperationException>("the tick failed"); }
        void Dispose() override {}
    };

    class ManagedRenderingHooks : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TestClasses::Register("RenderPipelineTests.dll", [](mrt::Assembly& tests) {
                tests.Register<TestPipeline>("Tests", "TestPipeline");
                tests.Register<TestAsset>("Tests", "TestAsset");
                tests.Register<TestReflectionSystem>("Tests", "TestReflectionSystem");
                tests.Register<ThrowingReflectionSystem>("Tests", "ThrowingReflectionSystem");
            });
            s_Events.clear();
            // Also puts the supported features back to their defaults, which the first feature
            // test relies on.
            R::RenderPipelineManager::CleanupRenderPipeline();
        }
        void TearDown() override
        {
            R::RenderPipelineManager::CleanupRenderPipeline();
            // Takes out whatever system the test left installed, so the next test starts without
            // an implementation.
            R::ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
        }
        // The answer starts out non-zero, so a query that writes nothing reads as true and fails
        // the checks that expect false.
        static bool Ask(void (*query)(int32_t, void*), int32_t value)
        {
            uint8_t answer = 0xCC;
            query(value, &answer);
            return answer != 0;
        }
        // Starts at -1, which no test expects, so a query that writes nothing is noticed.
        static int32_t Fallback()
        {
            int32_t mode = -1;
            Features::FallbackMixedLightingModeByRef(&mode);
            return mode;
        }
    };
}

TEST_F(ManagedRenderingHooks, DefaultFeaturesAnswerTheEngine)
{
    for (int32_t mode : {0, 1, 2})
        EXPECT_TRUE(Ask(&Features::IsMixedLightingModeSupportedByRef, mode)) << mode;
    EXPECT_FALSE(Ask(&Features::IsMixedLightingModeSupportedByRef, 3));
    for (int32_t bake : {1, 2, 4})
        EXPECT_TRUE(Ask(&Features::IsLightmapBakeTypeSupportedByRef, bake)) << bake;
    EXPECT_TRUE(Ask(&Features::IsLightmapsModeSupportedByRef, 1));
    EXPECT_FALSE(Ask(&Features::IsLightmapsModeSupportedByRef, 2));
    // Mode 2 belongs to bit 4 of the supported mask, and the default mask is 7, which holds bits
    // 1, 2 and 4.
    EXPECT_EQ(Fallback(), 2);
}

TEST_F(ManagedRenderingHooks, RecordsChangeTheAnswers)
{
    // The first two columns are bit masks and the last is a mode number: bit 2 is mode 1 and bit 4
    // is mode 2. A default counts only if it is also supported: 2 with 6 gives mode 1, but 4 with
    // 2 ignores the default and gives mode 1 from the supported bit. With nothing supported the
    // answer is 0.
    const struct
    {
        int32_t defaultMode, supported, fallback;
    } cases[] = {{4, 4, 2}, {2, 6, 1}, {0, 2, 1}, {0, 0, 0}, {4, 2, 1}};
    for (const auto& c : cases)
    {
        mrt::Ref<Features> f = mrt::New<Features>();
        f->set_defaultMixedLightingMode(c.defaultMode);
        f->set_supportedMixedLightingModes(c.supported);
        Features::set_active(f);
        EXPECT_EQ(Fallback(), c.fallback) << c.defaultMode << "/" << c.supported;
    }
    // Changes the active record in place; the queries read it afresh, so no new set_active call is
    // needed. Bake type 1 depends on some mixed mode being supported, while type 2 does not.
    Features::get_active()->set_supportedMixedLightingModes(0);
    EXPECT_FALSE(Ask(&Features::IsLightmapBakeTypeSupportedByRef, 1)) << "no mixed mode";
    EXPECT_TRUE(Ask(&Features::IsLightmapBakeTypeSupportedByRef, 2));
    EXPECT_FALSE(Ask(&Features::IsMixedLightingModeSupportedByRef, 0));

    R::RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(Features::get_active()->get_supportedMixedLightingModes(), 7) << "reset by the clean-up";
}

TEST_F(ManagedRenderingHooks, PipelinesAreMadeOnceAndAgainWhenDisposed)
{
    // A made-up pointer value that is only passed along and printed, so the events show that the
    // loop reached the pipeline.
    void* loop = reinterpret_cast<void*>(uintptr_t(42));
    mrt::Ref<mrt::Object> cameras = mrt::Array<mrt::Ref<VezozEngine::Camera>>::New(0);
    R::RenderPipelineManager::DoRenderLoop_Internal(nullptr, cameras, loop);
    EXPECT_TRUE(s_Events.empty()) << "no asset, nothing rendered";

    mrt::Ref<TestAsset> asset = mrt::New<TestAsset>();
    // Two loops with the same asset give one "create" and two renders: the pipeline is kept
    // between loops.
    R::RenderPipelineManager::DoRenderLoop_Internal(asset, cameras, loop);
    R::RenderPipelineManager::DoRenderLoop_Internal(asset, cameras, loop);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"create", "render 42 0", "render 42 0"}));
    s_Events.clear();
    // The manager has to look at the flag on each loop. It makes a new pipeline from the same
    // asset, and no "release" appears because the asset itself did not change.
    asset->last->disposed = true;
    R::RenderPipelineManager::DoRenderLoop_Internal(asset, cameras, loop);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"create", "render 42 0"}));

    s_Events.clear();
    // The clean-up tells the asset to let go of its instances, and the manager then holds no
    // pipeline.
    R::RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(s_Events, (std::vector<std::string>{"release"}));
    EXPECT_FALSE(R::RenderPipelineManager::get_currentPipeline());
}

TEST_F(ManagedRenderingHooks, ReflectionSystemsTickAndAreReplaced)
{
    using Settings = R::ScriptableRuntimeReflectionSystemSettings;
    // The one wrapper is fetched once and used throughout. It passes each tick to whichever system
    // is set at that moment.
    mrt::Ref<R::ScriptableRuntimeReflectionSystemWrapper> wrapper =
        mrt::Cast<R::ScriptableRuntimeReflectionSystemWrapper>(Settings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance());
    ASSERT_TRUE(wrapper);
    // Filled with a value that is neither 0 nor 1, so the check proves that the tick wrote its
    // answer.
    uint8_t ticked = 0xCC;
    wrapper->Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(&ticked);
    EXPECT_EQ(ticked, 0) << "no implementation";

    mrt::Ref<TestReflectionSystem> first = mrt::New<TestReflectionSystem>();
    Settings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(first);
    wrapper->Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(&ticked);
    EXPECT_EQ(ticked, 1);
    // Setting the current system again must not dispose it, since it stays in use.
    Settings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(first);
    EXPECT_TRUE(s_Events.empty()) << "the same system stays";
    // Replacing the system disposes the old one, exactly once.
    Settings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
        R::BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New());
    EXPECT_EQ(s_Events, (std::vector<std::string>{"dispose"}));
    ticked = 0xCC;
    wrapper->Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(&ticked);
    EXPECT_EQ(ticked, 0) << "the built-in system's answer";
}

namespace
{
    using ReflectionProbesTestSupport::CaptureSteps;

    // The built-in reflection system made as at start, over realtime probes
    // with recorded capture steps.
    class BuiltinReflectionSystem : public ManagedRenderingHooks
    {
    protected:
        void SetUp() override
        {
            ManagedRenderingHooks::SetUp();
            ASSERT_NE(GetReflectionProbes(), nullptr);
            m_Probes.emplace();
            CreateBuiltinReflectionSystem();
        }
        void TearDown() override
        {
            // The probe goes first, while the probe support and the device it captured with still
            // exist.
            if (m_Probe != nullptr)
                DestroyObjectHighLevel(m_Probe, true);
            // The removed probe's capture context keeps its textures until
            // the manager lets free contexts go: they go here, while the
            // device that made their surfaces is still the current one.
            ReflectionProbes::OnActiveSceneChanged();
            m_Device.reset();
            m_Probes.reset();
            ManagedRenderingHooks::TearDown();
        }
        // A realtime probe refreshed every frame, time-sliced over three
        // updates (faces, filter, finish).
        ReflectionProbe& EveryFrameProbe()
        {
            // The field holds one object for TearDown to destroy, so a test should call this once.
            // The returned reference is good until then.
            m_Probe = CreateGameObjectWithComponents("Probe", "Transform", "ReflectionProbe", nullptr);
            ReflectionProbe* probe = m_Probe->QueryComponent<ReflectionProbe>();
            probe->m_Mode = kReflectionProbeRealtime;
            probe->m_RefreshMode = 1;
            probe->m_TimeSlicingMode = 0;
            return *probe;
        }

        // These are optional so that their lifetimes can be chosen by hand: the device is made
        // only by the test that renders, and TearDown ends it before the probe support and the
        // base fixture.
        std::optional<ReflectionProbesTestSupport::ScopedRealtimeProbes> m_Probes;
        std::optional<LightingTest::ScopedDevice> m_Device;
        GameObject* m_Probe = nullptr;
    };
}

TEST_F(BuiltinReflectionSystem, RefreshesAnEveryFrameProbeThroughTheRenderedFrames)
{
    ReflectionProbe& probe = EveryFrameProbe();
    m_Device.emplace();
    LightingTest::AllowAllRenderTextures(GetGraphicsCaps());
    // Three frames carry one capture from start to finish under the time slicing set above; the
    // four recorded steps are spread over those three updates.
    for (int frame = 0; frame < 3; ++frame)
        PlayerRenderFrame(false);
    EXPECT_EQ(CaptureSteps(), (std::vector<std::string>{"R63", "F1", "F2", "P"}));
    EXPECT_TRUE(probe.m_RealtimeTextureValid);

    // The tick answers the manager's update: true on the frame a capture
    // finishes, and the probe starts over on the next.
    CaptureSteps().clear();
    std::vector<bool> answers;
    for (int frame = 0; frame < 3; ++frame)
        answers.push_back(TickRealtimeReflectionProbes());
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(CaptureSteps(), (std::vector<std::string>{"R63", "F1", "F2", "P"}));
}

TEST_F(BuiltinReflectionSystem, ATickWithoutImplementationRefreshesNothing)
{
    EveryFrameProbe();
    // Removes the built-in system that SetUp installed. The probe is due every frame, so an empty
    // step list shows that refreshes happen only through the installed system.
    R::ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(TickRealtimeReflectionProbes());
    EXPECT_TRUE(CaptureSteps().empty());
}

TEST_F(BuiltinReflectionSystem, AThrowingTickIsLoggedAndAnswersFalse)
{
    std::vector<std::string> log;
    // Captures nothing, so it can be passed as a plain function pointer, and the list travels in
    // the user argument. The null check matters because a std::string cannot be built from a null
    // pointer.
    const auto capture = [](void* user, const LogEntry& entry, LogType, bool) {
        static_cast<std::vector<std::string>*>(user)->push_back(entry.message ? entry.message : "");
    };
    RegisterLogCallback(capture, &log);
    R::ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
        mrt::New<ThrowingReflectionSystem>());
    const bool answer = TickRealtimeReflectionProbes();
    // Unregistered before the checks: a failed ASSERT returns at once, and the callback would then
    // keep a pointer to a list that is gone.
    UnregisterLogCallback(capture, &log);
    EXPECT_FALSE(answer);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("the tick failed"), std::string::npos) << log[0];
}

}
