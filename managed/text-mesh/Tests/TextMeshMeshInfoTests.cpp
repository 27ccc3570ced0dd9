/*
 * Checks how the arrays behind a text's mesh are sized, filled, resized, reordered and zeroed, and
 * in what order they reach the engine. While the engine starts, a setup object swaps two mesh
 * entry points for recorders, which add a name to one shared list and then call the engine's own
 * function. SetUp requires that both functions were found and empties the list. A step whose
 * uploads are compared must therefore start from an empty list, so the tests clear it again after
 * building or resizing a mesh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/text-mesh/Tests/TextMeshTestSupport.h"
#include "managed/text-mesh/assets/MeshInfo.h"
#include "testing/EngineTestEnvironment.h"

namespace TextMeshMeshInfoTestsFile
{
    using namespace TextMeshTest;
    using Strings = std::vector<std::string>;

    // The mesh's uploads in order, heard at the engine's entry points and
    // passed on to them.
    Strings& Uploads()
    {
        // Built on first use, so the list exists no matter which static object or recorder asks
        // for it first.
        static Strings s_Uploads;
        return s_Uploads;
    }

    // The whole managed signature is the key, both to find the engine's function and to put the
    // recorder in its place, so one constant serves both calls.
    constexpr const char* kSetChannel =
        "VezozEngine.Mesh::SetArrayForChannelImpl(VezozEngine.Rendering.VertexAttribute,VezozEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)";
    constexpr const char* kSetIndices =
        "VezozEngine.Mesh::SetIndicesImpl(System.Int32,VezozEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)";
    using SetChannel = void (*)(mrt::Object*, int32_t, int32_t, int32_t, mrt::ArrayBase*, int32_t);
    using SetIndices = bool (*)(mrt::Object*, int32_t, int32_t, mrt::ArrayBase*, int32_t, bool, int32_t);
    // The engine's own functions, filled in by RecordMeshUploads. The recorders call them without
    // a null check; that holds because they are registered only after both lookups succeeded.
    SetChannel s_SetChannel = nullptr;
    SetIndices s_SetIndices = nullptr;

    // Channels 0 to 2 get a name and any other is logged by number, so channel 4 becomes "channel
    // 4". An unexpected upload then shows up in the comparison instead of vanishing.
    void RecordChannel(mrt::Object* self, int32_t channel, int32_t format, int32_t dimension, mrt::ArrayBase* values, int32_t count)
    {
        static const char* const kNames[] = {"positions", "normals", "tangents"};
        Uploads().push_back(channel >= 0 && channel < 3 ? kNames[channel] : "channel " + std::to_string(channel));
        s_SetChannel(self, channel, format, dimension, values, count);
    }

    // The engine's result has to be returned unchanged, since the managed caller sees it as the
    // outcome of its own call.
    bool RecordIndices(mrt::Object* self, int32_t submesh, int32_t topology, mrt::ArrayBase* values, int32_t count, bool bounds, int32_t base)
    {
        Uploads().push_back("indices");
        return s_SetIndices(self, submesh, topology, values, count, bounds, base);
    }

    // The recorders go in once the engine is up, before any test of the
    // program reaches a mesh: a managed wrapper keeps the function it finds
    // first. They pass every call on, so other tests see no difference.
    void RecordMeshUploads()
    {
        // Look up first, register second: once the recorder is registered under the key, a lookup
        // would yield the recorder, and it would forward to itself without end.
        s_SetChannel = reinterpret_cast<SetChannel>(mrt::FindInternalCall(kSetChannel));
        s_SetIndices = reinterpret_cast<SetIndices>(mrt::FindInternalCall(kSetIndices));
        // Both or neither: with one function missing nothing is replaced, the engine keeps
        // working, and the assertion in SetUp reports it.
        if (s_SetChannel == nullptr || s_SetIndices == nullptr)
            return;
        mrt::RegisterInternalCall(kSetChannel, &RecordChannel);
        mrt::RegisterInternalCall(kSetIndices, &RecordIndices);
    }
    // At namespace scope, so the hook is handed over during static initialisation, before any test
    // starts.
    const EngineTestSetup s_RecordMeshUploads(nullptr, &RecordMeshUploads);

    class MeshInfo : public TextMeshFixture
    {
    protected:
        void SetUp() override
        {
            TextMeshFixture::SetUp();
            // A fatal failure here keeps the test body from running, so no upload order is
            // compared with a list that nothing fills.
            ASSERT_TRUE(s_SetChannel && s_SetIndices);
            Uploads().clear();
        }
        mrt::Ref<VE::Mesh> NewMesh()
        {
            mrt::Ref<VE::Mesh> mesh = VE::Mesh::New();
            owned.push_back(mesh);
            return mesh;
        }
        // Copies a stretch of the index array for comparison. The stretch must lie inside the
        // array, as nothing here checks it.
        static std::vector<int32_t> Indices(const TM::MTX_MeshInfo& info, int32_t from, int32_t count)
        {
            return std::vector<int32_t>(info.indices->begin() + from, info.indices->begin() + from + count);
        }
    };

    TEST_F(MeshInfo, CapacityIsCappedPerFormAndAnEmptyInfoHasEmptyArrays)
    {
        struct Case
        {
            int32_t count;
            bool threeArguments, box;
            int32_t vertices, indices;
            float depth;
        };
        // A quad takes 4 vertices and 6 indices, a box 8 and 36. 20000 quads would need 80000
        // vertices, so the count is cut to 16383, which gives 65532; boxes are cut to 8191, which
        // gives 65528. One more of either would reach 65536. The depth follows the constructor
        // form and not the shape: three arguments give 64 even for quads or an empty info.
        const Case cases[] = {
            {0, false, false, 0, 0, 0.0f},
            {0, true, false, 0, 0, 64.0f},
            {20000, false, false, 65532, 16383 * 6, 0.0f},
            {20000, true, false, 65532, 16383 * 6, 64.0f},
            {20000, true, true, 65528, 8191 * 36, 64.0f},
            {2, true, true, 16, 72, 64.0f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.count << (c.box ? " box" : " quad") << (c.threeArguments ? " three" : " two"));
            const mrt::Ref<VE::Mesh> mesh = NewMesh();
            const TM::MTX_MeshInfo info = c.threeArguments ? TM::MTX_MeshInfo(mesh, c.count, c.box) : TM::MTX_MeshInfo(mesh, c.count);
            EXPECT_EQ(info.mesh.Get(), mesh.Get());
            for (int32_t length : {info.positions->Length(), info.vertexNormals->Length(), info.vertexTangents->Length(), info.texCoords0->Length(),
                                   info.texCoords1->Length(), info.vertexColors->Length()})
                EXPECT_EQ(length, c.vertices);
            EXPECT_EQ(info.indices->Length(), c.indices);
            EXPECT_EQ(mesh->get_vertexCount(), c.vertices);
            const VE::Bounds bounds = mesh->get_bounds();
            // Extents are half sizes, so they are doubled before being compared with the full
            // width, height and depth.
            EXPECT_EQ(bounds.m_Extents.x * 2.0f, 3840.0f);
            EXPECT_EQ(bounds.m_Extents.y * 2.0f, 2160.0f);
            EXPECT_EQ(bounds.m_Extents.z * 2.0f, c.depth);
            EXPECT_EQ(Uploads(), (Strings{"positions", "normals", "tangents", "indices"}));
            // The list outlives the loop pass, so without this the next case would see the uploads
            // of both meshes.
            Uploads().clear();
        }

        const TM::MTX_MeshInfo box(NewMesh(), 2, true);
        // The first box uses vertices 0 to 7 and indices 0 to 35, so the second box's indices are
        // the same pattern raised by 8.
        const std::vector<int32_t> second = Indices(box, 36, 36);
        for (int32_t i = 0; i < 36; ++i)
            EXPECT_EQ(second[static_cast<size_t>(i)], 8 + TM::MTX_MeshInfo::kBoxIndices[i]) << "every box gets the pattern";
        EXPECT_EQ(Indices(box, 0, 6), (std::vector<int32_t>{0, 1, 2, 2, 3, 0})) << "the front quad first";
        // Vertex 15 is the last one of two boxes, which shows that the default colour and tangent
        // are filled in to the very end.
        EXPECT_EQ((*box.vertexColors)[15].a, 255);
        EXPECT_EQ((*box.vertexTangents)[15].x, -1.0f);

        const TM::MTX_MeshInfo made(nullptr, 1);
        EXPECT_TRUE(VE::Object::op_Implicit(made.mesh)) << "a mesh is made when none is given";
        owned.push_back(made.mesh);
    }

    TEST_F(MeshInfo, ResizingKeepsThePrefixAndUploadsInTheOrderOfItsDirection)
    {
        // Two quads give vertices 0 to 7. The marks sit on the first and the last of them, so
        // losing either end of the kept prefix shows.
        TM::MTX_MeshInfo info(NewMesh(), 2);
        (*info.positions)[0] = VE::Vector3(1.0f, 2.0f, 3.0f);
        (*info.vertexColors)[7] = VE::Color32(1, 2, 3, 4);
        info.usedVertexCount = 8;
        Uploads().clear();

        info.ResizeBuffers(3);
        // When growing, the vertex channels go first: the new indices reach 11, and the mesh must
        // already have those vertices.
        EXPECT_EQ(Uploads(), (Strings{"positions", "normals", "tangents", "indices"}));
        EXPECT_EQ((*info.positions)[0].y, 2.0f);
        EXPECT_EQ((*info.vertexColors)[7].a, 4);
        for (int32_t v = 8; v < 12; ++v)
        {
            EXPECT_EQ((*info.positions)[v].x, 0.0f);
            const VE::Color32 colour = (*info.vertexColors)[v];
            EXPECT_EQ(colour.r + colour.g + colour.b + colour.a, 0) << "a new vertex is not tinted";
            EXPECT_EQ((*info.vertexNormals)[v].z, -1.0f);
            EXPECT_EQ((*info.vertexTangents)[v].w, 1.0f);
        }
        // The third quad starts at vertex 2 * 4 = 8, so the quad pattern 0, 1, 2, 2, 3, 0 is
        // raised by 8.
        EXPECT_EQ(Indices(info, 12, 6), (std::vector<int32_t>{8, 9, 10, 10, 11, 8}));
        EXPECT_EQ(info.usedVertexCount, 8);

        Uploads().clear();
        info.ResizeBuffers(1);
        // When shrinking, the indices go first: the old ones reached 11, and cutting the mesh to 4
        // vertices before them would leave triangles pointing past the end.
        EXPECT_EQ(Uploads(), (Strings{"indices", "positions", "normals", "tangents"}));
        EXPECT_EQ(Indices(info, 0, 6), (std::vector<int32_t>{0, 1, 2, 2, 3, 0}));
        EXPECT_EQ(info.positions->Length(), 4);

        // A copy keeps drawing into the arrays it was taken with.
        const TM::MTX_MeshInfo copy = info;
        // Resizing gives the info new arrays instead of changing the old ones in place, so the
        // copy still sees 4 vertices. The mesh itself stays shared between the two.
        info.ResizeBuffers(4);
        EXPECT_EQ(copy.positions->Length(), 4);
        EXPECT_EQ(copy.mesh.Get(), info.mesh.Get());
    }

    TEST_F(MeshInfo, QuadsReorderAsAskedAndZeroingSparesADestroyedMesh)
    {
        TM::MTX_MeshInfo info(NewMesh(), 3);
        // Writes each quad's number into the position, first texture coordinate and colour of its
        // four corners, which also undoes the order left by an earlier step.
        auto mark = [&] {
            for (int32_t q = 0; q < 3; ++q)
                for (int32_t v = 0; v < 4; ++v)
                {
                    (*info.positions)[4 * q + v] = VE::Vector3(static_cast<float>(q), 0.0f, 0.0f);
                    (*info.texCoords0)[4 * q + v] = VE::Vector2(static_cast<float>(q), 0.0f);
                    (*info.vertexColors)[4 * q + v] = VE::Color32(static_cast<uint8_t>(q), 0, 0, 0);
                }
        };
        // Reads the quad numbers back from the positions, then checks texture coordinates and
        // colours at other corners, so a reorder that moved only some arrays or corners fails.
        auto order = [&] {
            std::vector<int32_t> quads;
            for (int32_t q = 0; q < 3; ++q)
            {
                quads.push_back(static_cast<int32_t>((*info.positions)[4 * q + 3].x));
                EXPECT_EQ((*info.texCoords0)[4 * q].x, static_cast<float>(quads.back()));
                EXPECT_EQ((*info.vertexColors)[4 * q + 1].r, quads.back());
            }
            return quads;
        };
        mark();
        // Three used vertices do not make a whole quad, so even a reversal has nothing to move.
        info.usedVertexCount = 3;
        info.OrderQuads(TM::GeometryOrder::Reversed);
        EXPECT_EQ(order(), (std::vector<int32_t>{0, 1, 2}));
        info.usedVertexCount = 12;
        info.OrderQuads(TM::GeometryOrder::AsLaidOut);
        EXPECT_EQ(order(), (std::vector<int32_t>{0, 1, 2}));
        info.OrderQuads(TM::GeometryOrder::Reversed);
        EXPECT_EQ(order(), (std::vector<int32_t>{2, 1, 0}));

        struct Case
        {
            std::vector<int32_t> list;
            std::vector<int32_t> want;
        };
        // Entry i of the list names the quad that ends up in place i, so for a true permutation
        // the wanted order equals the list.
        const Case cases[] = {
            {{2, 0, 1}, {2, 0, 1}},
            {{1, 2, 0}, {1, 2, 0}},
            {{0, 1, 2}, {0, 1, 2}},
            {{0, 1, 2, 3}, {0, 1, 2}}, // more quads than the arrays hold: nothing
            {{1, 0, 0}, {1, 0, 2}},    // no permutation: the walk still ends
        };
        for (const Case& c : cases)
        {
            mark();
            mrt::Ref<mrt::List<int32_t>> list = mrt::New<mrt::List<int32_t>>();
            for (int32_t q : c.list)
                list->Add(q);
            info.OrderQuads(list);
            EXPECT_EQ(order(), c.want);
        }
        // Three quads hold vertices 0 to 11, so 12 is the first index past the end.
        EXPECT_THROW(info.SwapQuads(0, 12), mrt::IndexOutOfRangeException::Throwable);

        mark();
        // After marking, vertex 7 has x = 1 and vertex 8 has x = 2, so the two checks pin the
        // start of the zeroed part exactly at 8.
        info.ZeroUnusedPositions(8);
        EXPECT_EQ((*info.positions)[8].x, 0.0f);
        EXPECT_NE((*info.positions)[7].x, 0.0f);
        // The reference stays set while the engine object behind it is gone. Zeroing must still
        // work on the arrays but leave the mesh alone.
        VE::Object::DestroyImmediate(info.mesh);
        Uploads().clear();
        info.ZeroPositions();
        EXPECT_EQ(info.usedVertexCount, 0);
        EXPECT_EQ((*info.positions)[0].x, 0.0f);
        EXPECT_TRUE(Uploads().empty()) << "a destroyed mesh counts as none";

        // The limit lies at about 0.0001: a difference of that size counts as different, one of
        // 0.00009 as equal.
        EXPECT_FALSE(TM::MTX_TextMath::NearlyEqual(1.0f, 1.0001f));
        EXPECT_TRUE(TM::MTX_TextMath::NearlyEqual(1.0f, 1.00009f));
        EXPECT_EQ(TM::MTX_TextMath::MaxExtent16.x, 32767.0f);
        EXPECT_EQ(TM::MTX_TextMath::MinExtent16.y, -32767.0f);
    }
}
