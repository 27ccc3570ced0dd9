/*
 * Exercises VertexHelper, which collects vertices and indices in pooled lists and turns them into
 * a mesh. Vertices go in one by one, as quads or as streams; they come out through
 * PopulateUIVertex, a flat stream, FillMesh or FillCanvasRenderer, which fills a renderer and a
 * mesh in one step. The last two tests hold that direct route against FillMesh followed by SetMesh
 * and watch which geometry blocks the renderer uses again. List pools are shared beyond a single
 * helper, so what one helper gives back can be seen by taking a list from the pool.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "managed/ui/Core/VertexHelper.h"
#include "managed/ui/Tests/UiTestWorld.h"
#include "managed/ui/Utility/ObjectPool.h"

namespace VertexHelperTestsFile
{
using namespace UiTest;
namespace UI = VezozEngine::UI;
using VE::Color32;
using VE::UIVertex;
using VE::Vector2;
using VE::Vector3;
using VE::Vector4;

class VertexHelpers : public UiTestWorld
{
protected:
    // The four uv sets, the normal and the tangent get different values, so a stream stored in the
    // wrong place shows up in a comparison.
    static UIVertex Vertex(float x, float y)
    {
        UIVertex v{};
        v.position = Vector3(x, y, 0.0f);
        v.color = Color32(10, 20, 30, 40);
        v.uv0 = Vector2(x / 10.0f, y / 10.0f);
        v.uv1 = Vector2(1.0f, 2.0f);
        v.uv2 = Vector2(5.0f, 5.0f);
        v.uv3 = Vector2(6.0f, 6.0f);
        v.normal = Vector3(0.0f, 1.0f, 0.0f);
        v.tangent = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
        return v;
    }
    // A unit square with its left edge at x, starting at the lower left corner and going up, right
    // and down.
    static mrt::Ref<mrt::Array<UIVertex>> Quad(float x)
    {
        mrt::Ref<mrt::Array<UIVertex>> quad = mrt::Array<UIVertex>::New(4);
        (*quad)[0] = Vertex(x, 0.0f);
        (*quad)[1] = Vertex(x, 1.0f);
        (*quad)[2] = Vertex(x + 1.0f, 1.0f);
        (*quad)[3] = Vertex(x + 1.0f, 0.0f);
        return quad;
    }
    // Reads the indices by way of a new mesh. FillMesh leaves the helper's content in place, so
    // tests go on using it afterwards.
    static std::vector<int32_t> IndicesOf(UI::VertexHelper& vh)
    {
        mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
        vh.FillMesh(mesh);
        mrt::Ref<mrt::Array<int32_t>> indices = mesh->GetIndices(0);
        return std::vector<int32_t>(indices->begin(), indices->end());
    }
    // Takes one list from a pool and gives it back: its capacity tells
    // whether a used list came back.
    template <class T> static int32_t PooledCapacity()
    {
        mrt::Ref<mrt::List<T>> list = UI::ListPool<T>::Get();
        const int32_t capacity = list->Capacity();
        UI::ListPool<T>::Release(list);
        return capacity;
    }
};

TEST_F(VertexHelpers, AFreshHelperHoldsNoListsUntilItIsWritten)
{
    mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
    EXPECT_EQ(vh->get_currentVertCount(), 0);
    EXPECT_EQ(vh->get_currentIndexCount(), 0);
    // Both calls must cope with a helper that has no lists yet, and neither may create them.
    vh->Clear();
    vh->Dispose();
    EXPECT_FALSE(vh->HoldsLists());
    // Indices are not checked against the vertices when they are added: this triangle is accepted
    // with no vertex present.
    vh->AddTriangle(0, 1, 2);
    EXPECT_TRUE(vh->HoldsLists());
    EXPECT_EQ(vh->get_currentIndexCount(), 3);
}

TEST_F(VertexHelpers, TheAddFormsStoreWhatEachTakesAndZeroTheRest)
{
    mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
    const UIVertex whole = Vertex(3.0f, 4.0f);
    vh->AddVert(whole);
    vh->AddVert(Vector3(1, 2, 3), Color32(1, 2, 3, 4), Vector2(0.5f, 0.25f));
    vh->AddVert(whole.position, whole.color, whole.uv0, whole.uv1, whole.uv2, whole.uv3, whole.normal, whole.tangent);
    struct Case
    {
        int index;
        Vector2 uv1, uv2, uv3;
        Vector3 normal;
        Vector4 tangent;
    } cases[] = {
        {0, Vector2(1, 2), Vector2(0, 0), Vector2(0, 0), Vector3(0, 1, 0), Vector4(0, 0, 1, 1)},
        {1, Vector2(0, 0), Vector2(0, 0), Vector2(0, 0), Vector3(0, 0, -1), Vector4(1, 0, 0, -1)},
        {2, Vector2(1, 2), Vector2(5, 5), Vector2(6, 6), Vector3(0, 1, 0), Vector4(0, 0, 1, 1)},
    };
    for (const Case& c : cases)
    {
        UIVertex v{};
        vh->PopulateUIVertex(v, c.index);
        EXPECT_EQ(v.uv1, c.uv1) << c.index;
        EXPECT_EQ(v.uv2, c.uv2) << c.index;
        EXPECT_EQ(v.uv3, c.uv3) << c.index;
        EXPECT_EQ(v.normal, c.normal) << c.index;
        EXPECT_EQ(v.tangent, c.tangent) << c.index;
    }
    UIVertex moved = Vertex(9.0f, 9.0f);
    // Overwriting stores uv3 as well, unlike adding a whole vertex, which zeroes it.
    vh->SetUIVertex(moved, 1);
    UIVertex back{};
    vh->PopulateUIVertex(back, 1);
    EXPECT_EQ(back.position, moved.position);
    EXPECT_EQ(back.uv3, moved.uv3);
}

TEST_F(VertexHelpers, QuadsAndStreamsConvertBetweenIndexedAndFlatForms)
{
    mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
    vh->AddUIVertexQuad(Quad(0.0f));
    vh->AddUIVertexQuad(Quad(2.0f));
    // A quad whose first vertex is n adds n, n+1, n+2 and n+2, n+3, n; the second quad starts at n
    // = 4.
    EXPECT_EQ(IndicesOf(*vh), (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));

    mrt::Ref<mrt::List<UIVertex>> stream = mrt::New<mrt::List<UIVertex>>();
    vh->GetUIVertexStream(stream);
    // One vertex per index: two quads with 6 indices each give 12, with the shared corners
    // repeated.
    ASSERT_EQ(stream->Count(), 12);
    // Position 6 of the stream holds index 4, the first corner of the second quad.
    EXPECT_EQ((*stream)[6].position, Vector3(2, 0, 0));
    EXPECT_EQ((*stream)[5].position, Vector3(0, 0, 0)) << "index 0 again";

    vh->Clear();
    vh->AddUIVertexTriangleStream(stream);
    // Repeated corners are not merged again, so the 8 vertices that went in have become 12,
    // numbered in order.
    EXPECT_EQ(vh->get_currentVertCount(), 12);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 12; ++i)
        expected.push_back(i);
    EXPECT_EQ(IndicesOf(*vh), expected);

    // The split form appends the given indices unchanged.
    vh->Clear();
    vh->AddUIVertexStream(stream, mrt::List<int32_t>::From({2, 1, 0}));
    EXPECT_EQ(vh->get_currentVertCount(), 12);
    EXPECT_EQ(IndicesOf(*vh), (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(VertexHelpers, FillMeshRefusesSixtyFiveThousandVerticesAndLeavesTheMeshEmpty)
{
    mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
    // Stops one short of the limit: 64999 vertices are the most that FillMesh accepts.
    for (int32_t i = 0; i < UI::VertexHelper::kMaxVertices - 1; ++i)
        vh->AddVert(Vector3(float(i), 0, 0), Color32(255, 255, 255, 255), Vector2(0, 0));
    mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
    vh->FillMesh(mesh);
    EXPECT_EQ(mesh->get_vertexCount(), 64999);

    // The 65000th vertex is still accepted by the helper; the limit is enforced only when the mesh
    // is filled.
    vh->AddVert(Vector3(0, 0, 0), Color32(255, 255, 255, 255), Vector2(0, 0));
    EXPECT_THROW(vh->FillMesh(mesh), mrt::ArgumentException::Throwable);
    // The mesh held 64999 vertices before the call, so it does not keep its old geometry when the
    // fill throws.
    EXPECT_EQ(mesh->get_vertexCount(), 0);
}

TEST_F(VertexHelpers, DisposeGivesEveryListBackAndTheHelperWorksAgain)
{
    mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
    for (int32_t i = 0; i < 200; ++i)
        vh->AddVert(Vector3(float(i), 0, 0), Color32(1, 1, 1, 1), Vector2(0, 0));
    vh->AddTriangle(0, 1, 2);
    // Together with the triangle above this makes 67 * 3 = 201 indices, enough to push the index
    // list past the 200 asked for below.
    for (int32_t i = 0; i < 66; ++i)
        vh->AddTriangle(0, 1, 2);
    vh->Dispose();
    EXPECT_FALSE(vh->HoldsLists());
    // A list that held 200 elements has at least that capacity, and it keeps it in the pool after
    // its content is gone.
    EXPECT_GE(PooledCapacity<Vector3>(), 200);
    EXPECT_GE(PooledCapacity<Color32>(), 200);
    EXPECT_GE(PooledCapacity<Vector2>(), 200);
    EXPECT_GE(PooledCapacity<Vector4>(), 200);
    EXPECT_GE(PooledCapacity<int32_t>(), 200);

    vh->AddUIVertexQuad(Quad(0.0f));
    // Counts start from zero again: nothing of the 200 earlier vertices comes back with the lists.
    EXPECT_EQ(vh->get_currentVertCount(), 4);
    EXPECT_EQ(vh->get_currentIndexCount(), 6);
}

TEST_F(VertexHelpers, TheMeshConstructorReadsEveryStreamBack)
{
    mrt::Ref<UI::VertexHelper> source = mrt::New<UI::VertexHelper>();
    source->AddUIVertexQuad(Quad(1.0f));
    mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
    source->FillMesh(mesh);
    mrt::Ref<UI::VertexHelper> copy = mrt::New<UI::VertexHelper>(mesh);
    EXPECT_EQ(copy->get_currentVertCount(), 4);
    EXPECT_EQ(IndicesOf(*copy), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
    UIVertex v{};
    // Vertex 2 of Quad(1) is its upper right corner, at (1 + 1, 1).
    copy->PopulateUIVertex(v, 2);
    const UIVertex expected = Vertex(2.0f, 1.0f);
    EXPECT_EQ(v.position, expected.position);
    EXPECT_EQ(v.uv0, expected.uv0);
    EXPECT_EQ(v.uv1, expected.uv1);
    EXPECT_EQ(v.normal, expected.normal);
    EXPECT_EQ(v.tangent, expected.tangent);
    EXPECT_EQ(v.color.r, 10);
}

// The renderer's own path leaves the renderer and the mesh holding what
// filling the mesh and setting it leaves, byte for byte; what that path does
// not take it leaves alone.
TEST_F(VertexHelpers, FillCanvasRendererLeavesWhatFillMeshAndSetMeshLeave)
{
    struct Case
    {
        const char* what;
        std::function<void(UI::VertexHelper&)> fill;
        bool taken;
    };
    // The last column says whether the direct route accepts the data. A quad has vertices 0 to 3,
    // so index 4 is refused; 6 + 2 = 8 indices do not divide by three and are refused too.
    // Vertices without any triangle are accepted.
    const Case cases[] = {
        {"one quad", [](UI::VertexHelper& vh) { vh.AddUIVertexQuad(Quad(2.0f)); }, true},
        {"two quads", [](UI::VertexHelper& vh) { vh.AddUIVertexQuad(Quad(-3.0f)); vh.AddUIVertexQuad(Quad(4.5f)); }, true},
        {"a vertex no triangle uses",
         [](UI::VertexHelper& vh) {
             vh.AddUIVertexQuad(Quad(1.0f));
             vh.AddVert(Vertex(-7.0f, 9.0f));
             vh.AddTriangle(1, 4, 2);
         },
         true},
        {"vertices without triangles", [](UI::VertexHelper& vh) { vh.AddVert(Vertex(1.0f, 2.0f)); vh.AddVert(Vertex(3.0f, -4.0f)); }, true},
        {"no vertices", [](UI::VertexHelper& vh) { vh.Clear(); }, false},
        {"an index past the vertices", [](UI::VertexHelper& vh) { vh.AddUIVertexQuad(Quad(0.0f)); vh.AddTriangle(0, 1, 4); }, false},
        {"indices not in threes",
         [](UI::VertexHelper& vh) {
             vh.AddUIVertexQuad(Quad(0.0f));
             mrt::Ref<mrt::List<int32_t>> two = mrt::New<mrt::List<int32_t>>();
             two->Add(0);
             two->Add(1);
             // A null vertex list adds no vertices, only the two indices.
             vh.AddUIVertexStream(nullptr, two);
         },
         false},
    };
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    for (const Case& c : cases)
    {
        mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
        c.fill(*vh);
        mrt::Ref<VE::CanvasRenderer> viaMesh = NewRect("A", canvas->get_transform(), 10, 10)->get_gameObject()->AddComponent<VE::CanvasRenderer>();
        mrt::Ref<VE::CanvasRenderer> direct = NewRect("B", canvas->get_transform(), 10, 10)->get_gameObject()->AddComponent<VE::CanvasRenderer>();
        mrt::Ref<VE::Mesh> meshA = VE::Mesh::New();
        mrt::Ref<VE::Mesh> meshB = VE::Mesh::New();
        // Gives the renderer geometry before the call, so that a refused fill can be checked for
        // having left that very block in place.
        direct->SetMesh(meshB);
        const MeshGeometryData* before = RendererOf(direct).GetMeshData();
        ASSERT_EQ(vh->FillCanvasRenderer(direct, meshB), c.taken) << c.what;
        if (!c.taken)
        {
            EXPECT_EQ(RendererOf(direct).GetMeshData(), before) << c.what;
            continue;
        }
        // Filled from the same helper after the direct route ran, which therefore must not have
        // used up or changed the helper's content.
        vh->FillMesh(meshA);
        viaMesh->SetMesh(meshA);
        const MeshGeometryData& a = *RendererOf(viaMesh).GetMeshData();
        const MeshGeometryData& b = *RendererOf(direct).GetMeshData();
        // Layout and vertex count are asserted first because memcmp below applies the size of one
        // block to both; with a shorter second block it would read past the end.
        ASSERT_TRUE(VertexData::LayoutEquals(a.vertexData, b.vertexData)) << c.what;
        ASSERT_EQ(a.vertexData.GetVertexCount(), b.vertexData.GetVertexCount()) << c.what;
        EXPECT_EQ(std::memcmp(a.vertexData.GetDataPtr(), b.vertexData.GetDataPtr(), size_t(a.vertexData.GetDataSize())), 0) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(a.indexBuffer.begin(), a.indexBuffer.end()),
                  std::vector<uint8_t>(b.indexBuffer.begin(), b.indexBuffer.end()))
            << c.what;
        EXPECT_EQ(a.indexFormat, b.indexFormat) << c.what;
        ASSERT_EQ(a.subMeshes.size(), b.subMeshes.size()) << c.what;
        const SubMesh& sa = a.subMeshes[0];
        const SubMesh& sb = b.subMeshes[0];
        // Offsets and counts of the sub-mesh are compared as one list, so a mismatch prints all
        // five values together.
        EXPECT_EQ(std::vector<uint32_t>({sa.firstByte, sa.indexCount, sa.baseVertex, sa.firstVertex, sa.vertexCount}),
                  std::vector<uint32_t>({sb.firstByte, sb.indexCount, sb.baseVertex, sb.firstVertex, sb.vertexCount}))
            << c.what;
        EXPECT_EQ(sa.localAABB.m_Center, sb.localAABB.m_Center) << c.what;
        EXPECT_EQ(sa.localAABB.m_Extent, sb.localAABB.m_Extent) << c.what;
        // The bounds are kept by the meshes apart from the sub-mesh boxes, so they are compared
        // separately.
        EXPECT_EQ(meshA->get_bounds().get_center(), meshB->get_bounds().get_center()) << c.what;
        EXPECT_EQ(meshA->get_bounds().get_extents(), meshB->get_bounds().get_extents()) << c.what;
        EXPECT_EQ(meshB->get_vertexCount(), meshA->get_vertexCount()) << c.what;
        mrt::Ref<mrt::Array<int32_t>> ia = meshA->GetIndices(0), ib = meshB->GetIndices(0);
        EXPECT_EQ(std::vector<int32_t>(ia->begin(), ia->end()), std::vector<int32_t>(ib->begin(), ib->end())) << c.what;
    }
}

// A block handed over is written again only once nothing but its renderer
// holds it: not while the canvas entry or another mesh still reads it.
TEST_F(VertexHelpers, TheRendererWritesAgainOnlyABlockNobodyElseHolds)
{
    mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
    mrt::Ref<VE::CanvasRenderer> renderer = NewRect("Quad", canvas->get_transform(), 10, 10)->get_gameObject()->AddComponent<VE::CanvasRenderer>();
    mrt::Ref<UI::VertexHelper> vh = mrt::New<UI::VertexHelper>();
    vh->AddUIVertexQuad(Quad(0.0f));
    mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
    ASSERT_TRUE(vh->FillCanvasRenderer(renderer, mesh));
    // The block pointers are kept only to compare addresses and are not dereferenced.
    const MeshGeometryData* first = RendererOf(renderer).GetMeshData();
    ASSERT_TRUE(vh->FillCanvasRenderer(renderer, mesh));
    const MeshGeometryData* second = RendererOf(renderer).GetMeshData();
    // The mesh still held the first block when the second fill began, so it could not be written
    // over.
    EXPECT_NE(second, first);
    // Lets the canvas take up the second block and let go of the first one.
    PumpFrame();
    // A different mesh for the next fill, so that the earlier mesh keeps its hold on the second
    // block.
    mrt::Ref<VE::Mesh> other = VE::Mesh::New();
    ASSERT_TRUE(vh->FillCanvasRenderer(renderer, other));
    EXPECT_EQ(RendererOf(renderer).GetMeshData(), first) << "the canvas entry and the meshes let go of the first block";
    // Equal to first at this point. It is now held by the second mesh too, so the next fill can
    // use neither it nor the second block and has to end up with another one.
    const MeshGeometryData* third = RendererOf(renderer).GetMeshData();
    ASSERT_TRUE(vh->FillCanvasRenderer(renderer, other));
    EXPECT_NE(RendererOf(renderer).GetMeshData(), second) << "the canvas entry and the first mesh still hold the second block";
    EXPECT_NE(RendererOf(renderer).GetMeshData(), third);
}
}
