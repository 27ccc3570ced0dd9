/*
 * Runs the instanced drawing paths on a device that records what reaches it and compares those
 * records with expected values. The fixture builds a layout of one constant buffer with
 * interleaved properties, and the node tests fill a queue, draw it and read the uploaded bytes
 * back through Element. Draws, uploads and property sheets are recorded in separate lists, so an
 * index into one matches another only while they grow in step. The last two tests go without the
 * queue: one draws a mesh from arrays of matrices, the other fills the buffers with default
 * values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/InstancedRenderNodes.h"
#include "Runtime/GfxDevice/InstancedDraws.h"
#include "Runtime/GfxDevice/InstancingFill.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace InstancedRenderNodesTestsFile
{
// Keeps what each batch uploaded and the base instance each draw was given.
class InstancingDevice : public GeometryTestDevice
{
public:
    // One entry per constant buffer block, in upload order, holding a copy of its bytes.
    std::vector<std::vector<uint8_t>> uploads;
    // One entry per SetShaderPropertySheet call, -1 where the sheet is null or lacks the property.
    // It lines up with the draws only while each draw sets exactly one sheet.
    std::vector<float> baseInstanceIds;
    // The texture id the last sheet gave "_MainTex" (-1: none).
    int32_t textureId = -1;

    // Jobs may still be writing the blocks, so the fence is waited for before the bytes are
    // copied. The base class then gets a null fence, as the wait is already done.
    void EndConstantBufferWrites(JobFence* fence, void* const* blocks, const uint32_t* ids, const int32_t* sizes, int32_t count) override
    {
        if (fence != nullptr)
            SyncFence(*fence);
        for (int32_t i = 0; i < count; ++i)
            uploads.emplace_back(static_cast<const uint8_t*>(blocks[i]), static_cast<const uint8_t*>(blocks[i]) + sizes[i]);
        GfxDevice::EndConstantBufferWrites(nullptr, blocks, ids, sizes, count);
    }
    // Only records: nothing is passed on to the base class. A null sheet is valid and leaves -1 in
    // both records.
    void SetShaderPropertySheet(const ShaderPropertySheet* sheet) override
    {
        const int32_t index = sheet != nullptr ? sheet->FindFloatIndex(GetBaseInstanceIdName()) : -1;
        baseInstanceIds.push_back(index >= 0 ? sheet->GetFloat(index) : -1.0f);
        int32_t mainTex = -1;
        FastPropertyName::Init(mainTex, "_MainTex");
        const int32_t texture = sheet != nullptr ? sheet->FindTextureIndex(mainTex) : -1;
        SheetTextureValue value{};
        // The sheet keeps its values as raw bytes, and the descriptor gives the offset of this
        // one. Copying them out avoids reading a struct through a cast pointer.
        if (texture >= 0)
            std::memcpy(&value, sheet->GetValueData() + ShaderPropertySheet::DescOffset(sheet->GetDescriptor(texture)), sizeof(value));
        textureId = texture >= 0 ? value.textureId : -1;
    }
};

// Each element: the object-to-world matrix (0), the LOD fade (64), a colour
// (80), the sprite colour (96).
constexpr uint32_t kStride = 112;

// Describes one property of the shared element. The shape goes into the upper four bits of the
// type and the lower four stay zero. The stride is the same for each property because they are
// interleaved in one element.
InstancedProperty Property(int32_t name, uint8_t builtin, uint8_t shape, uint8_t components, uint16_t offset)
{
    InstancedProperty p{};
    p.name = name;
    p.builtin = builtin;
    p.type = uint8_t(shape << 4);
    p.components = components;
    p.offset = offset;
    p.stride = kStride;
    return p;
}

// Setup callback handed to DrawInstancedRenderNodes. It counts its calls through the last
// argument, which lets a test tell how many runs were set up. The declaration is a made-up
// non-null address, so nothing may dereference it.
bool PrepareRun(const RenderNodeQueue&, uint32_t, int32_t, uint32_t, InstancedDrawSetup& out, void* calls)
{
    ++*static_cast<int*>(calls);
    out.range.indexCount = 6;
    out.declaration = reinterpret_cast<VertexDeclaration*>(uintptr_t(16));
    return true;
}

class InstancedRenderNodesTest : public ::testing::Test
{
protected:
    // The layout must agree with itself: the two mask bits are the builtins 14 and 1 added below,
    // and offsets plus sizes must stay within kStride.
    void SetUp() override
    {
        FastPropertyName::Init(m_Color, "_InstancedColor");
        layout.maxInstances = 250;
        layout.builtinMask = (1u << 14) | (1u << 1);
        // The upper 32 bits of a key are the buffer's size in bytes, here 65536; 250 elements of
        // 112 bytes take 28000 of them.
        layout.bufferKeys.push_back((uint64_t(65536) << 32) | 77);
        // An index into properties, naming the one that ends furthest into the element: the
        // colour, at 80 + 16 = 96. A test that adds a property behind it has to move this index
        // too.
        layout.largestPropertyOfBuffer.push_back(2);
        layout.properties.push_back(Property(GetInstancingBuiltin(14).arrayName, 14, kInstancedMatrix, 16, 0));
        layout.properties.push_back(Property(GetInstancingBuiltin(1).arrayName, 1, kInstancedVector, 2, 64));
        layout.properties.push_back(Property(m_Color, kInstancingNotBuiltin, kInstancedVector, 4, 80));
    }
    // Drops the reference that NewSheet left with the fixture for each sheet.
    void TearDown() override
    {
        for (ShaderPropertySheet* sheet : sheets)
            sheet->Release();
    }
    // From the label's allocator, which a sheet's last release frees it to.
    ShaderPropertySheet* NewSheet()
    {
        ShaderPropertySheet* sheet = new (AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet))) ShaderPropertySheet(kMemShader);
        sheets.push_back(sheet);
        return sheet;
    }
    // Node i stands at x = i, so an uploaded matrix tells which node it came from. Batching ids
    // cycle through 1 to keys: with two keys they go 1, 2, 1, 2, and no two neighbours can share a
    // run. Keys must not be zero, as it is a divisor.
    void AddNodes(uint32_t count, uint32_t keys)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            RenderNode& node = queue.AddExtraNode();
            node.rendererData.localToWorld.SetTranslate(Vector3f(float(i), 0, 0));
            node.meshBatchingID = 1 + i % keys;
            units.push_back({{i, 0, 0, 0}});
        }
    }
    // Passes the setup counter through to PrepareRun, then waits for the queue's jobs so that a
    // test can read the results and change the nodes.
    void Draw()
    {
        DrawInstancedRenderNodes(layout, queue, units.data(), uint32_t(units.size()), 1, PrepareRun, &setups);
        queue.SyncPendingJobs();
    }
    // Address of a property inside element k of one upload: element 2 at offset 64 is byte 2 * 112
    // + 64 = 288. The pointer dies when uploads is cleared or the entry is replaced.
    const float* Element(size_t upload, uint32_t k, uint32_t offset) const
    {
        return reinterpret_cast<const float*>(scoped.device.uploads[upload].data() + k * kStride + offset);
    }

    ScopedDeviceOf<InstancingDevice> scoped;
    RenderNodeQueue queue{kMemTempJobAlloc};
    InstancingLayout layout;
    // One record per node, with the node's index first. It has to be emptied together with the
    // queue, or records would name nodes that are gone.
    std::vector<BatchRecord> units;
    std::vector<ShaderPropertySheet*> sheets;
    int setups = 0;
    int32_t m_Color = -1;
};

TEST_F(InstancedRenderNodesTest, BatchesUploadOnceAndRunsDrawAtTheirOffsets)
{
    struct Case
    {
        const char* what;
        uint32_t nodes, keys, maxInstances;
        size_t uploads;
        std::vector<uint32_t> baseInstances;
        std::vector<uint32_t> counts;
        int setups;
    };
    // With one key, 1000 nodes fill four batches of 250, each drawn from base 0, and one setup
    // serves them all. With two keys each node is its own run: four runs share the first buffer at
    // bases 0 to 3, the other two start again at 0 in the second, and each run needs a setup.
    const Case cases[] = {
        {"one key", 1000, 1, 250, 4, {0, 0, 0, 0}, {250, 250, 250, 250}, 1},
        // A run that fills the batch ends it; the next opens a new one.
        {"alternating keys", 6, 2, 4, 2, {0, 1, 2, 3, 0, 1}, {1, 1, 1, 1, 1, 1}, 6},
    };
    for (const Case& c : cases)
    {
        // The fixture and its device live through both cases, so whatever the previous case
        // recorded has to go before the counts are compared.
        queue.Cleanup(true);
        units.clear();
        setups = 0;
        scoped.device.uploads.clear();
        scoped.device.baseInstanceIds.clear();
        scoped.device.draws.clear();
        layout.maxInstances = c.maxInstances;
        AddNodes(c.nodes, c.keys);
        Draw();
        EXPECT_EQ(scoped.device.uploads.size(), c.uploads) << c.what;
        ASSERT_EQ(scoped.device.draws.size(), c.baseInstances.size()) << c.what;
        for (size_t d = 0; d < c.baseInstances.size(); ++d)
        {
            EXPECT_EQ(scoped.device.draws[d].ranges[0].baseInstance, c.baseInstances[d]) << c.what << " " << d;
            EXPECT_EQ(scoped.device.draws[d].ranges[0].instanceCount, c.counts[d]) << c.what << " " << d;
            // The sheet holds the base instance plus a half, so base 3 arrives as 3.5. A sheet
            // without the property would have recorded -1.
            EXPECT_EQ(scoped.device.baseInstanceIds[d], float(c.baseInstances[d]) + 0.5f) << c.what << " " << d;
        }
        EXPECT_EQ(setups, c.setups) << c.what;
    }
}

TEST_F(InstancedRenderNodesTest, TheFillTakesNodeValuesTheirBlocksAndTheMaterial)
{
    AddNodes(3, 1);
    queue.GetNodes()[0].lodFade = -0.5f;
    queue.GetNodes()[1].lodFade = 1.0f;
    // Node 0 has its own colour; the others fall back to zeros (no material).
    ShaderPropertySheet* own = NewSheet();
    own->SetVector(m_Color, Vector4f(1, 2, 3, 4), 0);
    ShaderPropertySheet* list[1] = {own};
    RenderNodeScratch scratch{nullptr, 0, 0, nullptr};
    // Attaches the sheet to node 0 only, and must come before Draw, which gathers the values.
    FillRenderNodeMaterials(list, 1, scratch, queue.GetNodes()[0]);
    Draw();
    ASSERT_EQ(scoped.device.uploads.size(), 1u);
    // Float 12 of a column-major matrix is the x translation.
    EXPECT_FLOAT_EQ(Element(0, 2, 0)[12], 2.0f) << "node 2's translation";
    // A fade of -0.5 uploads as 0.5 in both components, while a fade of 1 uploads as 1 and 15/16 =
    // 0.9375.
    EXPECT_EQ(std::vector<float>(Element(0, 0, 64), Element(0, 0, 64) + 2), std::vector<float>({0.5f, 0.5f}));
    EXPECT_EQ(std::vector<float>(Element(0, 1, 64), Element(0, 1, 64) + 2), std::vector<float>({1.0f, 0.9375f}));
    EXPECT_EQ(std::vector<float>(Element(0, 0, 80), Element(0, 0, 80) + 4), std::vector<float>({1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(Element(0, 1, 80), Element(0, 1, 80) + 4), std::vector<float>({0, 0, 0, 0}));
}

TEST_F(InstancedRenderNodesTest, SpriteValuesNeedASpriteRendererFirst)
{
    // The sprite colour ends at 96 + 16 = 112, exactly the stride, and becomes the property that
    // reaches furthest.
    layout.properties.push_back(Property(GetInstancingBuiltin(3).arrayName, 3, kInstancedVector, 4, 96));
    layout.largestPropertyOfBuffer[0] = 3;
    AddNodes(2, 1);
    SpriteRenderNodeData sprite{};
    sprite.color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    // The first node decides about the warning. In the second pass node 1 is still no sprite, yet
    // no warning is expected and its colour is zeros.
    for (bool spriteFirst : {false, true})
    {
        queue.GetNodes()[0].drawCallback = spriteFirst ? &DrawSpriteNode : nullptr;
        queue.GetNodes()[0].perTypeData = spriteFirst ? &sprite : nullptr;
        scoped.device.uploads.clear();
        GfxLogCapture log;
        Draw();
        ASSERT_EQ(scoped.device.uploads.size(), 1u);
        const bool warned =
            !log.messages.empty() && log.messages[0] ==
                                         "Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are undefined.";
        EXPECT_EQ(warned, !spriteFirst);
        if (spriteFirst)
        {
            EXPECT_EQ(std::vector<float>(Element(0, 0, 96), Element(0, 0, 96) + 4), std::vector<float>({0.25f, 0.5f, 0.75f, 1.0f}));
            EXPECT_EQ(std::vector<float>(Element(0, 1, 96), Element(0, 1, 96) + 4), std::vector<float>({0, 0, 0, 0}))
                << "a node that is not a sprite has no sprite colour";
        }
    }
    // The sprite data is local to this test while the queue belongs to the fixture, so the node
    // must not keep pointing at it.
    queue.GetNodes()[0].drawCallback = nullptr;
    queue.GetNodes()[0].perTypeData = nullptr;
}

TEST_F(InstancedRenderNodesTest, AMeshIsDrawnOncePerBatchOfTheCallersMatrices)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(positions, 3);
    const uint32_t indices[3] = {0, 1, 2};
    mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, 0, 0);
    mesh->UploadToDevice();
    std::vector<Matrix4x4f> matrices(300, Matrix4x4f::identity);
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
    ShaderPropertySheet* arrays = NewSheet();
    InstancingDrawValues values;
    // Without the matrix array there is nothing to draw.
    EXPECT_TRUE(DrawInstancedMesh(layout, arrays, values, *mesh, 1, 0));
    EXPECT_TRUE(scoped.device.draws.empty());
    EXPECT_TRUE(scoped.device.uploads.empty());

    // No argument of the draw names 300: the instance count follows from this array, and the
    // layout's limit of 250 splits it into 250 and 50.
    arrays->SetArrayProperty(GetInstancingBuiltin(14).arrayName, kShaderPropMatrix, matrices.data(), 300);
    int32_t mainTex = -1;
    FastPropertyName::Init(mainTex, "_MainTex");
    arrays->SetTextureWithDimension(mainTex, 42, 2, 0);
    values.sheet = arrays;
    EXPECT_TRUE(DrawInstancedMesh(layout, arrays, values, *mesh, 1, 0));
    EXPECT_EQ(scoped.device.textureId, 42) << "the draw's sheet carries the caller's textures";
    ASSERT_EQ(scoped.device.draws.size(), 2u);
    EXPECT_EQ(scoped.device.draws[0].ranges[0].instanceCount, 250u);
    EXPECT_EQ(scoped.device.draws[1].ranges[0].instanceCount, 50u);
    EXPECT_EQ(scoped.device.draws[1].ranges[0].indexCount, 3u);
    ASSERT_EQ(scoped.device.uploads.size(), 2u);
    // Element 49 of the second batch is instance 250 + 49 = 299, whose x is 299.
    EXPECT_FLOAT_EQ(Element(1, 49, 0)[12], 299.0f) << "the second batch starts at instance 250";
    DestroyMesh(mesh);
}

TEST_F(InstancedRenderNodesTest, TheDefaultFillServesFlexiblySizedLayoutsOnly)
{
    layout.properties.push_back(Property(GetInstancingBuiltin(11).sourceName, 11, kInstancedVector, 4, 96));
    layout.largestPropertyOfBuffer[0] = 3;
    layout.maxInstances = 64;
    // A layout of fixed size is refused before anything is uploaded; the same layout passes once
    // its array size is flexible.
    EXPECT_FALSE(FillInstancingBuffersWithDefaults(layout));
    EXPECT_TRUE(scoped.device.uploads.empty());
    layout.flexibleArraySize = true;
    EXPECT_TRUE(FillInstancingBuffersWithDefaults(layout));
    ASSERT_EQ(scoped.device.uploads.size(), 1u);
    uint64_t key = 0;
    int32_t used = 0;
    SizeInstancingBatch(layout, 64, GetInstancingCapsFlags(), &key, &used);
    // 63 whole strides plus the end of the furthest property, 96 + 16, make 7168 bytes.
    EXPECT_EQ(used, int32_t(63u * kStride + 112u)) << "sized for the most instances";
    EXPECT_EQ(scoped.device.uploads[0].size(), key >> 32) << "uploaded as large as the buffer's key";
    EXPECT_EQ(std::vector<float>(Element(0, 0, 96), Element(0, 0, 96) + 4), std::vector<float>({1, 1, 1, 1})) << "no occlusion is full light";
    EXPECT_EQ(Element(0, 0, 0)[0], 0.0f) << "no matrix array: zeros";
}
}
