/*
 * Tests the building of canvas batches: the order elements are drawn in, the contents of vertices,
 * indices and property sheets, and what is kept or given back from one build to the next. A test
 * describes its elements, puts them in a Scene, builds it and reads the result from the scene's
 * batch data or the test device's buffers. A Scene keeps its batch data, so building it again is
 * how reuse is tested. DrawOrder turns a result into a short string, which lets whole scenes be
 * compared at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/RenderContext.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/Tests/CanvasTestSupport.h"

namespace CanvasBatchingTestsFile
{
using namespace CanvasTestSupport;

// Stands for the sides of the clip rectangle that an element without clipping gets.
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(CanvasBatching, VertexStrideAndChannelMaskFollowTheChannelFlags)
{
    struct Case
    {
        uint32_t flags, stride;
        uint8_t mask;
    };
    // Position (12), colour (4) and the first uv set (8) are there without any flag, which makes
    // 24. Flag 8 adds a normal of 12 bytes, flag 16 a tangent of 16, and the three low flags 8
    // bytes of uv each. So 25 gives 24 + 8 + 12 + 16 = 60. In the mask, bits 0 to 3 are position,
    // normal, tangent and colour, and the uv sets follow from bit 4.
    const Case cases[] = {
        {0, 24, 0x19}, {8, 36, 0x1B}, {16, 40, 0x1D}, {24, 52, 0x1F}, {25, 60, 0x3F}, {7, 48, 0xF9}, {31, 76, 0xFF},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetCanvasVertexStride(c.flags), c.stride) << c.flags;
        EXPECT_EQ(GetCanvasVertexChannelMask(c.flags), c.mask) << c.flags;
    }
}

TEST(CanvasBatching, MinimumBucketSizeAndExtractionJobSplit)
{
    // The larger side counts: 800 * 0.1 = 80, and 9 * 0.1 = 0.9 for the next case.
    EXPECT_EQ(CalculateCanvasMinimumBucketSize(true, 800, 600, 0.1f), 80);
    EXPECT_EQ(CalculateCanvasMinimumBucketSize(true, 4, 9, 0.1f), 1) << "int(0.9) is raised to 1";
    // The largest float below 2^31. Converting 1e30 to an int without a limit would be undefined.
    EXPECT_EQ(CalculateCanvasMinimumBucketSize(true, 1e30f, 1, 1.0f), 2147483520);
    EXPECT_EQ(CalculateCanvasMinimumBucketSize(false, 800, 600, 0.1f), 120);

    struct Case
    {
        int32_t entries, workers, jobs;
    };
    // 2500 entries make 3 jobs with four workers and a single one with none, while one worker
    // still gets 4 jobs for 5000 entries. The 100000 entries stop at 16, the length of the range
    // array below.
    for (const Case& c : {Case{2500, 4, 3}, Case{2500, 0, 1}, Case{100000, 14, 16}, Case{1, 4, 1}, Case{5000, 1, 4}})
        EXPECT_EQ(CalculateCanvasExtractionJobCount(c.entries, c.workers), c.jobs) << c.entries << " " << c.workers;
    BlockRange ranges[16];
    // The first ranges are rounded up and the last takes what remains: 834 + 834 + 832 = 2500, so
    // no entry is left out or done twice.
    ASSERT_EQ(ConfigureBlockRanges(ranges, 2500, CalculateCanvasExtractionJobCount(2500, 4)), 3);
    EXPECT_EQ(ranges[0].rangeSize, 834);
    EXPECT_EQ(ranges[1].rangeSize, 834);
    EXPECT_EQ(ranges[2].rangeSize, 832);
}

// The draw order a scene gets: each batch in brackets, its sub-batches split
// by '|', a nested canvas as N.
TEST_F(CanvasBatchingTest, ElementsThatDoNotOverlapAreReorderedAndOverlapsKeepHierarchyOrder)
{
    const int32_t m = NewMaterialId();
    const int32_t other = NewMaterialId();
    struct Case
    {
        const char* name;
        std::vector<ElementSpec> scene;
        const char* order;
    };
    // Image takes a name, a material, a texture and a position, and makes a square of 10 by 10.
    // Texture 1 or 2 decides the sub-batch. In the first scene C touches nothing and can move up
    // to A, giving [AC|B]; in the second it lies over B and has to stay behind it. Batches that
    // may be swapped come in the order of their material IDs, so the test with two materials has
    // to ask which ID is lower. Material 0 is rejected like a culled element.
    const Case cases[] = {
        {"images apart, split by a text",
         {Image('A', m, 1, 0, 0), Image('B', m, 2, 50, 50), Image('C', m, 1, 100, 0)}, "[AC|B]"},
        {"an image over the text keeps its place",
         {Image('A', m, 1, 0, 0), Image('B', m, 2, 5, 5), Image('C', m, 1, 1, 1)}, "[A|B|C]"},
        {"a shared edge is no overlap",
         {Image('A', m, 1, 0, 0), Image('B', m, 2, 10, 0), Image('C', m, 1, 10, 10)}, "[AC|B]"},
        {"an element out of the plane separates",
         {Image('A', m, 1, 0, 0), OutOfPlane(Image('B', m, 2, 50, 50)), Image('C', m, 1, 100, 0), Image('D', m, 2, 200, 0)},
         "[A|B|C|D]"},
        {"the same scene in the plane",
         {Image('A', m, 1, 0, 0), Image('B', m, 2, 50, 50), Image('C', m, 1, 100, 0), Image('D', m, 2, 200, 0)}, "[AC|BD]"},
        {"a nested canvas splits batches",
         {Image('A', m, 1, 0, 0), Nested('N'), Image('C', m, 1, 100, 0)}, "[A]N[C]"},
        {"nested canvases only", {Nested('N'), Nested('N'), Nested('N')}, "NNN"},
        {"another material is another batch", {Image('A', m, 1, 0, 0), Image('B', other, 1, 50, 0)},
         m < other ? "[A][B]" : "[B][A]"},
        {"rejected elements draw nothing",
         {Culled(Image('A', m, 1, 0, 0)), Transparent(Image('B', m, 1, 50, 0)), Image('C', m, 1, 100, 0),
          Image('D', 0, 1, 150, 0)},
         "[C]"},
    };
    for (const Case& c : cases)
    {
        Scene scene(*this, c.scene);
        scene.Build();
        EXPECT_EQ(DrawOrder(scene), c.order) << c.name;
    }
}

TEST_F(CanvasBatchingTest, ClipRectanglesShareASubBatchOnlyWithinTheTolerance)
{
    const int32_t m = NewMaterialId();
    struct Case
    {
        float offset;
        const char* order;
    };
    // Floats near 1 are about 0.00000012 apart, so even the smaller offset really changes the
    // rectangle. The two elements then share a sub-batch because of the tolerance, not because
    // rounding made them equal.
    for (const Case& c : {Case{0.0000005f, "[AB]"}, Case{0.00001f, "[A|B]"}})
    {
        ElementSpec a = Image('A', m, 1, 0, 0);
        ElementSpec b = Image('B', m, 1, 50, 0);
        a.clip = true;
        a.clipRect = Vector4f(1, 2, 300, 400);
        b.clip = true;
        b.clipRect = Vector4f(1 + c.offset, 2, 300, 400);
        Scene scene(*this, {a, b});
        scene.Build();
        EXPECT_EQ(DrawOrder(scene), c.order) << c.offset;
    }
}

TEST_F(CanvasBatchingTest, SubBatchesHoldAtMost65535VerticesAndIndicesCountFromTheirBase)
{
    const int32_t m = NewMaterialId();
    std::vector<ElementSpec> specs;
    // 70 elements of 1000 vertices make 70000, more than 16-bit indices can reach. At most 65
    // whole elements fit in one sub-batch, so a second one is needed, but the material is the same
    // and the batch stays one.
    for (int i = 0; i < 70; ++i)
    {
        ElementSpec e = Image('A', m, 1, float(i % 10) * 20, float(i / 10) * 20);
        e.quadsPerMesh = 250; // 1000 vertices each
        specs.push_back(e);
    }
    Scene scene(*this, specs);
    scene.Build();
    const CanvasBatchData& data = scene.data;
    ASSERT_EQ(data.batches.size(), 1u);
    ASSERT_EQ(data.batches[0].subBatchCount, 2);
    // Counts the vertices of the sub-batches so far. Each range has to begin exactly there, with
    // neither gap nor overlap.
    uint32_t vertices = 0;
    for (int32_t s = 0; s < data.subBatchCount; ++s)
    {
        const CanvasDrawRange& r = data.subBatches[s].range;
        EXPECT_LE(r.vertexCount, 65535u);
        EXPECT_EQ(r.baseVertex, vertices);
        // A quad has six 2-byte indices for four vertices, so 65000 vertices before a sub-batch
        // put its first index at byte 2 * 65000 * 6 / 4 = 195000.
        EXPECT_EQ(r.firstByte, 2 * vertices * 6 / 4);
        vertices += r.vertexCount;
    }
    EXPECT_EQ(vertices, 70000u);
    // The second sub-batch's indices start again from 0 at its base vertex,
    // and every one stays inside it.
    const CanvasDrawRange& second = data.subBatches[1].range;
    const std::vector<uint16_t> indices = scene.Indices(second.firstByte, second.indexCount);
    EXPECT_EQ(indices[0], 0);
    uint16_t highest = 0;
    for (uint16_t i : indices)
        highest = std::max(highest, i);
    // Equality shows more than staying in range: the last vertex of the sub-batch is used as well.
    EXPECT_EQ(highest, second.vertexCount - 1);
}

TEST_F(CanvasBatchingTest, SheetsCarryTheTextureClipAndSampleValuesAndAreReusedWhenUnshared)
{
    const int32_t m = NewMaterialId();
    // The two elements differ in texture, so each gets a sub-batch and a sheet of its own.
    ElementSpec plain = Image('A', m, 7, 0, 0);
    plain.textureParameters = Vector4f(0.5f, 0.25f, 2, 4);
    plain.alphaTexture = 9;
    ElementSpec clipped = Image('B', m, 8, 50, 0);
    clipped.alpha8 = true;
    clipped.clip = true;
    clipped.clipRect = Vector4f(1, 2, 3, 4);
    Scene scene(*this, {plain, clipped});
    scene.Build();
    ASSERT_EQ(scene.data.subBatchCount, 2);
    const CanvasBatchPropertyIds& ids = GetCanvasBatchPropertyIds();
    const ShaderPropertySheet& a = *scene.data.subBatches[0].sheet;
    const ShaderPropertySheet& b = *scene.data.subBatches[1].sheet;
    EXPECT_EQ(a.GetVector(a.FindVectorIndex(ids.mainTexTexelSize)), Vector4f(0.5f, 0.25f, 2, 4));
    EXPECT_EQ(a.GetVector(a.FindVectorIndex(ids.textureSampleAdd)), Vector4f(0, 0, 0, 0));
    // An alpha-only texture has no colour to sample; adding 1 to red, green and blue makes it
    // white and leaves its alpha alone.
    EXPECT_EQ(b.GetVector(b.FindVectorIndex(ids.textureSampleAdd)), Vector4f(1, 1, 1, 0));
    EXPECT_EQ(a.GetFloat(a.FindFloatIndex(ids.useClipRect)), 0.0f);
    EXPECT_EQ(b.GetFloat(b.FindFloatIndex(ids.useClipRect)), 1.0f);
    EXPECT_EQ(a.GetVector(a.FindVectorIndex(ids.clipRect)), Vector4f(-kInf, -kInf, kInf, kInf));
    // The element gives position and size, the sheet holds two corners: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(b.GetVector(b.FindVectorIndex(ids.clipRect)), Vector4f(1, 2, 4, 6));
    EXPECT_EQ(TextureIdOf(a, ids.mainTex), 7);
    EXPECT_EQ(TextureIdOf(a, ids.alphaTex), 9);
    EXPECT_EQ(TextureIdOf(b, ids.mainTex), 8);

    // An unshared sheet is refilled in place; one a renderer still holds is
    // replaced and left to its holder.
    ShaderPropertySheet* first = scene.data.subBatches[0].sheet;
    ShaderPropertySheet* held = scene.data.subBatches[1].sheet;
    // Stands in for an emitted renderer that still draws with the sheet; refilling it in place
    // would change that draw.
    held->AddRef();
    scene.Build();
    EXPECT_EQ(scene.data.subBatches[0].sheet, first);
    EXPECT_NE(scene.data.subBatches[1].sheet, held);
    // The batch data has given up its reference, so the test's is the last one and the Release
    // below ends the sheet.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(TextureIdOf(*held, ids.mainTex), 8) << "the held sheet keeps its values";
    held->Release();
}

TEST_F(CanvasBatchingTest, VertexColoursNormalsTangentsAndLinearItemColours)
{
    const int32_t m = NewMaterialId();
    struct Case
    {
        const char* name;
        MeshColors colors;
        Vector4f elementColor;
        float inheritedAlpha;
        bool linear;
        uint8_t expected[4];
    };
    // Each channel is mesh colour times element colour, with the inherited alpha on top, rounded
    // to a byte: 0.5 * 255 = 127.5 gives 128. In linear space 0.5 becomes about 0.214 and so 55,
    // while alpha is not converted: 0.5 * 0.5 * 255 gives 64. The bright mesh's red has to be cut
    // to 1 before the multiplication, or its result would be above 128.
    const Case cases[] = {
        {"byte colours times the item colour", kMeshColorsWhite32, Vector4f(0.5f, 1, 1, 1), 0.5f, false, {128, 255, 255, 128}},
        {"linear item colour", kMeshColorsWhite32, Vector4f(0.5f, 0.04f, 1, 0.5f), 0.5f, true, {55, 1, 255, 64}},
        {"float colours above 1 are clamped first", kMeshColorsBrightFloat, Vector4f(0.5f, 1, 1, 1), 1, false, {128, 128, 0, 255}},
        {"no colour channel draws the item colour", kMeshColorsNone, Vector4f(0.5f, 0.25f, 1, 1), 1, false, {128, 64, 255, 255}},
    };
    for (const Case& c : cases)
    {
        ScopedColorSpace space(c.linear);
        ElementSpec e = Image('A', m, 1, 0, 0);
        e.colors = c.colors;
        e.color = c.elementColor;
        e.inheritedAlpha = c.inheritedAlpha;
        Scene scene(*this, {e});
        // Asks for normals and tangents. The normal then sits at byte 12, the tangent at 24 and
        // the colour at 40, in a vertex of 52 bytes.
        scene.options.channelFlags = 24;
        scene.Build();
        const std::vector<uint8_t> v = scene.Vertex(0, 52);
        float normal[3], tangent[4];
        std::memcpy(normal, v.data() + 12, 12);
        std::memcpy(tangent, v.data() + 24, 16);
        EXPECT_EQ(normal[0], 0.0f);
        EXPECT_EQ(normal[2], -1.0f) << "missing normals are (0, 0, -1)";
        EXPECT_EQ(tangent[0], 1.0f);
        EXPECT_EQ(tangent[3], -1.0f) << "missing tangents are (1, 0, 0, -1)";
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(v[40 + k], c.expected[k]) << c.name << " channel " << k;
    }
}

// Without extra channels a vertex is position, colour and the first uv set,
// each vertex a whole stride after the one before.
TEST_F(CanvasBatchingTest, EveryVertexCarriesItsFirstUVSetAtTheFullStride)
{
    const int32_t m = NewMaterialId();
    ElementSpec e = Image('A', m, 1, 10, 20);
    Scene scene(*this, {e});
    scene.Build();
    // Vertex 2 is the corner opposite the first, where x, y and both uv values are at their
    // highest. A later vertex is read because vertex 0 would look right even with a wrong stride.
    // The uv set starts at byte 16, after position and colour.
    const std::vector<uint8_t> v = scene.Vertex(2, GetCanvasVertexStride(0));
    float position[2], uv[2];
    std::memcpy(position, v.data(), 8);
    std::memcpy(uv, v.data() + 16, 8);
    EXPECT_EQ(position[0], e.x + e.width);
    EXPECT_EQ(position[1], e.y + e.height);
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 1.0f);
}

TEST_F(CanvasBatchingTest, IndicesAreRebasedFromTheSubMeshFirstVertexToTheItemPosition)
{
    const int32_t m = NewMaterialId();
    ElementSpec a = Image('A', m, 1, 0, 0);
    ElementSpec b = Image('B', m, 1, 50, 0);
    b.leadingVertices = 4; // its quad uses vertices 4..7 of its mesh
    Scene scene(*this, {a, b});
    scene.Build();
    ASSERT_EQ(scene.data.subBatchCount, 1);
    // An index loses the first vertex of its sub-mesh and gains the vertices already placed before
    // it. For B, mesh index 6 becomes 6 - 4 + 4 = 6; adding the position alone would give 10,
    // outside the eight vertices there are.
    EXPECT_EQ(scene.Indices(0, 12), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(DrawOrder(scene), "[AB]");
}

TEST_F(CanvasBatchingTest, BuildsMatchWithAndWithoutWorkersAndReleaseEveryMeshReference)
{
    const int32_t m = NewMaterialId();
    std::vector<ElementSpec> specs;
    // The squares stand 7 apart and are 10 wide, so neighbours overlap and their order matters.
    // Position and colour change from one to the next, so an element that a job writes to the
    // wrong place shows in the bytes.
    for (int i = 0; i < 2500; ++i)
    {
        ElementSpec e = Image(char('A' + i % 4), m, 1 + i % 4, float(i % 50) * 7, float(i / 50) * 7);
        e.color = Vector4f(float(i % 7) / 7.0f, 1, 1, 1);
        specs.push_back(e);
    }
    Scene scene(*this, specs);
    // Taken before the first build. A build may hold the meshes while it runs, but afterwards the
    // count has to be back at this value.
    const int32_t baseline = scene.MeshReferences();
    // The build without workers is the reference. The one with four workers has to match it byte
    // for byte, however its jobs are timed.
    scene.workers = 0;
    scene.Build();
    const std::string order0 = DrawOrder(scene);
    const std::vector<uint8_t> vertices0 = scene.VertexBytes();
    const std::vector<uint8_t> indices0 = scene.IndexBytes();
    EXPECT_EQ(scene.MeshReferences(), baseline);
    scene.workers = 4;
    scene.Build();
    EXPECT_EQ(DrawOrder(scene), order0);
    EXPECT_EQ(scene.VertexBytes(), vertices0);
    EXPECT_EQ(scene.IndexBytes(), indices0);
    EXPECT_EQ(scene.MeshReferences(), baseline);
}

TEST_F(CanvasBatchingTest, BuffersAreKeptWhileUnsharedAndSufficientAndAnEmptyBuildKeepsNoBatches)
{
    const int32_t m = NewMaterialId();
    Scene scene(*this, {Image('A', m, 1, 0, 0), Image('B', m, 1, 50, 0)});
    scene.Build();
    CanvasGeometryBuffers* first = scene.data.buffers;
    ASSERT_NE(first, nullptr);
    scene.Build();
    EXPECT_EQ(scene.data.buffers, first) << "held only by the batch data and large enough";
    // With a second holder the buffers may still be drawn from, so the next build has to leave
    // them alone and make new ones.
    first->AddRef(); // as an emitted renderer would
    scene.Build();
    EXPECT_NE(scene.data.buffers, first);
    EXPECT_FALSE(device.Of(first->vertexBuffer).deleted);
    // Read before the Release, after which first must not be touched.
    GfxBuffer* oldVertices = first->vertexBuffer;
    first->Release();
    EXPECT_TRUE(device.Of(oldVertices).deleted) << "the last holder deletes the buffers";

    scene.entryCountOverride = 0; // a canvas whose group alpha is 0
    scene.Build();
    EXPECT_TRUE(scene.data.batches.empty());
    EXPECT_EQ(scene.data.subBatchCount, 0);
}

TEST_F(CanvasBatchingTest, BuffersGoWithTheirDeviceAndTheNextBuildMakesThemAnew)
{
    const int32_t m = NewMaterialId();
    Scene scene(*this, {Image('A', m, 1, 0, 0), Image('B', m, 1, 50, 0)});
    scene.Build();
    const std::vector<uint8_t> vertices = scene.VertexBytes();
    CanvasGeometryBuffers* buffers = scene.data.buffers;
    ASSERT_NE(buffers, nullptr);
    // Both pointers are read now, because the record's own are cleared when the device goes.
    GfxBuffer* oldVertices = buffers->vertexBuffer;
    GfxBuffer* oldIndices = buffers->indexBuffer;
    EndRenderContextOf(device);
    EXPECT_TRUE(device.Of(oldVertices).deleted) << "deleted while the device was whole";
    EXPECT_TRUE(device.Of(oldIndices).deleted);
    EXPECT_EQ(buffers->vertexBuffer, nullptr) << "the record stays with its holders";
    scene.Build();
    ASSERT_NE(scene.data.buffers, nullptr);
    EXPECT_NE(scene.data.buffers->vertexBuffer, nullptr);
    EXPECT_EQ(scene.VertexBytes(), vertices);
}

TEST_F(CanvasBatchingTest, WithoutWritableMemoryNothingIsWrittenAndTheBuildIsNotDrawn)
{
    const int32_t m = NewMaterialId();
    Scene scene(*this, {Image('A', m, 1, 0, 0)});
    const int32_t baseline = scene.MeshReferences();
    // A first, successful build, since the device can only refuse a buffer that exists.
    scene.Build();
    ASSERT_TRUE(scene.data.geometryValid);
    device.refuseToMap = scene.data.buffers->vertexBuffer;
    // Fills the buffer with a pattern, so that a write by the refused build would show.
    std::fill(device.Of(device.refuseToMap).bytes.begin(), device.Of(device.refuseToMap).bytes.end(), uint8_t(0xEE));
    scene.Build();
    EXPECT_FALSE(scene.data.geometryValid);
    EXPECT_EQ(device.Of(device.refuseToMap).bytes[0], 0xEE);
    // A build that fails part way has to give its mesh references back too.
    EXPECT_EQ(scene.MeshReferences(), baseline);
    device.refuseToMap = nullptr;
}

// The warning names the renderer whose draw was dropped; one that has gone
// by the time the main thread waits is named by its entry.
TEST_F(CanvasBatchingTest, ADrawOfMoreThan65535VerticesIsDroppedWithOneWarningNamingItsRenderer)
{
    const int32_t m = NewMaterialId();
    ElementSpec big = Image('A', m, 1, 0, 0);
    // 16385 quads are 65540 vertices. 16383 quads, with 65532, would be the most that fit.
    big.quadsPerMesh = 16384 + 1;
    for (const bool rendererGone : {false, true})
    {
        // What a renderer's entry names: its object, here its game object.
        GameObject* owner = CreateObjectOfType<GameObject>();
        owner->SetName("Big Image");
        Scene scene(*this, {Image('B', m, 1, 50, 0), big});
        scene.entries[1].renderer = owner->GetInstanceID();
        // Goes before the build, so the ID in the entry no longer leads to an object and the
        // warning falls back to the entry's index. The big image is the second entry, hence 1.
        if (rendererGone)
            DestroyTestObject(owner);
        LogCapture log;
        scene.Build();
        EXPECT_EQ(DrawOrder(scene), "[B]");
        EXPECT_EQ(log.CountContaining("more than 65535 vertices"), 1);
        EXPECT_EQ(log.CountContaining(rendererGone ? "is not drawn (entry 1)" : "is not drawn (renderer 'Big Image')"), 1)
            << (rendererGone ? "gone" : "alive");
        scene.Build();
        // The same capture runs through both builds, so the count of 2 is one warning from each.
        EXPECT_EQ(log.CountContaining("more than 65535 vertices"), 2) << "reported at every build that drops it";
        if (!rendererGone)
            DestroyTestObject(owner);
    }
}
}
