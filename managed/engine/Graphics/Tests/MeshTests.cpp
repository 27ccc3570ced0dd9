/*
 * Exercises the managed mesh wrappers together with the internal calls beneath them, checking what
 * reaches the native vertex channels, the index buffer, the renderer and the log. Most tests start
 * from a four-vertex quad and compare counts or single vertices after a change. Refused input is
 * generally expected to log a message and leave the mesh as it was, while a wrapper with no native
 * mesh raises an exception. The log is shared state: tests empty it with TakeLog before the calls
 * whose messages they count.
 */
#include <cstring>
#include <string>

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// Has to be defined before the include below, which uses it to pick the list of calls. The tests
// go through icall::Mesh directly where they need arguments such as a count that does not match
// its array.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Mesh.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace MeshTestsFile
{

using VezozEngine::Color32;
using VezozEngine::Mesh;
using VezozEngine::Vector2;
using VezozEngine::Vector3;
using VezozEngine::Vector4;
using Channel = VezozEngine::Rendering::VertexAttribute;
using Format = VezozEngine::Mesh::InternalVertexChannelType;
using IntArray = mrt::Array<int32_t>;
using Vector3Array = mrt::Array<Vector3>;

namespace
{
    // Adds mesh builders and native access to the engine fixture, whose log and created members it
    // uses.
    class ManagedMesh : public EngineTest::EngineFixture
    {
    protected:
        // Records the instance id in the fixture's list of created objects. The name matters to
        // tests that look for it in a logged message.
        mrt::Ref<Mesh> NewMesh(const char* name = "quad")
        {
            mrt::Ref<Mesh> mesh = Mesh::New();
            mesh->set_name(mrt::Str(name));
            created.push_back(mesh->GetInstanceID());
            return mesh;
        }
        // Four vertices and two triangles.
        mrt::Ref<Mesh> NewQuad(const char* name = "quad")
        {
            // Vertices run round the unit square: 0 at (0,0), 1 at (1,0), 2 at (1,1), 3 at (0,1).
            // Later checks rely on this order, for example vertex 1 having x = 1. They are set
            // before the triangles, whose indices refer to them.
            mrt::Ref<Mesh> mesh = NewMesh(name);
            mesh->set_vertices(Vector3Array::From({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)}));
            mesh->set_triangles(IntArray::From({0, 1, 2, 0, 2, 3}));
            return mesh;
        }
        // The cached pointer is read as an Object and then cast down to the mesh. The result is
        // dereferenced at once, so the wrapper must be bound to a native mesh.
        static ::Mesh& Native(const mrt::Ref<Mesh>& mesh)
        {
            return *static_cast<::Mesh*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(mesh.Get())));
        }
        // Counts messages, not occurrences: one that contains the fragment twice adds 1. Messages
        // removed by an earlier TakeLog are not seen.
        int ErrorsLogged(const std::string& fragment)
        {
            int n = 0;
            for (const EngineTest::LoggedMessage& m : log)
                n += m.text.find(fragment) != std::string::npos ? 1 : 0;
            return n;
        }
    };
}

TEST_F(ManagedMesh, ArraysAndListsReachTheChannels)
{
    mrt::Ref<Mesh> mesh = NewQuad();
    EXPECT_EQ(mesh->get_vertexCount(), 4);
    EXPECT_EQ(mesh->get_vertices()->Length(), 4);
    EXPECT_EQ((*mesh->get_vertices())[2].y, 1.0f);

    // Only the list's count is read, from its backing array.
    mrt::Ref<mrt::List<Vector3>> list = mrt::New<mrt::List<Vector3>>(16);
    // Three elements in a list with room for 16 tell count and capacity apart: the mesh must get 3
    // vertices, though the backing array has a length of 16.
    for (int i = 0; i < 3; ++i)
        list->Add(Vector3((float)i, 0.0f, 0.0f));
    mrt::Ref<Mesh> fromList = NewMesh("list");
    fromList->SetVertices(list);
    EXPECT_EQ(fromList->get_vertexCount(), 3);
    EXPECT_EQ((*fromList->get_vertices())[2].x, 2.0f);
    // What reaches the engine is the list's own storage, not a copy.
    mrt::Ref<mrt::ArrayBase> backing = VezozEngine::NoAllocHelpers::ExtractArrayFromList(list);
    ASSERT_TRUE(backing);
    EXPECT_EQ(backing->Length(), 16);
    (*list)[1] = Vector3(7.0f, 0.0f, 0.0f);
    // The write went through the list and shows up in the array, so both are the same storage.
    EXPECT_EQ((*static_cast<Vector3Array*>(backing.Get()))[1].x, 7.0f);

    fromList->set_vertices(nullptr);
    EXPECT_EQ(fromList->get_vertexCount(), 0) << "null passes zero elements";

    mesh->set_colors32(mrt::Array<Color32>::From({Color32(1, 2, 3, 4), Color32(5, 6, 7, 8), Color32(9, 10, 11, 12), Color32(13, 14, 15, 16)}));
    // The bytes are kept as 8-bit normalized values and not widened to floats, so the alpha of 16
    // comes back exactly.
    const ChannelInfo& colour = Native(mesh).GetVertexData().GetChannel(kVertexChannelColor);
    EXPECT_EQ(colour.format, kVertexFormatColorUNorm8) << "packed colours";
    mrt::Ref<mrt::Array<Color32>> colours = mesh->get_colors32();
    ASSERT_EQ(colours->Length(), 4);
    EXPECT_EQ((*colours)[3].a, 16);

    mrt::Ref<mrt::List<Vector2>> uvs = mrt::List<Vector2>::From({Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)});
    // The index counts from 0 and the property names from 1, so set 1 is read through uv2. Set 2,
    // read as uv3, was never written.
    mesh->SetUVs(1, uvs);
    EXPECT_EQ((*mesh->get_uv2())[2].x, 1.0f);
    EXPECT_EQ(mesh->get_uv3()->Length(), 0) << "a missing set reads empty";
    TakeLog();
    // Both indices lie outside the range and cost one error each, hence the count of 2. Set 0
    // stays empty, so neither was clamped to it.
    mesh->SetUVs(8, uvs);
    mesh->SetUVs(-1, uvs);
    EXPECT_EQ(ErrorsLogged("Mesh.SetUVs"), 2);
    EXPECT_EQ(mesh->get_uv()->Length(), 0) << "unchanged";
    // These static helpers raise for a bad argument, where SetUVs above logs and returns.
    EXPECT_THROW(Mesh::GetUVChannel(8), mrt::ArgumentException::Throwable);
    EXPECT_THROW(Mesh::DefaultDimensionForChannel(Channel::BlendWeight), mrt::ArgumentException::Throwable);
}

TEST_F(ManagedMesh, IndicesAndSubMeshes)
{
    mrt::Ref<Mesh> mesh = NewQuad();
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(mesh->get_triangles()->Length(), 6);
    TakeLog();
    // With one sub-mesh, 0 is the sole valid index: -1 and 1 fall off either end, and both give an
    // empty array with a message instead of an exception.
    EXPECT_EQ(mesh->GetTriangles(-1)->Length(), 0);
    EXPECT_TRUE(Logged("Failed getting triangles. Submesh index is out of bounds."));
    EXPECT_EQ(mesh->GetIndices(1)->Length(), 0);
    EXPECT_TRUE(Logged("Failed getting indices. Submesh index is out of bounds."));

    mesh->set_subMeshCount(2);
    // The new sub-mesh adds 3 indices to the quad's 6, which makes the 9 that get_triangles
    // returns across sub-meshes.
    mesh->SetTriangles(mrt::List<int32_t>::From({1, 2, 3}), 1);
    EXPECT_EQ(mesh->GetTriangles(1)->Length(), 3);
    EXPECT_EQ(mesh->get_triangles()->Length(), 9) << "all sub-meshes";
    TakeLog();
    mesh->set_subMeshCount(-1);
    EXPECT_TRUE(Logged("subMeshCount can't be set to negative value"));
    EXPECT_EQ(mesh->get_subMeshCount(), 2);

    // Sub-mesh -1 leaves exactly one sub-mesh with the indices.
    EXPECT_TRUE(icall::Mesh::SetIndicesImpl(mesh.Get(), -1, 0, IntArray::From({0, 1, 2}).Get(), 3, true, 0));
    // Two sub-meshes with 9 indices have become one with 3: the call replaced them all and did not
    // append.
    EXPECT_EQ(mesh->get_subMeshCount(), 1);
    EXPECT_EQ(mesh->GetTriangles(0)->Length(), 3);
}

// Passes mismatched counts and arrays straight to the internal calls and checks that a refusal
// changes nothing.
TEST_F(ManagedMesh, CountsBeyondTheArrayAreRefused)
{
    mrt::Ref<Mesh> mesh = NewQuad();
    // Values the quad does not have, so even a partial write would show: vertex 1 would read x = 6
    // and not 1.
    mrt::Ref<Vector3Array> two = Vector3Array::From({Vector3(5, 5, 5), Vector3(6, 6, 6)});
    struct Case
    {
        const char* what;
        int32_t channel;
        int32_t format;
        int32_t dim;
        mrt::ArrayBase* values;
        int32_t count;
    };
    // There are enough elements here, so the count alone would pass. But a Vector2 has two
    // components and the call asks for a dimension of 4, so copying four elements would read past
    // the array.
    mrt::Ref<mrt::Array<Vector2>> smallUVs = mrt::Array<Vector2>::New(4);
    const Case cases[] = {
        {"count above the length", 0, 0, 3, two.Get(), 4},
        {"null with a count", 0, 0, 3, nullptr, 4},
        {"negative count", 0, 0, 3, two.Get(), -1},
        {"elements smaller than the channel's", 4, 0, 4, smallUVs.Get(), 4},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so that the single message expected belongs to this call. A
        // refused call leaves the quad intact, which lets all cases share one mesh.
        TakeLog();
        icall::Mesh::SetArrayForChannelImpl(mesh.Get(), c.channel, c.format, c.dim, c.values, c.count);
        EXPECT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(mesh->get_vertexCount(), 4) << c.what;
        EXPECT_EQ((*mesh->get_vertices())[1].x, 1.0f) << c.what;
        EXPECT_EQ(mesh->get_uv()->Length(), 0) << c.what;
    }
    TakeLog();
    // Three indices with a count of 6, then null with a count of 3: each returns false and logs
    // once, which makes the two messages.
    EXPECT_FALSE(icall::Mesh::SetIndicesImpl(mesh.Get(), 0, 0, IntArray::From({0, 1, 2}).Get(), 6, true, 0));
    EXPECT_FALSE(icall::Mesh::SetIndicesImpl(mesh.Get(), 0, 0, nullptr, 3, true, 0));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(mesh->get_triangles()->Length(), 6) << "indices unchanged";

    TakeLog();
    // Null with a count of 0 is consistent, so the message comes from the channel, which cannot be
    // set this way.
    icall::Mesh::SetArrayForChannelImpl(mesh.Get(), (int32_t)Channel::BlendWeight, 0, 4, nullptr, 0);
    EXPECT_TRUE(Logged("Mesh component setting not implemented"));
}

TEST_F(ManagedMesh, ChannelReadsConvert)
{
    mrt::Ref<Mesh> mesh = NewQuad();
    EXPECT_FALSE(icall::Mesh::HasChannel(mesh.Get(), -1));
    // A dimension of 1 is refused with a null array, not an empty one.
    EXPECT_FALSE(icall::Mesh::GetAllocArrayFromChannelImpl(mesh.Get(), (int32_t)Channel::TexCoord0, 0, 1)) << "dimension 1";

    // Reads three-component positions as Vector4. The added w is 0, not the 1 one might expect of
    // a point.
    mrt::Ref<mrt::Array<Vector4>> positions = mesh->GetAllocArrayFromChannel<Vector4>(Channel::Position, Format::Float, 4);
    ASSERT_EQ(positions->Length(), 4);
    EXPECT_EQ((*positions)[2].x, 1.0f);
    EXPECT_EQ((*positions)[2].w, 0.0f) << "equal formats fill with zero";

    // Half-float texture coordinates read back widened.
    ::Mesh& native = Native(mesh);
    // Changes the stored format first. The channel, stream and stride are read afterwards, because
    // the layout they describe depends on it.
    native.SetChannelFormat(kVertexChannelTexCoord0, kVertexFormatFloat16, 2);
    VertexData& vd = native.GetGeometryForWriting().vertexData;
    const ChannelInfo& uv = vd.GetChannel(kVertexChannelTexCoord0);
    ASSERT_EQ(uv.format, kVertexFormatFloat16);
    const uint32_t stride = vd.GetStream(uv.stream).stride;
    const uint16_t halves[2] = {0x3800, 0x4000}; // 0.5 and 2
    // Vertex i's coordinates lie at the stream's offset, plus i strides, plus the channel's offset
    // within the vertex. The two halves take 4 bytes, so they are copied as raw memory.
    for (uint32_t i = 0; i < 4; ++i)
        std::memcpy(vd.GetDataPtr() + vd.GetStream(uv.stream).offset + i * stride + uv.offset, halves, sizeof(halves));
    mrt::Ref<mrt::Array<Vector2>> read = mesh->get_uv();
    ASSERT_EQ(read->Length(), 4);
    // The last vertex is checked because a wrong stride would show most clearly there.
    EXPECT_EQ((*read)[3].x, 0.5f);
    EXPECT_EQ((*read)[3].y, 2.0f);
}

TEST_F(ManagedMesh, UnreadableMeshesLogInsteadOfReading)
{
    mrt::Ref<Mesh> mesh = NewQuad("locked");
    // Locked after the quad is filled, because from here on writes are dropped.
    Native(mesh).SetIsReadable(false);
    TakeLog();
    EXPECT_EQ(mesh->get_uv()->Length(), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text,
              "Not allowed to access uv on mesh 'locked' (isReadable is false; Read/Write must be enabled in import settings)");
    // On a readable mesh this would clear the vertices, as the first test shows; here all 4
    // remain.
    mesh->set_vertices(nullptr);
    EXPECT_EQ(Native(mesh).GetVertexCount(), 4u) << "a write is dropped";
    TakeLog();
    mesh->RecalculateNormals();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("'locked'"), std::string::npos);
    TakeLog();
    // Needs no access to the mesh data, so it is allowed on a locked mesh and logs nothing.
    mesh->MarkDynamic();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(mesh->get_triangles()->Length(), 0);
    EXPECT_TRUE(Logged("'locked'"));
}

// Follows a mesh from the filter to the renderer on the same object, and from there into the draw
// node.
TEST_F(ManagedMesh, FilterHandsTheMeshToTheRenderer)
{
    mrt::Ref<Mesh> mesh = NewQuad();
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("shape");
    go->AddComponent(mrt::TypeOf<VezozEngine::MeshRenderer>::Get()->GetTypeObject());
    mrt::Ref<VezozEngine::MeshFilter> filter =
        mrt::Cast<VezozEngine::MeshFilter>(go->AddComponent(mrt::TypeOf<VezozEngine::MeshFilter>::Get()->GetTypeObject()));
    filter->set_sharedMesh(mesh);
    EXPECT_EQ(filter->get_sharedMesh(), mesh);
    ::GameObject* native = static_cast<::GameObject*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(go.Get())));
    ::MeshRenderer* renderer = native->QueryComponent<::MeshRenderer>();
    // The renderer keeps the mesh as an instance id; 0, checked at the end, stands for none.
    EXPECT_EQ(renderer->GetSharedMesh(), mesh->GetInstanceID());

    // The renderer's draw node now carries the filter's mesh.
    PageAllocator pool("ManagedMeshNodes", kMemTempJobAlloc);
    // Draws its pages from the pool, so it is declared after it and destroyed before it.
    LinearPageAllocator linear(pool);
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    RenderNodeArgs args;
    args.scratch = &scratch;
    RenderNode node;
    // An assertion, not an expectation: the node is read and released below, which makes sense
    // only once it has been filled.
    ASSERT_EQ(renderer->AddAsRenderNode(&node, args), 0u);
    EXPECT_EQ(node.meshBatchingID, Native(mesh).GetMeshID());
    // Released while the scratch allocator it was built with is still alive.
    ReleaseRenderNode(node);

    filter->set_mesh(nullptr);
    EXPECT_FALSE(filter->get_sharedMesh());
    EXPECT_EQ(native->QueryComponent<::MeshRenderer>()->GetSharedMesh(), 0);
}

namespace
{
    using CombineArray = mrt::Array<VezozEngine::CombineInstance>;

    // Makes a record for sub-mesh 0 of the given mesh, which may be null. The lightmap vectors
    // hold the scale in x and y and the offset in z and w, so (1, 1, 0, 0) leaves coordinates
    // unchanged.
    VezozEngine::CombineInstance Combined(const mrt::Ref<Mesh>& mesh, const VezozEngine::Matrix4x4& transform)
    {
        VezozEngine::CombineInstance c{};
        c.set_mesh(mesh);
        c.set_subMeshIndex(0);
        c.set_transform(transform);
        c.m_LightmapScaleOffset = Vector4(1, 1, 0, 0);
        c.m_RealtimeLightmapScaleOffset = Vector4(1, 1, 0, 0);
        return c;
    }
}

TEST_F(ManagedMesh, CombiningJoinsTheInstancesIntoTheReceiver)
{
    mrt::Ref<Mesh> a = NewQuad("a");
    mrt::Ref<Mesh> b = NewQuad("b");
    const VezozEngine::Matrix4x4 moved =
        VezozEngine::Matrix4x4::TRS(Vector3(10, 0, 0), VezozEngine::Quaternion::get_identity(), Vector3(1, 1, 1));
    const VezozEngine::Matrix4x4 identity = VezozEngine::Matrix4x4::get_identity();

    mrt::Ref<Mesh> merged = NewMesh("merged");
    merged->CombineMeshes(CombineArray::From({Combined(a, identity), Combined(b, moved)}));
    EXPECT_EQ(merged->get_vertexCount(), 8);
    // Vertex 5 is vertex 1 of the second quad: x = 1, moved by 10, gives 11.
    EXPECT_EQ((*merged->get_vertices())[5].x, 11.0f) << "the second quad's matrix applies";
    EXPECT_EQ(merged->get_subMeshCount(), 1);
    mrt::Ref<IntArray> indices = merged->get_triangles();
    ASSERT_EQ(indices->Length(), 12);
    // The second quad's indices are shifted by the first one's 4 vertices: its first index 0
    // becomes 4, and its last, 3, becomes 7 at position 11.
    EXPECT_EQ((*indices)[6], 4) << "the second quad's indices follow the first's vertices";
    EXPECT_EQ((*indices)[11], 7);

    mrt::Ref<Mesh> apart = NewMesh("apart");
    // The two flags turn off merging and the matrices: each instance keeps a sub-mesh of its own,
    // and vertex 5 stays at x = 1.
    apart->CombineMeshes(CombineArray::From({Combined(a, identity), Combined(b, moved)}), false, false);
    EXPECT_EQ(apart->get_subMeshCount(), 2);
    EXPECT_EQ((*apart->get_vertices())[5].x, 1.0f) << "matrices unused";
    EXPECT_TRUE(log.empty());

    // A null mesh is skipped with a warning naming its place; the rest joins.
    mrt::Ref<Mesh> partial = NewMesh("partial");
    partial->CombineMeshes(CombineArray::From({Combined(nullptr, identity), Combined(b, identity)}));
    EXPECT_TRUE(Logged("Combine mesh instance 0 is null."));
    // Only the second record adds vertices, 4 in all.
    EXPECT_EQ(partial->get_vertexCount(), 4);

    // The receiver among the inputs changes nothing.
    TakeLog();
    partial->CombineMeshes(CombineArray::From({Combined(partial, identity), Combined(a, identity)}));
    EXPECT_TRUE(Logged("Cannot combine into a mesh that is also in the CombineInstances input: partial"));
    // Still 4: the call is refused as a whole, since joining the valid second record would have
    // changed the count to 8.
    EXPECT_EQ(partial->get_vertexCount(), 4);

    // No instances at all leave the receiver empty.
    partial->CombineMeshes(nullptr);
    EXPECT_EQ(partial->get_vertexCount(), 0);
    // The receiver here is made without a native mesh, so the call raises before anything is
    // combined.
    EXPECT_THROW(mrt::New<Mesh>()->CombineMeshes(CombineArray::From({Combined(a, identity)})), mrt::NullReferenceException::Throwable);
}

// The lightmap scale-offsets come from the records only when the call says
// they hold lightmap data.
TEST_F(ManagedMesh, CombiningReadsLightmapOffsetsOnlyWhenAsked)
{
    mrt::Ref<Mesh> quad = NewQuad("lit");
    quad->set_uv(mrt::Array<Vector2>::From({Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}));
    VezozEngine::CombineInstance record = Combined(quad, VezozEngine::Matrix4x4::get_identity());
    record.m_LightmapScaleOffset = Vector4(0.5f, 0.5f, 0.25f, 0);
    for (const bool hasLightmapData : {true, false})
    {
        // A new target each time, so the run without lightmap data cannot see coordinates from the
        // run with it.
        mrt::Ref<Mesh> target = NewMesh("target");
        icall::Mesh::CombineMeshesImpl(target.Get(), CombineArray::From({record}).Get(), true, true, hasLightmapData);
        mrt::Ref<mrt::Array<Vector2>> uv2 = target->get_uv2();
        if (!hasLightmapData)
        {
            EXPECT_EQ(uv2->Length(), 0) << "no lightmap coordinates made";
            continue;
        }
        ASSERT_EQ(uv2->Length(), 4);
        // Vertex 2 has uv (1, 1): times the scale 0.5 plus the offset (0.25, 0) gives (0.75, 0.5).
        // Vertex 0 at (0, 0) is left with the offset alone. The quad has no second set, so these
        // values derive from its first.
        EXPECT_EQ((*uv2)[2].x, 0.75f);
        EXPECT_EQ((*uv2)[2].y, 0.5f);
        EXPECT_EQ((*uv2)[0].x, 0.25f);
    }
}

TEST_F(ManagedMesh, UnboundPeersRaiseNullReference)
{
    // mrt::New makes just the managed object, while Mesh::New, used by NewMesh, gives one with a
    // native mesh behind it. Reads and writes through the unbound one must raise and not touch a
    // null pointer.
    mrt::Ref<Mesh> mesh = mrt::New<Mesh>();
    EXPECT_THROW(mesh->get_vertices(), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(mesh->set_subMeshCount(1), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(mrt::New<VezozEngine::MeshFilter>()->get_sharedMesh(), mrt::NullReferenceException::Throwable);
}

}
