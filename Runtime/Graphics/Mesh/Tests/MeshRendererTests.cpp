/*
 * These tests build real game objects with a mesh filter and a mesh renderer, change them through
 * their public calls, and check what the renderer then reports. The fixture holds the objects and
 * meshes a test hands to it and destroys them when the test ends, objects before meshes. Several
 * cases go past the renderer to what it feeds: the texture streaming, the render nodes with their
 * draw functions, and the table that updates transforms in bulk. Streaming and bulk updates must
 * run to their end before their results are read. The stored form is tested too, including a
 * filter saved under an older field name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace MeshRendererTestsFile
{

namespace
{
// A box from lo to hi.
Mesh* BoxMesh(const Vector3f& lo, const Vector3f& hi)
{
    // Three vertices are enough: both corners are among them, so the bounds of the one triangle
    // span the whole box.
    return NewMeshWith({lo, Vector3f(hi.x, lo.y, lo.z), hi}, {0, 1, 2});
}

// The extent is half the size: a box from (-1, -1, -1) to (1, 3, 1) has centre (0, 1, 0) and
// extent (1, 2, 1).
void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
{
    for (int i = 0; i < 3; ++i)
    {
        // The vector is walked as three floats in a row starting at x, so the printed index names
        // the axis that differs.
        EXPECT_NEAR((&box.m_Center.x)[i], (&center.x)[i], 1e-5f) << i;
        EXPECT_NEAR((&box.m_Extent.x)[i], (&extent.x)[i], 1e-5f) << i;
    }
}

// Owns what the tests register through Make and Keep. A test that destroys one of its meshes
// itself must not pass it to Keep, or the mesh would be destroyed twice.
class MeshRendererTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Filters and renderers go while their meshes still exist, so none of them outlives a mesh
        // it uses.
        DestroyRendererObjects(objects);
        for (Mesh* mesh : meshes)
            DestroyMesh(mesh);
    }
    // The object is registered before it is returned, so TearDown finds it even when an ASSERT
    // leaves the test early. An empty type list gives an object used just for its transform.
    GameObject* Make(const std::vector<const RuntimeTypeRecord*>& types)
    {
        objects.push_back(MakeRendererObject("mesh", types));
        return objects.back();
    }
    // Returns its argument, so a mesh can be registered in the same expression that creates it.
    Mesh* Keep(Mesh* mesh)
    {
        meshes.push_back(mesh);
        return mesh;
    }
    std::vector<GameObject*> objects;
    std::vector<Mesh*> meshes;
};

// A filter as files stored it under the old field name.
struct OldFilter
{
    PPtr<Mesh> lodMesh;
    // The type name is the current one; just the field name differs, which leaves the field name
    // as the thing the reader has to translate.
    static const char* GetTypeString() { return "MeshFilter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lodMesh, "m_LodMesh");
    }
};
}

TEST_F(MeshRendererTest, TheFilterDrivesTheRenderersMeshBoundsAndUserLists)
{
    Mesh* a = Keep(BoxMesh(Vector3f(0, 0, 0), Vector3f(2, 2, 2)));
    Mesh* b = Keep(BoxMesh(Vector3f(-1, -1, -1), Vector3f(1, 3, 1)));
    GameObject* go = Make({MeshFilter::GetTypeStatic()});
    MeshFilter* filter = Get<MeshFilter>(go);
    // The mesh is set while there is no renderer yet, so the renderer has to fetch it from the
    // filter when it is added below.
    filter->SetSharedMesh(a);
    AddComponent(*go, MeshRenderer::GetTypeStatic(), nullptr, nullptr);
    MeshRenderer* r = Get<MeshRenderer>(go);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetCachedMesh(), a) << "added after the filter, it gets the filter's mesh";
    EXPECT_EQ(a->GetUsers().size(), 1u);
    ExpectBox(r->GetLocalAABB(), Vector3f(1, 1, 1), Vector3f(1, 1, 1));

    // A batch of one sub-mesh, set up so that the next mesh change has something to end:
    // subMeshCount must fall back to 0.
    r->SetStaticBatchInfo(0, 1);
    filter->SetSharedMesh(b);
    EXPECT_EQ(r->GetCachedMesh(), b);
    // The user lists have to move with the mesh: the old one loses its entry and the new one gains
    // it. A leftover entry would tie the old mesh to a renderer that no longer draws it.
    EXPECT_EQ(a->GetUsers().size(), 0u);
    EXPECT_EQ(b->GetUsers().size(), 1u);
    EXPECT_EQ(r->GetRendererData().subMeshCount, 0) << "a new mesh ends the static batch";
    ExpectBox(r->GetLocalAABB(), Vector3f(0, 1, 0), Vector3f(1, 2, 1));

    // Without its filter the renderer must drop everything it derived from the mesh: the ID, the
    // cached pointer, the entry in the user list and the box.
    ASSERT_TRUE(DestroyObjectHighLevel(filter, true));
    EXPECT_EQ(r->GetSharedMesh(), 0);
    EXPECT_EQ(r->GetCachedMesh(), nullptr);
    EXPECT_EQ(b->GetUsers().size(), 0u);
    ExpectBox(r->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

TEST_F(MeshRendererTest, InTheSceneItNamesItsStreamedTexturesToTheStreamingWithTheirDensities)
{
    // Remembers whether a manager was there before, so that the end of the test destroys the
    // manager just when the test brought it into being.
    const bool hadManager = GetTextureStreamingManagerPtr() != nullptr;
    CreateTextureStreamingManager();
    TextureStreamingManager& streaming = GetTextureStreamingManager();
    auto streamed = [](int32_t size) {
        Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
        EXPECT_TRUE(t->InitTexture(size, size, 4, kTextureCreateMipChain, 1, -1));
        t->SetStreamingMipmaps(true, 0);
        return t;
    };
    Texture2D* tiled = streamed(64);
    Texture2D* untiled = streamed(32);
    Mesh* mesh = Keep(BoxMesh(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    const float uvs[6] = {0, 0, 1, 0, 1, 1};
    ASSERT_TRUE(mesh->SetUVs(0, uvs, 2, 3));
    // A fixed metric for the first texture coordinate set lets the expected densities be worked
    // out by hand.
    mesh->SetMeshMetric(0, 2.0f);
    Material* material = CreateObjectOfType<Material>();
    VezozTexEnv& first = material->GetSavedProperties().GetTexEnv(GetPropertyNameId("_MainTex"));
    first.m_Texture.SetInstanceID(tiled->GetInstanceID());
    first.m_Scale = Vector2f(2.0f, 1.0f);
    VezozTexEnv& second = material->GetSavedProperties().GetTexEnv(GetPropertyNameId("_DetailTex"));
    second.m_Texture.SetInstanceID(untiled->GetInstanceID());
    // One zero factor makes the tiling product 0 x 5 = 0, which covers the case where dividing by
    // the tiling is impossible.
    second.m_Scale = Vector2f(0.0f, 5.0f);

    streaming.SetMemoryBudget(512.0f);
    streaming.SetActive(true);
    GameObject* go = Make({MeshFilter::GetTypeStatic()});
    // Three different factors, so that leaving out any one axis would change the expected density.
    go->QueryComponent<Transform>()->SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    Get<MeshFilter>(go)->SetSharedMesh(mesh);
    AddComponent(*go, MeshRenderer::GetTypeStatic(), nullptr, nullptr);
    MeshRenderer* r = Get<MeshRenderer>(go);
    r->SetMaterial(material->GetInstanceID(), 0);
    ASSERT_NE(r->m_StreamingRendererIndex, -1) << "entering the scene registers it";
    // The update leaves work to a job, so the data may be read only after the wait.
    streaming.Update();
    streaming.WaitForJob();

    const TextureStreamingData& data = streaming.GetData();
    // The record holds no entries itself: it names a run in the shared entry array by its first
    // index and its count.
    const StreamingRendererRecord& record = data.renderers[(size_t)r->m_StreamingRendererIndex];
    ASSERT_EQ(record.Count(), 2u);
    std::vector<std::pair<int32_t, float>> entries;
    for (uint32_t i = 0; i < record.Count(); ++i)
    {
        const StreamingTextureEntry& e = data.entries[(size_t)record.firstEntry + i];
        entries.emplace_back(e.textureIndex, e.uvDensity);
    }
    // Both lists are sorted because the order of textures within a record is not what is being
    // checked.
    std::sort(entries.begin(), entries.end());
    // Metric 2 x scale 2 x 3 x 4 over two tiles; no tiling counts as one.
    std::vector<std::pair<int32_t, float>> expected = {{tiled->GetStreamingIndex(), 24.0f}, {untiled->GetStreamingIndex(), 1.0f}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);

    // Setting a texture of the renderer's own material instance makes the
    // streaming measure that renderer again.
    Material* own = Material::GetInstantiatedMaterial(material, r->GetInstanceID());
    // The instance still has both textures of the shared material, so a full pass first brings the
    // record back to two entries. The drop to zero below can then come just from SetTexture.
    r->SetMaterial(own->GetInstanceID(), 0);
    streaming.Update();
    streaming.WaitForJob();
    ASSERT_EQ(streaming.GetData().renderers[(size_t)r->m_StreamingRendererIndex].Count(), 2u);
    // The record must lose its entries at once, before any update runs: its count reads 0 and the
    // rebuild flag asks the next pass to measure the renderer again.
    own->SetTexture(GetPropertyNameId("_DetailTex"), tiled->GetInstanceID());
    const StreamingRendererRecord& changed = streaming.GetData().renderers[(size_t)r->m_StreamingRendererIndex];
    EXPECT_EQ(changed.Count(), 0u);
    EXPECT_NE(changed.countAndFlags & StreamingRendererRecord::kRebuild, 0u);
    streaming.Update();
    streaming.WaitForJob();
    const StreamingRendererRecord& rebuilt = streaming.GetData().renderers[(size_t)r->m_StreamingRendererIndex];
    // Both properties now name the same texture, and the record keeps one entry for each of them
    // instead of merging the two.
    ASSERT_EQ(rebuilt.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(streaming.GetData().entries[(size_t)rebuilt.firstEntry + i].textureIndex, tiled->GetStreamingIndex());
    DestroySingleObject(own);

    // This was the sole registered renderer, so once it leaves the scene the whole record list
    // must be empty, not just this renderer's index reset to -1.
    go->Deactivate(0);
    EXPECT_EQ(r->m_StreamingRendererIndex, -1) << "leaving the scene unregisters it";
    EXPECT_TRUE(streaming.GetData().renderers.empty());
    DestroySingleObject(material);
    DestroySingleObject(tiled);
    DestroySingleObject(untiled);
    if (!hadManager)
        DestroyTextureStreamingManager();
}

TEST_F(MeshRendererTest, ADeletedMeshLeavesNoCacheAndNoNode)
{
    // Not passed to Keep, because the test deletes this mesh itself.
    Mesh* mesh = BoxMesh(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    GameObject* go = Make({MeshFilter::GetTypeStatic(), MeshRenderer::GetTypeStatic()});
    Get<MeshFilter>(go)->SetSharedMesh(mesh);
    MeshRenderer* r = Get<MeshRenderer>(go);
    ASSERT_EQ(r->GetCachedMesh(), mesh);
    // The renderer is not told directly here. Deleting the mesh has to reach it, or its cached
    // pointer would be left dangling.
    DestroyMesh(mesh);
    EXPECT_EQ(r->GetCachedMesh(), nullptr);
    ExpectBox(r->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    RenderNode node;
    RenderNodeArgs args;
    // The all-ones index means that no node was made; a successful first add returns 0, as the
    // node tests below expect.
    EXPECT_EQ(r->AddAsRenderNode(&node, args), 0xFFFFFFFFu);
}

TEST_F(MeshRendererTest, StaticBatchBoundsAreTheUnionOfItsSubMeshes)
{
    Mesh* mesh = Keep(NewMeshWith({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 5),
                                   Vector3f(-3, 0, 0), Vector3f(0, 0, 9)},
                                  {0, 1, 2}));
    mesh->SetSubMeshCount(4, false);
    // Sub-mesh 2 is the single point (5, 5, 5) and gives the upper x and y. Sub-mesh 3 gives x =
    // -3 and z = 9. The box therefore needs several members of the batch, not just the first.
    const uint32_t s1[] = {0, 1, 2}, s2[] = {3, 3, 3}, s3[] = {4, 5, 4};
    mesh->SetIndices(s1, 3, 1, kMeshTopologyTriangles, 0, 0);
    mesh->SetIndices(s2, 3, 2, kMeshTopologyTriangles, 0, 0);
    mesh->SetIndices(s3, 3, 3, kMeshTopologyTriangles, 0, 0);
    MeshRenderer* r = Get<MeshRenderer>(Make({MeshRenderer::GetTypeStatic()}));
    r->SetMaterialCount(4);
    // The batch covers three sub-meshes from index 1 on. It is set before the mesh and must still
    // stand once this first mesh arrives.
    r->SetStaticBatchInfo(1, 3);
    r->SetSharedMesh(mesh->GetInstanceID());
    // x from -3 to 5, y from 0 to 5, z from 0 to 9.
    ExpectBox(r->GetLocalAABB(), Vector3f(1, 2.5f, 4.5f), Vector3f(4, 2.5f, 4.5f));
    EXPECT_EQ(r->GetStaticBatchMeshID(), uint32_t(mesh->GetInstanceID()));
}

TEST_F(MeshRendererTest, QuadSubMeshesDrawTheirTriangleListWithoutTessellation)
{
    ScopedTestDevice device;
    Mesh* mesh = Keep(NewMeshWith({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)}, {}));
    const uint32_t quad[] = {0, 1, 2, 3};
    // One quad of four indices splits into two triangles, which is where the six indices expected
    // below come from.
    mesh->SetIndices(quad, 4, 0, kMeshTopologyQuads, 0, 0);
    mesh->UploadToDevice();
    MeshRenderData data;
    data.Init(*mesh, nullptr);
    MeshDrawRange range;
    MeshDrawBuffers buffers;
    ASSERT_TRUE(GetSubMeshDrawRange(range, buffers, false, data, 1, 7, 0));
    EXPECT_EQ(range.topology, kMeshTopologyTriangles);
    EXPECT_EQ(range.indexCount, 6u);
    EXPECT_EQ(range.firstByte, mesh->GetSubMesh(0).convertedFirstByte);
    // With the tessellation argument true the same sub-mesh yields its own four quad indices
    // instead of the converted list.
    ASSERT_TRUE(GetSubMeshDrawRange(range, buffers, true, data, 1, 0, 0));
    EXPECT_EQ(range.topology, kMeshTopologyQuads) << "a tessellation program draws the quads";
    EXPECT_EQ(range.indexCount, 4u);
    data.Release();
}

TEST_F(MeshRendererTest, RenderNodeCarriesACountedSnapshotOfTheMesh)
{
    Mesh* mesh = Keep(BoxMesh(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    MeshRenderer* r = Get<MeshRenderer>(Make({MeshRenderer::GetTypeStatic()}));
    r->SetSharedMesh(mesh->GetInstanceID());
    // The linear allocator draws its pages from the pool, so the pool is declared first and
    // destroyed last.
    PageAllocator pool("MeshRendererTestNodes", kMemTempJobAlloc);
    LinearPageAllocator linear(pool);
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    RenderNodeArgs args;
    args.scratch = &scratch;
    RenderNode node;
    ASSERT_EQ(r->AddAsRenderNode(&node, args), 0u);
    EXPECT_EQ(node.meshBatchingID, mesh->GetMeshID());
    EXPECT_EQ(node.meshDrawFlags, 3u);
    const MeshRenderData* data = static_cast<const MeshRenderData*>(node.perTypeData);
    ASSERT_NE(data, nullptr);
    // One count belongs to the mesh and one to the node. Releasing the node must give its count
    // back, or the geometry would never be freed.
    EXPECT_EQ(data->geometry->refCount.load(), 2);
    ReleaseRenderNode(node);
    EXPECT_EQ(mesh->GetGeometry().refCount.load(), 1);
}

// Checks the bulk update against the transforms' own matrices, then checks that asking renderers
// one by one gives the boxes the bulk update gave.
TEST_F(MeshRendererTest, TransformUpdateOnWorkersMatchesTheSingleRendererPath)
{
    Mesh* mesh = Keep(BoxMesh(Vector3f(-1, -2, -3), Vector3f(1, 2, 3)));
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 64; ++i)
    {
        GameObject* parent = Make({});
        GameObject* child = Make({MeshRenderer::GetTypeStatic()});
        child->QueryTransform()->SetParent(parent->QueryTransform());
        // Position and scale vary with the index, so results written to the wrong renderer would
        // show. Renderer 2 sits at (2, 2, 0.4) with extent (1, 4, 3.6): its local offset (0, 1, 2)
        // is scaled by (1, 2, 1.2) and added to (2, 0, -2).
        parent->QueryTransform()->SetPosition(Vector3f(float(i), 0, -float(i)));
        parent->QueryTransform()->SetLocalScale(Vector3f(1, 2, 1 + 0.1f * i));
        child->QueryTransform()->SetLocalPosition(Vector3f(0, 1, float(i % 5)));
        Get<MeshRenderer>(child)->SetSharedMesh(mesh->GetInstanceID());
        renderers.push_back(Get<MeshRenderer>(child));
    }
    RendererTransformUpdateTable& table = *GetRendererTransformUpdateTable();
    RendererUpdateJobData jobData;
    table.UpdateAll(jobData);
    for (MeshRenderer* r : renderers)
    {
        const Matrix4x4f expected = r->GetGameObject().QueryTransform()->GetLocalToWorldMatrix();
        const RendererData& data = r->GetRendererData();
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(data.localToWorld.m_Data[k], expected.m_Data[k], 1e-5f);
        const AABB world = TransformAABB(data.localAABB, expected);
        ExpectBox(data.worldAABB, world.m_Center, world.m_Extent);
        // The scene keeps its own bounds array by scene index, and it has to agree with the
        // renderer's box after the update.
        EXPECT_EQ(GetRendererScene().GetBounds()[r->GetSceneIndex()].m_Center, data.worldAABB.m_Center);
        EXPECT_TRUE(table.IsRendererUpToDate(*r));
    }
    // The same through the single path, one renderer at a time.
    for (MeshRenderer* r : renderers)
        r->GetGameObject().QueryTransform()->SetLocalPositionNotify(Vector3f(2, 1, 0));
    std::vector<AABB> batched;
    table.UpdateAll(jobData);
    for (MeshRenderer* r : renderers)
        batched.push_back(r->GetRendererData().worldAABB);
    // Moving away and back notifies every transform again while ending at the batched position. No
    // UpdateAll follows, so the boxes are then asked for through GetWorldAABB alone.
    for (MeshRenderer* r : renderers)
        r->GetGameObject().QueryTransform()->SetLocalPositionNotify(Vector3f(2, 1, 0.5f));
    for (MeshRenderer* r : renderers)
        r->GetGameObject().QueryTransform()->SetLocalPositionNotify(Vector3f(2, 1, 0));
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        const AABB& single = renderers[i]->GetWorldAABB();
        // Compared with EXPECT_EQ instead of a tolerance: the two paths must give the same
        // numbers, not just close ones.
        EXPECT_EQ(single.m_Center, batched[i].m_Center) << i;
        EXPECT_EQ(single.m_Extent, batched[i].m_Extent) << i;
    }
}

TEST_F(MeshRendererTest, StoredFormsKeepTheStreamsMeshAndReadTheOldFilterName)
{
    MeshRenderer* r = Get<MeshRenderer>(Make({MeshRenderer::GetTypeStatic()}));
    r->SetAdditionalVertexStreams(4242);
    r->SetSortingOrder(9);
    TypeTree tree;
    // The tree is built from the same object as the bytes, since it describes how those bytes are
    // laid out.
    BuildTypeTreeForValue(*r, "MeshRenderer", tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*r, bytes);
    MeshRenderer* binary = CreateObjectOfType<MeshRenderer>();
    MeshRenderer* typed = CreateObjectOfType<MeshRenderer>();
    // The first reader has the bytes alone and relies on field order; the second matches fields by
    // the tree. Both must give the same values.
    ASSERT_TRUE(ReadObjectFromVector(*binary, bytes));
    ASSERT_TRUE(ReadValueWithTypeTree(*typed, "MeshRenderer", tree, bytes));
    for (MeshRenderer* back : {binary, typed})
    {
        EXPECT_EQ(back->GetAdditionalVertexStreams(), 4242);
        EXPECT_EQ(back->GetSortingOrder(), 9);
    }

    OldFilter old;
    old.lodMesh.SetInstanceID(777);
    TypeTree oldTree;
    BuildTypeTreeForValue(old, "MeshFilter", oldTree);
    dynamic_array<uint8_t> oldBytes(kMemTempAlloc);
    WriteObjectToVector(old, oldBytes);
    MeshFilter* filter = CreateObjectOfType<MeshFilter>();
    // The tree says m_LodMesh, a name the current filter must still accept, so that 777 arrives as
    // its shared mesh.
    ASSERT_TRUE(ReadValueWithTypeTree(*filter, "MeshFilter", oldTree, oldBytes));
    EXPECT_EQ(filter->GetSharedMeshID(), 777);
    // These were created directly and not through Make, so the fixture does not know them.
    for (Object* o : std::initializer_list<Object*>{binary, typed, filter})
        DestroySingleObject(o);
}


TEST_F(MeshRendererTest, NodeDrawFunctionsDrawTheSubMeshOfEachDrawRecord)
{
    ScopedTestDevice scoped;
    Mesh* mesh = Keep(BoxMesh(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    MeshRenderer* r = Get<MeshRenderer>(Make({MeshRenderer::GetTypeStatic()}));
    r->SetSharedMesh(mesh->GetInstanceID());
    // The queue's nodes live in the scratch pages: the queue goes first.
    PageAllocator pool("MeshRendererTestNodes", kMemTempJobAlloc);
    LinearPageAllocator linear(pool);
    RenderNodeQueue queue(kMemTempJobAlloc);
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    RenderNodeArgs args;
    args.scratch = &scratch;
    ASSERT_EQ(r->AddAsRenderNode(&queue.AddExtraNode(), args), 0u);
    const RenderNode& node = queue.GetNodes()[0];
    ASSERT_NE(node.drawCallback, nullptr);
    ASSERT_NE(node.drawRunCallback, nullptr);

    // Keeps two kinds of device call and ignores the rest, so state changes around a draw do not
    // affect the comparison.
    auto draws = [&] {
        std::vector<std::string> names;
        for (const RecordingGfxDevice::Call& call : scoped.device.calls)
            if (call.name == std::string("DrawBuffers") || call.name == std::string("SetWorldMatrixAndType"))
                names.push_back(call.name);
        return names;
    };
    // Setting up the renderer may already have recorded calls, so the list is emptied right before
    // the draw under test.
    scoped.device.calls.clear();
    node.drawCallback(queue, 0, 1, 0);
    EXPECT_EQ(draws(), std::vector<std::string>({"DrawBuffers"}));

    scoped.device.calls.clear();
    // Two instanced draws, each followed by one per-instance record.
    InstancedPropertyState instanced;
    instanced.layoutWord = 0;
    // Four records at two per draw give two draws, not four. The second record of each pair
    // belongs to the draw before it.
    instanced.recordsPerDraw = 2;
    const BatchRecord records[4] = {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}}};
    RenderNodeBatch batch;
    batch.records = records;
    batch.count = 4;
    batch.instancedState = &instanced;
    node.drawRunCallback(queue, batch, 1);
    // The matrix call must come before its draw, and both draws need one of their own.
    EXPECT_EQ(draws(), std::vector<std::string>({"SetWorldMatrixAndType", "DrawBuffers", "SetWorldMatrixAndType", "DrawBuffers"}));
}

}
