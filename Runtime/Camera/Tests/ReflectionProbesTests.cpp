/*
 * Drives reflection probes through the manager's queues and checks the order of the capture steps,
 * the reuse of capture contexts, the packed probe data and the stored form of a probe. The fixture
 * installs ScopedRealtimeProbes for each test; a test then makes probes with NewProbe(), asks for
 * refreshes and calls Update() by hand, so it decides how far a capture has got. What ran is read
 * from the shared step log, what is still waiting from the manager's two operation lists. The
 * manager itself is global and stays across tests, so TearDown() has to leave it with empty
 * queues.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Camera/Tests/ReflectionProbesTestSupport.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace ReflectionProbesTestsFile
{

// The recorded capture steps (see ReflectionProbesTestSupport.h).
std::vector<std::string>& s_Steps = ReflectionProbesTestSupport::CaptureSteps();

class ReflectionProbesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The destructor of ScopedRealtimeProbes uses the manager without a check. A failed assert
        // here leaves m_Probes empty, the test body is skipped, and the reset() in TearDown() then
        // does nothing.
        ASSERT_NE(GetReflectionProbes(), nullptr);
        m_Probes.emplace();
        m_Quality = m_Probes->quality;
        m_Settings = m_Probes->settings;
    }
    void TearDown() override
    {
        // The probes go while the scoped managers are still in their slots; only then does the
        // reset drain what is queued and put the old managers back.
        for (GameObject* go : m_Objects)
            DestroyObjectHighLevel(go, true);
        m_Probes.reset();
    }

    // Mode and refresh mode are written straight into the fields after the component exists, so
    // nothing is clamped or scheduled by setting them. The game object is kept in m_Objects and
    // destroyed in TearDown(); callers must not destroy it.
    ReflectionProbe* NewProbe(int32_t mode = kReflectionProbeRealtime, int32_t refreshMode = 2, const char* name = "Probe")
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", "ReflectionProbe", nullptr);
        m_Objects.push_back(go);
        ReflectionProbe* probe = go->QueryComponent<ReflectionProbe>();
        probe->m_Mode = mode;
        probe->m_RefreshMode = refreshMode;
        return probe;
    }

    static ReflectionProbes& Manager() { return *GetReflectionProbes(); }

    // An optional, so that it can be built after the manager check and torn down at a chosen point
    // in TearDown() instead of with the other members.
    std::optional<ReflectionProbesTestSupport::ScopedRealtimeProbes> m_Probes;
    QualitySettings* m_Quality = nullptr;
    RenderSettings* m_Settings = nullptr;
    std::vector<GameObject*> m_Objects;
};

TEST_F(ReflectionProbesTest, ConsistencyClampsTheSettings)
{
    struct Case
    {
        float nearClip, farClip;
        int32_t resolution;
        float expectedNear, expectedFar;
        int32_t expectedResolution;
    };
    // The far plane is kept at least 0.00001 beyond the near plane, measured from the near plane
    // after its own clamp. In the first row near 0.001 rises to 0.01, so far 0.005 becomes 0.01 +
    // 0.00001 = 0.01001. In the third row near rises from -3 to 0.01 and far 100 is already beyond
    // it. Resolutions below 2 become 2.
    const Case cases[] = {
        {0.001f, 0.005f, 1, 0.01f, 0.01001f, 2},
        {0.5f, 0.2f, 64, 0.5f, 0.50001f, 64},
        {-3.0f, 100.0f, -7, 0.01f, 100.0f, 2},
    };
    for (const Case& c : cases)
    {
        ReflectionProbe* probe = NewProbe();
        probe->m_NearClip = c.nearClip;
        probe->m_FarClip = c.farClip;
        probe->m_Resolution = c.resolution;
        probe->m_ShadowDistance = -5.0f;
        probe->m_IntensityMultiplier = -1.0f;
        probe->m_Importance = -3;
        probe->m_UpdateFrequency = -2;
        probe->CheckConsistency();
        EXPECT_FLOAT_EQ(probe->m_NearClip, c.expectedNear);
        EXPECT_FLOAT_EQ(probe->m_FarClip, c.expectedFar);
        EXPECT_EQ(probe->m_Resolution, c.expectedResolution);
        EXPECT_EQ(probe->m_ShadowDistance, 0.0f);
        EXPECT_EQ(probe->m_IntensityMultiplier, 0.0f);
        EXPECT_EQ(probe->m_Importance, 0);
        EXPECT_EQ(probe->m_UpdateFrequency, 0);
    }
}

TEST_F(ReflectionProbesTest, TextureTheProbeProvidesFollowsItsMode)
{
    Texture2D* baked = LightingTest::NewTexture(4, 4);
    Texture2D* custom = LightingTest::NewTexture(4, 4);
    ReflectionProbe* probe = NewProbe();
    probe->m_BakedTexture = PPtr<Texture>(baked->GetInstanceID());
    probe->m_CustomBakedTexture = PPtr<Texture>(custom->GetInstanceID());
    // A realtime probe falls back to its baked texture until it has a target or a finished
    // capture.
    EXPECT_EQ(probe->GetTexture(), baked->GetInstanceID()) << "realtime without target or finished capture";
    probe->m_Mode = kReflectionProbeCustom;
    EXPECT_EQ(probe->GetTexture(), custom->GetInstanceID());
    probe->m_Mode = kReflectionProbeBaked;
    EXPECT_EQ(probe->GetTexture(), baked->GetInstanceID());
    probe->m_Mode = kReflectionProbeRealtime;
    probe->m_TargetTexture = custom->GetInstanceID();
    EXPECT_EQ(probe->GetTexture(), custom->GetInstanceID()) << "a resolving target wins";
    probe->m_TargetTexture = 0;
    LightingTest::LogRecorder log;
    // A mode outside the known ones gives instance ID 0 and one log message, even though baked and
    // custom textures are set.
    probe->m_Mode = 7;
    EXPECT_EQ(probe->GetTexture(), 0);
    EXPECT_EQ(log.Count("Unknown probe mode: 7"), 1);
    // With a known mode again, a later GetTexture() call does not log the message once more.
    probe->m_Mode = kReflectionProbeBaked;
    DestroySingleObject(baked);
    DestroySingleObject(custom);
}

TEST_F(ReflectionProbesTest, SecondRequestInAFrameReturnsTheFirstRenderID)
{
    ReflectionProbe* probe = NewProbe();
    ASSERT_TRUE(Manager().IsListed(*probe));
    const int32_t first = ReflectionProbe::RequestRefresh(*probe, 0, 0, 0);
    const size_t queued = Manager().GetTimeSlicedOperations().size();
    // Time slicing mode 0 queues one step for all faces, one filter step and one finish step.
    EXPECT_EQ(queued, 3u);
    probe->m_RenderID = first + 41; // what the second call answers shows it did nothing
    EXPECT_EQ(ReflectionProbe::RequestRefresh(*probe, 0, 0, 0), first + 41);
    EXPECT_EQ(Manager().GetTimeSlicedOperations().size(), queued);
    // The last argument forces the request. The three steps already waiting stay in the list, so
    // it grows from 3 to 6.
    ReflectionProbe::RequestRefresh(*probe, 0, 0, 1);
    EXPECT_EQ(Manager().GetTimeSlicedOperations().size(), 2 * queued) << "a forced request schedules again";
}

TEST_F(ReflectionProbesTest, RequestsOfAnUnlistedProbeWarnAndScheduleNothing)
{
    ReflectionProbe* probe = NewProbe();
    // Disabling the component takes the probe off the manager's list, and being listed is what a
    // request checks.
    probe->SetEnabled(false);
    ASSERT_FALSE(Manager().IsListed(*probe));
    LightingTest::LogRecorder log;
    ReflectionProbe::RequestRefresh(*probe, 2, 0, 0);
    // Forcing does not get round the check: this call warns like the one before it, which makes
    // two messages.
    ReflectionProbe::RequestRefresh(*probe, 1, 0, 1);
    EXPECT_EQ(log.Count("Attempting to update a disabled Reflection Probe. Action will be ignored."), 2);
    EXPECT_TRUE(Manager().GetImmediateOperations().empty());
    EXPECT_TRUE(Manager().GetTimeSlicedOperations().empty());
    // Scheduling directly logs nothing either.
    Manager().ScheduleOperation(kReflectionProbeRenderFaces, *probe, 63);
    EXPECT_TRUE(Manager().GetTimeSlicedOperations().empty());
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(ReflectionProbesTest, TimeSlicingSpreadsOneStepPerUpdate)
{
    struct Case
    {
        int32_t mode;
        std::vector<std::string> steps;
    };
    // The log has one entry more than there are updates, because the finish step records both "F2"
    // and "P". Mode 1 queues six single-face steps with masks 1, 2, 4, 8, 16 and 32, then filter
    // and finish: 8 updates for 9 entries. Mode 0 renders with mask 63, which is all six bits at
    // once: 3 updates for 4 entries.
    const Case cases[] = {
        {1, {"R1", "R2", "R4", "R8", "R16", "R32", "F1", "F2", "P"}},
        {0, {"R63", "F1", "F2", "P"}},
    };
    for (const Case& c : cases)
    {
        ReflectionProbe* probe = NewProbe();
        s_Steps.clear();
        ReflectionProbe::RequestRefresh(*probe, c.mode, 0, 0);
        int updates = 0;
        bool finished = false;
        while (!Manager().GetTimeSlicedOperations().empty())
        {
            // This looks at the result of the previous update: had that one been the finish step,
            // the list would have to be empty and the loop over.
            EXPECT_FALSE(finished) << "finish comes last";
            finished = Manager().Update();
            ++updates;
        }
        EXPECT_TRUE(finished);
        EXPECT_EQ(updates, c.mode == 1 ? 8 : 3);
        EXPECT_EQ(s_Steps, c.steps) << "mode " << c.mode;
        EXPECT_TRUE(probe->m_RealtimeTextureValid);
        EXPECT_FALSE(probe->m_RefreshPending);
        EXPECT_FALSE(probe->m_Dirty);
        // From here on the probe answers with its own realtime texture instead of the baked
        // fallback, and its context pointer is cleared.
        EXPECT_EQ(probe->GetTexture(), probe->m_RealtimeTexture->GetInstanceID());
        EXPECT_EQ(probe->m_CaptureContext, nullptr);
    }
    // Mode 2: everything at the next update, from the immediate list.
    ReflectionProbe* probe = NewProbe();
    s_Steps.clear();
    ReflectionProbe::RequestRefresh(*probe, 2, 0, 0);
    EXPECT_TRUE(probe->m_RefreshPending);
    EXPECT_EQ(Manager().GetImmediateOperations().size(), 1u);
    Manager().Update();
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"R63", "F1", "F2", "P"}));
}

TEST_F(ReflectionProbesTest, FullRefreshesAreQueuedOnceAndRepeatPerBounce)
{
    ReflectionProbe* probe = NewProbe();
    // A second full refresh of the same probe is merged into the one that waits, unlike the sliced
    // steps, which pile up.
    Manager().ScheduleOperation(kReflectionProbeFullRefresh, *probe, 63);
    Manager().ScheduleOperation(kReflectionProbeFullRefresh, *probe, 63);
    EXPECT_EQ(Manager().GetImmediateOperations().size(), 1u);
    // Set after scheduling and still honoured, so the bounce count is read when the refresh runs.
    // Two bounces repeat the whole run of four log entries.
    m_Settings->m_ReflectionBounces = 2;
    EXPECT_FALSE(Manager().Update()) << "a full refresh is not a finish step";
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"R63", "F1", "F2", "P", "R63", "F1", "F2", "P"}));
}

TEST_F(ReflectionProbesTest, NothingRunsWhileRealtimeProbesAreOff)
{
    ReflectionProbe* probe = NewProbe();
    ReflectionProbe::RequestRefresh(*probe, 0, 0, 0);
    // Switched off after the request, so the three steps are already queued. Update() must neither
    // run nor drop them.
    m_Quality->GetQualitySettingsList()[0].realtimeReflectionProbes = false;
    EXPECT_FALSE(Manager().Update());
    EXPECT_EQ(Manager().GetRealtimeProbesFlag(), 0);
    EXPECT_EQ(Manager().GetTimeSlicedOperations().size(), 3u);
    EXPECT_TRUE(s_Steps.empty());
    // Needed before the fixture is torn down: its drain relies on Update() being able to run
    // steps.
    m_Quality->GetQualitySettingsList()[0].realtimeReflectionProbes = true;
}

TEST_F(ReflectionProbesTest, RemovingAProbeDropsExactlyItsSteps)
{
    ReflectionProbe* a = NewProbe(kReflectionProbeRealtime, 2, "A");
    ReflectionProbe* b = NewProbe(kReflectionProbeRealtime, 2, "B");
    // The steps of B are placed before and after those of A. The sliced list is then B with mask
    // 1, three steps of A, B with mask 2, and removing A must keep the two of B in order.
    Manager().ScheduleOperation(kReflectionProbeRenderFaces, *b, 1);
    ReflectionProbe::RequestRefresh(*a, 0, 0, 0);
    Manager().ScheduleOperation(kReflectionProbeRenderFaces, *b, 2);
    // This one goes to the immediate list, so that disabling A has to clean both lists.
    Manager().ScheduleOperation(kReflectionProbeFullRefresh, *a, 63);
    a->SetEnabled(false);
    const auto& left = Manager().GetTimeSlicedOperations();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].probe, b);
    EXPECT_EQ(left[0].faceMask, 1);
    EXPECT_EQ(left[1].faceMask, 2);
    EXPECT_TRUE(Manager().GetImmediateOperations().empty());
    EXPECT_EQ(a->m_DataIndex, -1);
}

TEST_F(ReflectionProbesTest, SceneChangeDestroysOnlyFreeContextsTextures)
{
    ReflectionProbe* held = NewProbe(kReflectionProbeRealtime, 2, "Held");
    ReflectionProbe* done = NewProbe(kReflectionProbeRealtime, 2, "Done");
    // Contexts are shared by key. With equal resolutions the second probe would take over the
    // context that the first one gave back, and there would be one context, in use, instead of one
    // free and one held.
    done->m_Resolution = 32; // another key: its own context
    ReflectionProbe::RequestRefresh(*done, 2, 0, 0);
    Manager().Update();
    ReflectionProbe::RequestRefresh(*held, 0, 0, 0);
    Manager().Update(); // renders: holds its context
    ASSERT_NE(held->m_CaptureContext, nullptr);
    ASSERT_EQ(Manager().GetCaptureContexts().size(), 2u);
    // Instance IDs are kept instead of pointers, because one of the textures is destroyed below
    // and an ID can still be looked up then.
    const int32_t heldTexture = held->m_CaptureContext->textureA->GetInstanceID();
    int32_t freeTexture = 0;
    for (ReflectionProbeCaptureContext* c : Manager().GetCaptureContexts())
        if (c->free)
            freeTexture = c->textureA->GetInstanceID();
    ASSERT_NE(freeTexture, 0);
    ReflectionProbes::OnActiveSceneChanged();
    EXPECT_EQ(Manager().GetCaptureContexts().size(), 1u);
    EXPECT_EQ(PPtrResolve(freeTexture), nullptr);
    EXPECT_NE(PPtrResolve(heldTexture), nullptr);
}

TEST_F(ReflectionProbesTest, ForcedRefreshGivesThePendingContextBack)
{
    ReflectionProbe* probe = NewProbe();
    ReflectionProbe::RequestRefresh(*probe, 0, 0, 0);
    // One of three steps runs: the faces are rendered and the probe holds its context until the
    // finish step.
    Manager().Update();
    ASSERT_NE(probe->m_CaptureContext, nullptr);
    // The pointer is saved because the forced request takes the context away from the probe,
    // before any further update.
    ReflectionProbeCaptureContext* context = probe->m_CaptureContext;
    ReflectionProbe::RequestRefresh(*probe, 0, 0, 1);
    EXPECT_TRUE(context->free) << "the replaced refresh's context returns to the pool";
    while (!Manager().GetTimeSlicedOperations().empty())
        Manager().Update();
    EXPECT_EQ(Manager().GetCaptureContexts().size(), 1u) << "the pool reused it";
}

TEST_F(ReflectionProbesTest, RecursiveSchedulingIsRefused)
{
    // Static, since the step below is a lambda without captures and can reach the second probe in
    // no other way.
    static ReflectionProbe* s_Other = nullptr;
    ReflectionProbe* probe = NewProbe();
    s_Other = NewProbe(kReflectionProbeRealtime, 2, "Other");
    // Only the render step is replaced; filter and publish go on recording. The fixture puts back
    // the steps saved before its own, so nothing has to be undone here.
    ReflectionProbeCaptureSteps steps = GetReflectionProbeCaptureSteps();
    steps.renderFaces = [](ReflectionProbeCaptureContext&, ReflectionProbe&, int32_t, bool) {
        GetReflectionProbes()->ScheduleOperation(kReflectionProbeRenderFaces, *s_Other, 63);
    };
    SetReflectionProbeCaptureSteps(steps);
    LightingTest::LogRecorder log;
    ReflectionProbe::RequestRefresh(*probe, 2, 0, 0);
    Manager().Update();
    // The message names the probe that was to be scheduled, not the one being rendered.
    EXPECT_EQ(log.Count("Reflection Probe 'Other' cannot schedule a refresh at this point. Recursive rendering has been detected."), 1);
    EXPECT_TRUE(Manager().GetTimeSlicedOperations().empty());
}

TEST_F(ReflectionProbesTest, DataBlockHoldsCubeProbesAndTheDefaults)
{
    Manager().UpdateProbeData();
    // A reference to the manager's own block: the second UpdateProbeData() below shows through it
    // without fetching it again.
    const ReflectionProbeDataBlock& data = Manager().GetProbeData();
    EXPECT_TRUE(data.boxes.empty());
    EXPECT_TRUE(data.records.empty());
    for (const ReflectionProbeDefaultRecord& d : data.defaults)
    {
        EXPECT_TRUE(std::isinf(d.extents.x) && std::isinf(d.extents.y) && std::isinf(d.extents.z));
        EXPECT_EQ(d.center, Vector3f(0, 0, 0));
    }

    // The box centre is position plus offset: (1, 2, 3) + (0, 1, 0) = (1, 3, 3). The extents are
    // half the size without its sign, so (-4, 2, 6) gives (2, 1, 3).
    ReflectionProbe* cube = NewProbe(kReflectionProbeBaked);
    cube->GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    cube->m_BoxOffset = Vector3f(0, 1, 0);
    cube->m_BoxSize = Vector3f(-4, 2, 6);
    cube->m_Importance = -2; // not made consistent: the record sign-extends
    ReflectionProbe* card = NewProbe(kReflectionProbeBaked);
    card->m_Type = 1;
    Manager().UpdateProbeData();
    ASSERT_EQ(data.boxes.size(), 1u);
    EXPECT_EQ(data.boxes[0].center, Vector3f(1, 3, 3));
    EXPECT_EQ(data.boxes[0].extents, Vector3f(2, 1, 3));
    EXPECT_EQ(data.records[0].importance, -2);
    EXPECT_EQ(data.records[0].probeInstanceID, cube->GetInstanceID());
    EXPECT_EQ(data.records[0].textureInstanceID, 0);
    EXPECT_EQ(cube->m_DataIndex, 0);
    // Index 0 is also the index of the cube probe's real entry, so m_DataIndex alone does not tell
    // that a probe has a record.
    EXPECT_EQ(card->m_DataIndex, 0) << "a non-cube probe gets index 0 and no entry";
}

TEST_F(ReflectionProbesTest, VersionOneIntensityMovesToGammaSpace)
{
    ReflectionProbe* probe = NewProbe(kReflectionProbeBaked);
    probe->m_IntensityMultiplier = 0.5f;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*probe, bytes);
    TypeTree tree;
    GenerateTypeTree(*probe, tree);
    // The bytes stay the same and only the version in the type tree changes. Read as version 1,
    // the stored 0.5 is taken as linear and converted: 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354. Read
    // as version 2, it comes back unchanged.
    tree.GetNode(0).m_Version = 1;
    ReflectionProbe* read = NewProbe(kReflectionProbeBaked);
    ASSERT_TRUE(ReadValueWithTypeTree(*read, "ReflectionProbe", tree, bytes));
    EXPECT_NEAR(read->m_IntensityMultiplier, 0.7354f, 1e-4f);
    tree.GetNode(0).m_Version = 2;
    ASSERT_TRUE(ReadValueWithTypeTree(*read, "ReflectionProbe", tree, bytes));
    EXPECT_EQ(read->m_IntensityMultiplier, 0.5f);

    struct Curve
    {
        float in, out;
    };
    // One value for each stretch of the curve: negative input gives 0, small values are scaled
    // (0.002 * 12.92 = 0.02584), 1 maps to itself, and above 1 a plain power of about 1/2.2 takes
    // over.
    for (const Curve& c : {Curve{-1.0f, 0.0f}, Curve{0.002f, 0.02584f}, Curve{1.0f, 1.0f}, Curve{4.0f, std::pow(4.0f, 0.45454547f)}})
        EXPECT_NEAR(ReflectionProbeLinearToGammaIntensity(c.in), c.out, 1e-5f) << c.in;
}

TEST_F(ReflectionProbesTest, StoredFieldsRoundTrip)
{
    ReflectionProbe* probe = NewProbe(kReflectionProbeRealtime, 1);
    probe->m_TimeSlicingMode = 1;
    probe->m_Resolution = 256;
    probe->m_Importance = 7;
    probe->m_BoxSize = Vector3f(1, 2, 3);
    probe->m_CullingMask.m_Bits = 0x55u;
    probe->m_BackGroundColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    probe->m_BoxProjection = true;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*probe, bytes);
    // The reading probe starts in another mode, so the mode has to come from the buffer.
    ReflectionProbe* read = NewProbe(kReflectionProbeBaked);
    ReadObjectFromBuffer(*read, bytes);
    EXPECT_EQ(read->m_Mode, 1);
    EXPECT_EQ(read->m_RefreshMode, 1);
    EXPECT_EQ(read->m_TimeSlicingMode, 1);
    EXPECT_EQ(read->m_Resolution, 256);
    EXPECT_EQ(read->m_Importance, 7);
    EXPECT_EQ(read->m_BoxSize, Vector3f(1, 2, 3));
    EXPECT_EQ(read->m_CullingMask.m_Bits, 0x55u);
    EXPECT_EQ(read->m_BackGroundColor.b, 0.3f);
    EXPECT_TRUE(read->m_BoxProjection);
    TypeTree tree;
    GenerateTypeTree(*probe, tree);
    // New data is written as version 2. Were it still 1, reading it back would convert the
    // intensity again each time.
    EXPECT_EQ(tree.GetNode(0).m_Version, 2);
}

}

namespace ReflectionProbesTestsFile
{
TEST_F(ReflectionProbesTest, TheReflectionSystemBridgeTicksNothingWithoutAManagedSystem)
{
    EXPECT_FALSE(TickRealtimeProbes(ScriptingObjectPtr()));
    EXPECT_EQ(GetScriptableReflectionSystemSettings().Get(), nullptr) << "this program has no managed reflection system";
    EXPECT_FALSE(TickRealtimeReflectionProbes());
    // The built-in system's update is the manager's: true once a finish ran.
    ReflectionProbe* probe = NewProbe();
    // Three steps are queued, so the first two updates return false and the third, the finish
    // step, returns true.
    ReflectionProbe::RequestRefresh(*probe, 0, 0, 0);
    EXPECT_FALSE(BuiltinRuntimeReflectionSystemUpdate());
    EXPECT_FALSE(BuiltinRuntimeReflectionSystemUpdate());
    EXPECT_TRUE(BuiltinRuntimeReflectionSystemUpdate());
}
}
