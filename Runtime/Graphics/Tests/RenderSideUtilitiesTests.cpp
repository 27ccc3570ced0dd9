/*
 * Checks three small helpers of the render side on their own, without a device: deleting temporary
 * job records, copying the device states that an override mask selects, and deciding whether a
 * shadow caster can take the plain draw path. The last two run over tables of cases, each row with
 * fresh objects so that no result carries over.
 */
#include "Runtime/Graphics/RenderSideUtilities.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/ShaderKit.h"

namespace RenderSideUtilitiesTestsFile
{
namespace
{
    struct CountedRecord : TempJobRecord
    {
        // Counts through a reference, because the record itself is gone when the test reads the
        // count. The counter must outlive the record.
        explicit CountedRecord(int& destroyed) : m_Destroyed(destroyed) {}
        ~CountedRecord() override { ++m_Destroyed; }
        int& m_Destroyed;
    };

    class PlainRenderer : public BaseRenderer
    {
    public:
        explicit PlainRenderer(uint32_t type) : BaseRenderer(type) {}
        uint32_t AddAsRenderNode(RenderNode*, const RenderNodeArgs& args) override { return args.index; }
        uint32_t GetLayer() const override { return 0; }
        int32_t GetMaterialCount() const override { return 1; }
        InstanceID GetMaterialID(int32_t) const override { return 0; }
        // Writes the kind into the light probe field of the renderer flags and leaves the other
        // bits alone, so the kinds in the table below are light probe usages.
        void SetKindBits(uint32_t kind)
        {
            m_RendererData.flags = (m_RendererData.flags & ~kRendererLightProbeMask) | (kind << kRendererLightProbeShift);
        }
    };
}

TEST(RenderSideUtilities, TempJobRecordsRunTheirDestructorOnce)
{
    // Null is accepted and ignored.
    DeleteTempJobRecord(nullptr);
    int destroyed = 0;
    DeleteTempJobRecord(NewTempJobRecord<CountedRecord>(destroyed));
    EXPECT_EQ(destroyed, 1);
}

TEST(RenderSideUtilities, StateOverridesCopyOnlyWhatTheMaskSelects)
{
    // Made-up, distinct addresses. The test only compares the pointers, so no real state objects
    // are needed.
    const auto* a = reinterpret_cast<const DeviceBlendState*>(uintptr_t(0x10));
    const auto* b = reinterpret_cast<const DeviceDepthState*>(uintptr_t(0x20));
    const auto* c = reinterpret_cast<const DeviceRasterState*>(uintptr_t(0x30));
    const auto* d = reinterpret_cast<const DeviceStencilState*>(uintptr_t(0x40));
    ShaderRenderStateOverride block;
    block.blend = a;
    block.depth = b;
    block.raster = c;
    block.stencil = d;
    block.stencilRef = 9;
    struct Case
    {
        int32_t mask;
        bool blend, depth, raster, stencil;
    };
    // 1 | 2 selects blend and raster, 4 depth and 8 stencil, so the bits do not follow the order
    // of the fields.
    const Case cases[] = {{0, false, false, false, false}, {8, false, false, false, true}, {1 | 2, true, false, true, false},
                          {4, false, true, false, false}, {15, true, true, true, true}};
    for (const Case& k : cases)
    {
        block.mask = k.mask;
        DeviceStateSet states;
        // Starts at a value other than the block's 9. The reference belongs to the stencil state:
        // mask 4 must leave it at 1, while 8 and 15 set it to 9.
        int32_t reference = 1;
        ApplyRenderStateOverride(block, states, reference);
        EXPECT_EQ(states.blend == a, k.blend) << k.mask;
        EXPECT_EQ(states.depth == b, k.depth) << k.mask;
        EXPECT_EQ(states.raster == c, k.raster) << k.mask;
        EXPECT_EQ(states.stencil == d, k.stencil) << k.mask;
        EXPECT_EQ(reference, k.stencil ? 9 : 1) << k.mask;
    }
}

TEST(RenderSideUtilities, PlainShadowCasterDraws)
{
    struct Case
    {
        uint32_t type;
        uint32_t kind;
        bool flagged;
        bool standard;
        bool plain;
    };
    // The first row passes and most later ones change one thing about it. The intermediate type
    // and kind 1 still pass; kind 4, a sprite, the flag or a missing standard each rule the plain
    // draw out.
    const Case cases[] = {
        {kRendererMesh, 0, false, true, true},     {kRendererIntermediate, 0, false, true, true},
        {kRendererMesh, 4, false, true, false},    {kRendererMesh, 1, false, true, true},
        {kRendererSprite, 0, false, true, false},  {kRendererMesh, 0, true, true, false},
        {kRendererMesh, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        PlainRenderer renderer(c.type);
        renderer.SetKindBits(c.kind);
        EXPECT_EQ(IsPlainShadowCasterDraw(renderer, c.flagged, 0, c.standard), c.plain) << c.type << " " << c.kind;
    }
}
}
