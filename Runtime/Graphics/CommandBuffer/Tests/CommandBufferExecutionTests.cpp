/*
 * Runs hand-written command streams through ExecuteCommandBuffer on a recording device and checks
 * the device calls, log messages and global shader state that result. The fixture installs its own
 * device, graphics caps and material shader runtime for one test and puts the previous ones back
 * afterwards. A test fills the buffer's lists first, because payloads name materials and draw
 * entries by index, then writes the stream with a CommandStreamWriter and calls Run. Draws, target
 * setups and applied passes collect in vectors that the assertions read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecution.h"
#include "Runtime/Graphics/CommandBuffer/Tests/CommandStreamWriter.h"
#include "Runtime/Graphics/GPUFencePool.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace CommandBufferExecutionTestsFile
{

// Meshes get real buffers; draws and render-target setups are kept, and the
// active colour surface is answered from the last setup.
class CommandDevice : public MeshTestDevice
{
public:
    // One colour surface counts as active before the first setup, so a query for index 0 passes
    // the range check and reads the default setup.
    CommandDevice() { active.colorCount = 1; }
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount,
                     const GfxDrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override
    {
        MeshTestDevice::DrawBuffers(indexBuffer, topology, streams, streamCount, ranges, rangeCount, declaration);
        // Keeps the first range of a call, so draws.size() counts DrawBuffers calls rather than
        // ranges, and a call must bring at least one range.
        draws.push_back(ranges[0]);
    }
    void SetRenderTargets(const RenderTargetSetup* setup) override
    {
        MeshTestDevice::SetRenderTargets(setup);
        // Copied by value, so nothing here depends on how long the caller's setup lives. The
        // getters below answer from this copy, while setups keeps the history in call order.
        active = *setup;
        setups.push_back(*setup);
    }
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override
    {
        return index >= 0 && uint32_t(index) < active.colorCount ? active.color[index] : nullptr;
    }
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return active.depth; }
    // A setup without colour surfaces still answers 1, although GetActiveRenderColorSurface(0) is
    // then null.
    int32_t GetActiveRenderTargetCount() override { return int32_t(std::max(active.colorCount, 1u)); }
    // Both surface creators report success without touching the surface, so render textures can be
    // made on this device with no GPU behind it.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return true; }

    std::vector<GfxDrawRange> draws;
    std::vector<RenderTargetSetup> setups;
    RenderTargetSetup active;
};

// Pass counts by shader, and the passes applied.
std::map<InstanceID, int32_t> s_PassCounts;
std::vector<int32_t> s_Applied;
// Created in SetUp and released in TearDown. All shaders share this one sheet through
// FakeDefaults.
ShaderPropertySheet* s_Defaults = nullptr;

const ShaderPropertySheet* FakeDefaults(Shader&) { return s_Defaults; }
// A shader that AddMaterial did not enter has 0 passes, because operator[] inserts a zero for an
// unknown key.
int32_t FakePassCount(Shader& shader) { return s_PassCounts[shader.GetInstanceID()]; }
// Binds nothing and only notes the pass index, so s_Applied shows which passes were applied and in
// what order.
int32_t FakeApply(Shader&, int32_t, int32_t pass, const ShaderPropertySheet&, GlobalShaderState&, uint32_t, bool)
{
    s_Applied.push_back(pass);
    return 1;
}
Shader* FakeErrorShader() { return nullptr; }
// The initialisers are positional and must follow the field order of MaterialShaderRuntime. The
// null slots have no function here, so a test whose path needs one has to add it.
const MaterialShaderRuntime kFakeRuntime = {&FakeDefaults, nullptr, &FakePassCount, &FakeApply, &FakeErrorShader, nullptr, nullptr};

class CommandBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are global and changed in place below, so the whole struct is saved and
        // TearDown writes it back.
        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotSupport = 2;
        caps.maxTextureSize = 4096;
        caps.maxRenderTextureSize = 4096;
        // Sets the low 16 usage bits of each format and keeps the higher ones: 0x10000 becomes
        // 0x1FFFF.
        for (uint32_t& usage : caps.formatUsage)
            usage |= 0xFFFFu;
        // Installed before a test makes meshes or render textures, so that their GPU resources
        // come from this device.
        previousDevice = SetGfxDevice(&device);
        previousRuntime = GetMaterialShaderRuntime();
        SetMaterialShaderRuntime(&kFakeRuntime);
        // Built with placement new in labelled memory, so it must end through Release() in
        // TearDown and not through delete.
        s_Defaults = new (AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, 16)) ShaderPropertySheet(kMemShader);
        s_Applied.clear();
        // Messages that are logged once are remembered beyond a single test. Without this reset, a
        // test expecting a count of 1 could find 0 because an earlier test had already used the
        // message up.
        ClearLogMessageOnceSet();
        buffer = RenderingCommandBuffer::Create(kMemDefault, "TestBuffer");
        device.recording = true;
    }
    void TearDown() override
    {
        // Whatever the test made is destroyed while the test device and runtime are still
        // installed, since the GPU resources belong to that device. Restoring the previous device
        // first would send their destruction to the wrong one.
        buffer->Release();
        queue.Cleanup(false);
        // Game objects go before the made list, so a mesh filter is gone before the mesh it
        // shares.
        for (GameObject* go : objects)
            DestroyRendererObject(go);
        for (Object* object : made)
            DestroySingleObject(object);
        SetMaterialShaderRuntime(previousRuntime);
        // Released only after the runtime has been replaced, because FakeDefaults hands this sheet
        // out until then.
        s_Defaults->Release();
        // The keys are instance IDs of shaders that have just been destroyed, so the entries must
        // not carry over to another test.
        s_PassCounts.clear();
        SetGfxDevice(previousDevice);
        GetGraphicsCaps() = savedCaps;
    }

    // A material whose shader has the given number of passes, entered in the
    // buffer's material list; answers its index there.
    int32_t AddMaterial(int32_t passes, const char* name = "TestMaterial")
    {
        Shader* shader = CreateObjectOfType<Shader>(kMemShader);
        shader->SetName("Test/Passes");
        s_PassCounts[shader->GetInstanceID()] = passes;
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName(name);
        // The material is listed before its shader, and TearDown destroys in list order, so the
        // user goes before what it uses.
        made.push_back(material);
        made.push_back(shader);
        buffer->GetMaterials().push_back(material->GetInstanceID());
        return int32_t(buffer->GetMaterials().size() - 1);
    }
    // A mesh with one triangle per sub-mesh (three indices each).
    Mesh* AddMesh(uint32_t subMeshes)
    {
        Mesh* mesh = NewMeshWith({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});
        mesh->SetSubMeshCount(subMeshes, false);
        const uint32_t indices[3] = {0, 1, 2};
        // Each sub-mesh gets the same three indices, so only the position of its range in the
        // index buffer tells one from another.
        for (uint32_t i = 0; i < subMeshes; ++i)
            mesh->SetIndices(indices, 3, i, kMeshTopologyTriangles, 0, 0);
        made.push_back(mesh);
        return mesh;
    }
    // Mesh draws pass 0 as the renderer, and renderer draws pass 0 as the mesh. The material is an
    // index from AddMaterial, not an instance ID, and the answer is the index that payloads carry
    // as their draw entry.
    int32_t AddDrawEntry(InstanceID renderer, InstanceID mesh, int32_t material, uint8_t flags = 0)
    {
        RenderCommandDrawEntry entry;
        entry.renderer = renderer;
        entry.mesh = mesh;
        entry.materialIndex = material;
        entry.flags = flags;
        buffer->GetDrawEntries().push_back(entry);
        return int32_t(buffer->GetDrawEntries().size() - 1);
    }
    // Without a shared list, temporary render textures left over at the end go back to the
    // manager. With one, they stay in the list and the caller has to return them.
    void Run(int32_t queueIndex = kCommandBufferGraphicsQueue, CommandBufferTempRTList* shared = nullptr)
    {
        ExecuteCommandBuffer(*buffer, context, &queue, false, shared, queueIndex, nullptr);
    }
    static int32_t Count(const GfxLogCapture& log, const std::string& text)
    {
        // Compares whole messages, so a text that differs by one character counts as 0.
        return int32_t(std::count(log.messages.begin(), log.messages.end(), text));
    }
    std::vector<std::string> DeviceNames() const { return device.Names(); }

    CommandDevice device;
    GfxDevice* previousDevice = nullptr;
    const MaterialShaderRuntime* previousRuntime = nullptr;
    GraphicsCaps savedCaps;
    // Lives as long as the test, not one Run, so globals set by one execution remain for the
    // assertions and for the next execution.
    GlobalShaderState context;
    RenderNodeQueue queue{kMemTempAlloc};
    // Holds the one reference from Create, which TearDown drops, so a test must not release it
    // itself.
    RenderingCommandBuffer* buffer = nullptr;
    std::vector<Object*> made;
    std::vector<GameObject*> objects;
};

TEST(CommandStreamLayout, PayloadLengthsFollowTheEncoding)
{
    struct Case
    {
        int32_t kind;
        uint32_t length, alignment;
    };
    // Lengths cover the fields without tail padding and need not be multiples of the alignment. A
    // custom texture update written at offset 0 has its kind in bytes 0 to 3 and its 17-byte
    // payload in 8 to 24, and the next kind starts at 28.
    const Case cases[] = {
        {kRenderCommandDrawRenderer, 12, 4},
        {kRenderCommandDrawMesh, 80, 4},
        {kRenderCommandDrawProcedural, 88, 4},
        {kRenderCommandCopyCounterValue, 20, 8},
        {kRenderCommandSetRenderTarget, 28, 4},
        {kRenderCommandSetRenderTargetMulti, 144, 4},
        {kRenderCommandSetRandomWriteTargetBuffer, 16, 8},
        {kRenderCommandClearRandomWriteTargets, 0, 4},
        {kRenderCommandCopyTexture, 68, 4},
        {kRenderCommandBlit, 48, 4},
        {kRenderCommandGetTemporaryRT, 56, 4},
        {kRenderCommandSetViewProjectionMatrices, 132, 4},
        {kRenderCommandIssuePluginEvent, 12, 8},
        {kRenderCommandIssuePluginEventAndData, 24, 8},
        {kRenderCommandIssuePluginCustomBlit, 44, 8},
        {kRenderCommandIssuePluginCustomTextureUpdate, 17, 8},
        {kRenderCommandSetInvertCulling, 1, 4},
        {kRenderCommandRequestTextureReadback, 48, 8},
    };
    for (const Case& c : cases)
    {
        uint32_t length = 0, alignment = 0;
        ASSERT_TRUE(GetRenderCommandPayloadLayout(c.kind, length, alignment)) << c.kind;
        EXPECT_EQ(length, c.length) << c.kind;
        EXPECT_EQ(alignment, c.alignment) << c.kind;
    }
    // Tries the first value past the kinds, 50, and the first below them, -1. Both must be
    // refused, since a kind read from a stream can be any 32-bit value.
    uint32_t length = 0, alignment = 0;
    EXPECT_FALSE(GetRenderCommandPayloadLayout(kRenderCommandCount, length, alignment));
    EXPECT_FALSE(GetRenderCommandPayloadLayout(-1, length, alignment));
}

TEST_F(CommandBufferTest, AnEmptyStreamCallsNothing)
{
    // Saving and restoring state around an execution must not reach the device either when nothing
    // was recorded.
    Run();
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(CommandBufferTest, DrawMeshDrawsEveryPassOrReportsAnInvalidPassOnce)
{
    const int32_t material = AddMaterial(3);
    const int32_t entry = AddDrawEntry(0, AddMesh(1)->GetInstanceID(), material);
    CommandStreamWriter writer(*buffer);
    RCDrawMesh draw{};
    draw.matrix = Matrix4x4f::identity;
    draw.material = material;
    // Pass -1 asks for each pass of the material, here 0, 1 and 2, and sheet -1 means that no
    // property sheet goes with the draw.
    draw.pass = -1;
    draw.sheet = -1;
    draw.drawEntry = entry;
    writer.Write(kRenderCommandDrawMesh, draw);
    // With three passes the last valid index is 2, so 3 is the first one out of range.
    draw.pass = 3;
    writer.Write(kRenderCommandDrawMesh, draw);
    GfxLogCapture log;
    Run();
    EXPECT_EQ(s_Applied, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(device.draws.size(), 3u);
    // s_Applied is checked before this second run because it is not cleared between runs. The run
    // adds three draws, 3 + 3 = 6, while the message stays at one.
    Run();
    EXPECT_EQ(device.draws.size(), 6u) << "the pass out of range draws nothing";
    EXPECT_EQ(Count(log, "RenderingCommandBuffer: invalid pass index 3 in DrawMesh"), 1);
}

TEST_F(CommandBufferTest, DrawRendererBeyondTheSubMeshesDrawsTheLast)
{
    Mesh* mesh = AddMesh(2);
    GameObject* go = MakeRendererObject("Drawn", {MeshFilter::GetTypeStatic(), MeshRenderer::GetTypeStatic()});
    objects.push_back(go);
    Get<MeshFilter>(go)->SetSharedMesh(mesh);
    const int32_t material = AddMaterial(1);
    const int32_t entry = AddDrawEntry(Get<MeshRenderer>(go)->GetInstanceID(), 0, material);
    CommandStreamWriter writer(*buffer);
    // The mesh has sub-meshes 0 and 1, so 7 is taken as 1, the last, instead of being dropped.
    for (int16_t subMesh : {int16_t(0), int16_t(7)})
        writer.Write(kRenderCommandDrawRenderer, RCDrawRenderer{material, subMesh, 0, entry});
    Run();
    const auto& subs = mesh->GetGeometry().subMeshes;
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].firstIndexByte, subs[0].firstByte);
    EXPECT_EQ(device.draws[1].firstIndexByte, subs[1].firstByte);
    // Gives the two checks above their meaning: with equal offsets they would pass whichever
    // sub-mesh was drawn.
    EXPECT_NE(subs[0].firstByte, subs[1].firstByte);
}

TEST_F(CommandBufferTest, InstancedEntryOfAMaterialWithoutInstancingIsReportedAndSkipped)
{
    const int32_t material = AddMaterial(1, "Plain");
    // The flag marks the entry as an instanced draw, while AddMaterial leaves instancing off in
    // the material. That mismatch is what gets reported.
    const int32_t entry = AddDrawEntry(0, AddMesh(1)->GetInstanceID(), material, kRenderCommandDrawInstanced);
    CommandStreamWriter writer(*buffer);
    writer.Write(kRenderCommandDrawMeshInstanced, RCDrawMeshInstanced{material, 0, -1, -1, entry});
    GfxLogCapture log;
    Run();
    EXPECT_TRUE(s_Applied.empty());
    EXPECT_EQ(Count(log, "CommandBuffer: material 'Plain' cannot be used with DrawMeshInstanced because it doesn't enable "
                         "instancing."),
              1);
}

TEST_F(CommandBufferTest, BuiltinCameraTargetWithoutATextureIsTheBackBuffer)
{
    CommandStreamWriter writer(*buffer);
    RCSetRenderTarget target{};
    // The -1 fields leave the built-in type as the only thing that names a target.
    target.target = RenderCommandTableRef{-1, kBuiltinTargetCameraTarget, -1};
    target.face = -1;
    writer.Write(kRenderCommandSetRenderTarget, target);
    // No depth texture exists in this context, so the second command yields a message instead of a
    // binding. The message carries the type's value, 3, and the buffer name given in SetUp.
    target.target.builtinType = kBuiltinTargetDepth;
    writer.Write(kRenderCommandSetRenderTarget, target);
    GfxLogCapture log;
    Run();
    ASSERT_FALSE(device.setups.empty());
    EXPECT_EQ(device.setups[0].color[0], device.GetBackBufferColorSurface());
    EXPECT_EQ(Count(log, "CommandBuffer: built-in render texture type 3 not found while executing TestBuffer (SetRenderTarget)"),
              1);
}

class TemporaryTest : public CommandBufferTest
{
protected:
    void WriteGet(CommandStreamWriter& writer, int32_t name)
    {
        RCGetTemporaryRT get{};
        get.nameID = name;
        const RenderTextureDesc desc;
        // The bytes of a default descriptor go into the payload's array, and then the first two
        // elements become 16. The array must hold at least sizeof(RenderTextureDesc) bytes, or the
        // copy writes past it.
        std::memcpy(get.desc, &desc, sizeof(desc));
        get.desc[0] = get.desc[1] = 16;
        writer.Write(kRenderCommandGetTemporaryRT, get);
    }
};

TEST_F(TemporaryTest, ReleasingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    const int32_t a = GetPropertyNameId("_TempA"), b = GetPropertyNameId("_TempB"), c = GetPropertyNameId("_TempC");
    CommandStreamWriter writer(*buffer);
    for (int32_t name : {a, b, c})
        WriteGet(writer, name);
    writer.Write(kRenderCommandReleaseTemporaryRT, RCNameOnly{a});
    CommandBufferTempRTList shared(kMemTempAlloc);
    Run(kCommandBufferGraphicsQueue, &shared);
    ASSERT_EQ(shared.size(), 2u);
    // The last entry fills the gap and nothing is shifted: {a, b, c} without a becomes {c, b}.
    // Code that uses the list must not rely on the order of requests.
    EXPECT_EQ(shared[0].nameID, c);
    EXPECT_EQ(shared[1].nameID, b);
    EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), 2u) << "a shared list stays with the caller";
    // The test is the caller here and returns both textures itself. Left lent, they would upset a
    // later test that expects a lent count of 0.
    for (const CommandBufferTempRT& pair : shared)
        GetRenderBufferManager().textures.ReleaseTempBuffer(pair.texture);
}

TEST_F(TemporaryTest, AnUnreleasedTemporaryGoesBackAfterTheExecution)
{
    const int32_t name = GetPropertyNameId("_Kept");
    CommandStreamWriter writer(*buffer);
    WriteGet(writer, name);
    RCSetRenderTarget target{};
    // With no built-in type, the target is found by its name among the temporaries the stream has
    // requested.
    target.target = RenderCommandTableRef{-1, kBuiltinTargetNone, name};
    target.face = -1;
    writer.Write(kRenderCommandSetRenderTarget, target);
    Run();
    EXPECT_EQ(GetRenderBufferManager().textures.GetLentCount(), 0u);
    ASSERT_GE(device.setups.size(), 2u) << "bound, then the saved targets back";
    EXPECT_NE(device.setups[0].color[0], device.GetBackBufferColorSurface());
    // The name also became a global texture property, and that entry is still there after the
    // texture has gone back.
    EXPECT_EQ(context.properties.FindPropertyOfType(name, kShaderPropTexture) >= 0, true);
}

TEST_F(CommandBufferTest, UnknownKindOrCutPayloadStopsOnceAndRestoresTheSavedState)
{
    struct Case
    {
        const char* what;
        bool cut;
    };
    for (const Case& c : {Case{"kind 50", false}, Case{"payload past the end", true}})
    {
        // Both cases share one buffer and one device, so the stream, the logged-once set and the
        // recorded calls start afresh for each.
        buffer->Clear();
        ClearLogMessageOnceSet();
        device.calls.clear();
        // Gives the device known values before the run. The stream changes them to 4 and 8, so
        // finding 0.25 and 0.5 afterwards proves that they were restored even though the stream
        // stopped early.
        device.SetGlobalDepthBias(0.25f, 0.5f);
        CommandStreamWriter writer(*buffer);
        writer.Write(kRenderCommandSetGlobalDepthBias, RCSetGlobalDepthBias{4.0f, 8.0f});
        const RCSetGlobalFloat after{GetPropertyNameId("_After"), 1.0f};
        // The cut stream ends one byte before the payload does, so the kind is valid but its data
        // is incomplete. The other stream puts an invalid kind before a complete command, which
        // must not run either: execution stops there and does not skip ahead.
        if (c.cut)
            writer.WriteRaw(kRenderCommandSetGlobalFloat, &after, sizeof(after) - 1);
        else
        {
            writer.WriteRaw(kRenderCommandCount);
            writer.Write(kRenderCommandSetGlobalFloat, after);
        }
        GfxLogCapture log;
        Run();
        Run();
        // The cut case names kind 25, the command that could not be read, and the other names 50.
        // Both give 35 as the previous command, because the depth bias command before them ran.
        const std::string message = c.cut ? "Unknown RenderingCommandBuffer command: 25 (previous command: 35) in TestBuffer"
                                          : "Unknown RenderingCommandBuffer command: 50 (previous command: 35) in TestBuffer";
        EXPECT_EQ(Count(log, message), 1) << c.what;
        float bias = 0, slope = 0;
        device.GetGlobalDepthBias(bias, slope);
        EXPECT_EQ(bias, 0.25f) << c.what;
        EXPECT_EQ(slope, 0.5f) << c.what;
        EXPECT_LT(context.properties.FindPropertyOfType(GetPropertyNameId("_After"), kShaderPropFloat), 0) << c.what;
    }
}

TEST_F(CommandBufferTest, OffTheGraphicsQueueEveryNonAsyncCommandIsReported)
{
    CommandStreamWriter writer(*buffer);
    writer.Write(kRenderCommandSetGlobalFloat, RCSetGlobalFloat{GetPropertyNameId("_A"), 1.0f});
    writer.WriteRaw(kRenderCommandClearRandomWriteTargets);
    writer.Write(kRenderCommandIssuePluginEvent, RCIssuePluginEvent{nullptr, 1});
    GfxLogCapture log;
    // Queue 2 stands for any queue other than kCommandBufferGraphicsQueue, which is 3.
    Run(2);
    const char* kFormat = "Command buffer TestBuffer contains at least one command (command type: %d) that is not suitable to be "
                          "executed in async compute: (previous command: %d)";
    char first[256], second[256];
    // Before the first command the previous type is kRenderCommandCount, hence 50. The second
    // message names 25, so a reported command still counts as the previous one.
    std::snprintf(first, sizeof(first), kFormat, 25, 50);
    std::snprintf(second, sizeof(second), kFormat, 15, 25);
    EXPECT_EQ(Count(log, first), 1);
    EXPECT_EQ(Count(log, second), 1);
    EXPECT_EQ(log.messages.size(), 2u) << "plug-in events are async";
}

TEST_F(CommandBufferTest, GlobalValuesGoToTheSheetOrTheDeviceBuiltinTables)
{
    // The top bits of an id choose the destination: 0x40000000 | 5 is entry 5 of the device's
    // vector table and 0x80000000 | 4 is entry 4 of its matrix table. An ordinary property id goes
    // to the global property sheet.
    const int32_t builtinVector = int32_t(0x40000000u | 5u), builtinMatrix = int32_t(0x80000000u | 4u);
    const int32_t ordinary = GetPropertyNameId("_Tint");
    Matrix4x4f scaled = Matrix4x4f::identity;
    scaled.Get(0, 0) = 2.0f;
    CommandStreamWriter writer(*buffer);
    writer.Write(kRenderCommandSetGlobalVector, RCSetGlobalVector{builtinVector, Vector4f(1, 2, 3, 4)});
    writer.Write(kRenderCommandSetGlobalVector, RCSetGlobalVector{ordinary, Vector4f(5, 6, 7, 8)});
    writer.Write(kRenderCommandSetGlobalMatrix, RCSetGlobalMatrix{builtinMatrix, scaled});
    writer.Write(kRenderCommandSetShaderKeyword, RCSetShaderKeyword{12, 1, {}});
    writer.Write(kRenderCommandSetShaderKeyword, RCSetShaderKeyword{3, 0, {}});
    writer.Write(kRenderCommandSetShaderKeyword, RCSetShaderKeyword{256, 1, {}});
    // Switched on before the run, so that the command disabling keyword 3 has something to change.
    context.keywords.Enable(3);
    Run();
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(values.vectors[5].z, 3.0f);
    EXPECT_EQ(values.matrices[4].Get(0, 0), 2.0f);
    const int32_t index = context.properties.FindVectorIndex(ordinary);
    ASSERT_GE(index, 0);
    EXPECT_EQ(context.properties.GetVector(index).w, 8.0f);
    // A built-in id must reach the device table only, without a second copy in the sheet.
    EXPECT_LT(context.properties.FindVectorIndex(builtinVector), 0);
    EXPECT_TRUE(context.keywords.IsEnabled(12));
    EXPECT_FALSE(context.keywords.IsEnabled(3));
}

// The callback receives nothing but an int32_t, so a global is its way to report that it ran.
int s_PluginCalls = 0;
void CountPluginEvent(int32_t) { ++s_PluginCalls; }

TEST_F(CommandBufferTest, NativeCallbacksRunOnlyWhenTheBufferHoldsThem)
{
    s_PluginCalls = 0;
    CommandStreamWriter writer(*buffer);
    writer.Write(kRenderCommandIssuePluginEvent, RCIssuePluginEvent{reinterpret_cast<void*>(&CountPluginEvent), 7});
    Run();
    EXPECT_EQ(s_PluginCalls, 0) << "an address the buffer never took is not called";
    // The stream stays as it was; only the list of held callbacks changes between the two runs.
    buffer->AddNativeCallback(reinterpret_cast<const void*>(&CountPluginEvent));
    Run();
    EXPECT_EQ(s_PluginCalls, 1);
}

// A buffer off the graphics queue takes a fence from the pool before it runs;
// on this system's devices it passes at the pool's next processing. Fences
// the stream names stay referenced by the buffer, and by a copy of it, until
// each is cleared.
TEST_F(CommandBufferTest, ABufferOffTheGraphicsQueueIsFencedAndHoldsItsFencesUntilCleared)
{
    GPUFencePool* pool = GetGPUFencePool();
    ASSERT_NE(pool, nullptr) << "made with the rendering module";
    // Fences left pending by earlier tests are worked off first, so that the free count below is a
    // steady base for the comparisons.
    pool->ProcessPending();
    pool->ProcessPending();
    const uint32_t free = pool->CountFree();
    RenderEventCommandBuffers lists(kLightEventCount);
    lists.AddBuffer(0, buffer, -1);
    lists.Execute(0, -1, context, &queue);
    EXPECT_EQ(pool->CountFree(), free) << "the graphics queue waits on nothing";
    buffer->SetQueue(0);
    // The stream is empty, yet one fence is taken: the queue decides this, not the commands.
    lists.Execute(0, -1, context, &queue);
    EXPECT_EQ(pool->CountFree(), free - 1);
    pool->ProcessPending();
    EXPECT_EQ(pool->CountFree(), free) << "the fence passed and is free again";

    GPUFence* fence = pool->Acquire();
    buffer->AddGPUFence(fence);
    // Adding the same fence again takes no second reference, so the count is 1 for the pool plus 1
    // for the buffer.
    buffer->AddGPUFence(fence);
    EXPECT_EQ(fence->referenceCount.load(), 2) << "the pool's and the buffer's, once";
    // The copy takes its own reference, 2 + 1 = 3. Processing then drops the pool's, and clearing
    // the buffer and releasing the copy drop the last two.
    RenderingCommandBuffer* copy = RenderingCommandBuffer::Duplicate(*buffer, kMemDefault);
    EXPECT_EQ(fence->referenceCount.load(), 3);
    pool->ProcessPending();
    EXPECT_EQ(fence->referenceCount.load(), 2) << "passed, still held by both buffers";
    buffer->Clear();
    copy->Release();
    EXPECT_EQ(pool->CountFree(), free) << "the last holder gave it back";
}

TEST_F(CommandBufferTest, EventListsRunByMaskAndCopiesKeepEachBufferReferencedOnce)
{
    RenderEventCommandBuffers lists(kLightEventCount);
    CommandStreamWriter(*buffer).Write(kRenderCommandSetGlobalFloat, RCSetGlobalFloat{GetPropertyNameId("_Light"), 2.0f});
    lists.AddBuffer(3, buffer, 0x2);
    EXPECT_EQ(buffer->GetRefCount(), 2);
    // Mask 0x1 shares no bit with the buffer's 0x2, so the buffer is passed over. The mask -1
    // below has all bits set and matches.
    lists.Execute(3, 0x1, context, &queue);
    EXPECT_LT(context.properties.FindPropertyOfType(GetPropertyNameId("_Light"), kShaderPropFloat), 0);
    lists.Execute(3, -1, context, &queue);
    EXPECT_GE(context.properties.FindPropertyOfType(GetPropertyNameId("_Light"), kShaderPropFloat), 0);
    {
        // Copying changes the source: the new list takes over the original buffer, and the old
        // list is left with a duplicate of it. Code that keeps a buffer pointer therefore finds it
        // in the copy, not in the list it was added to.
        RenderEventCommandBuffers copy(lists);
        EXPECT_EQ(copy.GetBuffers(3)[0], buffer);
        ASSERT_EQ(lists.GetBuffers(3).size(), 1u);
        EXPECT_NE(lists.GetBuffers(3)[0], buffer);
        EXPECT_EQ(lists.GetBuffers(3)[0]->GetStream().size(), buffer->GetStream().size());
        EXPECT_EQ(copy.GetMasks(3)[0], 0x2);
        EXPECT_EQ(lists.CountAll() + copy.CountAll(), 2);
        // The fixture and the copy hold the original, so the count is still 2. It falls to 1 when
        // the copy goes, since the old list holds only its duplicate.
        EXPECT_EQ(buffer->GetRefCount(), 2);
    }
    EXPECT_EQ(buffer->GetRefCount(), 1);
}

}
