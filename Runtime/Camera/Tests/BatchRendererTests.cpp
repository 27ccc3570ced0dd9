/*
 * Checks how BatchRenderer groups draws: which ones share a batch, which go out alone and which
 * values travel with them. Nodes get recording draw functions that append to the shared s_Drawn,
 * so a test adds nodes, binds them, adopts a pass, adds draws, ends the batch and then reads what
 * arrived. Added draws wait until the batch ends or breaks, so counts are taken only after that.
 * The value caches sit on the same renderer, and the tests watch whether a new value breaks the
 * batch or goes into the records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/PerObjectLighting.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderInstancing.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PendingPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderKitTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace BatchRendererTestsFile
{

// What the nodes' draw functions were asked to draw.
struct Drawn
{
    // True when the node's batch function was called, false when the single-draw function was.
    bool batch;
    std::vector<BatchRecord> records;
};
// Global because the draw functions are plain function pointers with no place for test state.
// Entries stand in draw order, and SetUp empties the list so that one test's draws do not count in
// the next.
std::vector<Drawn> s_Drawn;

void DrawOne(const RenderNodeQueue&, uint32_t nodeIndex, int32_t, uint32_t subMesh)
{
    // Builds the same kind of record a batch carries, node index first and sub-mesh second, so the
    // expectations can use NodeIndex() and SubMesh() on both kinds of draw.
    s_Drawn.push_back(Drawn{false, {BatchRecord{{nodeIndex, subMesh, 0, 0}}}});
}

void DrawBatch(const RenderNodeQueue&, const RenderNodeBatch& batch, int32_t)
{
    // The batch hands over only a pointer and a count, so the records are copied here to be
    // readable after the callback has returned.
    s_Drawn.push_back(Drawn{true, std::vector<BatchRecord>(batch.records, batch.records + batch.count)});
}

// Does the same as DrawBatch but is a different function, so a node that points here differs from
// its neighbours in nothing but the callback.
void DrawBatchOther(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t flags) { DrawBatch(queue, batch, flags); }

// A builtins buffer holding every per-instance value the caches write.
void AddInstancedBuiltins(GpuProgramParameters& p, const std::vector<const char*>& arrays)
{
    const int32_t buffer = p.AddConstantBuffer("VezozInstancing_Builtins", 4096, -1);
    const int32_t group = p.AddStructParameter(buffer, "BuiltinArray", 0, 16 * int32_t(arrays.size()), 8);
    // Each name becomes a four-component vector of 16 bytes, laid one after another in the struct.
    // With ten names the struct is 160 bytes and the last vector starts at byte 144.
    for (size_t i = 0; i < arrays.size(); ++i)
        p.AddVectorParameter(arrays[i], int32_t(16 * i), 0, 0, 4, buffer, group);
}

// Seven vectors, so together with the record naming its node an instanced draw with just these
// arrays takes 8 records.
const std::vector<const char*> kSHArrays = {"vezoz_SHArArray", "vezoz_SHAgArray", "vezoz_SHAbArray", "vezoz_SHBrArray",
                                             "vezoz_SHBgArray", "vezoz_SHBbArray", "vezoz_SHCArray"};

class BatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Drawn.clear();
        GraphicsCaps caps;
        caps.shaderCaps = 1u << 11;
        caps.maxConstantBufferSize = 1 << 16;
        // The instancing caps are set outside the fixture and stay set after a test. TearDown
        // therefore puts back empty caps, or later tests would see instancing as available here.
        InitInstancingCaps(caps, kGfxRendererOpenGLES20);
        // Several tests read built-in values back from the device, so they start from the reset
        // state.
        ResetBuiltinParameterValues(device.GetBuiltinParamValues());
    }
    void TearDown() override { InitInstancingCaps(GraphicsCaps(), kGfxRendererNull); }

    // A mesh node drawn by the test's functions.
    uint32_t AddNode(uint32_t geometryKeyWord = 2, uint32_t batchFlags = 3)
    {
        // The record at position i of keys belongs to node i, so AddNode has to be the only place
        // that grows either list. The node gets its pointer later, in Bind.
        keys.push_back(SubMeshRenderData{geometryKeyWord, 0});
        RenderNode& node = queue.AddExtraNode();
        node.rendererData = RendererData(kRendererMesh);
        node.drawCallback = &DrawOne;
        node.drawRunCallback = &DrawBatch;
        // Bit 0 lets the node batch and bit 1 lets it instance. The default of 3 sets both, and
        // tests clear one to see its effect.
        node.meshDrawFlags = batchFlags;
        node.meshBatchingID = 7;
        return uint32_t(queue.GetExtraNodeCount() - 1);
    }
    // Points the nodes at their sub-mesh records once every node is made.
    void Bind()
    {
        for (int32_t i = 0; i < queue.GetExtraNodeCount(); ++i)
        {
            // A vector may move its elements when it grows, so a pointer taken in AddNode would
            // dangle after the next push_back. A node added after Bind needs another Bind.
            queue.GetNodes()[i].subMeshRenderData = &keys[size_t(i)];
            queue.GetNodes()[i].subMeshRenderDataCount = 1;
        }
    }
    RenderNode& Node(uint32_t index) { return queue.GetNodes()[index]; }

    // A batchable pass (program flags bit 0) with the tag, not instanced.
    static AppliedShaderPass Plain(int32_t disableBatching = 0, int32_t programFlags = 1)
    {
        // Program flags of -1 stand for a pass without a program, which the tests use to check
        // that nothing is drawn.
        AppliedShaderPass applied;
        applied.programFlags = programFlags;
        applied.disableBatching = disableBatching;
        return applied;
    }
    // An instanced pass whose layout holds the named per-instance arrays.
    AppliedShaderPass Instanced(BatchRenderer& batch, const std::vector<const char*>& arrays, bool wantsBuiltins = false)
    {
        // Starts from empty parameters so that arrays of an earlier call do not add to the layout.
        // The returned pass points at this member, so a second call also changes the layout seen
        // through a pass returned before.
        parameters = GpuProgramParameters();
        AddInstancedBuiltins(parameters, arrays);
        const bool materialInstancing = true, passInstancing = true, passProceduralInstancing = false;
        // The variant is chosen on the same renderer that will adopt the pass. In a call such as
        // AdoptAppliedPass(context, Instanced(batch, arrays)) the argument is evaluated first, so
        // the choice is made before the pass is adopted.
        batch.ChooseInstancingVariant(context, materialInstancing, passInstancing, passProceduralInstancing, 3);
        AppliedShaderPass applied = Plain();
        applied.programs[0] = &parameters;
        applied.wantsInstancedBuiltins = wantsBuiltins;
        return applied;
    }

    RecordingGfxDevice device;
    PendingPropertySheet sheet{kMemTempAlloc};
    RenderNodeQueue queue{kMemTempAlloc};
    std::vector<SubMeshRenderData> keys;
    GlobalShaderState context;
    GpuProgramParameters parameters;
};

TEST_F(BatchRendererTest, DrawsBatchOrAloneByTagFlagsAndLODFade)
{
    struct Case
    {
        const char* what;
        int32_t disableBatching;
        int32_t programFlags;
        uint32_t nodeFlags;
        float lodFade;
        bool batchingOff;
        size_t expectedDraws;
    };
    // The first row allows everything and gives one draw with two records. The other rows change
    // one or two inputs: tag 2 alone still batches, and only together with a fade of 0.5 does it
    // split the pair. Program flags 2 and node flags 2 both lack bit 0.
    const Case cases[] = {
        {"batchable pass and nodes", 0, 1, 3, 0.0f, false, 1},
        {"tag 2 without a fade", 2, 1, 3, 0.0f, false, 1},
        {"tag 2 with a fade", 2, 1, 3, 0.5f, false, 2},
        {"tag 1", 1, 1, 3, 0.0f, false, 2},
        {"program without the batching bit", 0, 2, 3, 0.0f, false, 2},
        {"node without the batching bit", 0, 1, 2, 0.0f, false, 2},
        {"batching off", 0, 1, 3, 0.0f, true, 2},
    };
    for (const Case& c : cases)
    {
        s_Drawn.clear();
        // Both lists are emptied together so that the next two nodes are again 0 and 1 and match
        // keys 0 and 1.
        queue.Cleanup(false);
        keys.clear();
        AddNode(2, c.nodeFlags);
        AddNode(2, c.nodeFlags);
        Bind();
        // Set after Bind and before Add, and equal on both nodes, so a split in the fade row comes
        // from having a fade and not from two different ones.
        Node(0).lodFade = Node(1).lodFade = c.lodFade;
        {
            BatchRenderer batch(device, sheet, nullptr, queue,
                                kBatchDynamicBatching | kBatchInstancing | (c.batchingOff ? kBatchDisabled : 0u));
            batch.AdoptAppliedPass(context, Plain(c.disableBatching, c.programFlags));
            batch.Add(0, 0);
            batch.Add(1, 0);
            batch.End();
        }
        ASSERT_EQ(s_Drawn.size(), c.expectedDraws) << c.what;
        if (c.expectedDraws == 1)
        {
            EXPECT_TRUE(s_Drawn[0].batch) << c.what;
            ASSERT_EQ(s_Drawn[0].records.size(), 2u) << c.what;
            EXPECT_EQ(s_Drawn[0].records[1].NodeIndex(), 1u) << c.what;
        }
        else
            EXPECT_FALSE(s_Drawn[0].batch || s_Drawn[1].batch) << c.what << ": alone draws take the single function";
    }
}

TEST_F(BatchRendererTest, NothingDrawsWithoutAProgramAndOtherFunctionsStartANewBatch)
{
    AddNode();
    AddNode();
    AddNode();
    Bind();
    // The pass and geometry stay equal on all three nodes, which leaves the callback as the one
    // thing that can split node 2 from the others.
    Node(2).drawRunCallback = &DrawBatchOther;
    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    batch.AdoptAppliedPass(context, Plain(0, -1));
    // Puts a value on the sheet by hand, so the check after End can tell that a draw without a
    // program clears the sheet instead of leaving the value for the next draw.
    SetDrawVector(sheet, BuiltinVectorPropertyId(kBuiltinVecLODFade), Vector4f(1, 2, 3, 4), kSheetFlagNoLookup);
    batch.Add(0, 0);
    batch.End();
    EXPECT_TRUE(s_Drawn.empty());
    EXPECT_EQ(sheet.GetPendingCount() + size_t(sheet.GetPropertyCount()), 0u) << "the dropped draw's values are discarded";

    batch.AdoptAppliedPass(context, Plain());
    batch.Add(0, 0);
    batch.Add(1, 0);
    batch.Add(2, 0);
    batch.End();
    // Nodes 0 and 1 form one batch of two records. Node 2 is left as a batch of one, which goes to
    // DrawOne, so DrawBatchOther itself is not called.
    ASSERT_EQ(s_Drawn.size(), 2u);
    EXPECT_EQ(s_Drawn[0].records.size(), 2u);
    EXPECT_FALSE(s_Drawn[1].batch) << "the node with another batch function is drawn alone";
}

TEST_F(BatchRendererTest, CanContinueBatchGivesItsReasons)
{
    AddNode(2);
    Bind();
    BatchRenderer plain(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    plain.AdoptAppliedPass(context, Plain());
    plain.Add(0, 0);
    // The batch in progress was begun with key word 2. Words 2 and 3 differ only in the lowest
    // bit, which does not count as another geometry, while 4 does.
    const SubMeshRenderData sameKey{3, 0}, otherKey{4, 0};
    // A result of 0 means the draw may join the batch; otherwise the result names the reason to
    // break. The second argument is the node's batching flags.
    EXPECT_EQ(plain.CanContinueBatch(&sameKey, 3, 0), 0) << "key words 2 and 3 are the same key";
    EXPECT_EQ(plain.CanContinueBatch(&otherKey, 3, 0), kBatchBreakGeometry);
    EXPECT_EQ(plain.CanContinueBatch(&sameKey, 3, 5), kBatchBreakSecondFlags);
    plain.End();

    BatchRenderer instanced(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    instanced.AdoptAppliedPass(context, Instanced(instanced, {"vezoz_LODFadeArray"}));
    // The expectations below differ from the plain ones only because the pass is instanced, so the
    // test stops here if instancing was not chosen.
    ASSERT_TRUE(instanced.GetInstancedState().IsInstanced());
    instanced.Add(0, 0);
    EXPECT_EQ(instanced.CanContinueBatch(&otherKey, 1, 0), kBatchBreakDrawState) << "node instancing bits differ";
    EXPECT_EQ(instanced.CanContinueBatch(&otherKey, 3, 0), 0) << "instanced: another mesh of no instance data";
    const SubMeshRenderData sized{4, 16};
    EXPECT_EQ(instanced.CanContinueBatch(&sized, 3, 0), 0) << "a node without its own sheet stays compatible";
    EXPECT_EQ(instanced.CanContinueBatch(&otherKey, 3, 0), 0) << "size back to 0 with the bit set";
    EXPECT_NE(instanced.GetInstancingFlags() & kInstancingSheetCompatible, 0);
    instanced.End();
}

TEST_F(BatchRendererTest, InstancedDrawsCarryTheirOwnBuiltinsAndLightmapsStayInOneBatchOnOneMesh)
{
    AddNode();
    AddNode();
    Bind();
    for (uint32_t i = 0; i < 2; ++i)
    {
        Node(i).rendererData.lightmapIndex = 0;
        Node(i).rendererData.dynamicLightmapIndex = 0;
        // The offsets depend on the node, 0 and 0.25 here, so a record holding the wrong node's
        // value shows up.
        Node(i).rendererData.lightmapST = Vector4f(0.5f, 0.5f, 0.25f * float(i), 0.0f);
        Node(i).rendererData.dynamicLightmapST = Vector4f(2.0f, 2.0f, float(i), 0.0f);
    }
    std::vector<const char*> arrays = kSHArrays;
    arrays.push_back("vezoz_ProbesOcclusionArray");
    arrays.push_back("vezoz_LightmapSTArray");
    arrays.push_back("vezoz_DynamicLightmapSTArray");

    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    LightmapSTCache lightmaps(batch);
    ProbeOcclusionCache occlusion(batch);
    SHCache sh(batch, context);
    batch.AdoptAppliedPass(context, Instanced(batch, arrays));
    // One record names the node, then come 7 harmonics, 1 occlusion and 2 lightmap vectors: 1 + 7
    // + 1 + 2 = 11.
    EXPECT_EQ(batch.GetInstancedState().recordsPerDraw, 11u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        Vector4f values[7];
        for (int k = 0; k < 7; ++k)
            values[k] = Vector4f(float(i), float(k), 0.0f, 1.0f);
        // The caches are applied before Add, because the draw being added takes the values that
        // are current at that moment.
        sh.SetValues(values, true, false);
        occlusion.Apply(Vector4f(0.1f * float(i + 1), 0, 0, 0));
        lightmaps.Apply(Node(i));
        batch.Add(i, 0);
    }
    batch.End();
    ASSERT_EQ(s_Drawn.size(), 1u);
    ASSERT_EQ(s_Drawn[0].records.size(), 22u) << "1 + 7 + 1 + 2 records per draw";
    // Draw i starts at record 11 * i. Within a draw, 0 is the node, 1 to 7 the harmonics, 8 the
    // occlusion, 9 the lightmap and 10 the dynamic lightmap. So 11 + 1 + 6 = 18 is the seventh
    // harmonics vector of the second draw, whose y was set to k = 6.
    const std::vector<BatchRecord>& r = s_Drawn[0].records;
    EXPECT_EQ(r[11].NodeIndex(), 1u);
    EXPECT_EQ(r[11 + 1 + 6].AsVector().y, 6.0f) << "the second draw's vezoz_SHC";
    EXPECT_EQ(r[11 + 1].AsVector().x, 1.0f);
    EXPECT_FLOAT_EQ(r[8].AsVector().x, 0.1f);
    EXPECT_FLOAT_EQ(r[11 + 8].AsVector().x, 0.2f);
    EXPECT_EQ(r[11 + 9].AsVector().z, 0.25f) << "the second node's lightmap offset";
    EXPECT_EQ(r[11 + 10].AsVector().z, 1.0f);
}

TEST_F(BatchRendererTest, LightmapScaleOffsetsBreakPlainBatchesAndStaticBatchesTakeTheIdentity)
{
    AddNode();
    AddNode();
    AddNode();
    Bind();
    for (uint32_t i = 0; i < 2; ++i)
    {
        Node(i).rendererData.lightmapIndex = 1;
        Node(i).rendererData.lightmapST = Vector4f(0.5f, 0.5f, 0.5f * float(i), 0.0f);
    }
    Node(2).rendererData.lightmapIndex = 1;
    // A sub-mesh count above zero marks the node as statically batched. Its own scale and offset
    // below are deliberately not the identity, so the test can tell that they are ignored.
    Node(2).rendererData.subMeshCount = 2;
    Node(2).rendererData.lightmapST = Vector4f(0.5f, 0.5f, 0.5f, 0.5f);

    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    LightmapSTCache lightmaps(batch);
    batch.AdoptAppliedPass(context, Plain());
    for (uint32_t i = 0; i < 3; ++i)
    {
        lightmaps.Apply(Node(i));
        batch.Add(i, 0);
    }
    batch.End();
    ASSERT_EQ(s_Drawn.size(), 3u) << "every lightmapped draw is drawn one by one";
    // Holds the value of the last draw, node 2: scale 1, 1 and offset 0, 0.
    const Vector4f st = device.GetBuiltinParamValues().vectors[kBuiltinVecLightmapST];
    EXPECT_TRUE(st.x == 1 && st.y == 1 && st.z == 0 && st.w == 0) << "the statically batched node draws with the identity";

    lightmaps.ApplyLightmapMatrix(Node(1));
    // A reference to the device's live matrix, so node 1's values must be read before the next
    // ApplyLightmapMatrix call. The scale's x lands in (0, 0) and the offset's x in (0, 3).
    const Matrix4x4f& m = device.GetBuiltinParamValues().matrices[kBuiltinMatLightmapMatrix];
    EXPECT_EQ(m.Get(0, 0), 0.5f);
    EXPECT_EQ(m.Get(0, 3), 0.5f);
    lightmaps.ApplyLightmapMatrix(Node(2));
    EXPECT_EQ(device.GetBuiltinParamValues().matrices[kBuiltinMatLightmapMatrix].Get(0, 3), 0.0f);
}

TEST_F(BatchRendererTest, ValueCachesBreakBatchesOnlyOnChange)
{
    struct Step
    {
        const char* what;
        int kind;  // 0 probe occlusion x, 1 LOD fade
        float value;
        bool breaks;
    };
    // The order matters, since a row is compared with the value left by the rows before it.
    // Positive fades count in sixteenths: 0.26 * 16 = 4.16 and 0.30 * 16 = 4.8 both fall in step
    // 4, while 0.32 * 16 = 5.12 falls in step 5.
    const Step steps[] = {
        {"occlusion first value", 0, 0.5f, true},
        {"occlusion 1e-6 more", 0, 0.500001f, false},
        {"occlusion 0.01 more", 0, 0.51f, true},
        {"fade -0.5000005", 1, -0.5000005f, true},
        {"fade -0.5", 1, -0.5f, false},
        {"fade -0.0", 1, -0.0f, true},
        {"fade 0.0 after -0.0", 1, 0.0f, false},
        {"fade 0.26", 1, 0.26f, true},
        {"fade 0.30 in the same sixteenth", 1, 0.30f, false},
        {"fade 0.32 in the next sixteenth", 1, 0.32f, true},
    };
    AddNode();
    Bind();
    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    ProbeOcclusionCache occlusion(batch);
    LODFadeCache fades(batch);
    batch.AdoptAppliedPass(context, Plain());
    for (const Step& s : steps)
    {
        // Gives the batch a record, since a break without one would draw nothing and go unnoticed.
        // The count is taken after this call, so only draws caused by Apply are measured.
        batch.Add(0, 0);
        const size_t before = s_Drawn.size();
        if (s.kind == 0)
            occlusion.Apply(Vector4f(s.value, 1, 1, 1));
        else
            fades.Apply(s.value);
        EXPECT_EQ(s_Drawn.size() != before, s.breaks) << s.what;
        EXPECT_EQ(sheet.GetPendingCount() != 0, s.breaks) << s.what << ": a written value goes on the sheet";
        // Draws the record if Apply did not, so that the next step starts without leftovers of
        // this one.
        batch.Flush(kBatchBreakNone);
    }
    // The last fade was 0.32, in step 5, so y holds 5/16 and not 0.32 itself.
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVecLODFade].y, 5.0f / 16.0f);
}

TEST_F(BatchRendererTest, MainLightFadesTravelWithInstancesAndBreakPlainBatches)
{
    AddNode();
    AddNode();
    Bind();
    // Two different fades on otherwise equal nodes: with instancing they must share one batch,
    // without it they must not.
    const float fades[2] = {0.25f, 0.75f};
    {
        BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
        LightColorCache colors(batch);
        batch.AdoptAppliedPass(context, Instanced(batch, kSHArrays, true));
        EXPECT_NE(batch.GetInstancingFlags() & kInstancingBuiltinsWanted, 0);
        // The fade starts at 1 and is changed per draw. If it were multiplied into the colour, y
        // would read 0.5 * 0.75 = 0.375 at the end instead of 0.5.
        MainLightColor light{true, Vector4f(1, 0.5f, 0.25f, 1), 1.0f};
        colors.ApplyAfterPass(light);
        for (uint32_t i = 0; i < 2; ++i)
        {
            light.fade = fades[i];
            colors.Apply(light);
            batch.Add(i, 0);
        }
        batch.End();
        EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVecLightColor0].y, 0.5f) << "the colour without the fade";
    }
    ASSERT_EQ(s_Drawn.size(), 1u);
    // Each draw has 1 node record and 7 harmonics, so two draws make 16. The fade travels in the w
    // of the last harmonics vector: record 7 for the first draw and 8 + 7 = 15 for the second.
    ASSERT_EQ(s_Drawn[0].records.size(), 16u);
    EXPECT_EQ(s_Drawn[0].records[7].AsVector().w, 0.25f);
    EXPECT_EQ(s_Drawn[0].records[15].AsVector().w, 0.75f);

    // Removes the instanced draw, so the count below belongs to the plain pass alone.
    s_Drawn.clear();
    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    LightColorCache colors(batch);
    batch.AdoptAppliedPass(context, Plain());
    for (uint32_t i = 0; i < 2; ++i)
    {
        colors.Apply(MainLightColor{true, Vector4f(1, 1, 1, 1), fades[i]});
        batch.Add(i, 0);
    }
    batch.End();
    EXPECT_EQ(s_Drawn.size(), 2u) << "without per-instance harmonics a new fade ends the batch";
}

TEST_F(BatchRendererTest, SphericalHarmonicsFollowTheProbeModeAndSkipEqualValues)
{
    AddNode();
    Bind();
    Vector4f ambient[7];
    for (int k = 0; k < 7; ++k)
        ambient[k] = Vector4f(0.1f * float(k), 0, 0, 0);
    SphericalHarmonicsL2 probe;
    probe.AddAmbient(Vector3f(1.0f, 0.0f, 0.0f));
    // The node gets the same coefficients that are packed below, so the packed constants are the
    // expected result once the node's own probe is used.
    std::memcpy(Node(0).lightProbeSample.sh, probe.sh, sizeof(probe.sh));
    Vector4f packed[7];
    probe.GetShaderConstants(packed);

    SHSourceContext source;
    source.ambient = ambient;
    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    SHCache sh(batch, context);
    batch.AdoptAppliedPass(context, Plain());
    sh.Apply(source, 0, Node(0), nullptr);
    EXPECT_FALSE(context.keywords.IsEnabled(kShaderKeywordLightProbeSH));
    // Mode 0 takes the ambient vectors. Index 3 is checked because its x is 0.3 and not zero,
    // which also shows that the seven vectors lie one after another from kBuiltinVecSHAr.
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVecSHAr + 3].x, ambient[3].x);
    batch.Add(0, 0);
    sh.Apply(source, 0, Node(0), nullptr);
    EXPECT_EQ(batch.GetPendingRecordCount(), 1u) << "the same default does not break the batch";
    // Mode 1 switches to the node's probe. The pending draw was added under the ambient values and
    // the other keyword state, so it has to go out first, which leaves no pending records.
    sh.Apply(source, 1, Node(0), nullptr);
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordLightProbeSH));
    EXPECT_EQ(batch.GetPendingRecordCount(), 0u);
    EXPECT_EQ(device.GetBuiltinParamValues().vectors[kBuiltinVecSHAr].w, packed[0].w) << "the node's probe";
    EXPECT_EQ(GetShaderKeywordName(kShaderKeywordLightProbeSH), core::string("LIGHTPROBE_SH"));
    EXPECT_EQ(GetShaderKeywordName(kShaderKeywordLODFadeCrossfade), core::string("LOD_FADE_CROSSFADE"));
}

TEST_F(BatchRendererTest, SingleDrawsLeaveTheBatchInProgress)
{
    AddNode();
    AddNode();
    Bind();
    BatchRenderer batch(device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
    batch.AdoptAppliedPass(context, Plain());
    batch.Add(0, 0);
    // Draws node 1 at once, ahead of node 0, which was added earlier and is still waiting.
    // Sub-mesh 3 and program flags 7 differ from the batch's values, so a leak into the batch
    // would be visible.
    batch.RenderSingleApplied(context, Plain(0, 7), 1, 3);
    ASSERT_EQ(s_Drawn.size(), 1u);
    EXPECT_FALSE(s_Drawn[0].batch);
    EXPECT_EQ(s_Drawn[0].records[0].SubMesh(), 3u);
    EXPECT_EQ(batch.GetPendingRecordCount(), 1u);
    EXPECT_EQ(batch.GetProgramFlags(), 1) << "the applied pass stays the batch's";
    batch.RenderSingleApplied(context, Plain(0, -1), 1, 0);
    EXPECT_EQ(s_Drawn.size(), 1u) << "no program, no draw";
    batch.End();
    // The waiting draw of node 0 comes out only now, as the second entry.
    ASSERT_EQ(s_Drawn.size(), 2u);
    EXPECT_EQ(s_Drawn[1].records[0].NodeIndex(), 0u);
}

TEST(BatchRendererPass, AppliesTheMaterialsPassWithTheShadersBatchingTag)
{
    using namespace ShaderKitFixtures;
    // Brings its own device and shader support, which is why this test does not use the fixture
    // above.
    ShaderKitTest test;
    SerializedSubShader sub = SubShader({Pass("P", "FORWARDBASE")});
    sub.m_Tags.tags[kShaderTagDisableBatching] = kShaderTagLodFading;
    Shader* shader = LoadShader(ShaderRecord("Test/Batched", {sub}));
    Material* material = Material::CreateMaterial(shader, 0);
    // The reference taken here is given back with Release at the end, before the material is
    // destroyed.
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    ASSERT_NE(data, nullptr);
    ShaderKitPass& pass = *shader->GetShaderKitShader()->GetSubShader(0).GetPass(0);
    RenderNodeQueue queue(kMemTempAlloc);
    PendingPropertySheet sheet(kMemTempAlloc);
    {
        BatchRenderer batch(test.device, sheet, nullptr, queue, kBatchDynamicBatching | kBatchInstancing);
        GlobalShaderState context;
        // Enabled beforehand so the test can see that applying a pass of a material without
        // instancing turns the keyword off, and does not merely leave it alone.
        context.keywords.Enable(kShaderKeywordInstancingOn);
        batch.ApplyShaderPass(context, *data, *material, pass, 0, 3, true, false, nullptr, nullptr);
        EXPECT_NE(batch.GetProgramFlags(), -1) << "the pass bound its programs";
        // The tag sits in bits 2 and 3 of the pass flags. Tag 2 adds 2 << 2 = 8, and the shift and
        // mask give 2 again; bit 1 below them is separate.
        EXPECT_EQ((batch.GetPassFlags() >> 2) & 3u, 2u) << "the shader's tag";
        EXPECT_NE(batch.GetPassFlags() & 2u, 0u) << "multi-pass";
        EXPECT_FALSE(context.keywords.IsEnabled(kShaderKeywordInstancingOn)) << "the material does not instance";
        EXPECT_FALSE(batch.GetInstancedState().IsInstanced());
    }
    // The inner block has ended by now, so the renderer is gone before the data and the material
    // it was given.
    data->Release();
    DestroySingleObject(material);
}

}  // namespace BatchRendererTestsFile
