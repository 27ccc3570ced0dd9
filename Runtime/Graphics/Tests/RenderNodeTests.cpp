/*
 * Checks how a renderer is turned into a RenderNode and how the node gives back what it took. The
 * fixture builds one TestRenderer, Fill passes it scratch memory and calls AddAsRenderNode, and
 * the tests then read the node's materials, property sheets, probe data and sorting key. A filled
 * node holds references on materials and sheets until ReleaseRenderNode, so the tests compare
 * counts before and after that call. The other tests cover the parts around it: sorting keys,
 * scratch pages, will-render callback lists and the choice of probe mode.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace RenderNodeTestsFile
{

namespace
{
// Placement new over labelled memory, so the sheet must not go to plain delete. The caller gets
// one reference and ends it with Release.
ShaderPropertySheet* NewSheet()
{
    void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet));
    return new (memory) ShaderPropertySheet(kMemShader);
}

// Every test gets a fresh game object with one TestRenderer, so material counts, sheets and flags
// set in one test do not reach the next.
class RenderNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        go = MakeRendererObject("node", {TestRenderer::GetTypeStatic()});
        renderer = Get<TestRenderer>(go);
    }
    void TearDown() override { DestroyRendererObject(go); }

    // Leaves all arguments but the scratch memory at their defaults; a test that needs a probe
    // context builds its own RenderNodeArgs.
    uint32_t Fill(RenderNode& node)
    {
        RenderNodeArgs args;
        args.scratch = &scratch;
        return renderer->AddAsRenderNode(&node, args);
    }

    // The order of these three members matters: linear is built on pool and scratch points at
    // linear, so each must exist before the next and be destroyed after it.
    PageAllocator pool{"RendererTestNodes", kMemTempJobAlloc};
    LinearPageAllocator linear{pool};
    // Starts without a page and with zero used and capacity; the first request has to fetch a page
    // through linear.
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    GameObject* go = nullptr;
    TestRenderer* renderer = nullptr;
};
}

TEST_F(RenderNodeTest, ZeroMaterialsGiveNoListAndTheSingleSheet)
{
    renderer->SetMaterialCount(0);
    RenderNode node;
    EXPECT_EQ(Fill(node), 0u);
    EXPECT_EQ(node.materialCount, 0);
    // With no materials there is nothing to list, so the pointer stays null rather than pointing
    // at an empty array. The properties word is 0 as well, which means neither a sheet nor the
    // array mark.
    EXPECT_EQ(node.materials, nullptr);
    EXPECT_EQ(node.customProperties, nullptr);
    EXPECT_EQ(node.customPropertiesWord, 0u);
    EXPECT_EQ(node.renderer, renderer);
    EXPECT_EQ(node.instanceID, renderer->GetInstanceID());
    EXPECT_EQ(node.rendererData.sortingKey, kDefaultSortingKey);
}

TEST_F(RenderNodeTest, MissingMaterialTakesTheDefaultWithQueueMinusOne)
{
    FakeMaterials materials;
    // Only 7000 gets an entry here. 7001 is set on the renderer below but names no loaded
    // material, so slot 1 ends up with the data of id 0 and queue -1.
    materials.materials[7000].queue = 2450;
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(7000, 0);
    renderer->SetMaterial(7001, 1);
    RenderNode node;
    Fill(node);
    ASSERT_EQ(node.materialCount, 2);
    EXPECT_EQ(node.materials[0].sharedMaterial, FakeMaterials::DataOf(7000));
    EXPECT_EQ(node.materials[0].customRenderQueue, 2450);
    EXPECT_EQ(node.materials[1].sharedMaterial, FakeMaterials::DataOf(0));
    EXPECT_EQ(node.materials[1].customRenderQueue, -1);
    // The node takes one reference for each slot, and the default material is counted like a real
    // one. ReleaseRenderNode must return both, or the counts would stay at 1.
    EXPECT_EQ(materials.materials[7000].references, 1);
    EXPECT_EQ(materials.defaultReferences, 1);
    ReleaseRenderNode(node);
    EXPECT_EQ(materials.materials[7000].references, 0);
    EXPECT_EQ(materials.defaultReferences, 0);

    // Readiness: an id that names no loaded material is not ready, 0 is.
    EXPECT_FALSE(BaseRenderer::AllMaterialsReady(*renderer));
    // Replaces the unloaded 7001 by 0, which makes the renderer ready. Clearing current on 7000
    // below then shows that a loaded material can also hold it back.
    renderer->SetMaterial(0, 1);
    EXPECT_TRUE(BaseRenderer::AllMaterialsReady(*renderer));
    materials.materials[7000].current = false;
    EXPECT_FALSE(BaseRenderer::AllMaterialsReady(*renderer));
}

TEST_F(RenderNodeTest, PerMaterialSheetsFillAnArrayThatTheQueueReleases)
{
    renderer->SetMaterialCount(3);
    ShaderPropertySheet* sheets[3] = {NewSheet(), NewSheet(), NewSheet()};
    for (int i = 0; i < 3; ++i)
    {
        sheets[i]->SetFloat(i + 1, 0, float(i));
        // The hash is computed after the value is set and before the node is filled, because the
        // node's entry is compared with GetHash() further down.
        sheets[i]->ComputeHash();
        renderer->SetPerMaterialProperties(i, sheets[i]);
    }
    RenderNode node;
    Fill(node);
    // Bit 0 of the word marks customProperties as an array with one entry per material instead of
    // a single sheet. The cast below is valid only when this bit is set.
    EXPECT_EQ(node.customPropertiesWord & 1u, 1u);
    EXPECT_EQ(node.customPropertiesLayoutHash, 0u);
    const RenderNodeCustomProperties* entries = static_cast<const RenderNodeCustomProperties*>(node.customProperties);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(entries[i].sheet, sheets[i]);
        // The entry keeps the low 31 bits of the hash, moved up by one so that bit 0 is clear. A
        // hash of 0x80000003 becomes 3 and is stored as 6.
        EXPECT_EQ(entries[i].hash, (sheets[i]->GetHash() & 0x7FFFFFFFu) << 1);
        EXPECT_EQ(entries[i].layoutHash, sheets[i]->GetLayoutHash());
        // The test's, the renderer's and the node's.
        EXPECT_EQ(sheets[i]->GetRefCount(), 3);
    }
    // Drops the node's reference only, so each count goes from 3 to 2. The test's own Release in
    // the loop then leaves the one the renderer holds.
    ReleaseRenderNode(node);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sheets[i]->GetRefCount(), 2);
        sheets[i]->Release();
    }
}

TEST_F(RenderNodeTest, ProxyVolumeUsageWithoutAVolumeBlendsProbes)
{
    RendererData& data = renderer->GetRendererData();
    // Clears the probe field before writing 2 into it, so the renderer's other flags keep their
    // values. Fill gives no probe context, so no volume can be found and the node is given usage 1
    // instead.
    data.flags = (data.flags & ~kRendererLightProbeMask) | (2u << kRendererLightProbeShift);
    RenderNode node;
    Fill(node);
    EXPECT_EQ(node.rendererData.GetLightProbeUsage(), 1u);
    EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1);
    EXPECT_EQ(node.anchorIndex0, -1);
}

namespace
{
    // Proxy volumes on named game objects, as a camera's probes would give them.
    class VolumeContext : public RenderNodeProbeContext
    {
    public:
        // Linear search in which the first entry for an id wins; -1 means that the object has no
        // volume.
        int16_t GetProxyVolumeIndex(int32_t gameObjectID) const override
        {
            for (const auto& volume : volumes)
                if (volume.first->GetInstanceID() == gameObjectID)
                    return volume.second;
            return -1;
        }
        // Borrowed pointers: the game objects must outlive the context, since the lookup reads
        // their ids.
        std::vector<std::pair<const GameObject*, int16_t>> volumes;
    };
}

TEST_F(RenderNodeTest, ProxyVolumeOfTheGameObjectOrItsOverride)
{
    GameObject* other = MakeRendererObject("override", {});
    struct Case
    {
        const char* what;
        uint32_t usage;
        bool ownVolume, overrideVolume, setOverride;
        int16_t index;
        uint32_t nodeUsage;
    };
    // Index 4 stands for the volume on the renderer's own object and 9 for the one on the other
    // object. The first row has both and expects 4, so the own object is asked before the
    // override. In the fourth row the other object has a volume, but the renderer does not point
    // to it, so the result is -1.
    const Case cases[] = {
        {"its own object's volume", 2, true, true, true, 4, 2},
        {"the override object's volume", 2, false, true, true, 9, 2},
        {"no volume anywhere: blending", 2, false, false, true, -1, 1},
        {"an override without a volume: blending", 2, false, true, false, -1, 1},
        {"usage 1 ignores volumes", 1, true, true, true, -1, 1},
    };
    for (const Case& c : cases)
    {
        // A new context for each row keeps volumes from piling up. The renderer is shared by the
        // rows, so its override and usage are written again every time, with 0 meaning no
        // override.
        VolumeContext context;
        if (c.ownVolume)
            context.volumes.push_back({go, 4});
        if (c.overrideVolume)
            context.volumes.push_back({other, 9});
        renderer->SetLightProbeVolumeOverride(c.setOverride ? other->GetInstanceID() : 0);
        RendererData& data = renderer->GetRendererData();
        data.flags = (data.flags & ~kRendererLightProbeMask) | (c.usage << kRendererLightProbeShift);
        // The lookup is checked by itself first and then through AddAsRenderNode, which must store
        // the same index and lower usage 2 to 1 when that index is -1.
        EXPECT_EQ(GetRendererProbeProxyVolumeId(&context, *renderer), c.index) << c.what;
        RenderNode node;
        RenderNodeArgs args;
        args.scratch = &scratch;
        args.probeContext = &context;
        renderer->AddAsRenderNode(&node, args);
        EXPECT_EQ(node.lightProbeProxyVolumeIndex, c.index) << c.what;
        EXPECT_EQ(node.rendererData.GetLightProbeUsage(), c.nodeUsage) << c.what;
    }
    EXPECT_EQ(GetRendererProbeProxyVolumeId(nullptr, *renderer), -1);
    DestroyRendererObject(other);
}

TEST(RendererData, SortingKeysAndFreshFlags)
{
    struct Case
    {
        int32_t layer, order;
        uint32_t key;
    };
    // The layer fills the high 16 bits and the order the low 16, each with 32768 added so that
    // signed values sort as unsigned ones. Layer -1 becomes 0x7FFF and order 0 becomes 0x8000,
    // which gives 0x7FFF8000.
    const Case cases[] = {{-1, 0, 0x7FFF8000u}, {0, -1, 0x80007FFFu}, {0, 0, 0x80008000u}, {-32768, -32768, 0u},
                          {32767, 32767, 0xFFFFFFFFu}};
    for (const Case& c : cases)
        EXPECT_EQ(MakeSortingKey(c.layer, c.order), c.key) << c.layer << " " << c.order;

    RendererData data(0);
    for (uint32_t old : {0u, 0xFFFFFFFFu, 0x12345678u})
    {
        data.flags = old;
        InitRendererLightingData(data, 1);
        // The top 13 bits survive and the low 19 are replaced. An old value of 0x12345678 keeps
        // 0x12300000 and ends as 0x12340541.
        EXPECT_EQ(data.flags, (old & 0xFFF80000u) | 1u | 0x40540u);
    }
    EXPECT_EQ(data.sortingGroupWord, 0xFFFFF000u);
    EXPECT_EQ(data.lightmapIndex, 0xFFFF);
    EXPECT_EQ(data.renderingLayerMask, 1u);
    EXPECT_EQ(data.lightmapST, Vector4f(1, 1, 0, 0));

    // Over stale bytes a fresh record still reads as an untransformed one.
    alignas(RendererData) unsigned char storage[sizeof(RendererData)];
    // A nonzero pattern, so that a constructor that left transformType unset would show up. The
    // storage is a plain byte array, which is why the destructor is called by hand below.
    std::memset(storage, 0xAB, sizeof(storage));
    RendererData* fresh = new (storage) RendererData(1);
    EXPECT_EQ(fresh->transformType, 0u);
    fresh->~RendererData();
}

TEST_F(RenderNodeTest, SortingGroupWordKeepsItsOtherHalf)
{
    EXPECT_EQ(renderer->GetSortingGroupIndex(0), kSortingGroupNone);
    renderer->SetSortingGroupLowBits(0xABC);
    // The word holds the index in its upper 20 bits and the low bits in the other 12. 0x123456 is
    // too wide and is cut to 0x23456, while 0xABC must stay as it was.
    renderer->SetSortingGroupIndex(0x123456, 0);
    EXPECT_EQ(renderer->GetSortingGroupIndex(0), 0x23456u);
    EXPECT_EQ(renderer->GetSortingGroupLowBits(), 0xABCu);
    // The 64-bit form carries the sorting group word in its high half and the sorting key in its
    // low half.
    renderer->SetSortingData((uint64_t(0xFFFFF000u) << 32) | 0x7FFF8000u);
    EXPECT_EQ(renderer->GetRendererData().sortingKey, 0x7FFF8000u);
    EXPECT_EQ(renderer->GetSortingData() >> 32, 0xFFFFF000u);
}

TEST(RenderNodeScratch, RequestsRoundToEightAndPagesHoldAtLeast32K)
{
    PageAllocator pool("RendererTestScratch", kMemTempJobAlloc);
    LinearPageAllocator linear(pool);
    RenderNodeScratch scratch{nullptr, 0, 0, &linear};
    uint8_t* a = static_cast<uint8_t*>(AllocateRenderNodeScratch(scratch, 3));
    EXPECT_EQ(scratch.capacity, 32768u);
    // The first request of 3 bytes took 8, so this one starts at offset 8. Its 13 bytes take 16,
    // which brings the used count to 24.
    uint8_t* b = static_cast<uint8_t*>(AllocateRenderNodeScratch(scratch, 13));
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(scratch.used, 24u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
    // 40001 rounds up to 40008, more than the 32744 bytes left and more than the usual page. The
    // new page has exactly that size and is full at once.
    AllocateRenderNodeScratch(scratch, 40001);
    EXPECT_EQ(scratch.capacity, 40008u);
    EXPECT_EQ(scratch.used, 40008u);
    // Nothing is left in the large page, so even 8 bytes need a new one, and the capacity falls
    // back to the minimum.
    AllocateRenderNodeScratch(scratch, 8);
    EXPECT_EQ(scratch.capacity, 32768u);
}

namespace
{
// Does nothing; it only serves to fill the list up to its limit.
void WillRender(BaseRenderer**, int, const CameraRenderParams*) {}
int s_WillRenderCalls = 0;
// These statics outlive a test run, so the test resets them before it uses them.
std::vector<std::string> s_Fatal;
void RecordFatal(const LogEntry& entry) { s_Fatal.push_back(entry.message != nullptr ? entry.message : ""); }
// Counts a call only if it brings exactly one renderer and the camera's parameters, so a count of
// 1 also vouches for the arguments.
void CountWillRender(BaseRenderer** renderers, int count, const CameraRenderParams* params)
{
    if (count == 1 && renderers[0] != nullptr && params != nullptr)
        ++s_WillRenderCalls;
}
}

TEST_F(RenderNodeTest, WillRenderListsRunForTheRenderingCameraAndRefuseA129thEntry)
{
    s_WillRenderCalls = 0;
    s_Fatal.clear();
    WillRenderCallbackList& list = GetWillRenderCallbacks(5);
    list.Register(&CountWillRender);
    renderer->InvokeWillRenderCallbacks();
    EXPECT_EQ(s_WillRenderCalls, 0) << "no camera renders";
    CameraRenderParams params;
    // The current parameters are a pointer to a local, so they must be set back to null before the
    // test ends.
    SetCurrentRenderParams(&params);
    renderer->InvokeWillRenderCallbacks();
    SetCurrentRenderParams(nullptr);
    EXPECT_EQ(s_WillRenderCalls, 1);

    // The list's report is fatal; the hook lets it return.
    FatalLogEntryHook previous = GetFatalLogEntryHook();
    SetFatalLogEntryHook(&RecordFatal);
    // CountWillRender already takes a place. The same function is registered again and again, and
    // each time counts as a new entry, so duplicates are not merged.
    while (list.GetCount() < CallbackArrayBase::kMaxCallback)
        list.Register(&WillRender);
    list.Register(&WillRender);
    SetFatalLogEntryHook(previous);
    EXPECT_EQ(list.GetCount(), 128u);
    EXPECT_EQ(s_Fatal, std::vector<std::string>{"Callback registration failed. Increase kMaxCallback."});
    // The list is shared beyond this test; left full, it would refuse later registrations.
    list.Clear();
}

TEST(RenderNodeProbeMode, FirstMatchingRowDecides)
{
    struct Case
    {
        uint16_t lightmap, dynamicLightmap;
        uint32_t usage, contextFlags;
        bool allowProxy;
        int32_t materials;
        int mode;
    };
    // Several rows differ in a single input to show what it decides. Rows three and four differ in
    // the lightmap, which turns mode 3 into 4. Rows three and five differ in allowProxy, which
    // turns 3 into 0. Rows six and seven differ in the context flags, where 1 gives mode 4 and 2
    // gives mode 1.
    const Case cases[] = {
        {0xFFFF, 3, 4, 3, true, 2, 0},     // a realtime lightmap wins over everything
        {0xFFFF, 0xFFFF, 4, 0, false, 1, 5},
        {2, 0xFFFF, 1, 2, true, 2, 3},
        {0xFFFF, 0xFFFF, 1, 2, true, 2, 4},
        {2, 0xFFFF, 1, 2, false, 2, 0},
        {0xFFFF, 0xFFFF, 3, 1, false, 1, 4},
        {0xFFFF, 0xFFFF, 3, 2, false, 1, 1},
        {0xFFFE, 0xFFFE, 0, 0, false, 1, 1}, // 0xFFFE is "unset" too
    };
    for (const Case& c : cases)
    {
        // The node is filled by hand with just the inputs of the row, so no renderer or scratch
        // memory is involved.
        RenderNode node;
        node.rendererData.lightmapIndex = c.lightmap;
        node.rendererData.dynamicLightmapIndex = c.dynamicLightmap;
        node.rendererData.flags = c.usage << kRendererLightProbeShift;
        node.materialCount = c.materials;
        EXPECT_EQ(SelectRenderNodeProbeMode(c.contextFlags, node, c.allowProxy), c.mode)
            << c.lightmap << " " << c.dynamicLightmap << " " << c.usage;
    }
}

}
