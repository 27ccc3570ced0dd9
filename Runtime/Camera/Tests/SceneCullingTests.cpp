/*
 * Checks camera culling from its plane and filter kernels up to whole passes: visible nodes,
 * lights with their fades, shadow casters and the shared render data built from them. Kernel tests
 * call functions directly on hand-made nodes; the fixture tests install a screen, a quality level
 * and a camera, then cull. The largest test compares the job-based result with a plain
 * one-at-a-time loop over the same seeded scene, with and without workers. Where that test drives
 * the steps itself, parameters are filled first, then the snapshot and shadow data are derived,
 * and the jobs are waited for before anything is read.
 */
#include "Runtime/Camera/SceneCulling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingKernels.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "testing/EngineTestEnvironment.h"

namespace SceneCullingTestsFile
{
// Counts "OnWillRenderObject" on its game object.
class WillRenderProbe : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(WillRenderProbe, Vezoz::Component)
public:
    explicit WillRenderProbe(MemLabelId label) : Vezoz::Component(label) {}
    int calls = 0;
};
RUNTIME_TYPE_RECORD(WillRenderProbe, &Vezoz::Component::s_TypeRecord, "WillRenderProbe", "", 920102,
                    kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace
{
    // The untyped receiver is read back as Object first and then cast down, so the second cast
    // applies any offset between the base and the probe.
    void OnWillRender(void* receiver, int, MessageData&)
    {
        ++static_cast<WillRenderProbe*>(static_cast<Object*>(receiver))->calls;
    }
    void RegisterTypes() { RegisterTypeWithModule(WillRenderProbe::s_TypeRecord, "Core", ProduceHelper<WillRenderProbe>); }
    void RegisterMessages()
    {
        GetMessageHandler().RegisterMessageCallback(WillRenderProbe::GetTypeStatic(), kMsgOnWillRenderObject,
                                                    OnWillRender, nullptr);
    }
    void FillOptions(EngineStartOptions& options)
    {
        options.registerNativeTypes.push_back(&RegisterTypes);
        options.registerMessageCallbacks.push_back(&RegisterMessages);
    }
    const EngineTestSetup s_Setup(&FillOptions);

    using LightingTest::LogRecorder;

    // A renderer with nothing behind it: culling reads only its node and box.
    class BareRenderer : public BaseRenderer
    {
    public:
        BareRenderer() : BaseRenderer(kRendererMesh) {}
        uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override
        {
            // The seeded test tells queue nodes apart by this pointer, so it is the one field
            // filled in.
            nodes[args.index].renderer = this;
            return args.index;
        }
        uint32_t GetLayer() const override { return 0; }
        int32_t GetMaterialCount() const override { return 0; }
        InstanceID GetMaterialID(int32_t) const override { return 0; }
    };

    class FixedScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return 200; }
        int GetHeight() const override { return 100; }
    };

    // Builds a node whose bits hold just the shadow mode in the two top bits: 0 casts nothing, 3
    // is drawn into shadows alone. The low bits stay 0, which means no LOD group. Nodes without a
    // renderer of their own share one static instance, so the pointer is not null.
    RendererSceneNode Node(uint32_t shadowMode, int32_t layer = 0, BaseRenderer* renderer = nullptr)
    {
        static BareRenderer s_Renderer;
        RendererSceneNode node;
        node.renderer = renderer != nullptr ? renderer : &s_Renderer;
        node.layer = layer;
        node.bits = shadowMode << kSceneNodeShadowCastingShift;
        return node;
    }

    std::vector<int32_t> Indices(const CullIndexList& list) { return std::vector<int32_t>(list.indices, list.indices + list.count); }

    // A camera, a screen and a quality level with shadows while a test runs.
    class SceneCullingTest : public ::testing::Test
    {
    protected:
        // The managers found at the start are remembered and put back in TearDown. The quality
        // list gets its level before index 0 is selected, and the shadow settings go to that
        // current level. Tests depend on the far plane of 200 when they place things before or
        // beyond it.
        void SetUp() override
        {
            m_PreviousScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
            m_PreviousQuality = GetQualitySettingsOrNull();
            quality = CreateObjectOfType<QualitySettings>(kMemManager);
            quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
            quality->SetCurrentIndexValue(0);
            quality->FindCurrent()->shadows = 2;
            quality->FindCurrent()->shadowDistance = 120.0f;
            quality->FindCurrent()->shadowProjection = 1;
            SetManagerInSlot(kQualitySettingsSlot, quality);
            camera = NewObject("Camera", "Camera")->QueryComponent<Camera>();
            camera->SetFar(200.0f);
        }
        // Objects go first, while the screen and quality settings they were made under are still
        // installed. The slot is pointed back at the earlier settings before this test's settings
        // are destroyed, so it does not hold a dead pointer.
        void TearDown() override
        {
            for (GameObject* go : m_Objects)
                DestroyObjectHighLevel(go, true);
            SetManagerInSlot(kQualitySettingsSlot, m_PreviousQuality);
            DestroySingleObject(quality);
            SetScreenManager(m_PreviousScreen);
        }
        // The component names form a list closed by a null pointer. Without a second component the
        // list ends at that argument, and the last nullptr goes unread. The object is recorded for
        // TearDown, so a test that destroys one early must use DestroyObject.
        GameObject* NewObject(const char* name, const char* component, const char* second = nullptr)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", component, second, nullptr);
            m_Objects.push_back(go);
            return go;
        }
        Light* NewLight(int32_t type, const Vector3f& position, float range, int32_t shadows = 0, float intensity = 1.0f)
        {
            Light* light = NewObject("Light", "Light")->QueryComponent<Light>();
            light->SetType(type);
            light->SetRange(range);
            light->SetIntensity(intensity);
            light->GetGameObject().QueryTransform()->SetPosition(position);
            SetShadowType(*light, shadows);
            return light;
        }
        static void SetShadowType(Light& light, int32_t type)
        {
            // The record is unshared before the write through const_cast, so that the new type
            // reaches this light's own copy rather than other holders of the data.
            light.UnshareData();
            const_cast<LightSharedData&>(light.GetLightData()).m_Shadows.m_Type = type;
        }
        // Takes the object off the list first, or TearDown would destroy it a second time. It must
        // come from NewObject and still be listed: erasing the end iterator is undefined.
        void DestroyObject(GameObject* go)
        {
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), go));
            DestroyObjectHighLevel(go, true);
        }

        QualitySettings* quality = nullptr;
        Camera* camera = nullptr;

    private:
        FixedScreen m_Screen;
        ScreenManager* m_PreviousScreen = nullptr;
        QualitySettings* m_PreviousQuality = nullptr;
        std::vector<GameObject*> m_Objects;
    };
}

TEST(CullingKernels, ViewAndShadowFiltersFollowTheNodeRules)
{
    RendererCullingParameters p;
    // One plane through the origin facing +x: a box passes while its farthest corner along +x is
    // not below 0.
    p.cullingPlanes[0] = Plane(Vector3f(1, 0, 0), 0.0f);
    p.cullingPlaneCount = 1;
    p.layerCullType = kLayerCullNone;
    // Indexed by LOD group, each byte holds the levels currently shown. Group 1 shows level bit
    // 0x1, group 2 shows none, and group 3 shows 0x2 and 0x4, so a node in group 3 with mask 0x1
    // fails: 0x6 & 0x1 is 0.
    const uint8_t table[4] = {0, 0x1, 0x0, 0x6};
    const uint8_t* tables[1] = {table};
    p.lodVisibility = tables;

    struct Case
    {
        const char* what;
        RendererSceneNode node;
        AABB box;
        bool view;
        bool shadow;
    };
    auto lod = [](uint32_t group, uint8_t mask) {
        RendererSceneNode n = Node(1);
        n.bits |= group;
        n.lodMask = mask;
        return n;
    };
    RendererSceneNode pending = Node(1);
    pending.bits |= kSceneNodeRemovalPending;
    RendererSceneNode otherScene = Node(1);
    otherScene.scene = 1;
    // The first box spans x from 0 to 2 and passes. The second reaches up to -1.001 + 1 = -0.001
    // and fails. The boxes at x = 5 are well inside, so for them the node's bits, scene or layer
    // decide.
    const Case cases[] = {
        {"touching from inside", Node(1), AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), true, true},
        {"just outside", Node(1), AABB(Vector3f(-1.001f, 0, 0), Vector3f(1, 1, 1)), false, false},
        {"shadows only", Node(3), AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false, true},
        {"casts no shadows", Node(0), AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), true, false},
        {"LOD level active", lod(1, 0x1), AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), true, true},
        {"LOD byte 0", lod(2, 0xFF), AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false, false},
        {"LOD other level", lod(3, 0x1), AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false, false},
        {"pending removal", pending, AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false, false},
        {"other scene", otherScene, AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false, false},
        {"masked layer", Node(1, 9), AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false, false},
    };
    p.cullingMask = ~(1u << 9);
    ShadowCasterFilter filter;
    filter.layerMask = p.cullingMask;
    for (const Case& c : cases)
    {
        int32_t storage[1];
        CullIndexList out{storage, 0};
        CullNodesAgainstPlanes(out, p, &c.node, &c.box, 0, 1);
        const bool passesPlanes = out.count == 1;
        // The filters shrink a list in place, so each gets its own one-element list holding index
        // 0. They run even when the planes rejected the box, which is why the checks below combine
        // both results.
        int32_t index = 0;
        CullIndexList view{&index, 1};
        FilterViewNodes(p, &c.node, &c.box, view);
        EXPECT_EQ(passesPlanes && view.count == 1, c.view) << c.what;
        int32_t shadowIndex = 0;
        CullIndexList shadow{&shadowIndex, 1};
        FilterShadowCasters(shadow, &c.node, &c.box, filter);
        EXPECT_EQ(passesPlanes && shadow.count == 1 && IsNodeCullable(c.node, p), c.shadow) << c.what;
    }
}

TEST(CullingKernels, LayerDistancesPlanesAndBounds)
{
    RendererCullingParameters p;
    p.layerCullType = kLayerCullSpherical;
    p.layerCullDistances[1] = 10.0f;
    const RendererSceneNode nodes[2] = {Node(1, 0), Node(1, 1)};
    const AABB far(Vector3f(0, 0, 1000), Vector3f(1, 1, 1));
    EXPECT_TRUE(PassesLayerCullDistance(nodes[0], far, p)) << "spherical 0 is unlimited";
    EXPECT_FALSE(PassesLayerCullDistance(nodes[1], far, p));
    p.layerCullType = kLayerCullPlanar;
    p.cameraPlaneNormal = Vector3f(0, 0, -1);
    // With normal (0, 0, -1) and offset 0 the plane faces away from the box: its best corner gives
    // -1000 + 1 = -999, so it is culled. The box at z = -1 gives 1 + 1 = 2 and passes.
    EXPECT_FALSE(PassesLayerCullDistance(nodes[0], far, p)) << "planar 0 is an ordinary offset";
    EXPECT_TRUE(PassesLayerCullDistance(nodes[0], AABB(Vector3f(0, 0, -1), Vector3f(1, 1, 1)), p));

    // Six planes against a plain loop over many boxes.
    Plane planes[6];
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Offsets fall between 0 and 8, so the origin is inside or on all six planes, while box
    // centres spread to 10 along each axis. That puts boxes on both sides, which the two count
    // checks further down confirm.
    for (Plane& plane : planes)
        plane = Plane(Normalize(Vector3f(unit(random), unit(random), unit(random))), 4.0f * unit(random) + 4.0f);
    RendererCullingParameters six;
    six.layerCullType = kLayerCullNone;
    std::copy(planes, planes + 6, six.cullingPlanes);
    six.cullingPlaneCount = 6;
    std::vector<RendererSceneNode> many(500, Node(1));
    std::vector<AABB> boxes;
    for (int i = 0; i < 500; ++i)
        boxes.push_back(AABB(Vector3f(10 * unit(random), 10 * unit(random), 10 * unit(random)),
                             Vector3f(1 + unit(random), 1 + unit(random), 1 + unit(random))));
    std::vector<int32_t> storage(500);
    CullIndexList out{storage.data(), 0};
    CullNodesAgainstPlanes(out, six, many.data(), boxes.data(), 0, 500);
    std::vector<int32_t> expected;
    for (int i = 0; i < 500; ++i)
        if (std::all_of(planes, planes + 6, [&](const Plane& plane) { return BoxPassesPlane(plane, boxes[i]); }))
            expected.push_back(i);
    EXPECT_EQ(Indices(out), expected);
    EXPECT_GT(expected.size(), 0u);
    EXPECT_LT(expected.size(), 500u);

    // The union of no boxes is an inverted box, from +infinity to -infinity, so growing it by a
    // real box yields that box.
    const MinMaxAABB empty = ComputeBoundsUnion(boxes.data(), CullIndexList{storage.data(), 0});
    EXPECT_EQ(empty.m_Min.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(empty.m_Max.x, -std::numeric_limits<float>::infinity());
}

// A split function maps an item count and a worker count to a number of job ranges. 1200 items for
// the filter give 3 ranges with 4 workers and 1 with none; a small count stays whole, and an empty
// renderer list gives 0 ranges rather than an empty one.
TEST(SceneCullingSplits, JobRangesFollowTheCounts)
{
    struct Case
    {
        int32_t (*split)(int32_t, int32_t);
        int32_t count;
        int32_t workers;
        int32_t ranges;
    };
    const Case cases[] = {
        {&CalculateFilterRangeCount, 1200, 4, 3}, {&CalculateFilterRangeCount, 400, 4, 1},
        {&CalculateFilterRangeCount, 1200, 0, 1}, {&CalculateShadowCasterRangeCount, 10000, 4, 2},
        {&CalculateShadowCasterRangeCount, 5000, 4, 1}, {&CalculateRendererRangeCount, 255, 4, 1},
        {&CalculateRendererRangeCount, 0, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.split(c.count, c.workers), c.ranges) << c.count << " " << c.workers;
}

TEST(SceneCullingLights, TheMainLightIsTheBrightestAndShadowsCountSixteenfold)
{
    // Each record starts with a reference owned by the case table; the loop at the end releases it
    // after the case is checked.
    auto make = [](float intensity, int shadows, int renderMode) {
        LightSharedData* d = NewSharedRecord<LightSharedData>(kMemTempAlloc);
        d->m_Type = kLightDirectional;
        d->m_Intensity = intensity;
        d->m_Shadows.m_Type = shadows;
        d->m_RenderMode = renderMode;
        return d;
    };
    struct Case
    {
        const char* what;
        std::vector<LightSharedData*> lights;
        int32_t main;
    };
    // A light's score is its intensity, times 16 with shadows. So 15.9 loses to 1 x 16 and 16.1
    // beats it. An equal score does not replace the earlier light, and -1 means no light
    // qualified.
    const Case cases[] = {
        {"equal scores keep the earlier", {make(1, 0, 0), make(1, 0, 0)}, 0},
        {"shadowed beats 15.9 times brighter", {make(15.9f, 0, 0), make(1, 1, 0)}, 1},
        {"but not 16.1 times", {make(16.1f, 0, 0), make(1, 1, 0)}, 0},
        {"render mode 2 is never main", {make(5, 1, 2), make(1, 0, 0)}, 1},
        {"only mode 2", {make(5, 1, 2)}, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ChooseMainLight(c.lights.data(), int32_t(c.lights.size())), c.main) << c.what;
        for (LightSharedData* d : c.lights)
            ReleaseSharedRecord(d);
    }
}

TEST_F(SceneCullingTest, NoLightsMeansNoLightJobAndUnknownTypesAreReportedEveryPass)
{
    ASSERT_EQ(GetLightManager()->CountLights(), 0u);
    {
        SceneCullResults results;
        camera->Cull(results);
        ASSERT_TRUE(results.complete);
        EXPECT_TRUE(results.visibleLights.entries.empty());
        EXPECT_TRUE(results.lightFence.IsEmpty());
    }
    Light* odd = NewLight(kLightPoint, Vector3f(0, 0, 10), 5.0f);
    odd->UnshareData();
    const_cast<LightSharedData&>(odd->GetLightData()).m_Type = 7;
    {
        // The light's own transform refresh reports it too, once.
        SceneCullResults warmUp;
        camera->Cull(warmUp);
    }
    // Recording starts after the warm-up pass, so the one report from the transform refresh is
    // left out and the 2 counted below are one for each pass.
    LogRecorder log;
    for (int pass = 0; pass < 2; ++pass)
    {
        SceneCullResults results;
        camera->Cull(results);
        EXPECT_TRUE(results.visibleLights.entries.empty());
    }
    EXPECT_EQ(log.Count("Unsupported light type"), 2);
}

TEST_F(SceneCullingTest, TheResultsListTheProbesInViewWhoseMaskMeetsTheCamera)
{
    camera->SetCullingMask(1u << 3);
    struct Case
    {
        Vector3f position;
        uint32_t mask;
        int32_t type;
        bool visible;
    };
    // The boxes are 4 wide, so each reaches 2 either way. At z = 201 a box spans 199 to 203 and
    // crosses the far plane at 200; at z = 250 it starts at 248 and stays outside.
    const Case cases[] = {
        {Vector3f(0, 0, 20), 1u << 3, 0, true},
        {Vector3f(0, 0, -20), 1u << 3, 0, false},    // behind the camera
        {Vector3f(0, 0, 30), 1u << 5, 0, false},     // its mask misses the camera's
        {Vector3f(0, 0, 40), 1u << 3, 1, false},     // not a cube probe: no data entry
        {Vector3f(0, 0, 250), 1u << 3, 0, false},    // beyond the far plane
        {Vector3f(0, 0, 201), 0xFFFFFFFFu, 0, true}, // its box reaches back over the far plane
    };
    std::vector<ReflectionProbe*> probes;
    for (const Case& c : cases)
    {
        ReflectionProbe* probe = NewObject("Probe", "ReflectionProbe")->QueryComponent<ReflectionProbe>();
        probe->GetGameObject().QueryTransform()->SetPosition(c.position);
        probe->m_BoxSize = Vector3f(4, 4, 4);
        probe->m_CullingMask.m_Bits = c.mask;
        probe->m_Type = c.type;
        probes.push_back(probe);
    }
    // The fields were set directly on the probes, so the manager's data must be refreshed before
    // the cull reads it; the second half of the test does the same after changing the masks.
    GetReflectionProbes()->UpdateProbeData();
    std::vector<int32_t> expected;
    for (size_t i = 0; i < probes.size(); ++i)
        if (cases[i].visible)
            expected.push_back(probes[i]->GetInstanceID());

    SceneCullResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.complete);
    SharedSceneRenderData* shared = results.GetSharedRenderData();
    std::vector<int32_t> seen;
    for (const VisibleReflectionProbe& entry : results.visibleReflectionProbes)
    {
        seen.push_back(entry.record.probeInstanceID);
        EXPECT_EQ(GetReflectionProbes()->GetProbeData().records[size_t(entry.index)].probeInstanceID,
                  entry.record.probeInstanceID)
            << "the entry's index is its probe's data index";
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(shared->visibleReflectionProbes.size(), results.visibleReflectionProbes.size());

    // With no probe in the camera's mask nothing is scheduled.
    camera->SetCullingMask(1u << 9);
    // The last probe had every mask bit set and would still match layer 9, so all masks are
    // narrowed to layer 3.
    for (ReflectionProbe* probe : probes)
        probe->m_CullingMask.m_Bits = 1u << 3;
    GetReflectionProbes()->UpdateProbeData();
    SceneCullResults none;
    camera->Cull(none);
    EXPECT_TRUE(none.visibleReflectionProbes.empty());
    EXPECT_TRUE(none.probeCullFence.IsEmpty());
}

TEST_F(SceneCullingTest, EachNodeListsItsProbesAndAnAnchoredOneSamplesItsAnchorsProbe)
{
    // Two probes whose boxes both hold the renderers; the second is more
    // important, so an unanchored renderer samples it first.
    ReflectionProbe* probes[2];
    // Both boxes reach 5 from their centres at x = 0 and x = 1, so the renderers at (0, 0, 20) lie
    // in each. The loop index doubles as importance, and the x position identifies a probe in the
    // later checks.
    for (int i = 0; i < 2; ++i)
    {
        probes[i] = NewObject("Probe", "ReflectionProbe")->QueryComponent<ReflectionProbe>();
        probes[i]->GetGameObject().QueryTransform()->SetPosition(Vector3f(float(i), 0, 20));
        probes[i]->m_BoxSize = Vector3f(10, 10, 10);
        probes[i]->m_Importance = i;
    }
    GetReflectionProbes()->UpdateProbeData();
    Mesh* mesh = NewMesh();
    GameObject* plain = NewObject("Plain", "MeshFilter", "MeshRenderer");
    GameObject* anchored = NewObject("Anchored", "MeshFilter", "MeshRenderer");
    for (GameObject* go : {plain, anchored})
    {
        go->QueryTransform()->SetPosition(Vector3f(0, 0, 20));
        go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
    }
    MeshRenderer* anchoredRenderer = anchored->QueryComponent<MeshRenderer>();
    const InstanceID anchor = probes[0]->GetGameObject().QueryTransform()->GetInstanceID();
    anchoredRenderer->SetProbeAnchor(anchor);
    ReflectionProbeAnchorManager& anchors = *ReflectionProbeAnchorManager::Get();
    EXPECT_EQ(anchors.GetReferenceCount(anchor), 1) << "a renderer in the scene registers its anchor";

    SceneCullResults results;
    camera->Cull(results);
    ASSERT_EQ(results.visibleReflectionProbes.size(), 2u);
    SharedSceneRenderData* shared = results.GetSharedRenderData();
    const RenderNode* nodes = shared->nodeQueue.GetNodes();
    ASSERT_EQ(shared->nodeQueue.GetNodeCount(), 2);
    ASSERT_EQ(shared->probeLists.offsets.size(), 3u);
    for (int32_t n = 0; n < 2; ++n)
    {
        const bool isAnchored = nodes[n].instanceID == anchoredRenderer->GetInstanceID();
        const int32_t count = shared->probeLists.offsets[n + 1] - shared->probeLists.offsets[n];
        ReflectionProbePair pair;
        SelectNodeReflectionProbes(*shared, n, nodes[n], pair);
        if (isAnchored)
        {
            // The node carries the probe's data index, not its place among the visible probes;
            // building the probe lists matches that index against the visible entries.
            EXPECT_EQ(nodes[n].anchorIndex0, probes[0]->m_DataIndex);
            EXPECT_EQ(count, 1) << "only the anchor's probe";
            EXPECT_EQ(pair.probes[0].position.x, 0.0f) << "slot 0 is the anchor's probe";
            EXPECT_EQ(pair.blend, 1.0f);
        }
        else
        {
            EXPECT_EQ(count, 2);
            EXPECT_EQ(pair.probes[0].position.x, 1.0f) << "the more important probe first";
            EXPECT_EQ(pair.probes[1].position.x, 0.0f);
        }
        EXPECT_EQ(pair.probes[0].textureId, results.visibleReflectionProbes[0].record.textureID);
    }

    // Leaving the scene drops the registration; a new anchor moves it.
    anchoredRenderer->SetEnabled(false);
    EXPECT_EQ(anchors.GetReferenceCount(anchor), 0);
    anchoredRenderer->SetEnabled(true);
    anchoredRenderer->SetProbeAnchor(plain->QueryTransform()->GetInstanceID());
    EXPECT_EQ(anchors.GetReferenceCount(anchor), 0);
    EXPECT_EQ(anchors.GetReferenceCount(plain->QueryTransform()->GetInstanceID()), 1);
    // Disabling drops the registration on plain's transform before that object is destroyed. Both
    // users of the mesh are then destroyed ahead of the mesh itself.
    anchoredRenderer->SetEnabled(false);
    DestroyObject(plain);
    DestroyObject(anchored);
    DestroyMesh(mesh);
}

TEST_F(SceneCullingTest, PointLightsOutsideTheViewFadeAndRenderersHearTheyWillRender)
{
    // The view's left plane passes through the origin at 30 degrees; a
    // light 1.5 radii behind it fades to one half.
    camera->SetAspect(1.0f);
    CameraCullingParameters p;
    ASSERT_TRUE(camera->FillCullingParameters(p));
    const Plane left = p.cullingPlanes[0];
    // At depth 40 the left plane lies at x = -tan(30 degrees) x 40, about -23.09. With aspect 1
    // the horizontal half angle equals the vertical one.
    const Vector3f onPlane(-std::tan(30.0f * float(M_PI) / 180.0f) * 40.0f, 0, 40.0f);
    // Plane normals point into the view, so subtracting moves outward by 1.5 x 2 = 3. The fade is
    // then 1 - (3 - 2) / 2 = 0.5.
    const Vector3f outside = onPlane - left.normal * (1.5f * 2.0f);
    Light* fading = NewLight(kLightPoint, outside, 2.0f);
    Light* visible = NewLight(kLightPoint, Vector3f(0, 0, 20), 2.0f);

    // The probe comes first, so the renderer enters the scene knowing it.
    GameObject* go = NewObject("Seen", "WillRenderProbe", "MeshRenderer");
    go->QueryTransform()->SetPosition(Vector3f(0, 0, 10));
    WillRenderProbe* probe = go->QueryComponent<WillRenderProbe>();
    for (int pass = 1; pass <= 2; ++pass)
    {
        SceneCullResults results;
        camera->Cull(results);
        ASSERT_TRUE(results.complete);
        const VisibleLightList& lights = results.visibleLights;
        ASSERT_EQ(lights.entries.size(), 2u);
        EXPECT_EQ(lights.visiblePointCount, 1);
        EXPECT_EQ(lights.offScreenPointCount, 1);
        // The visible light comes first although the fading one was created earlier: the list
        // groups on-screen points before off-screen ones.
        EXPECT_EQ(lights.entries[0].lightData->m_OwnerID, visible->GetInstanceID());
        EXPECT_TRUE(lights.entries[0].onScreen);
        EXPECT_EQ(lights.entries[1].lightData->m_OwnerID, fading->GetInstanceID());
        EXPECT_EQ(lights.entries[1].offScreen, 1);
        EXPECT_NEAR(lights.entries[1].fade, 0.5f, 1e-3f);
        EXPECT_EQ(probe->calls, pass) << "once per cull";
    }
}

namespace
{
    // A reproducible scene of 1000 nodes and boxes, index by index in parallel. The nodes point
    // into renderers and lodTables points at lodTable, so a copy of the struct would still refer
    // to the original; renderers must not be resized either.
    struct SeededScene
    {
        std::vector<BareRenderer> renderers = std::vector<BareRenderer>(1000);
        std::vector<RendererSceneNode> nodes;
        std::vector<AABB> boxes;
        uint8_t lodTable[4] = {0, 0x1, 0x0, 0x6};
        const uint8_t* lodTables[1] = {lodTable};

        explicit SeededScene(uint32_t seed)
        {
            std::mt19937 random(seed);
            // The z range runs from behind the camera, which the test places at z = -5, to beyond
            // the far plane 200 ahead of it, so nodes can fall outside at either end.
            std::uniform_real_distribution<float> x(-80.0f, 80.0f), z(-30.0f, 220.0f), e(0.1f, 4.0f);
            std::uniform_int_distribution<int> layer(0, 7), shadow(0, 3), percent(0, 99);
            for (int i = 0; i < 1000; ++i)
            {
                RendererSceneNode node = Node(uint32_t(shadow(random)), layer(random), &renderers[i]);
                const int roll = percent(random);
                if (roll < 3)
                    node.bits |= kSceneNodeRemovalPending;
                else if (roll < 15)
                {
                    // Rolls 3 to 14 join an LOD group. Roll 5 gives group 3 with mask 2, shown
                    // since 0x6 & 0x2 is not 0; roll 4 gives group 2 with mask 1, hidden since
                    // group 2 shows nothing.
                    node.bits |= uint32_t(1 + roll % 3);
                    node.lodMask = uint8_t(1u << (roll % 2));
                }
                else if (roll < 18)
                    node.scene = 2;
                nodes.push_back(node);
                boxes.push_back(AABB(Vector3f(x(random), x(random) * 0.5f, z(random)), Vector3f(e(random), e(random), e(random))));
            }
        }
    };

    // The plain loop: the same rules, one renderer and one light at a time.
    bool ReferenceCullable(const RendererSceneNode& n, const RendererCullingParameters& p)
    {
        if (!(p.cullingMask & (1u << n.layer)) || !(n.scene & p.sceneMask) || (n.bits & kSceneNodeRemovalPending))
            return false;
        const uint32_t g = n.bits & kSceneNodeLODGroupMask;
        return g == 0 || (p.lodVisibility[0][g] & n.lodMask) != 0;
    }
    bool ReferenceVisible(const RendererSceneNode& n, const AABB& box, const RendererCullingParameters& p)
    {
        if (!ReferenceCullable(n, p) || (n.bits >> 30) == 3)
            return false;
        // A layer distance of 0 is tested like any other here, unlike in the caster loop below,
        // where 0 skips the test.
        if (!BoxPassesPlane(Plane(p.cameraPlaneNormal, p.layerCullDistances[n.layer]), box))
            return false;
        for (int i = 0; i < p.cullingPlaneCount; ++i)
            if (!BoxPassesPlane(p.cullingPlanes[i], box))
                return false;
        return true;
    }
}

// Runs the same seeded scene through the jobs and through a sequential reference and compares
// visible nodes, lights, casters and queue nodes. Both sides reduce their results to Seen with
// sorted contents, so job order does not matter.
TEST_F(SceneCullingTest, SeededSceneMatchesThePlainLoopWithAndWithoutWorkers)
{
    float distances[kCullingLayerCount] = {};
    // Layer 5 gets its own cull distance and layer 7 is masked out; the scene uses layers 0 to 7,
    // so both rules have nodes to act on.
    distances[5] = 50.0f;
    camera->SetLayerCullDistances(distances);
    camera->SetCullingMask(~(1u << 7));
    camera->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 2, -5));

    // Ten lights of every kind.
    std::vector<Light*> lights = {
        NewLight(kLightDirectional, Vector3f(0, 0, 0), 10, 1, 1.0f), NewLight(kLightDirectional, Vector3f(0, 0, 0), 10, 0, 3.0f),
        NewLight(kLightDirectional, Vector3f(0, 0, 0), 10, 2, 0.5f), NewLight(kLightSpot, Vector3f(0, 5, 30), 25, 1),
        NewLight(kLightSpot, Vector3f(-300, 0, 30), 10, 1), NewLight(kLightSpot, Vector3f(10, 0, 60), 40, 0),
        NewLight(kLightPoint, Vector3f(5, 0, 40), 15, 1), NewLight(kLightPoint, Vector3f(0, 0, -40), 8, 2),
        NewLight(kLightPoint, Vector3f(400, 0, 100), 20, 0), NewLight(kLightRectangle, Vector3f(0, 0, 10), 10, 0),
    };
    lights[0]->GetGameObject().QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(0.7f, 0.4f, 0), RotationOrder(4)));
    lights[3]->GetGameObject().QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.0f, 0), RotationOrder(4)));

    const SeededScene scene(1234);
    struct Seen
    {
        std::vector<int32_t> visible[2];
        // Keyed by light instance ID: 2 for a light on screen, otherwise its fade. Fades do not
        // exceed 1, so the two cannot be confused.
        std::map<int32_t, float> lights;
        // Caster indices count through both lists, so node i of the second list appears as 300 +
        // i.
        std::map<int32_t, std::vector<int32_t>> casters;
        std::vector<const BaseRenderer*> nodes;
    };
    // Does by hand what a camera's cull would start, which lets the worker count, the LOD tables
    // and the two node lists come from the test. The parameters have to be complete before the
    // snapshot and the shadow data are taken from them.
    auto run = [&](int32_t workers) {
        SceneCullResults results;
        results.workerCount = workers;
        // EXPECT is needed in this lambda: a fatal ASSERT returns without a value, which does not
        // compile in a function that returns Seen.
        EXPECT_TRUE(camera->FillCullingParameters(results.parameters));
        results.parameters.lodVisibility = scene.lodTables;
        results.lists[0] = {scene.boxes.data(), scene.nodes.data(), 300};
        results.lists[1] = {scene.boxes.data() + 300, scene.nodes.data() + 300, 700};
        results.cullLights = true;
        results.snapshot = CameraCullingSnapshot::FromCamera(*camera, results.parameters);
        SetupShadowCullData(results, true, results.parameters.shadowRange);
        CullScene(results);
        results.WaitForJobs();
        Seen seen;
        for (int l = 0; l < 2; ++l)
        {
            seen.visible[l].assign(results.visible[l].begin(), results.visible[l].begin() + results.visibleCounts[l]);
            std::sort(seen.visible[l].begin(), seen.visible[l].end());
        }
        for (const VisibleLightEntry& e : results.visibleLights.entries)
            seen.lights[e.lightData->m_OwnerID] = e.onScreen ? 2.0f : e.fade;
        for (ShadowCasterLight* s : results.shadowLights)
        {
            std::vector<int32_t> all;
            for (int l = 0; l < 2; ++l)
                for (int32_t i : s->casters[l])
                    all.push_back(i + l * 300);
            std::sort(all.begin(), all.end());
            seen.casters[results.visibleLights.entries[s->lightIndex].lightData->m_OwnerID] = all;
        }
        // List 1 has 700 nodes: one range without workers, three with four workers, so the split
        // path is really taken.
        EXPECT_EQ(results.rendererRanges[1], workers == 0 ? 1 : 3);
        // The shared render data: the node queue, the lights and a light
        // list per node.
        const SharedSceneRenderData* shared = results.GetSharedRenderData();
        EXPECT_EQ(shared, results.GetSharedRenderData()) << "built once";
        const RenderNodeQueue& queue = shared->nodeQueue;
        for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
            seen.nodes.push_back(queue.GetNodes()[i].renderer);
        EXPECT_EQ(shared->visibleLights.entries.size(), results.visibleLights.entries.size());
        EXPECT_EQ(shared->lightLists.offsets.size(), size_t(queue.GetNodeCount() + 1));
        std::sort(seen.nodes.begin(), seen.nodes.end());
        return seen;
    };

    // The reference.
    CameraCullingParameters p;
    ASSERT_TRUE(camera->FillCullingParameters(p));
    p.lodVisibility = scene.lodTables;
    Seen expected;
    for (int i = 0; i < 1000; ++i)
        if (ReferenceVisible(scene.nodes[i], scene.boxes[i], p))
            expected.visible[i < 300 ? 0 : 1].push_back(i < 300 ? i : i - 300);
    SceneCullResults forShadow;
    forShadow.parameters = p;
    SetupShadowCullData(forShadow, true, p.shadowRange);
    const ShadowCullData& s = forShadow.shadowCullData;
    for (Light* light : lights)
    {
        // The matrix in the record is read directly below, so it has to be brought up to date
        // first.
        light->EnsureTransformCurrent();
        const LightSharedData& d = light->GetLightData();
        if (d.m_Type == kLightRectangle)
            continue;
        bool onScreen = true;
        float fade = 1.0f;
        // For a directional light this is its direction; for the others it is replaced by the
        // position. BuildShadowCasterCullingPlanes tells the two apart by its flag.
        Vector3f lightVector = Normalize(d.m_LocalToWorld.GetAxisZ());
        if (d.m_Type != kLightDirectional)
        {
            // A spot light's sphere must reach the rim of its cone, which lies at range / cos(half
            // angle) from the apex.
            const float r = d.m_Type == kLightSpot ? d.m_Range * d.m_InvCosHalfSpotAngle : d.m_Range;
            const Vector3f c = d.m_LocalToWorld.GetPosition();
            lightVector = c;
            const float dist = DistanceBehindNearestPlane(c, p.cullingPlanes, 6);
            Rectf rect;
            // With radius 10, a light 20 or more behind the nearest plane is dropped, one 15
            // behind has fade 1 - 5 / 10 = 0.5, and one less than 10 behind touches the view and
            // keeps fade 1.
            if (dist >= 2 * r)
                continue;
            // Touching the planes is not enough for being on screen: without a scissor rectangle
            // the light counts as off screen, still with fade 1.
            onScreen = dist < r && ComputeLightScissorRect(d, p.cullingWorldToClip, rect);
            fade = dist < r ? 1.0f : 1.0f - (dist - r) / r;
        }
        expected.lights[light->GetInstanceID()] = onScreen ? 2.0f : fade;
        if (!onScreen || d.m_Shadows.m_Type == 0)
            continue;
        if (d.m_Type != kLightDirectional)
        {
            // The entry's shadow test: its nearest depth within the range.
            const float z = Dot(p.viewDirection, d.m_LocalToWorld.GetPosition() - p.position);
            if (z - d.m_Range >= s.rangeEnd)
                continue;
        }
        // Copying the camera's parameters keeps its layer, scene and LOD rules for the casters;
        // the plane set alone is replaced.
        RendererCullingParameters lp = p;
        lp.cullingPlaneCount = BuildShadowCasterCullingPlanes(s.orthographic, s.cameraPlanes, s.shadowClipToWorld,
                                                              s.cameraPosition, d.m_Type == kLightDirectional,
                                                              lightVector, lp.cullingPlanes, 0, 1.0f, 1.0f);
        std::vector<int32_t> casters;
        for (int i = 0; i < 1000; ++i)
        {
            const RendererSceneNode& n = scene.nodes[i];
            if (!ReferenceCullable(n, lp) || (n.bits >> 30) == 0)
                continue;
            bool inside = true;
            for (int k = 0; k < lp.cullingPlaneCount && inside; ++k)
                inside = BoxPassesPlane(lp.cullingPlanes[k], scene.boxes[i]);
            // A zero shadow distance means the layer has no limit of its own. Otherwise the box is
            // tested against a plane parallel to the camera plane, moved by shadowPlaneValue.
            const float layerDistance = s.layerShadowDistances[n.layer];
            if (inside && layerDistance != 0.0f)
                inside = BoxPassesPlane(Plane(p.cameraPlaneNormal, layerDistance + p.shadowPlaneValue), scene.boxes[i]);
            if (inside)
                casters.push_back(i);
        }
        // Stored even when empty: a shadowed light without casters still has to appear in the
        // culled result.
        expected.casters[light->GetInstanceID()] = casters;
    }
    for (int l = 0; l < 2; ++l)
        for (int32_t i : expected.visible[l])
            expected.nodes.push_back(&scene.renderers[size_t(i + 300 * l)]);
    std::sort(expected.nodes.begin(), expected.nodes.end());
    // Guards against a scene in which nearly nothing is visible or shadowed, where the comparisons
    // below would pass trivially.
    EXPECT_GT(expected.visible[1].size(), 20u);
    EXPECT_GE(expected.casters.size(), 2u);

    for (int32_t workers : {0, 4})
    {
        const Seen seen = run(workers);
        EXPECT_EQ(seen.visible[0], expected.visible[0]) << workers;
        EXPECT_EQ(seen.visible[1], expected.visible[1]) << workers;
        EXPECT_EQ(seen.lights.size(), expected.lights.size()) << workers;
        // A light missing from the run reads as -1, which is no valid fade, so it fails with its
        // ID; the size check above catches extra lights.
        for (const auto& [id, value] : expected.lights)
            EXPECT_NEAR(seen.lights.count(id) ? seen.lights.at(id) : -1.0f, value, 1e-4f) << workers << " light " << id;
        EXPECT_EQ(seen.casters, expected.casters) << workers;
        EXPECT_EQ(seen.nodes, expected.nodes) << workers;
    }
}

// Planes where both side pairs alternate their facing: three kept planes,
// four ring edges and four near/far edges would make eleven; the tenth is
// the last one written.
// The fade: shadows at distance d scale by d z + w, 0 a fifth of the shadow
// distance before the fade range ends and 1 at its end; spherical culling
// fades at the sphere's radius.
TEST(ShadowFade, LightShadowDataFadesOverTheLastFifth)
{
    ShadowCullData data;
    data.rangeEnd = 50.0f;
    data.sphereCenter = Vector3f(1, 2, 3);
    data.sphereRadius = 40.0f;
    for (bool spherical : {false, true})
    {
        data.spherical = spherical;
        Vector4f centerAndType;
        float distance = 0.0f, fadeRange = 0.0f;
        GetShadowFadeCenterAndType(data, centerAndType, distance, fadeRange);
        SCOPED_TRACE(spherical);
        // w selects the mode and xyz carry the sphere centre in both, though planar fading
        // measures its range to 50 and spherical to the radius 40.
        EXPECT_EQ(centerAndType.w, spherical ? 1.0f : 0.0f);
        EXPECT_EQ(centerAndType.x, 1.0f);
        EXPECT_EQ(distance, 50.0f);
        EXPECT_EQ(fadeRange, spherical ? 40.0f : 50.0f);
        const Vector4f v = ComputeLightShadowData(200.0f, 0.75f, distance, fadeRange);
        EXPECT_FLOAT_EQ(v.x, 0.25f);
        EXPECT_FLOAT_EQ(v.y, 4.0f);
        // The two equations give z = 0.1, with w = -4 for range 50 and w = -3 for range 40. The
        // fade length of 10 is a fifth of the distance 50 in both modes, not a fifth of the
        // radius.
        EXPECT_NEAR(fadeRange * v.z + v.w, 1.0f, 1e-5f);
        EXPECT_NEAR((fadeRange - 10.0f) * v.z + v.w, 0.0f, 1e-5f);
    }
    // No fade range: never faded.
    const Vector4f none = ComputeLightShadowData(200.0f, 1.0f, 50.0f, 0.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_TRUE(std::isinf(none.y));
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
}

TEST(ShadowCasterPlanes, ElevenCandidatesStopAtTenPlanes)
{
    // The direction leans to +x, so the planes whose normals have a negative x, numbers 0, 1 and
    // 4, face against it and are kept. The others would cut off casters standing between the light
    // and the view, so they are dropped.
    const Vector3f light = Normalize(Vector3f(1.0f, 0.3f, 0.2f));
    const Plane planes[6] = {Plane(Normalize(Vector3f(-1, 0, 0.1f)), 1.0f), Plane(Normalize(Vector3f(-1, 0, -0.1f)), 1.0f),
                             Plane(Normalize(Vector3f(1, 0, 0.1f)), 1.0f),  Plane(Normalize(Vector3f(1, 0, -0.1f)), 1.0f),
                             Plane(Normalize(Vector3f(-1, 0.2f, 0)), 1.0f), Plane(Normalize(Vector3f(1, 0.2f, 0)), 1.0f)};
    Matrix4x4f clipToWorld;
    clipToWorld.SetIdentity();
    Plane out[11];
    const Plane untouched(Vector3f(0, 0, 1), 12345.0f);
    // One slot more than the limit, filled with a marker plane, reveals a write past the tenth.
    out[10] = untouched;
    const int32_t count =
        BuildShadowCasterCullingPlanes(true, planes, clipToWorld, Vector3f(0, 0, 0), true, light, out, 0, 1.0f, 1.0f);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(out[10].distance, untouched.distance) << "nothing is written past the tenth plane";
    // The kept planes come first, in camera-plane order.
    EXPECT_EQ(out[0].normal, planes[0].normal);
    EXPECT_EQ(out[1].normal, planes[1].normal);
    EXPECT_EQ(out[2].normal, planes[4].normal);
    // Every edge plane contains the light direction.
    for (int32_t k = 3; k < count; ++k)
        EXPECT_NEAR(Dot(out[k].normal, light), 0.0f, 1e-4f) << k;
}

TEST(ShadowCasterPlanes, PositionalLightsInsideKeepEveryPlaneAndTheCountStopsAtTen)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    Matrix4x4f view;
    // The projection looks down -z, so the flipped z axis turns the camera towards +z, where the
    // light and the test points are.
    view.SetScale(Vector3f(1, 1, -1));
    const Matrix4x4f viewProjection = projection * view;
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(viewProjection, clipToWorld);

    Plane out[10];
    // The light at (0, 0, 20) is inside the view, so no plane faces away from it: all six are kept
    // and no edge planes are added.
    const int32_t inside = BuildShadowCasterCullingPlanes(false, planes, clipToWorld, Vector3f(0, 0, 0), false,
                                                          Vector3f(0, 0, 20), out, 0, 1.0f, 1.0f);
    EXPECT_EQ(inside, 6);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Random directions probe arbitrary silhouettes. The array holds exactly ten planes, so the
    // limit is asserted before its elements are read, and the point on the view axis must be
    // inside each plane, apart from rounding.
    for (int i = 0; i < 200; ++i)
    {
        const Vector3f direction = Normalize(Vector3f(unit(random), unit(random), unit(random)));
        const int32_t n = BuildShadowCasterCullingPlanes(false, planes, clipToWorld, Vector3f(0, 0, 0), true, direction,
                                                         out, 0, 1.0f, 1.0f);
        ASSERT_LE(n, 10);
        // Every point of the view volume stays inside the caster volume.
        for (int k = 0; k < n; ++k)
            EXPECT_GE(out[k].GetDistanceToPoint(Vector3f(0, 0, 10)), -1e-3f) << i << " " << k;
    }
}

// Each caster gets a byte with one bit for each cube face whose frustum it touches, faces in the
// order of forwards. A second step turns these bytes into one caster list for every face.
TEST(ShadowCasterSplits, CubeFacesSeeTheCastersOnTheirSideAndListsFollowTheBits)
{
    // The six faces of a point light at the origin, 90 degrees each.
    const Vector3f forwards[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    const Vector3f ups[6] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                             Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    Matrix4x4f views[6], projections[6];
    for (int f = 0; f < 6; ++f)
    {
        // The view looks down its own -z, so z is the reversed forward. The up vector must not be
        // parallel to forward, or the cross product vanishes; that is why the two y faces use z as
        // up.
        const Vector3f z = -forwards[f];
        const Vector3f x = Normalize(Cross(ups[f], z));
        const Vector3f y = Cross(z, x);
        views[f].SetBasisTransposed(x, y, z);
        projections[f].SetPerspective(90.0f, 1.0f, 0.1f, 50.0f);
    }
    const std::vector<AABB> boxes = {AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)),
                                     AABB(Vector3f(10, 10, 0), Vector3f(0.5f, 0.5f, 0.5f)),
                                     AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1))};
    const int32_t casters[4] = {0, 1, 2, 3};
    uint8_t bits[4] = {};
    CullCastersForCubeFaces(bits, boxes.data(), casters, 4, views, projections);
    EXPECT_EQ(bits[0], 1u << 0);
    EXPECT_EQ(bits[1], 1u << 5);
    // Half extent 0.5 around (10, 10, 0) straddles the diagonal x = y where the two frusta meet,
    // so both bits are set.
    EXPECT_EQ(bits[2], (1u << 0) | (1u << 2)) << "on the edge between +x and +y";
    EXPECT_EQ(bits[3], 0u) << "beyond the range";

    dynamic_array<int32_t> lists[6];
    // A caster is added to every list whose bit it has: caster 2 with bits 0 and 2 appears in
    // lists 0 and 2, and caster 3 with no bits appears in none.
    BuildPerSplitCasterLists(lists, bits, casters, 4, 6);
    EXPECT_EQ(std::vector<int32_t>(lists[0].begin(), lists[0].end()), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(std::vector<int32_t>(lists[2].begin(), lists[2].end()), (std::vector<int32_t>{2}));
    EXPECT_EQ(std::vector<int32_t>(lists[5].begin(), lists[5].end()), (std::vector<int32_t>{1}));
    EXPECT_TRUE(lists[1].empty());
}

namespace
{
    // Adds one entry of the asked type from a light the gathering skips, and
    // notes what the filtering had collected by then.
    struct AddedLights
    {
        Light* spot = nullptr;
        Light* point = nullptr;
        int calls = 0;
        size_t meshesSeen = 0;
    };
    // The test expects one call for spot lights and one for point lights. Raising count along with
    // the append is what makes the entry count with its type. The reference from AcquireLightData
    // is this function's own and is released at the end; the test finishes by checking that none
    // is left over.
    void AddLight(void* userData, const CameraCullingParameters&, SceneCullResults& results, VisibleLightList& block,
                  int32_t& count, int32_t type)
    {
        AddedLights& added = *static_cast<AddedLights*>(userData);
        ++added.calls;
        added.meshesSeen = results.visibleByType[kRendererMesh].size();
        LightSharedData* data = (type == kLightSpot ? added.spot : added.point)->AcquireLightData();
        const Rectf rects[2] = {Rectf(0, 0, 1, 1), Rectf()};
        VisibleLightEntry entry;
        FillSpotPointEntry(results, entry, data, Sphere(data->m_LocalToWorld.GetPosition(), data->m_Range), true, 1.0f,
                           rects, 1);
        block.AppendEntry(entry);
        ++count;
        ReleaseSharedRecord(data);
    }

    struct TypeBatches
    {
        int calls = 0;
        int renderers = 0;
        const CameraCullingSnapshot* view = nullptr;
    };
    void CountBatch(void* userData, BaseRenderer** renderers, int count, const CameraRenderParams* params)
    {
        TypeBatches& batches = *static_cast<TypeBatches*>(userData);
        ++batches.calls;
        batches.renderers += renderers != nullptr ? count : 0;
        batches.view = params != nullptr ? params->view : nullptr;
    }
}

// Lights other systems add follow the visible lights of their type and count
// with them; those systems see the filtered renderers; each renderer type
// with visible renderers is handed its batch once, with the view.
TEST_F(SceneCullingTest, AddedLightsJoinTheirTypeAndRendererTypesHearTheirVisibleRenderers)
{
    Light* spot = NewLight(kLightSpot, Vector3f(0, 0, 20), 5.0f);
    Light* point = NewLight(kLightPoint, Vector3f(0, 0, 30), 3.0f);
    AddedLights added;
    // Intensity 0 keeps these two out of the normal gathering, so their entries can come from
    // AddLight alone; otherwise the order check would see them twice.
    added.spot = NewLight(kLightSpot, Vector3f(1, 0, 20), 5.0f, 0, 0.0f);
    added.point = NewLight(kLightPoint, Vector3f(1, 0, 30), 3.0f, 0, 0.0f);
    NewObject("Seen", "MeshRenderer")->QueryTransform()->SetPosition(Vector3f(0, 0, 10));

    TypeBatches batches;
    // Both registrations point at locals of this test, so each is undone below with the same
    // function and pointer before those locals go away.
    GetWillRenderCallbacks(kRendererMesh).Register(&CountBatch, &batches);
    GetLightCullingCallbacks().Register(&AddLight, &added);
    {
        // Lives in an inner scope, because its lists hold light references that must be gone
        // before the reference count is checked at the end.
        SceneCullResults results;
        camera->Cull(results);
        ASSERT_TRUE(results.complete);
        const VisibleLightList& lights = results.visibleLights;
        std::vector<InstanceID> order;
        for (const VisibleLightEntry& e : lights.entries)
            order.push_back(e.lightData->m_OwnerID);
        EXPECT_EQ(order, (std::vector<InstanceID>{spot->GetInstanceID(), added.spot->GetInstanceID(),
                                                  point->GetInstanceID(), added.point->GetInstanceID()}));
        EXPECT_EQ(lights.visibleSpotCount, 2);
        EXPECT_EQ(lights.visiblePointCount, 2);
        EXPECT_EQ(added.calls, 2) << "spot lights, then point lights";
        EXPECT_EQ(added.meshesSeen, 1u) << "the filtering completes before";

        EXPECT_EQ(batches.calls, 0) << "culling hands nothing over";
        CameraRenderParams params;
        params.view = &results.snapshot;
        InvokeRendererTypeCallbacks(results, &params);
        EXPECT_EQ(batches.calls, 1);
        EXPECT_EQ(batches.renderers, 1);
        EXPECT_EQ(batches.view, &results.snapshot);
    }
    GetLightCullingCallbacks().Unregister(&AddLight, &added);
    GetWillRenderCallbacks(kRendererMesh).Unregister(&CountBatch, &batches);
    EXPECT_EQ(added.spot->GetLightData().GetRefCount(), 1) << "every reference the lists took is dropped";
}

// A view from a description: its inverse as world-to-camera, the rotation of
// its angles, the description's planes and range, marked as not a camera.
TEST(CameraCullingSnapshot, FromADescriptionTakesItsTransformAndRange)
{
    CullingViewDescription view;
    view.eulerAngles = Vector3f(0, float(M_PI) / 2.0f, 0);
    const Quaternionf rotation = EulerToQuaternion(view.eulerAngles, kOrderDefault);
    view.viewToWorld.SetTR(Vector3f(1, 2, 3), rotation);
    view.nearPlane = 0.5f;
    view.farPlane = 40.0f;
    view.orthographic = true;
    const CameraCullingSnapshot s = CameraCullingSnapshot::FromProbe(view);
    EXPECT_EQ(s.cameraType, 1);
    EXPECT_TRUE(s.fromProbe);
    EXPECT_TRUE(s.orthographic);
    EXPECT_EQ(s.nearPlane, 0.5f);
    EXPECT_EQ(s.farPlane, 40.0f);
    const Vector3f origin = s.worldToCamera.MultiplyPoint3(Vector3f(1, 2, 3));
    // This point is one unit along +x from the view's position, the direction it faces after the
    // turn, and lands at z = +1: forward is positive z in this space.
    const Vector3f ahead = s.worldToCamera.MultiplyPoint3(Vector3f(2, 2, 3));
    EXPECT_NEAR(Magnitude(origin), 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.z, 1.0f, 1e-5f) << "a quarter turn about y looks along +x";
    EXPECT_NEAR(s.viewDirection.x, 1.0f, 1e-5f);
    // q and -q describe the same rotation, hence the absolute value.
    EXPECT_NEAR(std::fabs(Dot(s.rotation, rotation)), 1.0f, 1e-5f);
}

// In stereo each eye gets the light's rectangle through its own matrix;
// otherwise only the first is set.
TEST_F(SceneCullingTest, StereoLightsGetARectanglePerEye)
{
    camera->SetAspect(1.0f);
    NewLight(kLightPoint, Vector3f(0, 0, 20), 2.0f);
    for (bool stereo : {false, true})
    {
        SceneCullResults results;
        ASSERT_TRUE(camera->FillCullingParameters(results.parameters));
        results.stereo = stereo;
        Matrix4x4f shift;
        shift.SetTranslate(Vector3f(0.2f, 0, 0));
        results.parameters.stereoWorldToClip[0] = results.parameters.cullingWorldToClip;
        // Multiplying on the left applies the shift after projection, to clip coordinates: x
        // becomes x + 0.2 w. Both eye matrices are set even without stereo, and the mono pass has
        // to ignore them.
        results.parameters.stereoWorldToClip[1] = shift * results.parameters.cullingWorldToClip;
        CullLights(results);
        ASSERT_EQ(results.visibleLights.entries.size(), 1u);
        const VisibleLightEntry& e = results.visibleLights.entries[0];
        SCOPED_TRACE(stereo);
        EXPECT_EQ(e.eyeMask, stereo ? 3 : 1);
        if (stereo)
        {
            // Clip x moved by 0.2 w: the viewport rectangle by a tenth.
            EXPECT_NEAR(e.scissorRects[1].x - e.scissorRects[0].x, 0.1f, 1e-3f);
            EXPECT_NEAR(e.scissorRects[1].width, e.scissorRects[0].width, 1e-3f);
        }
        else
        {
            EXPECT_EQ(e.scissorRects[1].width, 0.0f);
        }
    }
}
}
