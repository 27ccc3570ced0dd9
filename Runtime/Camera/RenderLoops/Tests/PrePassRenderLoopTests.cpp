/*
 * Checks small choices of the pre-pass path, the hand-over of objects to forward rendering, and
 * the textures the path returns. The first two tests call helpers with plain data; the last one
 * runs DoPrePassRenderLoop with empty object lists inside a camera scope, once for each of two
 * device types.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace PrePassRenderLoopTestsFile
{
TEST(PrePassRenderLoop, TheLightBufferIsNeutralWithoutLights)
{
    // Clear colour and fallback texture must agree for the same argument: zero goes with black,
    // one with white.
    EXPECT_EQ(LightBufferClearColor(true), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(LightBufferClearColor(false), ColorRGBAf(1, 1, 1, 1));
    EXPECT_STREQ(LightBufferFallbackTextureName(true), "VezozBlack");
    EXPECT_STREQ(LightBufferFallbackTextureName(false), "VezozWhite");
    EXPECT_EQ(kFakeLightBufferSize, 16);
    EXPECT_EQ(PrePassLightPassIndex(true), 1);
    EXPECT_EQ(PrePassLightPassIndex(false), 0);
    EXPECT_TRUE(PrePassRendersSeparateDepth(kGfxRendererOpenGLES20));
    EXPECT_FALSE(PrePassRendersSeparateDepth(kGfxRendererOpenGLES3x));
}

TEST(PrePassRenderLoop, ObjectsWithoutABasePassGoForwardInOrder)
{
    std::vector<RenderNode> nodes(3);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].rendererData.worldAABB = AABB(Vector3f(float(i) * 10, 0, 0), Vector3f(1, 1, 1));
        nodes[i].rendererData.flags |= kRendererReceiveShadows;
    }
    dynamic_array<RenderObjectData> objects(kMemTempAlloc);
    for (uint32_t i = 0; i < 3; ++i)
    {
        RenderObjectData o{};
        o.nodeIndex = i;
        // Node 1 alone gets a base pass subshader, index 0; -1 means there is none, which sends
        // nodes 0 and 2 to the forward list.
        o.subshader = i == 1 ? 0 : -1;
        o.viewDepth = 5.0f;
        objects.push_back(o);
    }
    dynamic_array<RenderObjectData> forward(kMemTempAlloc);
    bool receiver = false;
    MinMaxAABB bounds;
    CollectPrePassForwardObjects(objects, nodes.data(), Vector4f(0, 0, 1, 0), 50.0f, forward, receiver, bounds);
    ASSERT_EQ(forward.size(), 2u);
    EXPECT_EQ(forward[0].nodeIndex, 0u);
    EXPECT_EQ(forward[1].nodeIndex, 2u);
    EXPECT_TRUE(receiver);
    // Nodes 0 and 2 are centred at x = 0 and x = 20 with an extent of 1, so their joined box runs
    // from -1 to 21.
    EXPECT_EQ(bounds.m_Min.x, -1.0f);
    EXPECT_EQ(bounds.m_Max.x, 21.0f);
}
// OpenGL ES 2 cannot copy the base pass's depth: it is drawn again into a
// depth texture of its own, which the path hands back first and reports as
// resolved; other devices hand back the normals buffer.
TEST(PrePassRenderLoop, OnOpenGLES2TheFirstOutputIsTheSeparatelyRenderedDepth)
{
    RenderLoopsTest::ScopedCamera scoped;
    struct Case
    {
        GfxDeviceRenderer renderer;
        int32_t firstBuiltin;
        const char* name;
        bool resolved;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES20, 6, "Deferred BasePassDepth", true},
        {kGfxRendererOpenGLES3x, 7, "Deferred NormalsSpec", false},
    };
    for (const Case& c : cases)
    {
        RenderNodeQueue queue(kMemTempJobAlloc);
        RenderLoopContext context(kMemTempJobAlloc);
        context.nodeQueue = &queue;
        context.camera = scoped.camera;
        dynamic_array<RenderObjectData> opaque(kMemTempJobAlloc), forward(kMemTempJobAlloc);
        SceneCullResults results;
        RecordingGfxDevice device(c.renderer);
        GfxDevice* previous = SetGfxDevice(&device);
        void* first = nullptr;
        void* depthNormals = nullptr;
        // Starting from the opposite of the expected value proves that the call writes the flag in
        // both cases.
        bool resolved = !c.resolved;
        {
            // The expected texture is looked up through the current camera stack, so the lookup
            // stays inside this block while the scope is open. The scope then closes before the
            // previous device is put back.
            CameraRenderScope scope(*scoped.camera);
            EXPECT_TRUE(DoPrePassRenderLoop(context, opaque, forward, results, first, depthNormals, resolved));
            RenderTexture* expected = GetCachedBuiltinRenderTexture(*GetRenderManager().GetCurrentCameraStack(), c.firstBuiltin);
            ASSERT_NE(expected, nullptr) << c.name;
            EXPECT_EQ(first, expected) << c.name;
            EXPECT_STREQ(expected->GetName(), c.name);
        }
        SetGfxDevice(previous);
        EXPECT_EQ(resolved, c.resolved) << c.name;
    }
}
} // namespace PrePassRenderLoopTestsFile
