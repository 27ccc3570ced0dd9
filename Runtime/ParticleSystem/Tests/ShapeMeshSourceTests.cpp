/*
 * Checks how the shape module turns a mesh, mesh renderer, sprite or texture into particle start
 * positions and colours. Meshes are built in code and hooked to a module; resolving the source
 * fills a primitive table, a weighted lookup and sub-mesh colours, and generation then samples
 * these into a batch whose positions, colours and kills are compared with values worked out by
 * hand. The order is prepare, generate, release, and tests that swap in bones or colours do so
 * between the first two steps. State carried by the module, such as its caches and its count of
 * emitted particles, is tested by using one module more than once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/Tests/ShapeTestBatch.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "testing/EngineTestEnvironment.h"

// This file's own names: its test program compiles as one unit.
namespace ShapeMeshSourceTestsFile
{
typedef ParticleStorage S;

void FillOptions(EngineStartOptions&)
{
}
// A namespace-scope object, so it is constructed before main runs any test. FillOptions changes
// nothing, which leaves the start options as they are handed over.
const EngineTestSetup s_Setup(&FillOptions);

// One sub-mesh as the tests write it: an index list and the topology it is to be read with. An
// empty index list is a valid input and has its own case below.
struct SubMeshSpec
{
    std::vector<std::uint32_t> indices;
    std::int32_t topology;
};

// A mesh built in code, destroyed with the test.
struct TestMesh
{
    Mesh* mesh;

    // Vertices go in before the sub-meshes that index them, and the sub-mesh count is set before
    // SetIndices addresses each slot by number. The readable flag comes last, so an unreadable
    // mesh still has complete data and differs from a readable one in that flag alone.
    TestMesh(const std::vector<Vector3f>& positions, const std::vector<SubMeshSpec>& subMeshes, bool readable = true)
    {
        mesh = CreateObjectOfType<Mesh>();
        // The name is part of an expected log message, so changing it breaks the unreadable mesh
        // test.
        mesh->SetName("Spout");
        mesh->SetVertices(positions.data(), std::uint32_t(positions.size()));
        mesh->SetSubMeshCount(std::uint32_t(subMeshes.size()), false);
        for (size_t j = 0; j < subMeshes.size(); ++j)
            mesh->SetIndices(subMeshes[j].indices.data(), std::uint32_t(subMeshes[j].indices.size()), std::uint32_t(j),
                             subMeshes[j].topology, 0, 0);
        mesh->SetIsReadable(readable);
    }
    ~TestMesh() { DestroySingleObject(mesh); }
    // The destructor destroys the mesh, so a copy would destroy the same object twice.
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;
};

// A right triangle with distinct corners, so a particle's position tells which vertex it came
// from. Its hypotenuse is longer than its legs, which the edge test depends on.
const std::vector<Vector3f> kUnitTriangle{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};

using ShapeTestSupport::Batch;

// Sets the shape type, mesh and placement, and leaves everything else on the module alone, so a
// reused module keeps its spawn mode, material index and caches. In the tests below placement 0
// gives vertices, 1 gives edges and 2 gives places spread by surface area.
ShapeModule& FromMesh(ShapeModule& m, Mesh* mesh, std::int32_t placement = 0)
{
    m.type = kShapeMesh;
    m.m_Mesh = PPtr<Mesh>(mesh);
    m.placementMode = placement;
    return m;
}

// One prepared emission of n particles.
void Emit(ShapeModule& m, Batch& b)
{
    m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    m.GenerateParticles(b.emission);
    m.ReleaseMeshSource();
}

void ExpectNear(const Vector3f& want, const Vector3f& got, const std::string& what)
{
    // The tolerance is absolute for small values and relative above 1: a wanted 0.3 allows 0.001,
    // a wanted 10 allows 0.01. It is scaled by the wanted value, so a wild result cannot widen its
    // own margin.
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(want[a], got[a], 1e-3f * std::max(1.0f, std::fabs(want[a]))) << what << " axis " << a;
}

// Counts exact matches of the whole text, so a message with any extra prefix or suffix is not
// counted.
int Count(const GfxLogCapture& log, const std::string& message)
{
    return int(std::count(log.messages.begin(), log.messages.end(), message));
}

const char* const kInvalid = "Mesh used in Particle System Shape Module is not valid, possibly due to missing read/write flag";

// Checks the records each topology yields. A line is stored as a triangle record with its second
// index repeated, so segment 2-3 becomes 2, 3, 3. One line sub-mesh makes verticesPerPrimitive 2
// for the whole table, even when triangles share it. Choosing a single sub-mesh by material index
// leaves just its records, renumbered as sub-mesh 0 with one colour.
TEST(ShapeMeshSource, PrimitiveTablesBySubMeshAndTopology)
{
    const std::vector<Vector3f> five{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0),
                                     Vector3f(2, 1, 0)};
    struct Record
    {
        std::uint32_t a, b, c, subMesh;
    };
    struct Case
    {
        const char* what;
        std::vector<SubMeshSpec> subMeshes;
        bool useMaterialIndex;
        std::int32_t materialIndex;
        std::vector<Record> records;
        std::int32_t verticesPerPrimitive;
        // Expected number of sub-mesh colours, one for each sub-mesh taken into the table.
        size_t colors;
    } cases[] = {
        {"triangles then lines",
         {{{0, 1, 2}, kMeshTopologyTriangles}, {{2, 3, 3, 4}, kMeshTopologyLines}},
         false, 0, {{0, 1, 2, 0}, {2, 3, 3, 1}, {3, 4, 4, 1}}, 2, 2},
        {"the lines alone",
         {{{0, 1, 2}, kMeshTopologyTriangles}, {{2, 3, 3, 4}, kMeshTopologyLines}},
         true, 1, {{2, 3, 3, 0}, {3, 4, 4, 0}}, 2, 1},
        {"a strip turns every other triangle",
         {{{0, 1, 2, 2, 3, 4}, kMeshTopologyTriangleStrip}}, false, 0, {{0, 1, 2, 0}, {3, 2, 4, 0}}, 3, 1},
        {"a line strip skips repeated indices",
         {{{0, 1, 1, 2}, kMeshTopologyLineStrip}}, false, 0, {{0, 1, 1, 0}, {1, 2, 2, 0}}, 2, 1},
    };
    // The strip 0, 1, 2, 2, 3, 4 has four windows. The first gives 0, 1, 2; the next two, 1, 2, 2
    // and 2, 2, 3, repeat an index and are dropped; the last, 2, 3, 4, is at odd position 3, so
    // its first two indices swap to 3, 2, 4. Dropped windows still count towards that parity. In
    // the line strip, the pair 1-1 is dropped in the same way.
    for (const Case& c : cases)
    {
        TestMesh mesh(five, c.subMeshes);
        ShapeModule m;
        FromMesh(m, mesh.mesh);
        m.m_UseMeshMaterialIndex = c.useMaterialIndex;
        m.m_MeshMaterialIndex = c.materialIndex;
        m.ResolveMeshSource();
        ASSERT_EQ(c.records.size(), m.primitiveTable.size()) << c.what;
        for (size_t i = 0; i < c.records.size(); ++i)
        {
            const ShapePrimitive& r = m.primitiveTable[i];
            EXPECT_EQ(c.records[i].a, r.index[0]) << c.what << " " << i;
            EXPECT_EQ(c.records[i].b, r.index[1]) << c.what << " " << i;
            EXPECT_EQ(c.records[i].c, r.index[2]) << c.what << " " << i;
            EXPECT_EQ(c.records[i].subMesh, r.subMesh) << c.what << " " << i;
        }
        EXPECT_EQ(c.verticesPerPrimitive, m.verticesPerPrimitive) << c.what;
        EXPECT_EQ(c.colors, m.subMeshColors.size()) << c.what;
    }

    // Without indices the vertices are one line strip.
    TestMesh bare(five, {{{}, kMeshTopologyTriangles}});
    ShapeModule m;
    FromMesh(m, bare.mesh);
    m.ResolveMeshSource();
    ASSERT_EQ(4u, m.primitiveTable.size());
    EXPECT_EQ(3u, m.primitiveTable[3].index[0]);
    EXPECT_FLOAT_EQ(1.0f + 1.0f + std::sqrt(2.0f) + 1.0f,
                    m.totalWeight);
}

// Two kinds of failure are told apart. A mesh whose data cannot be used logs the general message
// and leaves empty tables and no cached mesh; a mesh without read access logs a message with its
// name and also clears the module's reference to it.
TEST(ShapeMeshSource, AnUnreadableOrInvalidMeshEmptiesTheTables)
{
    {
        // Quads, then a sub-mesh that starts past its index bytes.
        TestMesh quads(kUnitTriangle, {{{0, 1, 2, 2}, kMeshTopologyQuads}});
        TestMesh outside(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
        // Three indices take at most 12 bytes, so a start at byte 64 lies past the end of the
        // index data.
        outside.mesh->GetGeometryForWriting().subMeshes[0].firstByte = 64;
        for (Mesh* mesh : {quads.mesh, outside.mesh})
        {
            GfxLogCapture log;
            ShapeModule m;
            FromMesh(m, mesh);
            m.ResolveMeshSource();
            // Read before Emit below, so whatever that call logs does not enter the count.
            EXPECT_EQ(1, Count(log, kInvalid));
            EXPECT_TRUE(m.primitiveTable.empty());
            EXPECT_TRUE(m.subMeshColors.empty());
            EXPECT_EQ(nullptr, m.cachedMesh);
            Batch b(4);
            Emit(m, b);
            EXPECT_EQ(Vector3f(0, 0, 0), b.Position(0));
        }
    }
    TestMesh locked(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}}, false);
    GfxLogCapture log;
    ShapeModule m;
    FromMesh(m, locked.mesh);
    m.ResolveMeshSource();
    EXPECT_EQ(1, Count(log, "Mesh Spout requires Read/Write Enabled to be set in the importer to work on the particle "
                            "system shape module"));
    EXPECT_TRUE(m.m_Mesh.IsNull());
    EXPECT_EQ(nullptr, m.cachedMesh);
}

// An index beyond the last sub-mesh is pulled back to it: 5 with two sub-meshes becomes 1. Both
// ResolveMeshSource and CheckConsistency do this, so the index is set to 5 again before each call.
TEST(ShapeMeshSource, MaterialIndexIsClampedToTheSubMeshes)
{
    TestMesh two(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}, {{0, 1}, kMeshTopologyLines}});
    ShapeModule m;
    FromMesh(m, two.mesh);
    m.m_MeshMaterialIndex = 5;
    m.ResolveMeshSource();
    EXPECT_EQ(1, m.m_MeshMaterialIndex);
    m.m_MeshMaterialIndex = 5;
    m.CheckConsistency();
    EXPECT_EQ(1, m.m_MeshMaterialIndex);

    TestMesh none(kUnitTriangle, {});
    FromMesh(m, none.mesh);
    m.m_MeshMaterialIndex = 5;
    m.ResolveMeshSource();
    // The cached mesh is set by hand so that CheckConsistency has a mesh with no sub-meshes to
    // clamp against. The last index would then be -1, and the result must stop at 0.
    m.cachedMesh = none.mesh;
    m.m_MeshMaterialIndex = 5;
    m.CheckConsistency();
    EXPECT_EQ(0, m.m_MeshMaterialIndex);
}

// The lookup has one entry per record, spaced evenly over the total weight, and each entry names
// the record that holds its step and the weight summed before that record. Triangles are weighed
// by area here even though the placement is edges.
TEST(ShapeMeshSource, TheLookupStartsAtTheRecordHoldingEachStep)
{
    // Areas 1, 0 and 1.
    const std::vector<Vector3f> p{Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 5)};
    TestMesh mesh(p, {{{0, 1, 2, 3, 3, 3, 0, 1, 2}, kMeshTopologyTriangles}});
    ShapeModule m;
    FromMesh(m, mesh.mesh, 1);
    m.ResolveMeshSource();
    ASSERT_EQ(3u, m.primitiveLookup.size());
    // The total is 2, so the steps are 0, 0.667 and 1.333. The first two fall in record 0, which
    // covers 0 to 1. The third falls in record 2, which covers 1 to 2; record 1 has no area and is
    // passed over.
    const ShapePrimitiveLookup want[3] = {{0.0f, 0}, {0.0f, 0}, {1.0f, 2}};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(want[k].cumulative, m.primitiveLookup[k].cumulative) << k;
        EXPECT_EQ(want[k].record, m.primitiveLookup[k].record) << k;
    }

    // Two unit segments: entry round(0.8) starts past the target, so the
    // scan goes back to record 0.
    TestMesh lines({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)}, {{{0, 1, 1, 2}, kMeshTopologyLines}});
    FromMesh(m, lines.mesh, 1);
    m.ResolveMeshSource();
    // Both outputs start at values no correct search can return, so a search that leaves them
    // unset fails the checks.
    std::uint32_t record = 9;
    float g = -1.0f;
    // The target is 0.4 of the total 2, which is 0.8. Entry 1 starts at 1, past the target, and
    // record 0 covers 0 to 1, so the fraction within it is (0.8 - 0) / 1 = 0.8.
    FindPrimitiveByWeight(m.primitiveTable.data(), m.primitiveTable.size(), m.primitiveLookup.data(),
                          m.primitiveLookup.size(), m.totalWeight, 0.4f, record, g);
    EXPECT_EQ(0u, record);
    EXPECT_FLOAT_EQ(0.8f, g);
}

// The three vertices lie on one line, so the area and the total weight are 0. Dividing by that
// total would give NaN or infinity, hence the finite check on every axis. One Emit logs the
// warning once, not once for each of its 8 particles.
TEST(ShapeMeshSource, ZeroSurfaceWarnsAndEmitsAtFinitePlaces)
{
    const std::vector<Vector3f> flat{Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    TestMesh mesh(flat, {{{0, 1, 2}, kMeshTopologyTriangles}});
    for (std::int32_t placement : {1, 2})
    {
        GfxLogCapture log;
        ShapeModule m;
        FromMesh(m, mesh.mesh, placement);
        Batch b(8);
        Emit(m, b);
        EXPECT_EQ(1, Count(log, "Particle System is trying to spawn on a mesh with zero surface area")) << placement;
        for (size_t i = 0; i < 8; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_TRUE(std::isfinite(b.Position(i)[a])) << placement << " " << i;
    }
}

// Edge placement at one fraction: the loop sweep standing still.
Vector3f EdgePoint(Mesh* mesh, float fraction)
{
    ShapeModule m;
    FromMesh(m, mesh, 1);
    m.m_MeshSpawn.mode = 1;
    // Equal phases leave the sweep no distance to cover, so the single particle lands exactly at
    // the given fraction.
    m.meshSpawnPhase[0] = m.meshSpawnPhase[1] = fraction;
    Batch b(1);
    Emit(m, b);
    return b.Position(0);
}

// Each triangle edge takes an equal third of the fraction, whatever its length. At 0.9 the walk is
// at 2.7 edges, so 0.7 along the edge from (0, 1, 0) back to the origin, which is y = 0.3; a walk
// by true length would give about 0.34. At 0.5 it is halfway along the second edge. On the segment
// of length 2, 0.25 gives x = 0.5.
TEST(ShapeMeshSamplers, EdgesWalkSegmentsAndTrianglePerimeters)
{
    TestMesh triangle(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
    TestMesh segment({Vector3f(0, 0, 0), Vector3f(2, 0, 0)}, {{{0, 1}, kMeshTopologyLines}});
    struct Case
    {
        Mesh* mesh;
        float fraction;
        Vector3f place;
    } cases[] = {
        {triangle.mesh, 0.5f, Vector3f(0.5f, 0.5f, 0.0f)},
        {triangle.mesh, 0.9f, Vector3f(0.0f, 0.3f, 0.0f)},
        {triangle.mesh, 0.0f, Vector3f(0.0f, 0.0f, 0.0f)},
        {segment.mesh, 0.25f, Vector3f(0.5f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
        ExpectNear(c.place, EdgePoint(c.mesh, c.fraction), "fraction " + std::to_string(c.fraction));
}

TEST(ShapeMeshSamplers, TrianglesReceiveParticlesByArea)
{
    // Areas 3 and 1, apart.
    const std::vector<Vector3f> p{Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 2, 0),
                                  Vector3f(10, 0, 0), Vector3f(11, 0, 0), Vector3f(10, 2, 0)};
    TestMesh mesh(p, {{{0, 1, 2, 3, 4, 5}, kMeshTopologyTriangles}});
    ShapeModule m;
    FromMesh(m, mesh.mesh, 2);
    Batch b(4000);
    Emit(m, b);
    int first = 0;
    for (size_t i = 0; i < 4000; ++i)
        first += b.Position(i).x < 5.0f ? 1 : 0;
    // The share is 3 / (3 + 1) = 0.75. With 4000 random draws the standard deviation is about
    // 0.007, so 0.03 leaves room for more than four of them.
    EXPECT_NEAR(0.75, first / 4000.0, 0.03);
}

// Spawn mode 1 takes vertices in order, so particle i sits on vertex i and can be compared with it
// directly. The normals all differ, so using another vertex's normal would show: vertex 1 must
// land at (1.1, 0, 0).
TEST(ShapeMeshSamplers, VertexOffsetAlongNormalAndSkinnedPlaces)
{
    TestMesh mesh(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
    const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, -1, 0)};
    mesh.mesh->SetNormals(normals, 3);
    ShapeModule m;
    FromMesh(m, mesh.mesh);
    m.m_MeshSpawn.mode = 1;
    m.m_MeshNormalOffset = 0.1f;
    Batch b(3);
    Emit(m, b);
    for (size_t i = 0; i < 3; ++i)
        ExpectNear(kUnitTriangle[i] + normals[i] * 0.1f, b.Position(i), "offset " + std::to_string(i));

    // Skinned: two bones moving by +x and +y; each vertex's influences
    // blend their matrices.
    for (int bones : {1, 2, 4})
    {
        SkinMeshInfo* skin = SkinMeshInfo::Create(2, 0);
        skin->boneCount = 2;
        // Element (0, 3) is the x translation of the first bone and (1, 3) below is the y
        // translation of the second.
        skin->cachedPose[0].Get(0, 3) = 1.0f;
        skin->cachedPose[1].Get(1, 3) = 1.0f;
        skin->bonesPerVertex = bones;
        std::int32_t one[3] = {0, 1, 0};
        BoneWeights2 two[3];
        BoneWeights4 four[3];
        for (int v = 0; v < 3; ++v)
        {
            two[v] = BoneWeights2{{0.5f, 0.5f}, {0, 1}};
            four[v].weight[0] = 0.25f, four[v].boneIndex[0] = 0;
            four[v].weight[1] = 0.75f, four[v].boneIndex[1] = 1;
        }
        // bonesPerVertex decides how the untyped influence pointer is read: plain bone indices for
        // 1, BoneWeights2 for 2, BoneWeights4 for 4. The two must agree. The arrays are locals of
        // the loop body and have to last until GenerateParticles has read them.
        skin->influences = bones == 1 ? static_cast<const void*>(one) : bones == 2 ? static_cast<const void*>(two)
                                                                                  : static_cast<const void*>(four);
        ShapeModule s;
        FromMesh(s, mesh.mesh);
        s.m_MeshSpawn.mode = 1;
        s.PrepareMeshSource(nullptr, Matrix4x4f::identity);
        // Set after PrepareMeshSource and before GenerateParticles, so the samplers see these
        // bones in a module that has no renderer to take them from. The skin stays attached until
        // ReleaseMeshSource.
        s.skinData = skin;
        Batch sb(3);
        s.GenerateParticles(sb.emission);
        for (size_t v = 0; v < 3; ++v)
        {
            // With four influences the move is 0.25 of +x plus 0.75 of +y, which is (0.25, 0.75,
            // 0). With one, vertices 0 and 2 follow the first bone and vertex 1 the second.
            const Vector3f move = bones == 1 ? (one[v] == 0 ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0))
                                  : bones == 2 ? Vector3f(0.5f, 0.5f, 0.0f)
                                               : Vector3f(0.25f, 0.75f, 0.0f);
            ExpectNear(kUnitTriangle[v] + move, sb.Position(v), "bones " + std::to_string(bones));
        }
        s.ReleaseMeshSource();
    }
}

// Combines a blend shape with a bone on the same vertex. Weight 50 of a full 100 applies half of
// the lift by 2, so vertex 1 goes from (1, 0, 0) to z = 1 and then by +x to (2, 0, 1). Vertices 0
// and 2 are not in the shape and move with the bone alone.
TEST(ShapeMeshSamplers, BlendShapesMoveTheSampledVerticesBeforeTheBones)
{
    TestMesh mesh(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
    // One shape lifting vertex 1 by 2 along z at full weight 100.
    BlendShapeData shapes;
    BlendShapeVertex lift;
    lift.index = 1;
    lift.vertex = Vector3f(0.0f, 0.0f, 2.0f);
    shapes.vertices.push_back(lift);
    MeshBlendShape frame;
    frame.vertexCount = 1;
    shapes.shapes.push_back(frame);
    MeshBlendShapeChannel channel;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);

    SkinMeshInfo* skin = SkinMeshInfo::Create(1, 1);
    skin->blendShapeCount = 1;
    // The skin points at a local object, which must stay alive until particles have been
    // generated.
    skin->blendShapeData = &shapes;
    skin->blendShapeWeights[0] = 50.0f;
    // One bone moving everything by +x.
    skin->boneCount = 1;
    skin->bonesPerVertex = 1;
    skin->cachedPose[0].Get(0, 3) = 1.0f;
    const std::int32_t bone[3] = {0, 0, 0};
    skin->influences = bone;
    ShapeModule m;
    FromMesh(m, mesh.mesh);
    m.m_MeshSpawn.mode = 1;
    m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    m.skinData = skin;
    Batch b(3);
    m.GenerateParticles(b.emission);
    m.ReleaseMeshSource();
    ExpectNear(Vector3f(1, 0, 0), b.Position(0), "vertex 0");
    ExpectNear(Vector3f(2, 0, 1), b.Position(1), "vertex 1 half lifted");
    ExpectNear(Vector3f(1, 1, 0), b.Position(2), "vertex 2");
}

// On a mesh without vertex colours, particles take the sub-mesh colour, except for vertex
// placement in mode 1, which gives white. Colours are packed with red in the lowest byte and alpha
// in the highest, so 0xFF0000FF is opaque red.
TEST(ShapeMeshSamplers, WithoutVertexColoursTheSubMeshColourServesSomeSamplers)
{
    TestMesh mesh(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
    const std::uint32_t red = 0xFF0000FFu;
    struct Case
    {
        std::int32_t placement, mode;
        std::uint32_t color;
    } cases[] = {{0, 0, red}, {0, 1, 0xFFFFFFFFu}, {1, 0, red}, {2, 0, red}};
    for (const Case& c : cases)
    {
        ShapeModule m;
        FromMesh(m, mesh.mesh, c.placement);
        m.m_MeshSpawn.mode = c.mode;
        m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
        ASSERT_EQ(1u, m.subMeshColors.size());
        // Replaced after PrepareMeshSource, which fills this table, so that the sub-mesh colour
        // can be told from the default white.
        m.subMeshColors[0] = red;
        Batch b(4);
        m.GenerateParticles(b.emission);
        m.ReleaseMeshSource();
        EXPECT_EQ(c.color, b.Color(0)) << c.placement << " " << c.mode;
    }
}

// The emitted count carries over from one Emit to the next. After 5 particles on 3 vertices the
// loop goes on at 5 % 3 = 2. Ping-pong repeats both end vertices, with the period 0, 1, 2, 2, 1,
// 0, so particles 5, 6 and 7 get vertices 0, 0 and 1. Modes 2 and 3 give the same order here.
TEST(ShapeMeshDriver, SequentialVerticesLoopAndPingPong)
{
    TestMesh mesh(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
    struct Case
    {
        std::int32_t mode;
        std::vector<int> first, second;
    } cases[] = {
        {1, {0, 1, 2, 0, 1}, {2, 0, 1}},
        {2, {0, 1, 2, 2, 1}, {0, 0, 1}},
        {3, {0, 1, 2, 2, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        ShapeModule m;
        FromMesh(m, mesh.mesh);
        m.m_MeshSpawn.mode = c.mode;
        for (const std::vector<int>* want : {&c.first, &c.second})
        {
            Batch b(want->size());
            Emit(m, b);
            for (size_t i = 0; i < want->size(); ++i)
                EXPECT_EQ(kUnitTriangle[size_t((*want)[i])], b.Position(i)) << c.mode << " " << i;
        }
        EXPECT_EQ(8u, m.emittedCount);
    }

    // The geometry lost its vertices after the table was built: nothing.
    ShapeModule m;
    FromMesh(m, mesh.mesh);
    m.m_MeshSpawn.mode = 1;
    m.ResolveMeshSource();
    // The cached flag is matched to the live one so that Emit sees no change in the colour setting
    // that would call for new tables.
    m.cachedUseMeshColors = m.m_UseMeshColors;
    mesh.mesh->SetVertices(nullptr, 0);
    Batch b(4);
    Emit(m, b);
    EXPECT_EQ(Vector3f(0, 0, 0), b.Position(0));
}

// Vertex 1 is green with alpha 0, so its particle is killed while the other two live. With mesh
// colours off, the same vertex is white and its particle survives. Both colour formats must give
// equal results, and the float red of 1.2 is clamped to 255.
TEST(ShapeMeshDriver, VertexColoursTintAndAlphaZeroKills)
{
    // The same colours as bytes and as floats.
    TestMesh bytes(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
    const std::uint8_t colors[12] = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255};
    bytes.mesh->SetColors32(colors, 3);
    TestMesh floats(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
    const float floatColors[12] = {1.2f, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1};
    floats.mesh->SetColors(floatColors, 3);
    for (Mesh* mesh : {bytes.mesh, floats.mesh})
    {
        for (bool useColors : {true, false})
        {
            ShapeModule m;
            FromMesh(m, mesh);
            m.m_MeshSpawn.mode = 1;
            m.m_UseMeshColors = useColors;
            Batch b(3);
            Emit(m, b);
            EXPECT_EQ(useColors ? 0xFF0000FFu : 0xFFFFFFFFu, b.Color(0)) << useColors;
            EXPECT_EQ(useColors, b.Killed(1)) << useColors;
            EXPECT_FALSE(b.Killed(2)) << useColors;
        }
    }
}

// The cache is renewed when the module points at another texture object, not when the pixels of
// the same one change. A rectangle shape is used, so the texture is read by PrepareMeshSource even
// with no mesh involved.
TEST(ShapeMeshSource, TheTexelCacheFollowsTheTextureObject)
{
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(2, 2, 4, 0, 1, 1));
    const ColorRGBA32 pixels[4] = {ColorRGBA32(255, 128, 0, 255), ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8),
                                   ColorRGBA32(9, 10, 11, 12)};
    texture->SetPixels32(0, pixels, 4);
    ShapeModule m;
    m.type = kShapeRectangle;
    m.m_Texture = PPtr<Texture2D>(texture);
    m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    ASSERT_EQ(4u, m.texelCache.size());
    // The first pixel (255, 128, 0, 255) packs to 0xFF0080FF, with 128 as 0x80 in the green byte.
    EXPECT_EQ(0xFF0080FFu, m.texelCache[0]);

    // New pixels on the same texture are not read again, and the cache
    // is sampled at the size it was read at.
    const ColorRGBA32 black[16] = {};
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, 0, 1, 1));
    texture->SetPixels32(0, black, 16);
    m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    EXPECT_EQ(0xFF0080FFu, m.texelCache[0]);
    // The texture is now 4 wide, but the cache still holds 2 x 2 texels. Sampling by the new size
    // would index up to 16 texels in an array of 4.
    EXPECT_EQ(2, m.PrepareTextureSampling().width);
    Batch b(8);
    m.GenerateParticles(b.emission);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NE(0u, b.Color(i)) << i;

    // An unreadable texture whose pixels are gone says so, and its failed
    // read leaves nothing.
    Texture2D* locked = CreateObjectOfType<Texture2D>(kMemTexture);
    locked->SetIsReadable(false);
    GfxLogCapture log;
    m.m_Texture = PPtr<Texture2D>(locked);
    m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    EXPECT_EQ(1, Count(log, "Ensure Read/Write is enabled on the Particle System's Texture."));
    // The four texels of the previous texture must go as well, or the module would go on tinting
    // with a texture it no longer uses.
    EXPECT_TRUE(m.texelCache.empty());
    DestroySingleObject(texture);
    DestroySingleObject(locked);
}

// Each sub-mesh takes its colour from the material in the same slot: _Color if present, else
// _TintColor, else white. A sub-mesh beyond the last material is white too. The colours stay
// readable after ReleaseMeshSource, which is where they are checked.
TEST(ShapeMeshSource, RendererMaterialsColourTheirSubMeshes)
{
    TestMesh mesh(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}, {{0, 1, 2}, kMeshTopologyTriangles},
                                  {{0, 1, 2}, kMeshTopologyTriangles}, {{0, 1, 2}, kMeshTopologyTriangles}});
    GameObject* go = CreateGameObject("Emitter source", true, 0, "Transform", nullptr);
    AddComponent(*go, MeshFilter::GetTypeStatic(), nullptr, nullptr);
    AddComponent(*go, MeshRenderer::GetTypeStatic(), nullptr, nullptr);
    go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh.mesh);
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    renderer->SetSharedMesh(mesh.mesh->GetInstanceID());
    // _Color, _TintColor, neither; the fourth sub-mesh has no material.
    Material* colored = CreateObjectOfType<Material>();
    colored->SetColor(GetPropertyNameId("_Color"), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    Material* tinted = CreateObjectOfType<Material>();
    tinted->SetColor(GetPropertyNameId("_TintColor"), ColorRGBAf(0.0f, 0.0f, 2.0f, 0.2f));
    Material* plain = CreateObjectOfType<Material>();
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(colored->GetInstanceID(), 0);
    renderer->SetMaterial(tinted->GetInstanceID(), 1);
    renderer->SetMaterial(plain->GetInstanceID(), 2);

    ShapeModule m;
    m.type = kShapeMeshRenderer;
    m.m_MeshRenderer = PPtr<MeshRenderer>(renderer);
    m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    m.ReleaseMeshSource();
    ASSERT_EQ(4u, m.subMeshColors.size());
    EXPECT_EQ(0xFF0080FFu, m.subMeshColors[0]);
    // Blue 2.0 is clamped to 255 and alpha 0.2 becomes 51, or 0x33, giving 0x33FF0000. The tint's
    // alpha is kept as it is.
    EXPECT_EQ(0x33FF0000u, m.subMeshColors[1]);
    EXPECT_EQ(0xFFFFFFFFu, m.subMeshColors[2]);
    EXPECT_EQ(0xFFFFFFFFu, m.subMeshColors[3]);

    // Without mesh colours every sub-mesh is white.
    m.m_UseMeshColors = false;
    m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    m.ReleaseMeshSource();
    EXPECT_EQ(0xFFFFFFFFu, m.subMeshColors[0]);
    DestroyObjectHighLevel(go, true);
    for (Material* material : {colored, tinted, plain})
        DestroySingleObject(material);
}

// A 100 by 100 sprite at 100 pixels per unit is a 1 by 1 quad, and the centred pivot puts it
// between -0.5 and 0.5 on both axes. Its two triangles of area 0.5 make the total weight 1.
TEST(ShapeMeshSource, ASpriteEmitsFromItsQuadInWhite)
{
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(100, 100, 4, 0, 1, 1));
    Sprite* sprite = Sprite::Create(texture, Rectf(0, 0, 100, 100), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                    kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false);
    ASSERT_NE(nullptr, sprite);
    ShapeModule m;
    m.type = kShapeSprite;
    m.m_Sprite = PPtr<Sprite>(sprite);
    m.placementMode = 2;
    Batch b(400);
    m.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    m.GenerateParticles(b.emission);
    m.ReleaseMeshSource();
    EXPECT_EQ(sprite, m.cachedSprite);
    ASSERT_EQ(2u, m.primitiveTable.size());
    EXPECT_FLOAT_EQ(1.0f, m.totalWeight);
    ASSERT_EQ(1u, m.subMeshColors.size());
    EXPECT_EQ(0xFFFFFFFFu, m.subMeshColors[0]);
    for (size_t i = 0; i < 400; ++i)
    {
        const Vector3f p = b.Position(i);
        EXPECT_LE(std::fabs(p.x), 0.5f + 1e-5f) << i;
        EXPECT_LE(std::fabs(p.y), 0.5f + 1e-5f) << i;
        EXPECT_EQ(0xFFFFFFFFu, b.Color(i)) << i;
    }
    EXPECT_EQ(400u, m.emittedCount);
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

// Waking a module links its node into the mesh's list of users, with the system as owner, and
// destroying the module unlinks it. The inner block ends the module's life while the mesh still
// exists, so the empty list can be checked.
TEST(ShapeMeshSource, AnAwakeSystemJoinsTheMeshUsersOnce)
{
    TestMesh mesh(kUnitTriangle, {{{0, 1, 2}, kMeshTopologyTriangles}});
    // Any object stands for the system: the list holds its node.
    Texture2D* system = CreateObjectOfType<Texture2D>(kMemTexture);
    ParticleSystemReadOnlyState settings;
    {
        ShapeModule m;
        FromMesh(m, mesh.mesh);
        m.AwakeAfterLoad(system, settings);
        EXPECT_EQ(system, m.ownerSystem);
        EXPECT_EQ(1u, mesh.mesh->GetUsers().size());
        EXPECT_EQ(system, mesh.mesh->GetUsers().first()->owner);
        // Awake again: unlinked first, linked once.
        m.AwakeAfterLoad(system, settings);
        EXPECT_EQ(1u, mesh.mesh->GetUsers().size());
    }
    // The module leaves the list when it goes.
    EXPECT_EQ(0u, mesh.mesh->GetUsers().size());

    // Without a system nobody would hear the mesh: no node joins.
    ShapeModule alone;
    FromMesh(alone, mesh.mesh);
    alone.AwakeAfterLoad(nullptr, settings);
    EXPECT_EQ(0u, mesh.mesh->GetUsers().size());
    // The primitive table is built even without a system, so joining the list and resolving the
    // mesh do not depend on each other.
    EXPECT_EQ(1u, alone.primitiveTable.size());
    DestroySingleObject(system);
}
}
