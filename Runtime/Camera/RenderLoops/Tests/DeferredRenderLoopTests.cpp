/*
 * Runs the deferred render loop step by step and as a whole: objects are classified as deferred or
 * forward, split into chunks, drawn into the G-buffer and then lit. Most tests build nodes and an
 * object list by hand, call one stage directly and read back the lists it filled or the calls a
 * recording device logged. Draw callbacks report through file-level vectors, which have to be
 * cleared before a draw. Tests that replace the graphics device, the settings or the hooks put the
 * previous ones back before their own objects go away.
 */
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingPasses.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopsTestSupport.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"

namespace DeferredRenderLoopTestsFile
{
namespace
{
    // One node per object; the object draws deferred through its own
    // subshader index 0, or has none (-1 with no shader).
    struct ObjectSetup
    {
        // The defaults describe an object that stays deferred: it has a deferred subshader, 0xFFFF
        // stands for no lightmap, and a depth of 1 lies within the shadow distances of 50 used
        // below.
        bool deferred = true;
        uint16_t lightmapIndex = 0xFFFF;
        uint32_t layer = 0;
        bool receivesShadows = false;
        float viewDepth = 1.0f;
    };

    // Owns all that a loop points to: the node queue, the context and the two object lists. The
    // context holds the address of the sibling queue, so a fixture must stay where it was built,
    // and a loop prepared from it must not be used after it is gone.
    struct LoopFixture
    {
        RenderNodeQueue queue{kMemTempJobAlloc};
        RenderLoopContext context{kMemTempJobAlloc};
        dynamic_array<RenderObjectData> opaque{kMemTempJobAlloc};
        dynamic_array<RenderObjectData> forward{kMemTempJobAlloc};

        explicit LoopFixture(const std::vector<ObjectSetup>& setups)
        {
            context.nodeQueue = &queue;
            // Objects refer to nodes by index, and the new nodes start at whatever index the queue
            // returns, so each later index is counted from firstNode.
            const int32_t firstNode = queue.AppendExtraNodes(int32_t(setups.size()));
            for (size_t i = 0; i < setups.size(); ++i)
            {
                RenderNode& node = queue.GetNodes()[size_t(firstNode) + i];
                node.layer = setups[i].layer;
                node.rendererData.lightmapIndex = setups[i].lightmapIndex;
                // Node i is centred at x = i with a half size of 0.5, so neighbours touch and the
                // union of some nodes tells which ones were counted.
                node.rendererData.worldAABB = AABB(Vector3f(float(i), 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
                // The flag is written in both cases, so the result does not depend on what a fresh
                // node starts with.
                if (setups[i].receivesShadows)
                    node.rendererData.flags |= kRendererReceiveShadows;
                else
                    node.rendererData.flags &= ~kRendererReceiveShadows;
            }
            for (size_t i = 0; i < setups.size(); ++i)
            {
                RenderObjectData object{};
                object.nodeIndex = uint32_t(firstNode) + uint32_t(i);
                object.subshader = setups[i].deferred ? 0 : -1;
                object.viewDepth = setups[i].viewDepth;
                // The sort key is the position in the setup list, so sorting keeps that order and
                // a test can check it by looking for rising keys.
                object.sortKey = uint32_t(i);
                opaque.push_back(object);
            }
        }

        // The classification of the whole list in its given order.
        void Prepare(DeferredRenderLoop& loop, DeferredRenderLoopScratch& first, uint32_t excludedLayers, float shadowDistance)
        {
            // Does by hand, on the calling thread, what must be in place before classification:
            // the copied objects, an identity order and the list that receives forward objects.
            // The order is appended to, so the loop has to be a fresh one; any modes in the
            // scratch must be set before this call.
            loop.context = &context;
            loop.objects.assign(opaque.begin(), opaque.end());
            for (size_t i = 0; i < opaque.size(); ++i)
                loop.order.push_back(int32_t(i));
            loop.forwardObjects = &forward;
            loop.shadowDistance = shadowDistance;
            PrepareDeferredObjects(first, loop, excludedLayers);
        }
    };
}

TEST(DeferredRenderLoop, ObjectsGoForwardWithoutADeferredPassOrByTheirLightmaps)
{
    struct Case
    {
        const char* what;
        bool deferred;
        uint16_t lightmapIndex;
        bool forwardLightmapped;
        int32_t shadowMaskMode;
        bool forward;
    };
    // An object without a deferred subshader goes forward whatever its lightmap. For the others
    // the index decides: forward lightmapping sends index 3 away but keeps 0xFFFE, while
    // shadow-mask mode 2 sends even 0xFFFE away and keeps just 0xFFFF. Mode 1 moves nothing by
    // itself.
    const Case cases[] = {
        {"deferred, not lightmapped", true, 0xFFFF, true, 0, false},
        {"no deferred subshader", false, 0xFFFF, false, 0, true},
        {"lightmapped with forward lightmapping", true, 3, true, 0, true},
        {"lightmapped without it", true, 3, false, 0, false},
        {"realtime-only index with forward lightmapping", true, 0xFFFE, true, 0, false},
        {"shadow-mask mode 2, index 0xFFFE", true, 0xFFFE, false, 2, true},
        {"shadow-mask mode 2, index 0xFFFF", true, 0xFFFF, false, 2, false},
        {"shadow-mask mode 1 keeps lightmapped objects", true, 3, false, 1, false},
    };
    for (const Case& c : cases)
    {
        ObjectSetup setup;
        setup.deferred = c.deferred;
        setup.lightmapIndex = c.lightmapIndex;
        // Each case gets its own fixture, because the forward list is filled by classification and
        // a left-over entry would spoil the size check.
        LoopFixture f({setup});
        DeferredRenderLoop loop(kMemTempJobAlloc);
        DeferredRenderLoopScratch first(kMemTempJobAlloc, f.context);
        first.forwardLightmapped = c.forwardLightmapped;
        first.shadowMaskMode = c.shadowMaskMode;
        f.Prepare(loop, first, 0xFFFFFFFFu, 0.0f);
        EXPECT_EQ(f.forward.size(), c.forward ? 1u : 0u) << c.what;
        // Objects without a deferred subshader are skipped by the chunks on
        // their own; only the others carry the mark.
        EXPECT_EQ(loop.forwardFlags[0], (c.forward && c.deferred) ? kDeferredGoesForward : 0) << c.what;
    }
}

TEST(DeferredRenderLoop, ForwardReceiversSetTheFlagAndEveryReceiverGrowsTheBounds)
{
    ObjectSetup forwardReceiver;
    forwardReceiver.deferred = false;
    forwardReceiver.receivesShadows = true;
    ObjectSetup deferredReceiver;
    deferredReceiver.receivesShadows = true;
    deferredReceiver.layer = 6;
    ObjectSetup farAway;
    farAway.receivesShadows = true;
    farAway.viewDepth = 80.0f;
    farAway.layer = 2;
    LoopFixture f({forwardReceiver, deferredReceiver, farAway});
    DeferredRenderLoop loop(kMemTempJobAlloc);
    DeferredRenderLoopScratch first(kMemTempJobAlloc, f.context);
    // Layer 9 is excluded by a light but no object lies on it, so it must not use up a stencil
    // bit. The far object still adds its layer 2: the shadow distance of 50 limits the receiver
    // bounds, not the layer map.
    f.Prepare(loop, first, (1u << 2) | (1u << 6) | (1u << 9), 50.0f);

    ASSERT_EQ(f.forward.size(), 1u);
    EXPECT_TRUE(loop.forwardReceiverFlag);
    // Nodes 0 and 1 (centred at x 0 and 1, half size 0.5); the far one is
    // beyond the shadow distance.
    EXPECT_EQ(loop.receiverBounds.m_Min, Vector3f(-0.5f, -0.5f, -0.5f));
    // Node 0 reaches x 0.5 and node 1 reaches 1.5. Had the far node been counted, the maximum
    // would be 2.5.
    EXPECT_EQ(loop.receiverBounds.m_Max, Vector3f(1.5f, 0.5f, 0.5f));
    // The deferred objects' layers that some light excludes.
    EXPECT_EQ(loop.layerStencilMap.entries[0], (1 << 2) | (1 << 6));
    // Stencil bits are handed out downwards from bit 3 in layer order: layer 2 takes bit 3 and
    // layer 6 takes bit 2.
    EXPECT_EQ(loop.layerStencilMap.BitOfLayer(2), 3);
    EXPECT_EQ(loop.layerStencilMap.BitOfLayer(6), 2);

    // A deferred receiver alone leaves the flag clear.
    LoopFixture g({deferredReceiver});
    DeferredRenderLoop other(kMemTempJobAlloc);
    DeferredRenderLoopScratch otherFirst(kMemTempJobAlloc, g.context);
    g.Prepare(other, otherFirst, 0, 50.0f);
    EXPECT_FALSE(other.forwardReceiverFlag);
    EXPECT_TRUE(g.forward.empty());
}

TEST(DeferredRenderLoop, TheJobsSortAndClassifyAndAnEmptyListKeepsEmptyBounds)
{
    ObjectSetup a, b;
    b.deferred = false;
    LoopFixture f({a, b, a});
    VisibleLightList lights;
    DeferredRenderLoopScratch* first = nullptr;
    JobFence prepared;
    DeferredRenderLoop* loop = BeginDeferredRenderLoop(f.context, f.opaque, f.forward, lights, first, prepared);
    // The forward list and the sorted objects are written by jobs, so nothing of them may be read
    // before this fence is synced.
    SyncFence(prepared);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->start, 0);
    EXPECT_EQ(first->end, 3);
    // The fixture's own reference is one; starting the loop added the other. It is back to one
    // after both the scratch clean-up and the loop's release below, so a caller has to do both.
    EXPECT_EQ(f.context.refCount.load(), 2);
    ASSERT_EQ(f.forward.size(), 1u);
    EXPECT_EQ(f.forward[0].subshader, -1);
    // The object sent forward stays in the loop's list as well; classification copies it out and
    // does not shrink the list.
    ASSERT_EQ(loop->objects.size(), 3u);
    for (size_t i = 1; i < loop->objects.size(); ++i)
        EXPECT_LT(loop->objects[i - 1].sortKey, loop->objects[i].sortKey);
    first->ThreadedCleanup();
    loop->Release();
    EXPECT_EQ(f.context.refCount.load(), 1);

    // An empty list still runs one chunk, over an empty range.
    LoopFixture empty({});
    loop = BeginDeferredRenderLoop(empty.context, empty.opaque, empty.forward, lights, first, prepared);
    RecordingGfxDevice device;
    // The recorder is a local, so the previous device goes back in as soon as the chunks are
    // issued.
    GfxDevice* previous = SetGfxDevice(&device);
    RenderGBufferChunks(*loop, *first, prepared);
    SetGfxDevice(previous);
    std::vector<std::string> executed;
    // The first argument of the logged call is the chunk count. Without a comma, find returns npos
    // and substr keeps the whole text.
    for (const RecordingGfxDevice::Call& call : device.calls)
        if (std::string(call.name) == "ExecuteAsync")
            executed.push_back(call.arguments.substr(0, call.arguments.find(',')));
    EXPECT_EQ(executed, std::vector<std::string>{"1"});
    SyncFence(prepared);
    EXPECT_TRUE(empty.forward.empty());
    // Growing works on a copy. Bounds that no receiver touched have their minimum above their
    // maximum, and the small growth must leave them inverted, or an empty scene would appear to
    // hold receivers.
    MinMaxAABB bounds = loop->receiverBounds;
    GrowReceiverBounds(bounds);
    EXPECT_GT(bounds.m_Min.x, bounds.m_Max.x);
    dynamic_array<int32_t> starts(kMemTempAlloc);
    // The starts hold one entry more than there are chunks, so two entries mean one chunk, here
    // the range from 0 to 0.
    SplitDeferredChunks(0, 128, 1, starts);
    EXPECT_EQ(starts.size(), 2u);
    first->ThreadedCleanup();
    loop->Release();

    // Each side moves out by 0.01: 1 becomes 0.99 and 6 becomes 6.01.
    MinMaxAABB grown(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    GrowReceiverBounds(grown);
    EXPECT_FLOAT_EQ(grown.m_Min.x, 0.99f);
    EXPECT_FLOAT_EQ(grown.m_Max.z, 6.01f);
}

TEST(DeferredRenderLoop, WithoutTheDeferredMaterialNothingIsDrawnAndTheForwardListStaysEmpty)
{
    ObjectSetup a;
    // This object would be put on the forward list by classification. That the list stays empty
    // shows the call gives up before classifying, which leaves the caller free to draw the
    // untouched opaque list another way.
    a.deferred = false;
    LoopFixture f({a});
    SceneCullResults results;
    // The outputs start with values a failed call must not leave behind: any non-null address for
    // the two targets and true for the resolved flag.
    void* firstGBuffer = &results;
    void* depthNormals = &results;
    bool resolved = true;
    EXPECT_FALSE(DoDeferredRenderLoop(f.context, f.opaque, f.forward, results, firstGBuffer, depthNormals, resolved));
    EXPECT_TRUE(f.forward.empty());
    EXPECT_EQ(firstGBuffer, nullptr);
    EXPECT_EQ(depthNormals, nullptr);
    EXPECT_FALSE(resolved);
}

TEST(DeferredRenderLoop, GBufferLayoutClearsShadowMasksAndChunks)
{
    struct Case
    {
        bool hdr;
        int32_t mode;
        bool wide;
        int32_t count;
        bool created3, camera3, created4;
        int32_t format2;
    };
    // HDR decides who provides target 3: it is created without HDR and is the camera's own target
    // with it, and counts towards the four either way. A fifth target appears in mode 1 but not in
    // mode 2. The wide format applies to targets 2 and 3 alike, even when target 3 belongs to the
    // camera.
    const Case cases[] = {
        {false, 0, true, 4, true, false, false, 8},
        {true, 0, false, 4, false, true, false, 0},
        {false, 1, true, 5, true, false, true, 8},
        {true, 2, true, 4, false, true, false, 8},
    };
    for (const Case& c : cases)
    {
        GBufferTargetDesc targets[5];
        int32_t count = 0;
        DescribeGBuffer(c.hdr, c.mode, c.wide, targets, count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(targets[3].created, c.created3);
        EXPECT_EQ(targets[3].isCameraTarget, c.camera3);
        EXPECT_EQ(targets[4].created, c.created4);
        EXPECT_EQ(targets[2].colorFormat, c.format2);
        EXPECT_EQ(targets[3].colorFormat, c.format2);
        EXPECT_EQ(targets[0].colorFormat, 0);
        EXPECT_TRUE(targets[0].created && targets[1].created && targets[2].created);
        // The built-in IDs are not consecutive: the fifth target has 16, not 14, so an ID cannot
        // be derived by adding the slot number to 10.
        const int32_t ids[5] = {10, 11, 12, 13, 16};
        const int32_t modes[5] = {0, 0, 1, 1, 1};
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(targets[i].builtinID, ids[i]);
            EXPECT_EQ(targets[i].readWrite, modes[i]);
        }
    }

    uint32_t clear = 0, activation = 0;
    // Bit 0 of the clear value is set in both cases, so a camera that clears less still has the
    // G-buffer cleared there. Going from 4 to 2 adds bits 1 and 2 to the clear value and 8 to the
    // activation value.
    GBufferClearFlags(4, clear, activation);
    EXPECT_EQ(clear, 1u);
    EXPECT_EQ(activation, 5u);
    GBufferClearFlags(2, clear, activation);
    EXPECT_EQ(clear, 7u);
    EXPECT_EQ(activation, 13u);

    EXPECT_EQ(DeferredShadowMaskMode(false, false, 8), 0);
    EXPECT_EQ(DeferredShadowMaskMode(true, false, 8), 1);
    EXPECT_EQ(DeferredShadowMaskMode(false, true, 4), 2);

    dynamic_array<int32_t> starts(kMemTempAlloc);
    // The last argument limits the number of chunks. With 1, all 300 objects form one chunk
    // despite the size of 128; with 4, there are two full chunks and a last one of 44. The array
    // is replaced on each call, not appended to.
    SplitDeferredChunks(300, 128, 1, starts);
    EXPECT_EQ(std::vector<int32_t>(starts.begin(), starts.end()), (std::vector<int32_t>{0, 300}));
    SplitDeferredChunks(300, 128, 4, starts);
    EXPECT_EQ(std::vector<int32_t>(starts.begin(), starts.end()), (std::vector<int32_t>{0, 128, 256, 300}));
}

TEST(DeferredRenderLoop, GBufferTargetsAreTheStacksBuiltinTemporaries)
{
    CameraStackRenderingState state;
    // A made-up address that is compared and not read through, so creating the targets must not
    // look into the camera's target.
    RenderTexture* cameraTarget = reinterpret_cast<RenderTexture*>(uintptr_t(0x100));
    RenderTexture* ldr[5];
    // Without HDR the camera's target is passed but goes unused: slot 3 holds a temporary found
    // under ID 13.
    EXPECT_EQ(CreateGBufferTargets(state, 32, 16, false, 1, false, cameraTarget, ldr), 5);
    const int32_t ids[5] = {10, 11, 12, 13, 16};
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(ldr[i], nullptr) << i;
        EXPECT_EQ(GetCachedBuiltinRenderTexture(state, ids[i]), ldr[i]) << i;
        EXPECT_STREQ(ldr[i]->GetName(), "Deferred GBuffer") << i;
        EXPECT_EQ(ldr[i]->GetDesc().width, 32) << i;
        EXPECT_EQ(ldr[i]->GetDesc().height, 16) << i;
        // No depth buffer of their own; without 10:10:10:2 every target is 32-bit ARGB.
        EXPECT_EQ(ldr[i]->GetDesc().depthFormat, 0) << i;
        EXPECT_EQ(ldr[i]->GetDesc().colorFormat, 0) << i;
    }
    state.ReleaseTextures();

    CameraStackRenderingState hdrState;
    RenderTexture* hdr[5];
    // The array starts uninitialized, so the call has to write all five slots, with null in the
    // one it does not use. With HDR, slot 3 is the camera's target itself, and nothing is cached
    // under ID 13.
    EXPECT_EQ(CreateGBufferTargets(hdrState, 32, 16, true, 0, false, cameraTarget, hdr), 4);
    EXPECT_EQ(hdr[3], cameraTarget);
    EXPECT_EQ(hdr[4], nullptr);
    EXPECT_EQ(GetCachedBuiltinRenderTexture(hdrState, 13), nullptr);
    hdrState.ReleaseTextures();
}

TEST(DeferredRenderLoop, LightingModesOfNodes)
{
    struct Case
    {
        const char* what;
        uint16_t baked, realtime;
        uint32_t usage;
        uint8_t dataFlags;
        bool lightmaps;
        int32_t mode;
    };
    // The order of the checks matters where several apply. A probe-lit node with a baked lightmap
    // gives 3 under usage 2, not the 0 that a lightmap alone gives. Blended probes (usage 1) need
    // both data bits, 3, and fall back to 1 when just the probe bit is set; custom probes (usage
    // 3) manage with that bit alone.
    const Case cases[] = {
        {"realtime lightmap", 0xFFFF, 2, 1, 3, true, 0},
        {"proxy volume", 0xFFFF, 0xFFFF, 4, 3, true, 5},
        {"baked lightmap", 4, 0xFFFF, 0, 0, true, 0},
        {"plain", 0xFFFF, 0xFFFF, 0, 0, false, 1},
        {"blended probes with tetrahedra", 0xFFFF, 0xFFFF, 1, 3, false, 4},
        {"blended probes without tetrahedra", 0xFFFF, 0xFFFF, 1, 1, false, 1},
        {"custom probes need only probes", 0xFFFF, 0xFFFF, 3, 1, false, 4},
        {"probe-lit with lightmaps and a baked one", 4, 0xFFFF, 2, 3, true, 3},
        {"probe-lit with lightmaps, none baked", 0xFFFF, 0xFFFF, 2, 3, true, 4},
    };
    for (const Case& c : cases)
    {
        RenderNode node;
        node.rendererData.lightmapIndex = c.baked;
        node.rendererData.dynamicLightmapIndex = c.realtime;
        // Just the probe bits are replaced; the other flags of the node keep their values.
        node.rendererData.flags = (node.rendererData.flags & ~kRendererLightProbeMask) | (c.usage << kRendererLightProbeShift);
        LightmapRenderingData data;
        data.flags = c.dataFlags;
        EXPECT_EQ(GetRendererLightingMode(data, node, c.lightmaps), c.mode) << c.what;
    }
}
namespace
{
    // A draw callback is a plain function and cannot carry a pointer to its test, so it reports
    // through this vector. Clear it before each draw that is checked.
    std::vector<uint32_t> s_DrawnNodes;
    void RecordNodeDraw(const RenderNodeQueue&, uint32_t nodeIndex, int32_t, uint32_t) { s_DrawnNodes.push_back(nodeIndex); }

    std::vector<int32_t> StencilReferences(const RecordingGfxDevice& device)
    {
        // The reference is the last space-separated argument of each logged call, and the
        // references are returned in call order.
        std::vector<int32_t> references;
        for (const RecordingGfxDevice::Call& call : device.calls)
            if (std::string(call.name) == "SetStencilState")
                references.push_back(std::stoi(call.arguments.substr(call.arguments.rfind(' ') + 1)));
        return references;
    }
}

TEST(DeferredRenderLoop, TheChunkDrawsDeferredPassesAndSetsUpAPassOnlyWhenTheKeyChanges)
{
    using namespace ShaderKitFixtures;
    ShaderKitTest kit;
    // Deferred passes are kept only where the device draws deferred.
    GetGraphicsCaps().hasDeferredShading = true;
    Shader* deferred = LoadShader(ShaderRecord("Test/Deferred", {SubShader({Pass("gbuffer", "Deferred"), Pass("base", "ForwardBase")})}));
    Shader* forwardOnly = LoadShader(ShaderRecord("Test/ForwardOnly", {SubShader({Pass("base", "ForwardBase")})}));
    Material* material = Material::CreateMaterial(deferred, 0);
    Material* other = Material::CreateMaterial(forwardOnly, 0);

    // Objects 0 and 1 share everything; 2 is lightmapped; 3 has no deferred
    // pass; 4 was sent forward; 5 is on a layer without a stencil bit.
    struct Setup
    {
        Shader* shader;
        Material* material;
        uint32_t layer;
        uint16_t lightmap;
    };
    const Setup setups[] = {{deferred, material, 3, 0xFFFF}, {deferred, material, 3, 0xFFFF}, {deferred, material, 3, 2},
                            {forwardOnly, other, 3, 0xFFFF}, {deferred, material, 3, 0xFFFF}, {deferred, material, 7, 0xFFFF}};
    RenderNodeQueue queue(kMemTempJobAlloc);
    RenderLoopContext context(kMemTempJobAlloc);
    context.nodeQueue = &queue;
    const int32_t count = int32_t(sizeof(setups) / sizeof(setups[0]));
    const int32_t firstNode = queue.AppendExtraNodes(count);
    DeferredRenderLoop loop(kMemTempJobAlloc);
    loop.context = &context;
    for (int32_t i = 0; i < count; ++i)
    {
        RenderNode& node = queue.GetNodes()[firstNode + i];
        node.layer = setups[i].layer;
        node.rendererData.lightmapIndex = setups[i].lightmap;
        node.drawCallback = &RecordNodeDraw;
        RenderObjectData object{};
        object.shader = setups[i].shader;
        // Each object takes its own reference on the material data. The loop at the end of the
        // test gives them back before the materials are destroyed.
        object.material = setups[i].material->AcquireSharedMaterialData();
        object.nodeIndex = uint32_t(firstNode + i);
        // All objects carry -1 here, yet those whose shader has a deferred pass are expected to be
        // drawn: with a shader present, -1 does not mean that the object is skipped.
        object.subshader = -1;
        loop.objects.push_back(object);
        loop.order.push_back(i);
        loop.forwardFlags.push_back(i == 4 ? kDeferredGoesForward : 0);
    }
    // Only layer 3 is excluded by a light, so it gets the first bit, bit 3, and layer 7 gets none.
    BuildLayerStencilMap(loop.layerStencilMap, 1u << 3);

    DeferredRenderLoopScratch scratch(kMemTempJobAlloc, context);
    scratch.passContext.CopyFrom(*GlobalShaderState::Get());
    scratch.end = count;
    s_DrawnNodes.clear();
    // Loading the shaders may have logged calls too; clearing here leaves just those of the chunk
    // to count.
    kit.device.calls.clear();
    RenderGBufferChunk(scratch, loop);

    // Objects 3 and 4 are passed over for different reasons: one finds no deferred pass in its
    // shader, the other carries the forward mark although its shader has one.
    EXPECT_EQ(s_DrawnNodes, (std::vector<uint32_t>{uint32_t(firstNode), uint32_t(firstNode + 1), uint32_t(firstNode + 2),
                                                   uint32_t(firstNode + 5)}));
    // Three pass set-ups (object 1 shares object 0's key), each binding the
    // pass's own stencil state, then the G-buffer's with the object's
    // reference: layer 3 has stencil bit 3, unlightmapped objects add bit 6.
    EXPECT_EQ(StencilReferences(kit.device), (std::vector<int32_t>{0, 0xC8, 0, 0x88, 0, 0xC0}));
    // The references share bit 7. Layer 3 without a lightmap gives 0x80 + 0x40 + 0x08 = 0xC8, with
    // one 0x88, and layer 7 without a lightmap 0xC0. The mask covers those bits and the low four,
    // and leaves bits 4 and 5 as they were.
    EXPECT_EQ(kit.device.BoundStencil().writeMask, 0xCF);

    for (RenderObjectData& object : loop.objects)
        object.material->Release();
    DestroySingleObject(material);
    DestroySingleObject(other);
}
namespace
{
    // The probe values each node is drawn with.
    struct DrawnProbes
    {
        uint32_t node;
        Vector4f shAr, shC, volumeParams, occlusion;
    };
    std::vector<DrawnProbes> s_DrawnProbes;
    void RecordProbeDraw(const RenderNodeQueue&, uint32_t nodeIndex, int32_t, uint32_t)
    {
        // The values are read at the moment of the draw, since the next object overwrites them in
        // the device.
        const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
        s_DrawnProbes.push_back({nodeIndex, values.vectors[kBuiltinVecSHAr], values.vectors[kBuiltinVecSHC],
                                 values.vectors[kBuiltinVecProbeVolumeParams], values.vectors[kBuiltinVecProbesOcclusion]});
    }

    bool Same(const Vector4f& a, const Vector4f& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
}

// Per object: the ambient default without probes or with a lightmap, the
// node's interpolated probe when it is probe-lit, the scene's default
// probe-volume values, and probe occlusion for the shadow-mask target of
// unlightmapped objects; the legacy base pass sets no harmonics.
TEST(DeferredRenderLoop, EachObjectIsDrawnWithItsProbesOrTheAmbientDefault)
{
    using namespace ShaderKitFixtures;
    ShaderKitTest kit;
    GetGraphicsCaps().hasDeferredShading = true;
    Shader* shader = LoadShader(ShaderRecord(
        "Test/ProbeLit", {SubShader({Pass("gbuffer", "Deferred"), Pass("base", "PrePassBase"), Pass("final", "PrePassFinal")})}));
    Material* material = Material::CreateMaterial(shader, 0);

    // Two probes with different ambient colours, so that a value left over from the previous
    // object cannot pass for the right one. The packed forms are what the shader constants should
    // hold: vector 0 is compared with SHAr and vector 6 with SHC.
    SphericalHarmonicsL2 first, second;
    first.AddAmbient(Vector3f(0.5f, 0.25f, 0.125f));
    second.AddAmbient(Vector3f(0.0f, 1.0f, 0.0f));
    Vector4f firstPacked[7], secondPacked[7];
    first.GetShaderConstants(firstPacked);
    second.GetShaderConstants(secondPacked);
    // Plain (no probe use), probe-lit, lightmapped (also probe-lit), probe-lit again.
    struct Setup
    {
        uint32_t usage;
        uint16_t lightmap;
        const SphericalHarmonicsL2* probe;
        Vector4f occlusion;
    };
    // The third object has a probe but also a lightmap, and has to fall back to the ambient
    // default. The first one's occlusion is zero in its node, yet it must be drawn with ones, so
    // the default cannot come from the node.
    const Setup setups[] = {{0, 0xFFFF, nullptr, Vector4f(0, 0, 0, 0)},
                            {1, 0xFFFF, &first, Vector4f(0.25f, 0.5f, 0.75f, 1.0f)},
                            {1, 2, &first, Vector4f(0, 0, 0, 0)},
                            {1, 0xFFFF, &second, Vector4f(1.0f, 0.0f, 0.5f, 0.0f)}};
    const int32_t count = int32_t(sizeof(setups) / sizeof(setups[0]));
    RenderNodeQueue queue(kMemTempJobAlloc);
    RenderLoopContext context(kMemTempJobAlloc);
    context.nodeQueue = &queue;
    const int32_t firstNode = queue.AppendExtraNodes(count);

    struct PassCase
    {
        const char* what;
        int32_t lightMode;
        bool legacy;
        bool probeLit;
    };
    const PassCase passes[] = {{"G-buffer", kLightModeDeferred, false, true},
                               {"legacy final pass", kLightModePrePassFinal, true, true},
                               {"legacy base pass", kLightModePrePassBase, true, false}};
    for (const PassCase& pass : passes)
    {
        DeferredRenderLoop loop(kMemTempJobAlloc);
        loop.context = &context;
        loop.passLightMode = pass.lightMode;
        loop.legacySubShaders = pass.legacy;
        loop.writesStencil = pass.lightMode != kLightModePrePassFinal;
        loop.lightmapRenderingData.flags = kLightmapDataHasProbes | kLightmapDataHasTetrahedra;
        // The constants differ from each other, 0.01 in the first up to 0.07 in the last, so a
        // mix-up of their places would show.
        for (int32_t k = 0; k < 7; ++k)
            loop.lightmapRenderingData.shConstants[k] = Vector4f(0.01f * float(k + 1), 0.0f, 0.0f, 0.5f);
        const Vector4f* ambient = loop.lightmapRenderingData.shConstants;
        for (int32_t i = 0; i < count; ++i)
        {
            RenderNode& node = queue.GetNodes()[firstNode + i];
            node.rendererData.lightmapIndex = setups[i].lightmap;
            node.rendererData.flags = (node.rendererData.flags & ~kRendererLightProbeMask) | (setups[i].usage << kRendererLightProbeShift);
            // The nodes are reused for each pass. A null probe leaves the node's sample alone,
            // which does no harm as that object ignores it.
            if (setups[i].probe != nullptr)
                std::memcpy(node.lightProbeSample.sh, setups[i].probe->sh, sizeof(node.lightProbeSample.sh));
            const Vector4f& o = setups[i].occlusion;
            node.lightProbeSample.occlusion[0] = o.x, node.lightProbeSample.occlusion[1] = o.y;
            node.lightProbeSample.occlusion[2] = o.z, node.lightProbeSample.occlusion[3] = o.w;
            node.drawCallback = &RecordProbeDraw;
            RenderObjectData object{};
            object.shader = shader;
            object.material = material->AcquireSharedMaterialData();
            object.nodeIndex = uint32_t(firstNode + i);
            object.subshader = 0;
            loop.objects.push_back(object);
            loop.order.push_back(i);
            loop.forwardFlags.push_back(0);
        }
        DeferredRenderLoopScratch scratch(kMemTempJobAlloc, context);
        scratch.passContext.CopyFrom(*GlobalShaderState::Get());
        scratch.end = count;
        scratch.shadowMaskMode = 1;
        // What the pass saw before: left alone where nothing is set.
        BuiltinShaderParamValues& values = kit.device.GetBuiltinParamValues();
        const Vector4f before(7, 7, 7, 7);
        // The marker value 7 tells a value left alone from one that was set. The legacy base pass
        // must leave the harmonics at 7, while the probe-volume values have to be replaced in all
        // three passes.
        values.vectors[kBuiltinVecSHAr] = values.vectors[kBuiltinVecProbeVolumeParams] = before;
        s_DrawnProbes.clear();
        RenderGBufferChunk(scratch, loop);

        ASSERT_EQ(s_DrawnProbes.size(), size_t(count)) << pass.what;
        const Vector4f* expected[] = {ambient, firstPacked, ambient, secondPacked};
        for (int32_t i = 0; i < count; ++i)
        {
            const DrawnProbes& drawn = s_DrawnProbes[size_t(i)];
            EXPECT_EQ(drawn.node, uint32_t(firstNode + i)) << pass.what;
            if (pass.probeLit)
                EXPECT_TRUE(Same(drawn.shAr, expected[i][0]) && Same(drawn.shC, expected[i][6])) << pass.what << ", object " << i;
            else
                EXPECT_TRUE(Same(drawn.shAr, before)) << pass.what << ", object " << i;
            EXPECT_TRUE(Same(drawn.volumeParams, Vector4f(0, 1, 1, 0))) << pass.what << ": the scene's default volume";
            // Occlusion is checked for unlightmapped objects in each pass, including the legacy
            // base pass that sets no harmonics.
            if (setups[i].lightmap == 0xFFFF)
            {
                const Vector4f occlusion = setups[i].usage == 0 ? Vector4f(1, 1, 1, 1) : setups[i].occlusion;
                EXPECT_TRUE(Same(drawn.occlusion, occlusion)) << pass.what << ", object " << i;
            }
        }
        for (RenderObjectData& object : loop.objects)
            object.material->Release();
    }
    DestroySingleObject(material);
}

namespace
{
    // The target counts bound and the clears, in order.
    class TargetDevice : public RecordingGfxDevice
    {
    public:
        // Binds and clears go into one list because their order relative to each other is what the
        // test checks. Both overrides still call the base class, so its own recording goes on.
        std::vector<std::string> events;
        void SetRenderTargets(const RenderTargetSetup* setup) override
        {
            events.push_back("bind " + std::to_string(setup->colorCount) + (setup->depthSlice == -1 ? " all slices" : ""));
            RecordingGfxDevice::SetRenderTargets(setup);
        }
        void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override
        {
            // The red value is cut to a whole number, so 1 marks a clear to full red and a
            // background with less red reads as 0.
            events.push_back("clear " + std::to_string(flags) + " " + std::to_string(int(color.r)));
            RecordingGfxDevice::Clear(flags, color, depth, stencil);
        }
    };
}

TEST(DeferredRenderLoop, TheGBufferIsClearedTogetherAndBoundWithItsOcclusionTarget)
{
    RenderLoopsTest::ScopedCamera scoped;
    struct Case
    {
        const char* what;
        bool hdr;
        int32_t shadowMaskMode;
        uint32_t clearFlags;
        std::vector<std::string> events;
        int32_t stereoMode = 0;
    };
    // Without HDR one bind serves both clearing and drawing. With HDR, target 3 is the camera's
    // and gets its own bind, cleared only if the camera clears; the other three follow, then all
    // four are bound. The occlusion target is cleared alone to 1 because the rest are cleared to
    // 0. Even a camera that clears nothing gets flag 1 on the G-buffer.
    const Case cases[] = {
        {"LDR", false, 0, kCameraClearSolidColor, {"bind 4", "clear 7 0"}},
        {"LDR clearing nothing", false, 0, kCameraClearNothing, {"bind 4", "clear 1 0"}},
        {"with the occlusion target", false, 1, kCameraClearSolidColor, {"bind 1", "clear 7 1", "bind 4", "clear 7 0", "bind 5"}},
        {"HDR clearing nothing", true, 0, kCameraClearNothing, {"bind 1", "bind 3", "clear 1 0", "bind 4"}},
        {"HDR: the camera clears its target first", true, 0, kCameraClearSolidColor, {"bind 1", "clear 7 0", "bind 3", "clear 7 0", "bind 4"}},
        {"side by side: each target alone",
         false,
         0,
         kCameraClearSolidColor,
         {"bind 1", "clear 7 0", "bind 1", "clear 7 0", "bind 1", "clear 7 0", "bind 1", "clear 7 0", "bind 4"},
         1},
        {"instancing: every slice", false, 0, kCameraClearSolidColor, {"bind 4 all slices", "clear 7 0"}, 2},
        {"multiview: every slice", false, 0, kCameraClearSolidColor, {"bind 4 all slices", "clear 7 0"}, 3},
    };
    for (const Case& c : cases)
    {
        scoped.camera->SetClearFlags(c.clearFlags);
        CameraStackRenderingState state;
        RenderTexture* targets[5];
        const int32_t count = CreateGBufferTargets(state, 16, 16, c.hdr, c.shadowMaskMode, false, nullptr, targets);
        TargetDevice device;
        // The stereo mode has to be set before clearing: mode 1 clears target by target, modes 2
        // and 3 bind all slices at once.
        device.SetSinglePassStereo(c.stereoMode);
        GfxDevice* previous = SetGfxDevice(&device);
        ClearAndBindGBuffer(targets, count, c.hdr, nullptr, scoped.camera);
        SetGfxDevice(previous);
        EXPECT_EQ(device.events, c.events) << c.what;
        state.ReleaseTextures();
    }
}
TEST(DeferredRenderLoop, WithTheDeferredMaterialTheGBufferIsMadeClearedAndDrawnInOneChunk)
{
    RenderLoopsTest::ScopedCamera scoped;
    scoped.camera->SetClearFlags(kCameraClearSolidColor);
    scoped.camera->SetHDR(false);
    GraphicsSettings* settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
    // The slot may be empty, so this can be null; it is put back as it was at the end.
    Object* previousSettings = GetManagerFromSlotOrNull(kGraphicsSettingsSlot);
    SetManagerInSlot(kGraphicsSettingsSlot, settings);
    // Any object of two passes serves as the shader; the material is a
    // stand-in too, as only its existence matters here.
    Object* shader = CreateObjectOfType<TextAsset>();
    settings->GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Shader = ShaderPPtr(shader->GetInstanceID());
    const GraphicsSettingsHooks savedHooks = GetGraphicsSettingsHooks();
    GraphicsSettingsHooks hooks;
    hooks.activeSubShaderPassCount = [](Object&) { return 2; };
    // The clean-up destroys what the hook made: a stand-in of its own.
    hooks.createMaterial = [](Object&, uint32_t) -> Object* { return CreateObjectOfType<TextAsset>(); };
    SetGraphicsSettingsHooks(hooks);

    LoopFixture f({});
    f.context.camera = scoped.camera;
    SceneCullResults results;
    TargetDevice device;
    GfxDevice* previousDevice = SetGfxDevice(&device);
    void* firstGBuffer = nullptr;
    void* depthNormals = nullptr;
    bool resolved = true;
    {
        CameraRenderScope scope(*scoped.camera);
        EXPECT_TRUE(DoDeferredRenderLoop(f.context, f.opaque, f.forward, results, firstGBuffer, depthNormals, resolved));
        // The target is looked up in the current camera stack, which exists while the scope does,
        // so the comparison has to happen inside it. Afterwards the pointer is just tested for
        // null.
        EXPECT_EQ(firstGBuffer, GetCachedBuiltinRenderTexture(*GetRenderManager().GetCurrentCameraStack(), 10));
    }
    SetGfxDevice(previousDevice);
    EXPECT_NE(firstGBuffer, nullptr);
    EXPECT_FALSE(resolved);
    EXPECT_EQ(device.events, (std::vector<std::string>{"bind 4", "clear 7 0"}));
    int chunks = 0;
    for (const RecordingGfxDevice::Call& call : device.calls)
        chunks += std::string(call.name) == "ExecuteAsync" ? 1 : 0;
    EXPECT_EQ(chunks, 1);
    EXPECT_TRUE(f.forward.empty());

    // The order of the clean-up matters: the materials go first, so none is left for a later test
    // that expects the loop to refuse without one. The old settings return to the slot before the
    // test's are destroyed, so the slot does not point at a dead object.
    CleanupDeferredMaterials();
    SetGraphicsSettingsHooks(savedHooks);
    SetManagerInSlot(kGraphicsSettingsSlot, previousSettings);
    DestroySingleObject(settings);
    DestroySingleObject(shader);
}
// A flipped projection turns a full-screen light's winding over; its
// back-face culling would drop the light. The quad is drawn with culling
// forced off, and every light ends with culling left to the passes again.
TEST(DeferredRenderLoop, AScreenLightOnAFlippedProjectionIsDrawnWithCullingOff)
{
    using namespace ShaderKitFixtures;
    RenderLoopsTest::ScopedCamera scoped;
    ShaderKitTest kit;
    Shader* shader = LoadShader(ShaderRecord("Test/DeferredLight", {SubShader({Pass("light", "Always")})}));
    Material* material = Material::CreateMaterial(shader, 0);
    LayerStencilMap stencil;
    BuildLayerStencilMap(stencil, 1u);

    struct Case
    {
        int32_t type;
        bool flipped;
        std::vector<std::string> culls;
        const char* name;
    };
    // In the log, "0" is culling forced off and "-1" hands it back to the passes. The upright case
    // has no "0" but still ends with "-1", so the reset does not depend on the flip.
    const Case cases[] = {
        {kLightDirectional, true, {"0", "draw", "-1"}, "a sun on a flipped projection"},
        {kLightDirectional, false, {"draw", "-1"}, "a sun on an upright projection"},
        // Without the built-in volume meshes a point light covers the screen.
        {kLightPoint, true, {"0", "draw", "-1"}, "a point light drawn as a quad"},
    };
    for (const Case& c : cases)
    {
        LightSharedData* data = NewSharedRecord<LightSharedData>(kMemTempAlloc);
        data->m_Type = c.type;
        data->m_Range = 2.0f;
        data->m_LocalToWorld.SetTranslate(Vector3f(0.0f, 0.0f, 5.0f));
        // Type, range and transform have to be set first, as the shader record is computed from
        // them.
        ComputeLightShaderRecord(*data, data->m_ShaderRecord);
        VisibleLightList lights;
        VisibleLightEntry entry;
        entry.lightData = data;
        entry.type = c.type;
        entry.cullingMask = 0xFFFFFFFFu;
        entry.position = Vector3f(0.0f, 0.0f, 5.0f);
        entry.range = 2.0f;
        lights.AppendEntry(entry);
        // The test gives up its own reference once the entry is in the list; the record must live
        // on through the list while the lights are drawn.
        ReleaseSharedRecord(data);

        kit.device.SetInvertProjectionMatrix(c.flipped);
        kit.device.calls.clear();
        {
            CameraRenderScope scope(*scoped.camera);
            RenderDeferredLights(*scoped.camera, *GlobalShaderState::Get(), *material, lights, stencil, true, 0, true, nullptr);
        }
        // The flip is undone before the log is read, so it does not carry over to whatever uses
        // this device next.
        kit.device.SetInvertProjectionMatrix(false);
        std::vector<std::string> culls;
        for (const RecordingGfxDevice::Call& call : kit.device.calls)
        {
            const std::string name = call.name;
            if (name == "SetForceCullMode")
                culls.push_back(call.arguments);
            else if (name == "DrawBuffers" || name == "DrawBuffersWithGeometryJob" || name == "ImmediateEnd" ||
                     name == "EndDynamicBatching")
                culls.push_back("draw");
        }
        // One draw of the light, whichever way the device is asked for it.
        culls.erase(std::unique(culls.begin(), culls.end()), culls.end());
        EXPECT_EQ(culls, c.culls) << c.name;
    }
    DestroySingleObject(material);
}
} // namespace DeferredRenderLoopTestsFile
