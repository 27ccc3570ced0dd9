/*
 * Checks how procedural, indirect and immediate mesh draws turn into device calls under different
 * graphics caps. Each table row sets the caps, clears the device's call list and the log, makes
 * one draw and compares the recorded calls, messages and frame counters. The caps are global, so
 * the fixture saves them before every test and restores them afterwards. Frame counters keep
 * running between rows, so they are compared as differences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/ProceduralDraws.h"
#include "Runtime/Math/Matrix4x4.h"

namespace ProceduralDrawsTestsFile
{

// Rows fill this by position, so the order of the fields must not change without changing every
// braced list below.
struct Caps
{
    bool instancing;
    bool nativeQuads;
    bool indices32;
    bool compute;
};

class ProceduralDraws : public ::testing::Test
{
protected:
    void SetUp() override { saved = GetGraphicsCaps(); }
    void TearDown() override { GetGraphicsCaps() = saved; }
    // Overwrites just these four caps. All others keep the values the test environment gave them.
    void Use(const Caps& c)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasInstancing = c.instancing;
        caps.hasNativeQuads = c.nativeQuads;
        caps.has32BitIndexBuffers = c.indices32;
        caps.hasComputeShader = c.compute;
    }
    // The draw calls of the device, as "name(arguments)".
    std::vector<std::string> Draws()
    {
        // Keeps calls whose name starts with Draw, so buffer creation and state changes do not
        // disturb the comparison. Order is preserved.
        std::vector<std::string> out;
        for (const RecordingGfxDevice::Call& call : scoped.device.calls)
            if (std::string(call.name).find("Draw") == 0)
                out.push_back(std::string(call.name) + "(" + call.arguments + ")");
        return out;
    }

    GraphicsCaps saved;
    ScopedTestDevice scoped;
    GfxLogCapture log;
};

// Quads without native support are drawn as triangles through an index buffer, six indices for
// every four vertices. A refusal logs one error and leaves all counters alone.
TEST_F(ProceduralDraws, QuadsBecomeIndexedTrianglesAndRefusalsAreLoggedErrors)
{
    const Caps plain{false, false, false, false}, instancing{true, false, false, false}, quads{false, true, false, false};
    // An empty draw list means nothing may reach the device. Worked rows: 6 vertices hold one
    // whole quad, so 6 indices; 65536 vertices are 16384 quads, so 98304 indices; 65540 vertices
    // go beyond what 16-bit indices can address.
    const struct
    {
        Caps caps;
        int32_t topology, vertices, instances;
        std::vector<std::string> draws;
        const char* error;
        // Vertices times instances, so 8 vertices drawn 3 times count 24 although 12 indices are
        // sent.
        uint64_t countedVertices;
    } cases[] = {
        {plain, kPrimitiveQuads, 6, 1, {"DrawIndexedNullGeometry(0, ptr, 6, 1, 0)"}, nullptr, 6},
        {plain, kPrimitiveQuads, 65536, 1, {"DrawIndexedNullGeometry(0, ptr, 98304, 1, 0)"}, nullptr, 65536},
        {plain, kPrimitiveQuads, 65540, 1, {},
         "Too much quads for DrawProcedural (platform does not support 32bits index buffer)", 0},
        // Fewer than four quad vertices: silently nothing.
        {plain, kPrimitiveQuads, 3, 1, {}, nullptr, 0},
        {plain, kPrimitiveTriangles, 3, 1, {"DrawNullGeometry(0, 3, 1)"}, nullptr, 3},
        {plain, kPrimitiveTriangles, 3, 2, {}, "Can't do instanced Graphics.DrawProcedural", 0},
        {instancing, kPrimitiveQuads, 8, 3, {"DrawIndexedNullGeometry(0, ptr, 12, 3, 0)"}, nullptr, 24},
        {quads, kPrimitiveQuads, 8, 1, {"DrawNullGeometry(2, 8, 1)"}, nullptr, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.topology << " x " << c.vertices << " x " << c.instances);
        Use(c.caps);
        scoped.device.calls.clear();
        log.messages.clear();
        // A copy, because the counters behind the reference change during the draw.
        const FrameStats before = scoped.device.GetFrameStats();
        DrawProcedural(c.topology, c.vertices, c.instances);
        EXPECT_EQ(Draws(), c.draws);
        EXPECT_EQ(log.messages, c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        const FrameStats& after = scoped.device.GetFrameStats();
        // An instanced draw still counts as one call and one batch.
        EXPECT_EQ(after.drawCalls - before.drawCalls, c.draws.empty() ? 0u : 1u);
        EXPECT_EQ(after.batches - before.batches, c.draws.empty() ? 0u : 1u);
        EXPECT_EQ(after.vertices - before.vertices, c.countedVertices) << "the vertices asked for, not the indices";
        EXPECT_EQ(after.triangles - before.triangles, c.countedVertices);
        EXPECT_EQ(after.primitives - before.primitives, c.countedVertices);
    }
}

// The index buffer is shared between draws and replaced only when a request exceeds its size.
TEST_F(ProceduralDraws, TheThirtyTwoBitQuadIndicesGrowOnlyForLargerRequests)
{
    Use({false, false, true, false});
    // The counts are running totals. 20000 quads create the first buffer, 30000 need a larger one
    // and delete the old, and 25000 fit into what is there. Each step has more than 65536
    // vertices, so 32-bit indices are needed.
    const struct { int32_t quads; int32_t created; int32_t deleted; } steps[] = {
        {20000, 1, 0},
        {30000, 2, 1},
        {25000, 2, 1},
    };
    for (const auto& step : steps)
    {
        DrawProcedural(kPrimitiveQuads, step.quads * 4, 1);
        EXPECT_EQ(scoped.device.created, step.created) << step.quads;
        EXPECT_EQ(scoped.device.deleted, step.deleted) << step.quads;
        EXPECT_EQ(Draws().back(), "DrawIndexedNullGeometry(0, ptr, " + std::to_string(step.quads * 6) + ", 1, 0)");
    }
    // The second buffer, sized for 30000 quads at six indices of 4 bytes, or 24 bytes a quad.
    EXPECT_EQ(scoped.device.buffers[1]->desc.size, 30000u * 24u);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ProceduralDraws, IndirectDrawsNeedInstancingComputeABufferAndNativeQuads)
{
    // Everything an indirect triangle draw needs, with native quads left out so that the quad row
    // is refused.
    const Caps full{true, false, true, true};
    // Each refused row lacks a single requirement, so its message shows which check answered.
    // Buffer 0 is the invalid handle, and 7 is merely a nonzero one.
    const struct
    {
        Caps caps;
        int32_t topology;
        uint32_t buffer;
        const char* error;
    } cases[] = {
        {{true, false, true, false}, kPrimitiveTriangles, 7, "Can't do indirect Graphics.DrawProcedural"},
        {{false, false, true, true}, kPrimitiveTriangles, 7, "Can't do indirect Graphics.DrawProcedural"},
        {full, kPrimitiveTriangles, 0, "Graphics.DrawProceduralIndirect with invalid buffer"},
        {full, kPrimitiveQuads, 7, "DrawProceduralIndirect can't draw quads if platform does not support quad topology"},
        {{true, true, true, true}, kPrimitiveQuads, 7, nullptr},
        {full, kPrimitiveTriangles, 7, nullptr},
    };
    for (const auto& c : cases)
    {
        Use(c.caps);
        scoped.device.calls.clear();
        log.messages.clear();
        const uint64_t calls = scoped.device.GetFrameStats().drawCalls;
        DrawProceduralIndirect(c.topology, c.buffer, 16);
        if (c.error != nullptr)
        {
            EXPECT_EQ(log.messages, std::vector<std::string>{c.error});
            EXPECT_TRUE(Draws().empty());
            EXPECT_EQ(scoped.device.GetFrameStats().drawCalls, calls);
        }
        else
        {
            // The streamed message is evaluated only if the check fails, and then the list has a
            // first entry.
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
            EXPECT_EQ(Draws(), std::vector<std::string>{"DrawNullGeometryIndirect(" + std::to_string(c.topology) + ", 7, 16)"});
            EXPECT_EQ(scoped.device.GetFrameStats().drawCalls, calls + 1);
        }
    }
}

TEST_F(ProceduralDraws, AnImmediateMeshDrawsEverySubMeshUnderItsMatrixAndRestoresTheWorld)
{
    Mesh* mesh = NewMeshWith({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)}, {0, 1, 2});
    // The count has to be raised before indices can be given to sub-meshes 1 and 2.
    mesh->SetSubMeshCount(3, false);
    const uint32_t second[] = {0, 2, 3, 1, 2, 3}, third[] = {3, 2, 1};
    mesh->SetIndices(second, 6, 1, kMeshTopologyTriangles, 0, 0);
    mesh->SetIndices(third, 3, 2, kMeshTopologyTriangles, 0, 0);

    Matrix4x4f world, placed;
    world.SetTranslate(Vector3f(5, 6, 7));
    placed.SetTranslate(Vector3f(-1, 2, -3));
    // A world matrix different from the draw's own, so the restoration can be seen.
    scoped.device.SetWorldMatrix(world);
    // -1 draws all three sub-meshes, and 1 draws just that one. 9 is past the last index and still
    // makes one draw.
    for (int32_t subMesh : {-1, 1, 9})
    {
        scoped.device.calls.clear();
        DrawMeshImmediate(1, *mesh, placed, subMesh);
        std::vector<std::string> draws;
        bool placedBeforeDraws = false;
        for (const RecordingGfxDevice::Call& call : scoped.device.calls)
        {
            // Looks only at matrix calls made before the first draw. Without the empty check, the
            // call that restores the world afterwards would overwrite the result.
            if (call.name == std::string("SetWorldMatrixAndType") && draws.empty())
                placedBeforeDraws = call.arguments == "{}, 1";
            if (call.name == std::string("DrawBuffers"))
                draws.push_back(call.name);
        }
        EXPECT_EQ(draws.size(), subMesh == -1 ? 3u : 1u) << subMesh;
        EXPECT_TRUE(placedBeforeDraws) << subMesh;
        EXPECT_EQ(scoped.device.GetWorldMatrix(), world) << subMesh;
    }
    DestroyMesh(mesh);
}

}  // namespace ProceduralDrawsTestsFile
