/*
 * Tests a skinned mesh renderer from its inputs (mesh, bones, blend weights, quality) to what it
 * hands on: vertex buffers, render nodes, bounds, stored bytes and animation curves. Tests of the
 * drawn result install a scoped device, add a render node, read the skinned buffer back as floats
 * and compare it with positions worked out by hand. Cache tests drive the renderer manager
 * instead, either directly or through a simulated camera preparation. The managers in slots, the
 * texture streaming manager and the animation module are shared by the whole process, so a test
 * that replaces one puts the previous state back at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Mesh/Tests/SkinningTestSupport.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace SkinnedMeshRendererTestsFile
{

namespace
{
// Collects the game objects a test makes so that TearDown can destroy them; meshes go through Keep
// of the base class instead. Textures, materials and components created without a game object
// belong to neither and are destroyed by the test itself.
class SkinnedMeshRendererTest : public MeshKeepingTest
{
protected:
    void TearDown() override
    {
        // The renderers still refer to the meshes handed to Keep, so they are destroyed before the
        // base class tears down.
        DestroyRendererObjects(objects);
        MeshKeepingTest::TearDown();
    }
    GameObject* Make(const char* name, const std::vector<const RuntimeTypeRecord*>& types)
    {
        // Recording the object here is what gets it destroyed. A test that needs an object gone
        // earlier calls MakeRendererObject itself and keeps its own list.
        objects.push_back(MakeRendererObject(name, types));
        return objects.back();
    }
    // The mesh may be null, which several tests use for a renderer with nothing to draw. Callers
    // add bones, quality and weights afterwards, as the mesh alone settles none of them.
    SkinnedMeshRenderer* MakeRenderer(Mesh* mesh)
    {
        SkinnedMeshRenderer* r = Get<SkinnedMeshRenderer>(Make("skinned", {SkinnedMeshRenderer::GetTypeStatic()}));
        r->SetMesh(mesh);
        return r;
    }
    Transform* MakeBone(const Vector3f& position, Transform* parent)
    {
        // An empty type list still gives an object with a Transform, and that is all a bone needs.
        Transform* t = Make("bone", {})->QueryTransform();
        if (parent != nullptr)
            t->SetParent(parent);
        // The position is in world space and is set once the parent is in place. A bone made at x
        // = 5 under a parent at x = 4 thus ends at world x = 5, one unit from its parent.
        t->SetPosition(position);
        return t;
    }
    // A mesh with n blend-shape channels of one frame each.
    Mesh* ShapedMesh(int channels, float fullWeight = 100)
    {
        Mesh* mesh = Keep(NewMeshWith({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2}));
        // Channel c moves vertex c % 3 by one unit along z at fullWeight, so channel 3 moves
        // vertex 0 again. With the default of 100, a weight of 50 on channel 0 lifts vertex 0 to z
        // = 0.5.
        for (int c = 0; c < channels; ++c)
            AddBlendChannel(*mesh, {{fullWeight, {uint32_t(c % 3)}, Vector3f(0, 0, 1)}});
        return mesh;
    }
    std::vector<GameObject*> objects;
};

// Holds what AddAsRenderNode needs as its arguments. The members point at one another: linear is
// built on pool, scratch holds the address of linear, and args that of scratch. They are
// constructed in the order declared, so that order must stay, and a copied holder would still
// point into the first one.
struct RenderNodeScratchHolder
{
    RenderNodeScratchHolder() : pool("SkinnedTestNodes", kMemTempJobAlloc), linear(pool), scratch{nullptr, 0, 0, &linear}
    {
        args.scratch = &scratch;
    }
    PageAllocator pool;
    LinearPageAllocator linear;
    RenderNodeScratch scratch;
    RenderNodeArgs args;
};

// A three-vertex strip along x driven by two bones at x = 0 and x = 1.
SkinMeshSpec TwoBoneStrip()
{
    SkinMeshSpec spec;
    spec.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    spec.normals = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    // Influence takes a weight and then a bone index. Vertex 0 follows bone 0 entirely, while
    // vertices 1 and 2 follow bone 1, so turning bone 1 bends the strip at x = 1.
    spec.weights = {Influence(1, 0), Influence(1, 1), Influence(1, 1)};
    spec.bindPoseCount = 2;
    spec.indices = {0, 1, 2};
    return spec;
}

// A renderer as older files stored it.
struct OldRenderer
{
    PPtr<Mesh> lodMesh;
    // The old data goes under the present class name, so reading it back exercises the renderer's
    // handling of an old field and not of an unknown type.
    static const char* GetTypeString() { return "SkinnedMeshRenderer"; }
    // One template serves both building the type tree and writing the bytes, which keeps the two
    // in step.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lodMesh, "m_LodMesh");
    }
};

// Puts a fresh manager of the type in its slot for one test.
template<class T>
class ScopedManager
{
public:
    // The previous manager is read in the initialiser list, before the body overwrites the slot.
    // It may be null, in which case null is put back.
    explicit ScopedManager(int slot) : m_Slot(slot), m_Previous(GetManagerFromSlotOrNull(slot))
    {
        manager = CreateObjectOfType<T>(kMemManager);
        SetManagerInSlot(slot, manager);
    }
    ~ScopedManager()
    {
        // The slot gets its previous manager back before this one is destroyed, so it does not
        // point at a dead object in between.
        SetManagerInSlot(m_Slot, m_Previous);
        DestroySingleObject(manager);
    }
    // Owned by this scope; a pointer copied from here must not outlive it.
    T* manager;

private:
    int m_Slot;
    Object* m_Previous;
};

// Copies the bytes the test device keeps for a buffer. The buffer must not be null and must hold
// nothing but 32-bit floats; a remainder of fewer than four bytes would be dropped by the
// division.
std::vector<float> Floats(const GfxBuffer* buffer)
{
    std::vector<float> out(buffer->bytes.size() / 4);
    std::memcpy(out.data(), buffer->bytes.data(), out.size() * 4);
    return out;
}
}

// Each case puts one renderer into the scene, lets the streaming manager update, and follows the
// renderer's index to its record and from there to its texture entries.
TEST_F(SkinnedMeshRendererTest, InTheSceneItNamesItsMeshsStreamedTexturesWithTheirDensities)
{
    // Remembered so that the end of the test destroys the streaming manager only if there was none
    // before.
    const bool hadManager = GetTextureStreamingManagerPtr() != nullptr;
    CreateTextureStreamingManager();
    TextureStreamingManager& streaming = GetTextureStreamingManager();
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(64, 64, 4, kTextureCreateMipChain, 1, -1));
    texture->SetStreamingMipmaps(true, 0);
    // Activation registers the textures that exist; an active manager hears
    // of new ones as they upload.
    streaming.SetMemoryBudget(512.0f);
    streaming.SetActive(true);
    streaming.AddTexture(*texture);
    // An index of -1 means unregistered. The entries checked below name the texture by this index,
    // so it has to be valid first.
    ASSERT_NE(texture->GetStreamingIndex(), -1);
    // Builds a triangle whose metric is set by hand, so the expected density does not depend on
    // its geometry. The six values are two components for each of three vertices; without them the
    // mesh has no texture coordinates and should give no entries.
    auto uvMesh = [this](float metric, bool uvs) {
        Mesh* mesh = Keep(NewMeshWith({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {0, 1, 2}));
        const float values[6] = {0, 0, 1, 0, 1, 1};
        if (uvs)
        {
            EXPECT_TRUE(mesh->SetUVs(0, values, 2, 3));
        }
        mesh->SetMeshMetric(0, metric);
        return mesh;
    };
    Mesh* shared = uvMesh(2.0f, true);
    Mesh* filtered = uvMesh(3.0f, true);
    Mesh* bare = uvMesh(2.0f, false);
    Material* material = CreateObjectOfType<Material>();
    VezozTexEnv& env = material->GetSavedProperties().GetTexEnv(GetPropertyNameId("_MainTex"));
    env.m_Texture.SetInstanceID(texture->GetInstanceID());
    // Tiling enters the density as a divisor. A metric of 2 with a transform scale of 2 x 3 x 4 =
    // 24 gives 2 x 24 / 2 = 24, and a metric of 3 gives 36.
    env.m_Scale = Vector2f(2.0f, 1.0f);

    struct Case
    {
        const char* what;
        Mesh* shared;
        Mesh* filter; // a mesh filter beside the renderer, with this mesh
        bool withFilter;
        uint32_t entries;
        float density; // metric x scale 2 x 3 x 4 over two tiles
    };
    const Case cases[] = {
        {"the shared mesh", shared, nullptr, false, 1, 24.0f},
        {"a mesh filter's mesh first", shared, filtered, true, 1, 36.0f},
        {"an empty mesh filter leaves the shared mesh", shared, nullptr, true, 1, 24.0f},
        {"no texture coordinates, no entries", bare, nullptr, false, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        std::vector<const RuntimeTypeRecord*> types;
        if (c.withFilter)
            types.push_back(MeshFilter::GetTypeStatic());
        types.push_back(SkinnedMeshRenderer::GetTypeStatic());
        // Kept out of the fixture's list because the object has to be gone by the end of its case.
        // Only then can the renderer list be expected to be empty, and the next case starts with
        // its own renderer alone.
        std::vector<GameObject*> own = {MakeRendererObject("skinned", types)};
        // Three different factors, so leaving one axis out of the product would change the
        // density.
        own[0]->QueryComponent<Transform>()->SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
        if (c.withFilter)
            Get<MeshFilter>(own[0])->SetSharedMesh(c.filter);
        SkinnedMeshRenderer* r = Get<SkinnedMeshRenderer>(own[0]);
        r->SetMesh(c.shared);
        r->SetMaterial(material->GetInstanceID(), 0);
        ASSERT_NE(r->m_StreamingRendererIndex, -1) << c.what << ": entering the scene registers it";
        streaming.Update();
        // The records are read only after the job has been waited for, so the test does not look
        // at data still being written.
        streaming.WaitForJob();
        const TextureStreamingData& data = streaming.GetData();
        // A record names a run in the shared entries array: Count() entries starting at
        // firstEntry.
        const StreamingRendererRecord& record = data.renderers[(size_t)r->m_StreamingRendererIndex];
        ASSERT_EQ(record.Count(), c.entries) << c.what;
        for (uint32_t i = 0; i < record.Count(); ++i)
        {
            const StreamingTextureEntry& e = data.entries[(size_t)record.firstEntry + i];
            EXPECT_EQ(e.textureIndex, texture->GetStreamingIndex()) << c.what;
            EXPECT_FLOAT_EQ(e.uvDensity, c.density) << c.what;
        }
        DestroyRendererObjects(own);
        EXPECT_TRUE(streaming.GetData().renderers.empty()) << c.what << ": leaving the scene unregisters it";
    }
    // The renderers using them are gone by now. The material goes before the texture it refers to.
    DestroySingleObject(material);
    DestroySingleObject(texture);
    if (!hadManager)
        DestroyTextureStreamingManager();
}

// Writes go through a bounds check against the mesh's channel count, not against the weights
// stored so far, and a refused write is seen in the captured log.
TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelCountAndRefuseOtherIndices)
{
    RendererLogCapture log;
    SkinnedMeshRenderer* r = MakeRenderer(ShapedMesh(5));
    // One write to channel 2 of 5 fills the list to five weights, the other four being zero.
    r->SetBlendShapeWeight(2, 30);
    EXPECT_EQ(std::vector<float>(r->GetBlendShapeWeights().begin(), r->GetBlendShapeWeights().end()),
              (std::vector<float>{0, 0, 30, 0, 0}));
    // Index 5 is the first one past the end. The largest unsigned value is refused the same way
    // and appears in the log as -1.
    r->SetBlendShapeWeight(5, 1);
    r->SetBlendShapeWeight(uint32_t(-1), 1);
    EXPECT_EQ(log.Count("Array index (5) is out of bounds (size=5)"), 1);
    EXPECT_EQ(log.Count("Array index (-1) is out of bounds (size=5)"), 1);
    EXPECT_EQ(r->GetBlendShapeWeights().size(), 5u);
    EXPECT_EQ(r->GetBlendShapeWeight(2), 30.0f);
    // Reading past the end gives 0, so a reader need not know the channel count.
    EXPECT_EQ(r->GetBlendShapeWeight(7), 0.0f);
    // Without a mesh the channel count is 0, so even index 0 is refused.
    MakeRenderer(nullptr)->SetBlendShapeWeight(0, 1);
    EXPECT_EQ(log.Count("Array index (0) is out of bounds (size=0)"), 1);
}

// The count is an upper end and not a tally: it is one more than the index of the last channel
// whose weight matters.
TEST_F(SkinnedMeshRendererTest, ActiveBlendShapeCountEndsAtTheLastNonZeroWeightUnlessAFrameIsNegative)
{
    struct Case
    {
        int channels;
        float fullWeight;
        std::vector<float> weights;
        int32_t expected;
    };
    // In the first row the last non-zero weight is at index 1, giving 2. A negative frame weight
    // makes all four channels count. 0.00005 is small enough to pass for zero. In the fourth row
    // the 7s lie past the mesh's two channels and are not set, leaving 0.
    const Case cases[] = {
        {4, 100, {0, 0.5f, 0, 0}, 2},
        {4, -100, {0, 0.5f, 0, 0}, 4},
        {4, 100, {0, 0.00005f, 0, 0}, 0},
        {2, 100, {0, 0, 7, 7}, 0},
        {2, 100, {}, 0},
    };
    for (const Case& c : cases)
    {
        SkinnedMeshRenderer* r = MakeRenderer(ShapedMesh(c.channels, c.fullWeight));
        // Stops at the channel count as well, so no refused write disturbs the result.
        for (size_t i = 0; i < c.weights.size() && int(i) < c.channels; ++i)
            r->SetBlendShapeWeight(uint32_t(i), c.weights[i]);
        EXPECT_EQ(r->GetActiveBlendShapeCount(), c.expected) << c.channels << " " << c.fullWeight;
    }
}

// Separates the three sources of the number: the renderer's own quality, the quality level in use,
// and the influences stored in the mesh.
TEST_F(SkinnedMeshRendererTest, BonesPerVertexFollowTheQualityOnlyWhenAsked)
{
    ScopedManager<QualitySettings> scoped(kQualitySettingsSlot);
    QualitySettings* quality = scoped.manager;
    quality->GetQualitySettingsList().push_back(QualitySettings::MakeDefaultLevel(0));
    // A level of 1 differs from the mesh's four influences, so the result shows which of the two
    // was used.
    quality->GetQualitySettingsList().back().blendWeights = 1;
    quality->SetCurrentIndexValue(0);
    Mesh* mesh = Keep(NewSkinMesh(TwoBoneStrip()));
    SkinnedMeshRenderer* r = MakeRenderer(mesh);
    struct Case
    {
        int32_t quality;
        bool useSettings;
        int32_t expected;
    };
    // A quality of 1 or 2 on the renderer decides by itself, whatever the flag says. With 0 the
    // flag matters: asked to use the settings, the answer is the level's 1, otherwise the mesh's
    // 4.
    for (const Case& c : {Case{2, true, 2}, Case{2, false, 2}, Case{0, false, 4}, Case{0, true, 1}, Case{1, false, 1}})
    {
        r->SetQuality(c.quality);
        EXPECT_EQ(r->GetBonesPerVertex(c.useSettings), c.expected) << c.quality << c.useSettings;
    }
    EXPECT_EQ(MakeRenderer(ShapedMesh(1))->GetBonesPerVertex(false), 0) << "no bone indices, no skinning";
}

// Both refusals must come before any skinning work, which the missing vertex buffer at the end
// shows for the mesh without submeshes.
TEST_F(SkinnedMeshRendererTest, WithoutAMeshOrSubMeshesNoNodeIsAdded)
{
    ScopedSkinDevice scoped;
    RenderNodeScratchHolder holder;
    RenderNode node;
    // 0xFFFFFFFF is the answer when no node was added; the tests that do get a node expect 0. A
    // refused node holds nothing to release, so none of these calls is followed by
    // ReleaseRenderNode.
    EXPECT_EQ(MakeRenderer(nullptr)->AddAsRenderNode(&node, holder.args), 0xFFFFFFFFu);
    Mesh* empty = Keep(NewSkinMesh(TwoBoneStrip()));
    // The mesh keeps its vertices, weights and bones, so having no submesh is the one reason left
    // for a refusal.
    empty->SetSubMeshCount(0, false);
    SkinnedMeshRenderer* r = MakeRenderer(empty);
    EXPECT_EQ(r->AddAsRenderNode(&node, holder.args), 0xFFFFFFFFu);
    EXPECT_EQ(r->GetSkinnedVertexBuffer(), nullptr);
}

// Runs the whole path on the CPU: bind pose, bone transform, weighting, upload, and the node that
// draws the outcome.
TEST_F(SkinnedMeshRendererTest, BonesBendTheMeshIntoItsOwnBufferWhichTheNodeDraws)
{
    ScopedSkinDevice scoped;
    Mesh* mesh = Keep(NewSkinMesh(TwoBoneStrip()));
    Transform* b0 = MakeBone(Vector3f(0, 0, 0), nullptr);
    Transform* b1 = MakeBone(Vector3f(1, 0, 0), b0);
    // Bind poses: world to each bone's rest frame.
    Matrix4x4f poses[2];
    // Bone 1 rests at x = 1, so its bind pose shifts vertices by -1 into its own frame. Bone 0
    // rests at the origin and keeps the default identity matrix.
    poses[1].SetTranslate(Vector3f(-1, 0, 0));
    mesh->SetBindPoses(poses, 2);
    SkinnedMeshRenderer* r = MakeRenderer(mesh);
    const InstanceID bones[2] = {b0->GetInstanceID(), b1->GetInstanceID()};
    r->SetBones(bones, 2);
    // Turn the second bone 90 degrees about z: x beyond 1 goes up.
    b1->SetRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));

    RenderNodeScratchHolder holder;
    RenderNode node;
    ASSERT_EQ(r->AddAsRenderNode(&node, holder.args), 0u);
    GfxBuffer* skinned = r->GetSkinnedVertexBuffer();
    ASSERT_NE(skinned, nullptr);
    const std::vector<float> v = Floats(skinned);
    // Three vertices of six floats, three for the position and three for the normal.
    ASSERT_EQ(v.size(), 18u);
    // Vertex 2 at x = 2 lies at x = 1 in the bone's frame, turns to (0, 1, 0) and moves back out
    // to (1, 1, 0). Vertex 1 sits on the joint and stays put, but its normal turns from +y to -x
    // along with that of vertex 2. Vertex 0 follows the unmoved bone and is unchanged.
    const float expected[18] = {0, 0, 0, 0, 1, 0, 1, 0, 0, -1, 0, 0, 1, 1, 0, -1, 0, 0};
    for (int i = 0; i < 18; ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-5f) << i;
    // The node draws the mesh's own index and submesh data with the skinned buffer put in place of
    // its vertex buffer. This is looked at before the node is released.
    const MeshRenderData* data = static_cast<const MeshRenderData*>(node.perTypeData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->replacementVertexBuffer, skinned);
    EXPECT_NE(node.rendererData.flags & kRendererSkinnedMotionVectors, 0u);
    EXPECT_EQ(node.drawRunCallback, nullptr) << "drawn one at a time";
    ReleaseRenderNode(node);

    // Bone indices beyond the bind poses: logged, not skinned, no node.
    RendererLogCapture log;
    // Three bind poses allow the indices 0 to 2, so 3 is the first one past them.
    Mesh* bad = Keep(NewSkinMesh({{Vector3f(0, 0, 0)}, {}, {}, {Influence(1, 3)}, 3, {0, 0, 0}}));
    SkinnedMeshRenderer* badRenderer = MakeRenderer(bad);
    badRenderer->SetBones(bones, 2);
    EXPECT_EQ(badRenderer->AddAsRenderNode(&node, holder.args), 0xFFFFFFFFu);
    EXPECT_EQ(log.Count("Bone weights do not match bones."), 1);
    EXPECT_EQ(SkinnedMeshRenderer::PrepareSkinForCaller(*badRenderer, Matrix4x4f()), nullptr) << "nor for other callers";
    // The count runs on from the refusal above: each of the two entry points logs once.
    EXPECT_EQ(log.Count("Bone weights do not match bones."), 2);
}

// Covers the ways a vertex gets to the buffer here: skinned with fewer influences than stored,
// copied as it is, and blended without bones.
TEST_F(SkinnedMeshRendererTest, TwoBoneQualityRenormalisesAndUnbonedMeshesCopyOrBlend)
{
    ScopedSkinDevice scoped;
    // Vertex 0 with weights (0.6, 0.2, 0.2, 0) on bones 0, 1, 2.
    SkinMeshSpec spec;
    spec.positions = {Vector3f(0, 0, 0)};
    spec.weights = {Influence(0.6f, 0, 0.2f, 1, 0.2f, 2)};
    spec.bindPoseCount = 3;
    spec.indices = {0, 0, 0};
    Mesh* mesh = Keep(NewSkinMesh(spec));
    // The vertex is at the origin and the bind poses are identity, so a bone moves it to the
    // bone's own position. The result is then the weighted mean of the bone positions used.
    const InstanceID bones[3] = {MakeBone(Vector3f(0, 0, 0), nullptr)->GetInstanceID(),
                                 MakeBone(Vector3f(4, 0, 0), nullptr)->GetInstanceID(),
                                 MakeBone(Vector3f(0, 8, 0), nullptr)->GetInstanceID()};
    SkinnedMeshRenderer* r = MakeRenderer(mesh);
    r->SetBones(bones, 3);
    // With two influences kept, 0.6 and 0.2 are divided by their sum of 0.8 to give 0.75 and 0.25.
    // Without that division x would be 0.8, and with the third bone included y would be 1.6.
    r->SetQuality(2);
    RenderNodeScratchHolder holder;
    RenderNode node;
    ASSERT_EQ(r->AddAsRenderNode(&node, holder.args), 0u);
    std::vector<float> v = Floats(r->GetSkinnedVertexBuffer());
    EXPECT_NEAR(v[0], 1.0f, 1e-5f) << "0.75 x 0 + 0.25 x 4";
    EXPECT_NEAR(v[1], 0.0f, 1e-5f) << "the third bone is left out";
    ReleaseRenderNode(node);

    // No bones and no active shapes: the vertices as they are; with
    // shapes: blended.
    Mesh* plain = ShapedMesh(1);
    SkinnedMeshRenderer* copy = MakeRenderer(plain);
    ASSERT_EQ(copy->AddAsRenderNode(&node, holder.args), 0u);
    EXPECT_EQ(Floats(copy->GetSkinnedVertexBuffer()), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    ReleaseRenderNode(node);
    copy->SetBlendShapeWeight(0, 50);
    // The renderer has been drawn once already, so it is announced as visible again before the
    // second add, which has to skin with the new weight.
    copy->BecameVisible();
    ASSERT_EQ(copy->AddAsRenderNode(&node, holder.args), 0u);
    // Half of the full weight moves vertex 0 by half of its one-unit offset; the vertices outside
    // the shape stay the same.
    EXPECT_EQ(Floats(copy->GetSkinnedVertexBuffer()), (std::vector<float>{0, 0, 0.5f, 1, 0, 0, 0, 1, 0}));
    ReleaseRenderNode(node);
}

// The vertex layout is built by hand, because the weights and indices must be stored as three
// components each and not four.
TEST_F(SkinnedMeshRendererTest, ThreeInfluencesPerVertexSkinWithFourTheLastWeightZero)
{
    ScopedSkinDevice scoped;
    Mesh* mesh = Keep(NewMeshWith({Vector3f(0, 0, 0)}, {0, 0, 0}));
    VertexChannelFormats formats = kDefaultChannelFormats;
    formats.channels[kVertexChannelBlendWeights] = {kVertexFormatFloat32, 3};
    formats.channels[kVertexChannelBlendIndices] = {kVertexFormatSInt32, 3};
    mesh->ResizeVerticesWithFormats(
        1, (1u << kVertexChannelPosition) | (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices), 0, formats);
    // Taken after the resize, since that is what lays out the streams and offsets used below.
    VertexData& vd = mesh->GetGeometryForWriting().vertexData;
    const float weights[3] = {0.5f, 0.25f, 0.25f};
    const int32_t indices[3] = {0, 1, 2};
    for (uint32_t channel : {uint32_t(kVertexChannelBlendWeights), uint32_t(kVertexChannelBlendIndices)})
    {
        // The data is written in place: stream offset plus channel offset is where vertex 0
        // begins. With one vertex no stride is needed, and 12 bytes are three floats or three
        // 32-bit integers.
        const ChannelInfo& c = vd.GetChannel(channel);
        std::memcpy(vd.GetDataPtr() + vd.GetStream(c.stream).offset + c.offset,
                    channel == kVertexChannelBlendWeights ? static_cast<const void*>(weights) : indices, 12);
    }
    Matrix4x4f poses[3];
    mesh->SetBindPoses(poses, 3);
    const InstanceID bones[3] = {MakeBone(Vector3f(4, 0, 0), nullptr)->GetInstanceID(),
                                 MakeBone(Vector3f(0, 8, 0), nullptr)->GetInstanceID(),
                                 MakeBone(Vector3f(0, 0, 16), nullptr)->GetInstanceID()};
    SkinnedMeshRenderer* r = MakeRenderer(mesh);
    r->SetBones(bones, 3);
    EXPECT_EQ(r->GetBonesPerVertex(false), 3);
    RenderNodeScratchHolder holder;
    RenderNode node;
    ASSERT_EQ(r->AddAsRenderNode(&node, holder.args), 0u);
    // 0.5 x 4, 0.25 x 8 and 0.25 x 16. These are exact in binary, hence the plain comparison, and
    // a stray fourth weight would show up in one of the sums.
    EXPECT_EQ(Floats(r->GetSkinnedVertexBuffer()), (std::vector<float>{2, 2, 4}));
    ReleaseRenderNode(node);
}

// Draws one renderer twice with the same weight of -50, changing nothing but the player setting in
// between.
TEST_F(SkinnedMeshRendererTest, NegativeWeightsApplyUnclampedOnlyWithoutTheLegacyClamp)
{
    ScopedSkinDevice scoped;
    ScopedManager<PlayerSettings> scopedSettings(kPlayerSettingsSlot);
    PlayerSettings* settings = scopedSettings.manager;
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr();
    ASSERT_NE(manager, nullptr);
    SkinnedMeshRenderer* r = MakeRenderer(ShapedMesh(1));
    r->SetBlendShapeWeight(0, -50);
    RenderNodeScratchHolder holder;
    for (bool clamp : {true, false})
    {
        settings->legacyClampBlendShapeWeights = clamp;
        // The setting is written before UpdateAll, so both the manager's update and the skinning
        // after it see the new value.
        manager->UpdateAll();
        RenderNode node;
        r->BecameVisible();
        ASSERT_EQ(r->AddAsRenderNode(&node, holder.args), 0u);
        // Element 2 is the z of vertex 0. Unclamped, -50 of 100 moves it by -0.5; clamped, the
        // weight becomes 0 and the vertex stays where it was.
        EXPECT_EQ(Floats(r->GetSkinnedVertexBuffer())[2], clamp ? 0.0f : -0.5f) << clamp;
        ReleaseRenderNode(node);
    }
}

// The skinned vertex buffer's description by mode and device: transform
// feedback writes usage 3; compute and device blend shapes write compute
// buffers where the device has them; CPU-written buffers stream on OpenGL ES
// when the device asks.
TEST(SkinnedVertexBufferDescTest, FollowsTheModeAndTheDevice)
{
    const uint32_t tf = kSkinnedBufferTransformFeedback, compute = kSkinnedBufferCompute, shapes = kSkinnedBufferBlendShapesOnGPU;
    // The id passed in comes back only where a compute buffer is made: 7 stays 7 when the device
    // can write vertex buffers from compute, and becomes 0 when it cannot. Transform feedback
    // takes precedence over streaming, as the row asking for both gives usage 3. Streaming has no
    // effect on Metal, where usage stays 1.
    const struct
    {
        uint32_t mode;
        bool computeWritable, streaming;
        GfxDeviceRenderer renderer;
        uint32_t bufferID;
        // The 8 in the target stands in exactly the rows whose mode includes blend shapes on the
        // device, whichever way the rest of the buffer is written.
        uint32_t target, usage, expectedID;
    } cases[] = {
        {0, false, false, kGfxRendererMetal, 0, 1, 1, 0},
        {0, true, true, kGfxRendererOpenGLES3x, 5, 1, 2, 0},
        {0, false, true, kGfxRendererOpenGLES20, 0, 1, 2, 0},
        {0, false, true, kGfxRendererMetal, 0, 1, 1, 0},
        {tf, false, true, kGfxRendererOpenGLES3x, 5, 1, 3, 0},
        {compute, true, false, kGfxRendererMetal, 7, 17, 0, 7},
        {compute, false, false, kGfxRendererMetal, 7, 1, 1, 0},
        {shapes, true, false, kGfxRendererMetal, 0, 17 | 8, 0, 0},
        {compute | shapes, true, false, kGfxRendererMetal, 9, 17 | 8, 0, 9},
        {tf | shapes, false, false, kGfxRendererOpenGLES3x, 0, 1 | 8, 3, 0},
    };
    for (const auto& c : cases)
    {
        // Fresh caps for each row, so a capability set for one does not carry over.
        GraphicsCaps caps;
        caps.hasComputeWritableVertexBuffers = c.computeWritable;
        caps.usesStreamingSkinnedBuffers = c.streaming;
        // Three vertices of 40 bytes, which is where the size of 120 comes from.
        const GfxBufferDesc desc = SkinnedVertexBufferDesc(c.mode, 3, 40, caps, c.renderer, c.bufferID);
        const std::string what = "mode " + std::to_string(c.mode) + " renderer " + std::to_string(int(c.renderer));
        EXPECT_EQ(desc.size, 120u) << what;
        EXPECT_EQ(desc.stride, 40u) << what;
        EXPECT_EQ(desc.target, c.target) << what;
        EXPECT_EQ(desc.usage, c.usage) << what;
        EXPECT_EQ(desc.bufferID, c.expectedID) << what;
    }
}

// Switching between CPU and GPU writing remakes the buffer, and a compute
// buffer gets an id of its own that survives remaking.
TEST_F(SkinnedMeshRendererTest, SwitchingBetweenCPUAndGPUWritingRemakesTheBuffer)
{
    ScopedSkinDevice scoped;
    ScopedSkinningCaps caps(kGPUSkinningAvailable | kGPUSkinningCompute, true);
    SkinnedMeshRenderer* r = MakeRenderer(ShapedMesh(1));
    r->EnsureSkinnedVertexBuffer(0);
    GfxBuffer* cpu = r->GetSkinnedVertexBuffer();
    ASSERT_NE(cpu, nullptr);
    // Counted from here on, so buffers made during setup do not matter.
    const int32_t created = scoped.device.created;

    r->EnsureSkinnedVertexBuffer(kSkinnedBufferCompute);
    GfxBuffer* gpu = r->GetSkinnedVertexBuffer();
    ASSERT_NE(gpu, nullptr);
    // The old pointer can still be read because the test device marks a buffer as deleted and
    // keeps its record.
    EXPECT_TRUE(cpu->deleted);
    EXPECT_EQ(scoped.device.created, created + 1);
    EXPECT_EQ(gpu->desc.target, kGfxBufferTargetComputeVertex);
    EXPECT_NE(gpu->desc.bufferID, 0u);
    const uint32_t id = gpu->desc.bufferID;
    // Asking again for the same mode must change nothing: same id, no further buffer created.
    r->EnsureSkinnedVertexBuffer(kSkinnedBufferCompute);
    EXPECT_EQ(r->GetSkinnedVertexBuffer()->desc.bufferID, id);
    EXPECT_EQ(scoped.device.created, created + 1);

    // The extra target bit changes the description, which forces a second remake while still
    // writing from compute.
    r->EnsureSkinnedVertexBuffer(kSkinnedBufferCompute | kSkinnedBufferBlendShapesOnGPU);
    EXPECT_EQ(r->GetSkinnedVertexBuffer()->desc.target, kGfxBufferTargetComputeVertex | kGfxBufferTargetBlendShapesBit);
    EXPECT_EQ(r->GetSkinnedVertexBuffer()->desc.bufferID, id) << "a remade compute buffer keeps its id";

    r->EnsureSkinnedVertexBuffer(0);
    EXPECT_EQ(r->GetSkinnedVertexBuffer()->desc.target, uint32_t(kGfxBufferTargetVertex));
    EXPECT_EQ(r->GetSkinnedVertexBuffer()->desc.bufferID, 0u);
    // Three remakes after the first buffer: to compute, with the blend shape bit, and back to the
    // CPU. The repeated compute request added none.
    EXPECT_EQ(scoped.device.created, created + 3);
}

// The frame index decides whether a call is a new frame. A new index stores the given matrix as
// the previous one and swaps the buffers; a repeated index must do neither.
TEST_F(SkinnedMeshRendererTest, ThePreviousFrameRollsOverOncePerFrameIndex)
{
    ScopedSkinDevice scoped;
    SkinnedMeshRenderer* r = MakeRenderer(ShapedMesh(1));
    RenderNodeScratchHolder holder;
    RenderNode node;
    ASSERT_EQ(r->AddAsRenderNode(&node, holder.args), 0u);
    ReleaseRenderNode(node);
    GfxBuffer* first = r->GetSkinnedVertexBuffer();
    Matrix4x4f a, b;
    a.SetTranslate(Vector3f(1, 0, 0));
    b.SetTranslate(Vector3f(2, 0, 0));
    // The renderer was last seen at frame 3, which makes 4 a new frame for the call below.
    r->SetTransformFrameIndex(3);
    SkinnedMeshRendererManager::UpdatePreviousFrame(*r, 4, a);
    EXPECT_EQ(r->GetPreviousSkinnedVertexBuffer(), first);
    EXPECT_EQ(r->GetRendererData().previousLocalToWorld, a);
    // Same index with another matrix: a second swap would move first back to being the current
    // buffer, and b would replace a.
    SkinnedMeshRendererManager::UpdatePreviousFrame(*r, 4, b);
    EXPECT_EQ(r->GetPreviousSkinnedVertexBuffer(), first) << "swapped once";
    EXPECT_EQ(r->GetRendererData().previousLocalToWorld, a);

    // No motion vectors wanted: the buffers stay where they are.
    r->SetSkinnedMotionVectors(false);
    // Index 5 is new again, so the matrix does roll over to b. Only the buffer swap depends on
    // motion vectors.
    SkinnedMeshRendererManager::UpdatePreviousFrame(*r, 5, b);
    EXPECT_EQ(r->GetPreviousSkinnedVertexBuffer(), first);
    EXPECT_EQ(r->GetRendererData().previousLocalToWorld, b);
}

// Compares pointers and the device's deleted flag to tell a kept buffer from a remade one.
TEST_F(SkinnedMeshRendererTest, TheSkinnedBufferIsRemadeOnlyWhenItsDescriptionChanges)
{
    ScopedSkinDevice scoped;
    Mesh* mesh = ShapedMesh(1);
    SkinnedMeshRenderer* r = MakeRenderer(mesh);
    r->EnsureSkinnedVertexBuffer();
    GfxBuffer* first = r->GetSkinnedVertexBuffer();
    ASSERT_NE(first, nullptr);
    // Three vertices holding just a position of 12 bytes each.
    EXPECT_EQ(first->desc.size, 36u);
    EXPECT_EQ(first->desc.stride, 12u);
    r->EnsureSkinnedVertexBuffer();
    EXPECT_EQ(r->GetSkinnedVertexBuffer(), first);
    EXPECT_FALSE(first->deleted);
    const Vector3f more[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    // A fourth vertex raises the size from 36 to 48 bytes, so the existing buffer no longer fits
    // its description.
    mesh->SetVertices(more, 4);
    r->EnsureSkinnedVertexBuffer();
    EXPECT_TRUE(first->deleted);
    ASSERT_NE(r->GetSkinnedVertexBuffer(), first);
    EXPECT_EQ(r->GetSkinnedVertexBuffer()->desc.size, 48u);
}

// Each reason for being active is switched on with the others off, so that it is shown to be
// enough by itself.
TEST_F(SkinnedMeshRendererTest, TheManagerTracksVisibleOffscreenAndRootBoneRenderersAsActive)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManagerPtr();
    ASSERT_NE(manager, nullptr);
    SkinnedMeshRenderer* r = MakeRenderer(ShapedMesh(1));
    const int32_t index = r->GetManagerIndex();
    ASSERT_NE(index, -1) << "in the scene, registered";
    // A newly registered renderer waits for its cache to be built but is not yet active, as
    // nothing asks for it.
    EXPECT_TRUE(manager->NeedsRebuild(index));
    EXPECT_FALSE(manager->IsActive(index));
    manager->SetVisible(*r, true);
    EXPECT_TRUE(manager->IsActive(index));
    manager->SetVisible(*r, false);
    r->SetUpdateWhenOffscreen(true);
    EXPECT_TRUE(manager->IsActive(index));
    r->SetUpdateWhenOffscreen(false);
    EXPECT_FALSE(manager->IsActive(index));
    // Any root bone will do, even the renderer's own transform. UpdateActive then has the manager
    // look at its reasons again.
    r->SetRootBone(r->GetGameObject().QueryTransform()->GetInstanceID());
    manager->UpdateActive(*r);
    EXPECT_TRUE(manager->IsActive(index));
    // Compared as a difference, so other active renderers would not upset the test.
    const int32_t active = manager->GetActiveCount();
    // Deactivating takes the renderer out of the scene: its index returns to -1 and its place in
    // the active count is given up.
    r->GetGameObject().Deactivate(0);
    EXPECT_EQ(r->GetManagerIndex(), -1);
    EXPECT_EQ(manager->GetActiveCount(), active - 1) << "freed with its bits";
}

// Tells two boxes apart: the stored one, computed once from the bones and then kept, and the world
// one, derived again at each refresh.
TEST_F(SkinnedMeshRendererTest, BoundsComeFromTheBonesOnceAndFollowTheRootEveryFrame)
{
    Mesh* mesh = Keep(NewSkinMesh(TwoBoneStrip()));
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(-1, 0, 0));
    mesh->SetBindPoses(poses, 2);
    Transform* b0 = MakeBone(Vector3f(0, 0, 0), nullptr);
    Transform* b1 = MakeBone(Vector3f(1, 0, 0), b0);
    SkinnedMeshRenderer* r = MakeRenderer(mesh);
    const InstanceID bones[2] = {b0->GetInstanceID(), b1->GetInstanceID()};
    r->SetBones(bones, 2);
    // The first refresh computes the stored box because this flag is set, and clears it. From then
    // on the box is taken as given.
    ASSERT_TRUE(r->GetDirtyAABB());
    r->UpdateTransformInfo();
    EXPECT_FALSE(r->GetDirtyAABB());
    EXPECT_EQ(r->GetStoredAABB().GetMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(r->GetStoredAABB().GetMax(), Vector3f(2, 0, 0));

    // The stored box stays; the world box follows the renderer's transform.
    b1->SetPosition(Vector3f(5, 0, 0));
    // The bone's move to x = 5 must have no effect on the stored box, while the renderer's move by
    // 3 along y shifts the world box from (2, 0, 0) to (2, 3, 0).
    r->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 3, 0));
    r->UpdateTransformInfo();
    EXPECT_EQ(r->GetStoredAABB().GetMax(), Vector3f(2, 0, 0));
    EXPECT_EQ(r->GetRendererData().worldAABB.GetMax(), Vector3f(2, 3, 0));
    EXPECT_EQ(r->GetRendererData().transformType & 2u, 2u) << "several bones per vertex";

    // Updated offscreen, the bones bound it at every refresh.
    r->SetUpdateWhenOffscreen(true);
    r->UpdateTransformInfo();
    // Vertex 2 lies one unit along x from bone 1, now at x = 5, which gives 6. The renderer's own
    // height of 3 plays no part, since the bones place the vertices in the world.
    EXPECT_EQ(r->GetRendererData().worldAABB.GetMax(), Vector3f(6, 0, 0));
}

// Writes a renderer once and reads it by two routes, directly from the bytes and through a type
// tree, expecting the same fields from both.
TEST_F(SkinnedMeshRendererTest, StoredFormsRoundTripAndReadTheOldMeshName)
{
    SkinnedMeshRenderer* r = MakeRenderer(nullptr);
    // These ids need not name existing objects, as just the numbers are compared after reading.
    const InstanceID bones[2] = {11, 12};
    r->SetBones(bones, 2);
    r->SetQuality(2);
    r->SetRootBone(13);
    // Giving the box by hand also settles the dirty flag, and the copies must come back with it
    // cleared.
    r->SetStoredAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    r->SetSkinnedMotionVectors(false);
    TypeTree tree;
    BuildTypeTreeForValue(*r, "SkinnedMeshRenderer", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*r, bytes);
    SkinnedMeshRenderer* binary = CreateObjectOfType<SkinnedMeshRenderer>();
    SkinnedMeshRenderer* typed = CreateObjectOfType<SkinnedMeshRenderer>();
    ASSERT_TRUE(ReadObjectFromVector(*binary, bytes));
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "SkinnedMeshRenderer", tree, bytes));
    for (SkinnedMeshRenderer* back : {binary, typed})
    {
        ASSERT_EQ(back->GetBones().size(), 2u);
        EXPECT_EQ(back->GetBones()[1].GetInstanceID(), 12);
        EXPECT_EQ(back->GetQuality(), 2);
        EXPECT_EQ(back->GetRootBoneID(), 13);
        EXPECT_EQ(back->GetStoredAABB().m_Extent, Vector3f(4, 5, 6));
        EXPECT_FALSE(back->GetDirtyAABB());
        EXPECT_FALSE(back->GetSkinnedMotionVectors());
    }

    Mesh* mesh = ShapedMesh(1);
    OldRenderer old;
    // The old form has this single field. Reading it through its own tree must carry m_LodMesh
    // over into the renderer's mesh.
    old.lodMesh.SetInstanceID(mesh->GetInstanceID());
    TypeTree oldTree;
    BuildTypeTreeForValue(old, "SkinnedMeshRenderer", oldTree);
    dynamic_array<uint8_t> oldBytes(kMemTempAlloc);
    WriteObjectToVector(old, oldBytes);
    SkinnedMeshRenderer* fromOld = CreateObjectOfType<SkinnedMeshRenderer>();
    ASSERT_TRUE(ReadValueWithTypeTree(*fromOld, "SkinnedMeshRenderer", oldTree, oldBytes));
    EXPECT_EQ(fromOld->GetMesh(), mesh);
    // Made without a game object and outside the fixture's list, so they are destroyed here.
    for (Object* o : std::initializer_list<Object*>{binary, typed, fromOld})
        DestroySingleObject(o);
}

}

namespace SkinnedMeshRendererTestsFile
{

namespace
{
// A camera preparation: every active renderer refreshed, changed ones too.
void PrepareRenderers()
{
    // This has to stay a void function, because a failing ASSERT leaves it with a plain return.
    RendererTransformUpdateTable* table = GetRendererTransformUpdateTable();
    ASSERT_NE(table, nullptr);
    RendererUpdateJobData jobData;
    // The index is read and not advanced, so several preparations in a row run within the same
    // frame unless something else moves it on.
    jobData.frameIndex = table->GetFrameIndex();
    // The callbacks run before the update, and both get the same job data.
    table->RunFrameCallbacks(jobData);
    table->UpdateAll(jobData);
}

// Adds renderers that depend on a single bone, where moving the bone moves the whole triangle, and
// short ways to ask the manager whether a renderer's cache is valid.
class SkinnedCacheTest : public SkinnedMeshRendererTest
{
protected:
    // A renderer under the parent whose single bone is the given transform.
    SkinnedMeshRenderer* RendererWithBone(Transform* parent, Transform* bone)
    {
        // All three vertices have their full weight on bone 0 with an identity bind pose, so the
        // triangle reaches from the bone's position to one unit beyond it in x and y.
        Mesh* mesh = Keep(NewSkinMesh({{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, {}, {},
                                       {Influence(1, 0), Influence(1, 0), Influence(1, 0)}, 1, {0, 1, 2}}));
        GameObject* go = Make("skinned", {SkinnedMeshRenderer::GetTypeStatic()});
        if (parent != nullptr)
            go->QueryTransform()->SetParent(parent);
        SkinnedMeshRenderer* r = Get<SkinnedMeshRenderer>(go);
        r->SetMesh(mesh);
        const InstanceID bones[1] = {bone->GetInstanceID()};
        r->SetBones(bones, 1);
        return r;
    }
    // Dereferences the manager without a check, so these tests need it to exist.
    SkinnedMeshRendererManager& Manager() { return *GetSkinnedMeshRendererManagerPtr(); }
    bool Cached(SkinnedMeshRenderer* r) { return Manager().HasValidCache(*r); }
};
}

// Rebuilding skips a renderer whose bounds are still dirty, but leaves it marked, so that a later
// rebuild picks it up once the bounds are known.
TEST_F(SkinnedCacheTest, ARendererIsCachedOnlyAfterItsBoundsWereComputedOnce)
{
    Transform* root = MakeBone(Vector3f(0, 0, 0), nullptr);
    SkinnedMeshRenderer* r = RendererWithBone(root, MakeBone(Vector3f(2, 0, 0), root));
    ASSERT_TRUE(r->GetDirtyAABB());
    Manager().RebuildCaches();
    EXPECT_FALSE(Cached(r));
    EXPECT_TRUE(Manager().NeedsRebuild(r->GetManagerIndex()));
    r->UpdateTransformInfo();
    ASSERT_FALSE(r->GetDirtyAABB());
    Manager().RebuildCaches();
    ASSERT_TRUE(Cached(r));
    const SkinnedMeshRendererCache& cache = *Manager().GetCache(r->GetManagerIndex());
    EXPECT_EQ(cache.rootKey, root->GetGameObject().GetInstanceID()) << "the bone's and the renderer's common ancestor";
    EXPECT_EQ(cache.localBounds.m_Center, r->GetStoredAABB().m_Center);
    // Even setting the same mesh again counts as a change. The cache reference taken above must
    // not be used after this.
    r->SetMesh(r->GetCachedMesh());
    EXPECT_FALSE(Cached(r)) << "a new mesh drops the cache";
}

// A cache needs a common ancestor of renderer and bone. Without one, the renderer has to be
// refreshed the slow way each time, even when its own transform is unchanged.
TEST_F(SkinnedCacheTest, ABoneInAnotherHierarchyLeavesTheRendererUncachedButRefreshedEveryPreparation)
{
    Transform* root = MakeBone(Vector3f(0, 0, 0), nullptr);
    Transform* elsewhere = MakeBone(Vector3f(5, 0, 0), nullptr);
    SkinnedMeshRenderer* r = RendererWithBone(root, elsewhere);
    r->SetUpdateWhenOffscreen(true);
    PrepareRenderers();
    PrepareRenderers();
    EXPECT_FALSE(Cached(r));
    EXPECT_TRUE(Manager().NeedsRebuild(r->GetManagerIndex()));
    // The bone at x = 5 plus the triangle's width of 1; after the move to 9 the same sum gives 10.
    EXPECT_NEAR(r->GetRendererData().worldAABB.GetMax().x, 6.0f, 1e-5f);
    // Only the bone moves: the renderer's own transform has not changed.
    elsewhere->SetPosition(Vector3f(9, 0, 0));
    PrepareRenderers();
    EXPECT_NEAR(r->GetRendererData().worldAABB.GetMax().x, 10.0f, 1e-5f);
}

TEST_F(SkinnedCacheTest, RenderersUnderOneAncestorShareAKeyAndAChangeThereDropsBoth)
{
    Transform* ancestor = MakeBone(Vector3f(0, 0, 0), nullptr);
    SkinnedMeshRenderer* a = RendererWithBone(ancestor, MakeBone(Vector3f(1, 0, 0), ancestor));
    SkinnedMeshRenderer* b = RendererWithBone(ancestor, MakeBone(Vector3f(0, 1, 0), ancestor));
    Transform* alone = MakeBone(Vector3f(0, 0, 0), nullptr);
    SkinnedMeshRenderer* c = RendererWithBone(alone, MakeBone(Vector3f(0, 0, 1), alone));
    // Stored bounds clear the dirty flag, so the caches can be built without a refresh first.
    for (SkinnedMeshRenderer* r : {a, b, c})
        r->SetStoredAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    Manager().RebuildCaches();
    ASSERT_TRUE(Cached(a) && Cached(b) && Cached(c));
    const int32_t key = Manager().GetCache(a->GetManagerIndex())->rootKey;
    EXPECT_EQ(Manager().GetCache(b->GetManagerIndex())->rootKey, key);
    EXPECT_EQ(key, ancestor->GetGameObject().GetInstanceID());
    EXPECT_NE(Manager().GetCache(c->GetManagerIndex())->rootKey, key);

    // A new child under the shared ancestor changes its hierarchy, which drops every cache keyed
    // by it. The third renderer hangs under another root and keeps its cache.
    MakeBone(Vector3f(0, 0, 0), ancestor);
    EXPECT_FALSE(Cached(a));
    EXPECT_FALSE(Cached(b));
    EXPECT_TRUE(Cached(c)) << "another root";
    Manager().RebuildCaches();
    EXPECT_TRUE(Cached(a) && Cached(b));
}

// Refreshes 40 renderers in one preparation, then each by itself through UpdateTransformInfo, and
// compares the two results.
TEST_F(SkinnedCacheTest, BatchedCachedUpdatesGiveTheMatricesAndBoundsOfTheMainThreadPath)
{
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Transform*> bones;
    for (int h = 0; h < 8; ++h)
    {
        Transform* root = MakeBone(Vector3f(float(h) * 4, 0, 0), nullptr);
        // The y scale runs through 1, 1.25 and 1.5, so the matrices are not mere rotations and
        // translations.
        root->SetLocalScale(Vector3f(1, 1 + 0.25f * float(h % 3), 1));
        for (int k = 0; k < 5; ++k)
        {
            Transform* bone = MakeBone(Vector3f(float(h) * 4 + 1, float(k), 0), root);
            // Half angles: the quaternion turns the bone by 0.2 x k radians about z, with no turn
            // at k = 0.
            bone->SetRotation(Quaternionf(0, 0, std::sin(0.1f * float(k)), std::cos(0.1f * float(k))));
            SkinnedMeshRenderer* r = RendererWithBone(root, bone);
            // Bones 0, 2 and 4 take their bounds from the bones, 1 and 3 from the stored box, so
            // both kinds are mixed in one batch.
            r->SetUpdateWhenOffscreen(k % 2 == 0);
            // Bounds updated offscreen never clear the dirty flag themselves.
            r->SetStoredAABB(AABB(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)));
            Manager().SetVisible(*r, true);
            renderers.push_back(r);
            bones.push_back(bone);
        }
    }
    Manager().RebuildCaches();
    for (SkinnedMeshRenderer* r : renderers)
        ASSERT_TRUE(Cached(r));
    // Moved after the caches were built, so the batched path has to read the present transforms
    // and cannot get by on what was there at the rebuild.
    for (Transform* bone : bones)
        bone->SetLocalPosition(bone->GetLocalPosition() + Vector3f(0, 0, 0.5f));
    PrepareRenderers();
    for (SkinnedMeshRenderer* r : renderers)
    {
        // A copy, because the next call writes its own result over the renderer's data.
        const RendererData batched = r->GetRendererData();
        r->UpdateTransformInfo();
        const RendererData& single = r->GetRendererData();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(batched.localToWorld.m_Data[i], single.localToWorld.m_Data[i], 1e-5f);
        EXPECT_EQ(batched.transformType, single.transformType);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(batched.worldAABB.m_Center[k], single.worldAABB.m_Center[k], 1e-4f);
            EXPECT_NEAR(batched.worldAABB.m_Extent[k], single.worldAABB.m_Extent[k], 1e-4f);
            EXPECT_NEAR(batched.localAABB.m_Center[k], single.localAABB.m_Center[k], 1e-4f);
            EXPECT_NEAR(batched.localAABB.m_Extent[k], single.localAABB.m_Extent[k], 1e-4f);
        }
    }
}

}

namespace SkinnedMeshRendererTestsFile
{

// Moves the hierarchy between preparations that share one frame index. The current matrix has to
// follow, while the previous matrix and both buffers stay as they were.
TEST_F(SkinnedCacheTest, WhileTheFrameIndexStandsStillRefreshesKeepThePreviousFrame)
{
    ScopedSkinDevice scoped;
    Transform* root = MakeBone(Vector3f(0, 0, 0), nullptr);
    SkinnedMeshRenderer* r = RendererWithBone(root, MakeBone(Vector3f(1, 0, 0), root));
    Manager().SetVisible(*r, true);
    // Gives the renderer a real buffer, so an unwanted swap would be visible.
    r->EnsureSkinnedVertexBuffer();
    PrepareRenderers();
    // Taken after one preparation, so that any rollover due at this index has already happened.
    const Matrix4x4f previous = r->GetRendererData().previousLocalToWorld;
    GfxBuffer* current = r->GetSkinnedVertexBuffer();
    GfxBuffer* before = r->GetPreviousSkinnedVertexBuffer();
    for (int frame = 0; frame < 3; ++frame)
    {
        root->SetPosition(Vector3f(float(frame + 1), 0, 0));
        PrepareRenderers();
        EXPECT_EQ(r->GetRendererData().localToWorld.GetPosition(), Vector3f(float(frame + 1), 0, 0)) << "refreshed";
        EXPECT_EQ(r->GetRendererData().previousLocalToWorld, previous);
        EXPECT_EQ(r->GetSkinnedVertexBuffer(), current);
        EXPECT_EQ(r->GetPreviousSkinnedVertexBuffer(), before);
    }
}

// Here the caller supplies the memory: it gets the matrices and weights, fills in source,
// destination and stride, and runs the deformation itself.
TEST_F(SkinnedCacheTest, CallersGetSkinMatricesAndBlendWeightsToDeformWithThemselves)
{
    Transform* root = MakeBone(Vector3f(0, 0, 0), nullptr);
    SkinnedMeshRenderer* r = RendererWithBone(root, MakeBone(Vector3f(0, 2, 0), root));
    AddBlendChannel(*r->GetCachedMesh(), {{100, {1}, Vector3f(0, 0, 1)}});
    r->SetBlendShapeWeight(0, 100);
    SkinMeshInfo* info = SkinnedMeshRenderer::PrepareSkinForCaller(*r, Matrix4x4f());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->boneCount, 1);
    EXPECT_EQ(info->blendShapeCount, 1);
    // The identity passed in leaves the matrix in world space, so it holds the bone's position
    // unchanged.
    EXPECT_EQ(info->cachedPose[0].GetPosition(), Vector3f(0, 2, 0));
    const float source[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    float out[3][3] = {};
    info->source = reinterpret_cast<const uint8_t*>(source);
    info->destination = out;
    // Positions alone, three floats of four bytes per vertex.
    info->stride = 12;
    DeformSkinnedMesh(*info);
    // The caller gives the info back once the deformation is done. The results lie in the test's
    // own array and can be read afterwards.
    info->Release();
    // Vertex 1 starts at (1, 0, 0), the shape at full weight lifts it to (1, 0, 1), and the bone
    // adds 2 along y to give (1, 2, 1).
    EXPECT_EQ(out[1][0], 1.0f);
    EXPECT_EQ(out[1][1], 2.0f);
    EXPECT_EQ(out[1][2], 1.0f) << "blended, then moved by the bone";
}

namespace
{
    // Hashes the characters without the terminating zero.
    uint32_t Crc(const char* text) { return Crc32End(Crc32UpdateBytes(Crc32Begin(), text, std::strlen(text))); }
}

TEST_F(SkinnedMeshRendererTest, RendererBindingsRegisterWithTheAnimationModuleAndDriveShapesAndSprites)
{
    IAnimation* previous = GetIAnimation();
    // Bindings held by the present module are withdrawn while it is still set; after the swap
    // below this could no longer reach it.
    UnregisterRendererAnimationBindings();
    SetIAnimation(nullptr);
    RegisterRendererAnimationBindings();
    EXPECT_EQ(GetBlendshapePropertyBinding(), nullptr) << "no module, no binding";
    RecordingAnimation animation;
    SetIAnimation(&animation);
    RegisterRendererAnimationBindings();
    // The second call must add nothing, or the count below would be 10 and not 5.
    RegisterRendererAnimationBindings();
    ASSERT_EQ(animation.registrations.size(), 5u) << "with the three renderer bindings";
    EXPECT_EQ(animation.registrations[0].first, kBlendShapeBindingKind);
    EXPECT_EQ(animation.registrations[3].first, kSpriteRendererBindingKind);
    // Both references are for use until the bindings are unregistered, after which the getter
    // returns null.
    const BlendshapePropertyBinding& shapes = *GetBlendshapePropertyBinding();
    const SpriteRendererAnimationBinding& sprites = *GetSpriteRendererAnimationBinding();

    Mesh* mesh = ShapedMesh(4);
    const char* names[] = {"smile", "blink", "frown", "jaw"};
    for (size_t i = 0; i < 4; ++i)
    {
        mesh->GetBlendShapeData().channels[i].name = names[i];
        // The hash is kept in step with the name, so a channel can be matched by either.
        mesh->GetBlendShapeData().channels[i].nameHash = Crc(names[i]);
    }
    SkinnedMeshRenderer* r = MakeRenderer(mesh);
    SkinnedMeshRenderer* bare = MakeRenderer(nullptr);
    struct Case
    {
        const char* attribute;
        bool pptr;
        SkinnedMeshRenderer* target;
        int32_t bound;
    };
    // A curve binds to the channel whose name follows the prefix, so frown gives 2 and jaw gives
    // 3. An unknown name, an object-reference curve, a missing prefix and a renderer without a
    // mesh all end in -1.
    const Case cases[] = {
        {"blendShape.frown", false, r, 2}, {"blendShape.jaw", false, r, 3},  {"blendShape.nose", false, r, -1},
        {"blendShape.frown", true, r, -1}, {"frown", false, r, -1},          {"blendShape.frown", false, bare, -1},
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        BoundCurve curve;
        const bool generated = shapes.GenerateBinding(c.attribute, c.pptr, binding);
        // Binding is tried only if the attribute was accepted. A null type therefore stands for a
        // refusal at either step.
        const AnimationValueType* type = generated ? shapes.BindValue(*c.target, binding, curve) : nullptr;
        EXPECT_EQ(type != nullptr ? curve.propertyIndex : -1, c.bound) << c.attribute;
        if (type != nullptr)
        {
            shapes.SetFloatValue(curve, 40.0f);
            // Reads the weight from the renderer itself, to show that the curve wrote through to
            // it. The rows that bind all have this renderer as their target.
            EXPECT_EQ(r->GetBlendShapeWeight(uint32_t(c.bound)), 40.0f);
            EXPECT_EQ(shapes.GetFloatValue(curve), 40.0f);
            EXPECT_EQ(std::string(shapes.CurveAttributeToSerializedPath(curve).c_str()),
                      "m_BlendShapeWeights.Array.data[" + std::to_string(c.bound) + "]");
        }
    }
    const struct
    {
        const char* path;
        const char* attribute;
    } paths[] = {{"m_BlendShapeWeights.Array.data[3]", "blendShape.jaw"},
                 {"m_BlendShapeWeights.Array.data[99]", ""},
                 {"m_BlendShapeWeights.Array.data[-1]", "blendShape."},
                 {"m_Materials.Array.data[0]", ""}};
    // The way back from a serialized path to an attribute: index 3 gives the name of the fourth
    // channel, whereas an index past the channels or a path to another property gives no
    // attribute.
    for (const auto& p : paths)
        EXPECT_EQ(std::string(shapes.SerializedPropertyPathToCurveAttribute(*r, p.path).c_str()), p.attribute) << p.path;

    // Sprites: only an object-reference curve named exactly "m_Sprite".
    GenericBinding binding;
    EXPECT_FALSE(sprites.GenerateBinding("m_Sprite", false, binding));
    EXPECT_FALSE(sprites.GenerateBinding("m_sprite", true, binding));
    ASSERT_TRUE(sprites.GenerateBinding("m_Sprite", true, binding));
    SpriteRenderer* spriteRenderer = Get<SpriteRenderer>(Make("sprite", {SpriteRenderer::GetTypeStatic()}));
    BoundCurve curve;
    EXPECT_EQ(sprites.BindValue(*spriteRenderer, binding, curve), &kAnimationSpriteValue);
    // An id of 0 stands for no sprite, and it has to read back as such.
    sprites.SetPPtrValue(curve, 0);
    EXPECT_EQ(sprites.GetPPtrValue(curve), 0);

    UnregisterRendererAnimationBindings();
    EXPECT_EQ(GetBlendshapePropertyBinding(), nullptr);
    // Unregistering is recorded as five more calls, with null in place of a binding, after the
    // five from registering. Index 6 is therefore the second of the withdrawals.
    ASSERT_EQ(animation.registrations.size(), 10u);
    EXPECT_EQ(animation.registrations[6].first, kSpriteRendererBindingKind);
    EXPECT_EQ(animation.registrations[6].second, nullptr);
    // The recording module is local to this test and must be out of its slot before the test
    // returns. The bindings are then registered with the previous module again, for whatever runs
    // next.
    SetIAnimation(previous);
    RegisterRendererAnimationBindings();
}

}
