/*
 * Checks how Initialize turns its arguments into renderer data, what AddAsRenderNode hands on, and
 * who deletes a renderer. Ownership is the main rule: a list takes a renderer over when Add
 * returns true and deletes it when cleared, while a refused one stays with the caller. A deletion
 * counter shared through a subclass makes this visible for a single list and for the lists kept
 * per camera. The last test stands apart and looks at the block pools of the running engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/GfxDeviceStartup.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Utilities/FixedSizePool.h"

namespace IntermediateRendererTestsFile
{

namespace
{
// Shared by the whole test program, so a test that counts must reset it first.
int s_Deleted = 0;
class CountedRenderer : public IntermediateRenderer
{
public:
    ~CountedRenderer() override { ++s_Deleted; }
};

// Elements 12 to 14 hold the translation; the rest relies on the default matrix being the
// identity.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}
}

TEST(IntermediateRenderer, InitializeClampsTheLayerAndRefusesNonFiniteBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        uint32_t layer, storedLayer;
        AABB bounds;
        AABB world;
    };
    // Layer 31 is the highest one kept; 32 and 40 fall back to 0. The center (1, 0, 0) moved by
    // (2, 3, 3) gives (3, 3, 3). A NaN in the center or an infinity in the extent must each
    // replace the world box with the zero box.
    const Case cases[] = {
        {31, 31, AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(3, 3, 3), Vector3f(1, 1, 1))},
        {32, 0, AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)), AABB::zero()},
        {40, 0, AABB(Vector3f(0, 0, 0), Vector3f(1, inf, 1)), AABB::zero()},
    };
    for (const Case& c : cases)
    {
        IntermediateRenderer r;
        r.Initialize(Translation(2, 3, 3), c.bounds, 55, c.layer, 2, true);
        EXPECT_EQ(r.GetLayer(), c.storedLayer);
        const RendererData& data = r.GetRendererData();
        EXPECT_EQ(data.worldAABB.m_Center, c.world.m_Center);
        EXPECT_EQ(data.worldAABB.m_Extent, c.world.m_Extent);
        EXPECT_EQ(data.GetShadowCastingMode(), 2u);
        EXPECT_TRUE(data.flags & kRendererReceiveShadows);
        EXPECT_TRUE(data.flags & kRendererVisible);
        EXPECT_EQ(data.flags & kRendererMotionVectorsMask, 0u);
        // Index 3 still yields 55, the one material given to Initialize.
        EXPECT_EQ(r.GetMaterialID(3), 55);
    }
}

TEST(IntermediateRenderer, NodeNeverCarriesProbes)
{
    IntermediateRenderer r;
    r.Initialize(Matrix4x4f(), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, 0, 1, false);
    // The probe bits are set by hand after Initialize, so the zeros checked below show that
    // AddAsRenderNode removes them.
    r.GetRendererData().flags |= (1u << kRendererLightProbeShift) | (1u << kRendererReflectionProbeShift);
    RenderNode node;
    node.rendererData.lightmapIndex = 1;
    RenderNodeArgs args;
    EXPECT_EQ(r.AddAsRenderNode(&node, args), 0u);
    EXPECT_EQ(node.rendererData.GetLightProbeUsage(), 0u);
    EXPECT_EQ(node.rendererData.flags & kRendererReflectionProbeMask, 0u);
    EXPECT_EQ(node.instanceID, 0);
    EXPECT_EQ(node.lodMask, 0);
    EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1);
}

TEST(IntermediateRenderers, ListsOwnTheirRenderersAndTheGuardRefusesAdditions)
{
    s_Deleted = 0;
    IntermediateRenderers list(kMemRenderer);
    CountedRenderer* a = new CountedRenderer();
    a->Initialize(Matrix4x4f(), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1, 4, 3, true);
    ASSERT_TRUE(list.Add(a, kNoSceneHandle));
    EXPECT_EQ(list.GetSceneNodes()[0].layer, 4);
    // The shift has no mask, so the shadow casting mode must be the topmost field of the bits.
    EXPECT_EQ(list.GetSceneNodes()[0].bits >> kSceneNodeShadowCastingShift, 3u);
    EXPECT_EQ(list.GetSceneNodes()[0].scene, kNoSceneHandle);

    RendererLogCapture log;
    // While the guard is on, Add must leave the list as it was and log the explanation once.
    list.SetAddGuard(true);
    CountedRenderer* refused = new CountedRenderer();
    EXPECT_FALSE(list.Add(refused, kNoSceneHandle));
    EXPECT_EQ(list.GetSize(), 1u);
    EXPECT_EQ(log.Count("Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, such as "
                        "OnPreRender, called Graphics.DrawMesh.\nSolution: If this is the cause, move the callback to "
                        "earlier in the frame, to in OnPreCull, for example."),
              1);
    // The list did not take this renderer, so it is deleted here. Together with the one that Clear
    // deletes, the counter reaches 2.
    delete refused;
    list.SetAddGuard(false);
    list.Clear(0);
    EXPECT_EQ(list.GetSize(), 0u);
    EXPECT_EQ(s_Deleted, 2);

    PerCameraIntermediateRenderers cameras;
    // Clearing or removing an unknown camera must not create an entry for it.
    cameras.ClearCamera(9, 0);
    cameras.RemoveCamera(9);
    EXPECT_EQ(cameras.GetCameraCount(), 0u);
    cameras.GetOrCreate(9).Add(new CountedRenderer(), kNoSceneHandle);
    // ClearAll deletes the renderers but keeps the camera's empty list, so the count stays 1 until
    // RemoveCamera. Removing the camera a second time does nothing.
    cameras.ClearAll();
    EXPECT_EQ(cameras.GetCameraCount(), 1u);
    EXPECT_EQ(s_Deleted, 3);
    cameras.RemoveCamera(9);
    cameras.RemoveCamera(9);
    EXPECT_EQ(cameras.GetCameraCount(), 0u);
}

// The intermediate renderers' block pools exist while the engine runs.
TEST(GfxDeviceStartup, TheIntermediateRendererPoolsHaveTheirBlockSizes)
{
    const struct
    {
        FixedSizePool* pool;
        uint32_t blockSize, blocksPerPage;
    } pools[] = {
        {GetMeshIntermediateRendererPool(), 320, 204},
        {GetInstancedMeshIntermediateRendererPool(), kIntermediateRendererBlockSize, 0},
        {GetIndirectMeshIntermediateRendererPool(), kIntermediateRendererBlockSize, 0},
    };
    for (const auto& p : pools)
    {
        ASSERT_NE(p.pool, nullptr);
        EXPECT_EQ(p.pool->GetBlockSize(), p.blockSize);
        // Zero marks a pool whose blocks per page are not checked.
        if (p.blocksPerPage != 0)
        {
            EXPECT_EQ(p.pool->GetBlocksPerPage(), p.blocksPerPage);
        }
    }
}

}
