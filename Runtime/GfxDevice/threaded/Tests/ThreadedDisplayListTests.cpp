/*
 * Records display lists on a GfxDeviceClient and checks what the real device receives when they
 * are called, with patch entries replacing recorded bytes by values from a property sheet.
 * RecordWithPatches aims its entries at the bindings of one SetTextures call, so a patched value
 * shows up as a texture unit in the device's argument text. After MakeUnstarted the calls wait in
 * the ring, where their bytes and references can be checked before RunWorker replays them; in the
 * non-threaded mode a call has reached the device when it returns. Further tests send a whole
 * prepared shader pass through the same path and cover recordings that EndRecording refuses to
 * keep.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace ThreadedDisplayListTestsFile
{
// Property ids for the sheets built here. kMissing is not set on any sheet, so an entry that names
// it has to fall back to the default.
constexpr int32_t kMatrices = 1001;
constexpr int32_t kScale = 1002;
constexpr int32_t kMissing = 1003;

// Lists recorded on a threaded client whose render thread the test runs.
class ThreadedDisplayListTest : public ThreadedClientFixture
{
protected:
    // Records a SetTextures of 32 bindings, whose 256 bytes are the patch
    // area, with the given entries pointing into it.
    GfxDisplayList* RecordWithPatches(std::vector<std::pair<GfxPatchKind, GfxPatchEntry>> entries)
    {
        GfxDeviceClient& client = Client();
        client.BeginRecording();
        // Read before SetTextures is recorded, so it is the position where that command begins in
        // the recording's own queue.
        const uint32_t start = client.GetCurrentQueue()->GetCurrentSize();
        std::vector<GfxTextureBinding> bindings(32);
        for (int i = 0; i < 32; ++i)
            bindings[i].unit = i;
        client.SetTextures(0, 32, bindings.data());
        // The bindings' bytes begin 12 bytes into the command. With start at 0 the patch area
        // covers bytes 12 to 267.
        m_PatchArea = start + 12;
        // Callers give targets relative to the patch area, and the entries come in by value so
        // that they can be moved to stream positions here. This has to happen before EndRecording,
        // which turns the context's patch info into the list.
        for (auto& [kind, entry] : entries)
        {
            entry.target += m_PatchArea;
            client.GetCurrentContext().patchInfo.Add(kind, entry);
        }
        GfxDisplayList* list = nullptr;
        // On a threaded client, ending the recording also queues one call of the list, here
        // without a sheet. The caller gets a reference of its own and has to release it.
        EXPECT_TRUE(client.EndRecording(&list, nullptr));
        return list;
    }
    // The bytes written into the ring since the given position.
    std::vector<uint8_t> RingBytes(uint32_t from, uint32_t to)
    {
        // Positions index the ring's memory directly, with no wrapping, so the range must lie in
        // one piece. The bytes are copied and stay valid for the comparison.
        const uint8_t* base = Client().GetWorker().GetMainStream()->GetReadDataPointer();
        return std::vector<uint8_t>(base + from, base + to);
    }
    // The units SetTextures received in the n-th call, from the recording.
    std::string SetTexturesArguments(size_t n)
    {
        // The name is tested first, so seen advances on SetTextures calls alone and n counts from
        // 0 among them. With too few such calls the result is empty and the caller's search fails.
        size_t seen = 0;
        for (const RecordingGfxDevice::Call& call : Real().calls)
            if (std::string(call.name) == "SetTextures" && seen++ == n)
                return call.arguments;
        return "";
    }

    // Where the bindings of the latest RecordWithPatches begin in its queue; each recording sets
    // it anew.
    uint32_t m_PatchArea = 0;
};

// Builds an entry in the order target, source, available count, wanted count. The target is an
// offset into the patch area until RecordWithPatches adds the area's position.
GfxPatchEntry Entry(uint64_t target, uint64_t source, uint16_t available, uint16_t wanted)
{
    GfxPatchEntry entry;
    entry.target = target;
    entry.source = source;
    entry.availableCount = available;
    entry.wantedCount = wanted;
    return entry;
}

// Without patches a call costs the ring a command id and the list's pointer, and no block of
// values follows.
TEST_F(ThreadedDisplayListTest, AListWithoutPatchesIsCalledAsItsIdAndPointer)
{
    MakeUnstarted();
    GfxDisplayList* list = RecordWithPatches({});
    const uint32_t before = Written();
    list->Call(nullptr);
    // The 4-byte id is followed by padding up to the pointer's 8-byte alignment. With before at 16
    // the id ends at 20, the pointer lies at 24 and the writer stops at 32.
    const uint32_t pointerAt = (before + 4 + 7) & ~7u;
    EXPECT_EQ(Written(), pointerAt + 8);
    uint32_t id;
    std::memcpy(&id, RingBytes(before, before + 4).data(), 4);
    EXPECT_EQ(id, (uint32_t)kGfxCmdCallDisplayList);
    // The owner lets go while the call still waits in the ring; the call's own reference keeps the
    // list alive until RunWorker has replayed it.
    list->Release();
    RunWorker();
    // One SetTextures comes from the call queued by EndRecording, the other from the explicit
    // Call.
    EXPECT_EQ(Names(), (std::vector<std::string>{"SetTextures", "SetTextures"}));
}

// Each case asks for values that the sheet holds in part or not at all, and compares the block the
// call writes into the ring byte for byte.
TEST_F(ThreadedDisplayListTest, MissingValuesArePaddedWithTheirDefaults)
{
    MakeUnstarted();
    ShaderPropertySheet sheet;
    float matrices[32];
    for (int i = 0; i < 32; ++i)
        matrices[i] = (float)(i + 1);
    // Two matrices of 16 floats, numbered 1 to 32 so that every float differs from the identity
    // padding or from its neighbours by position.
    sheet.SetArrayProperty(kMatrices, kShaderPropMatrix, matrices, 2);
    Matrix4x4f identity;
    identity.SetIdentity();

    struct Case
    {
        const char* what;
        GfxPatchKind kind;
        GfxPatchEntry entry;
        std::vector<uint8_t> expected;
    };
    // Four matrices of 64 bytes: the 128 bytes the sheet holds, then an identity at 128 and
    // another at 192.
    std::vector<uint8_t> twoAndTwo(256);
    std::memcpy(twoAndTwo.data(), matrices, 128);
    std::memcpy(twoAndTwo.data() + 128, &identity, 64);
    std::memcpy(twoAndTwo.data() + 192, &identity, 64);
    // The other defaults are zeros: 3 floats make 12 bytes, 2 vectors of 4 floats make 32, and a
    // texture takes a block of 16.
    const Case cases[] = {
        {"4 matrices wanted, 2 held", kGfxPatchMatrix, Entry(0, GfxPatchSourceProperty(kMatrices), 0, 4), twoAndTwo},
        {"a missing scalar property", kGfxPatchScalar, Entry(0, GfxPatchSourceProperty(kMissing), 0, 3), std::vector<uint8_t>(12)},
        {"a missing vector property", kGfxPatchVector, Entry(0, GfxPatchSourceProperty(kMissing), 0, 2), std::vector<uint8_t>(32)},
        {"an unresolved texture", kGfxPatchTexture, Entry(0, GfxPatchSourceProperty(kMissing), 0, 0), std::vector<uint8_t>(16)},
    };
    for (const Case& c : cases)
    {
        GfxDisplayList* list = RecordWithPatches({{c.kind, c.entry}});
        // Taken after the recording has ended, so the call queued by EndRecording lies before this
        // position and is not measured.
        const uint32_t before = Written();
        list->Call(&sheet);
        // The block of values follows the id and the aligned pointer. With before at 0 the pointer
        // lies at 8 and the block at 16, so the matrix case ends at 272.
        const uint32_t blockAt = ((before + 4 + 7) & ~7u) + 8;
        EXPECT_EQ(Written(), blockAt + (uint32_t)c.expected.size()) << c.what;
        EXPECT_EQ(RingBytes(blockAt, blockAt + (uint32_t)c.expected.size()), c.expected) << c.what;
        list->Release();
        // Drains the ring before the next case. The bytes are compared first, while the commands
        // still wait unread.
        RunWorker();
    }
}

// Each call carries its values in the ring, so a second call made before the first is replayed
// does not overwrite them.
TEST_F(ThreadedDisplayListTest, TwoCallsInFlightReplayWithTheirOwnValuesAfterTheOwnerLetGo)
{
    MakeUnstarted();
    // The patched scalar covers the first 4 bytes of the first binding, which are its unit; the
    // float's bits then show as an integer in the SetTextures text.
    GfxDisplayList* list = RecordWithPatches({{kGfxPatchScalar, Entry(0, GfxPatchSourceProperty(kScale), 0, 1)}});
    ShaderPropertySheet first, second;
    first.SetFloat(kScale, 0, 5.0f);
    second.SetFloat(kScale, 0, 9.0f);
    list->Call(&first);
    list->Call(&second);
    EXPECT_EQ(list->GetRefCount(), 4) << "the owner's and one per call in the ring, the end of the recording's included";
    list->Release();
    // Nothing of the list has been replayed yet, so from here the n-th recorded SetTextures is the
    // n-th call of the list.
    Real().calls.clear();
    RunWorker();
    // Gives the text a binding gets when a float's bits land in its unit: 5.0f becomes "
    // 1084227584:0" and 9.0f becomes " 1091567616:0".
    auto unitOf = [](float value) {
        int32_t bits;
        std::memcpy(&bits, &value, 4);
        return " " + std::to_string(bits) + ":0";
    };
    // The list's end-of-recording call ran first, without a sheet.
    EXPECT_NE(SetTexturesArguments(0).find("  0:0 1:0"), std::string::npos) << SetTexturesArguments(0);
    // The untouched second binding has to follow directly, which shows that the patch changed the
    // first unit and nothing behind it.
    EXPECT_NE(SetTexturesArguments(1).find(unitOf(5.0f) + " 1:0"), std::string::npos) << SetTexturesArguments(1);
    EXPECT_NE(SetTexturesArguments(2).find(unitOf(9.0f) + " 1:0"), std::string::npos) << SetTexturesArguments(2);
}

// No ring lies between the list and the device here, so the patched value can be checked as soon
// as Call returns, without RunWorker.
TEST_F(ThreadedDisplayListTest, ADirectCallPatchesTheListsOwnBytes)
{
    Make(kGfxThreadingModeNonThreaded);
    GfxDisplayList* list = RecordWithPatches({{kGfxPatchScalar, Entry(0, GfxPatchSourceProperty(kScale), 0, 1)}});
    ShaderPropertySheet sheet;
    sheet.SetFloat(kScale, 0, 2.0f);
    // Drops what the recording itself sent to the device, so that the one SetTextures left is the
    // one made by Call.
    Real().calls.clear();
    list->Call(&sheet);
    int32_t bits;
    const float two = 2.0f;
    std::memcpy(&bits, &two, 4);
    ASSERT_EQ(Names(), (std::vector<std::string>{"SetTextures"}));
    EXPECT_NE(Real().calls[0].arguments.find(" " + std::to_string(bits) + ":0"), std::string::npos);
    list->Release();
}

// Through the parameter writer: a pass applied while a list records notes
// where the values from outside the material lie, and every call of the list
// brings them from its own sheet and the built-ins of that moment. The
// material's values stay as recorded.
TEST_F(ThreadedDisplayListTest, ThePreparedValuesOfARecordedPassArePatchedAtEachCall)
{
    EnsureShaderVocabulary();
    const char* builtinName = GetBuiltinVectorParamName(3);
    GpuProgramParameters layout;
    // The parameters cover every origin a value can have in this test: the sheet, nowhere
    // (_ListTestMissing), the material (_ListTestOwn) and the built-ins.
    layout.AddVectorParameter("_ListTestScale", 0, 0, 0, 1, -1, -1);
    layout.AddVectorParameter("_ListTestMissing", 0, 3, 0, 1, -1, -1);
    layout.AddVectorParameter("_ListTestOwn", 0, 0, 0, 4, -1, -1);
    layout.AddVectorParameter(builtinName, 0, 0, 0, 4, -1, -1);
    // Four matrices are wanted while the sheets below hold two, so each replay also has to pad
    // this array.
    layout.AddMatrixParameter("_ListTestBones", 0, 4, 0, 4, 4, -1, -1);
    layout.AddTextureParameter("_ListTestTex", 3, 5, 1, 0);
    layout.AddBufferParameter("_ListTestBuffer", 2, 0, 0);
    FinishGpuProgramParameters(layout);
    const int32_t scale = GetPropertyNameId("_ListTestScale");
    const int32_t own = GetPropertyNameId("_ListTestOwn");
    const int32_t bones = GetPropertyNameId("_ListTestBones");
    const int32_t tex = GetPropertyNameId("_ListTestTex");
    const int32_t buffer = GetPropertyNameId("_ListTestBuffer");

    ShaderPropertySheet material;
    material.SetVector(own, Vector4f(7, 7, 7, 7), 0);
    struct Frame
    {
        ShaderPropertySheet sheet;
        Vector4f builtin;
    };
    // Derives all of a frame's values from one number, so that two frames differ everywhere. A
    // base of 2 gives scale 2, matrix floats 2 to 33, texture 42, buffer handle 502 and the
    // built-in (2, -2, 2, 1).
    auto fill = [&](Frame& frame, float base) {
        frame.sheet.SetFloat(scale, 0, base);
        float matrices[32];
        for (int i = 0; i < 32; ++i)
            matrices[i] = base + (float)i;
        frame.sheet.SetArrayProperty(bones, kShaderPropMatrix, matrices, 2);
        frame.sheet.SetTextureWithDimension(tex, 40 + (int32_t)base, 2, 0);
        const int32_t handle = 500 + (int32_t)base;
        const int32_t index = frame.sheet.FindOrAddProperty(buffer, kShaderPropBuffer, 1, 0);
        // The handle is copied straight into the sheet's value data, at the offset held by the
        // descriptor of the property just added.
        std::memcpy(frame.sheet.GetValueData() + ShaderPropertySheet::DescOffset(frame.sheet.GetDescriptor(index)), &handle, 4);
        frame.builtin = Vector4f(base, -base, base, 1);
    };
    Frame recorded, first, second;
    fill(recorded, 1);
    fill(first, 2);
    fill(second, 3);

    static GpuProgram vertex;
    // Only index 1 has a program and a layout, so the device adds a single "stage 1" digest per
    // call.
    GpuProgram* programs[6] = {nullptr, &vertex};
    const void* layouts[6] = {nullptr, &layout};
    // What a pass application hands the device, with the places of the
    // values not from the material noted.
    auto apply = [&](const ShaderPropertySheet& sheet, const Vector4f& builtin) {
        // The lookup reads the built-ins from the client, so they are stored there before the
        // values are prepared. A client must exist whenever this runs.
        Client().GetBuiltinParamValues().vectors[3] = builtin;
        auto data = std::make_unique<ShaderParamData>();
        GpuProgramValueLookup lookup;
        lookup.builtins = &Client().GetBuiltinParamValues();
        lookup.material = &material;
        lookup.global = &sheet;
        PrepareParameterValues(layout, lookup, data->values[1], &data->patches[1], &data->unresolvedTexture);
        return data;
    };
    // A direct application's values, except that the matrices the sheet
    // lacks are identities in a replay.
    std::string expected[2];
    // The expected digests need a client for its built-in values but no list. This client is
    // destroyed before the replays make their own.
    Make(kGfxThreadingModeNonThreaded);
    for (int i = 0; i < 2; ++i)
    {
        const Frame& frame = i == 0 ? first : second;
        std::unique_ptr<ShaderParamData> data = apply(frame.sheet, frame.builtin);
        Matrix4x4f identity;
        identity.SetIdentity();
        ASSERT_EQ(data->patches[1].lists[2].size(), 1u);
        // The one matrix entry tells where the bones lie in the values. Matrices 2 and 3, at 128
        // and 192 bytes from there, become identities as in a replay.
        const uint32_t at = data->patches[1].lists[2][0].streamOffset;
        for (int m = 2; m < 4; ++m)
            std::memcpy(data->values[1].data() + at + 64 * m, &identity, 64);
        expected[i] = "stage 1 " + ContentRecordingDevice::Digest(data->values[1].data(), data->values[1].size());
    }
    Destroy();
    // If both frames had the same digest, the checks below could not tell whose values a call had
    // used.
    ASSERT_NE(expected[0], expected[1]);

    for (GfxThreadingMode mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreaded})
    {
        SCOPED_TRACE(mode == kGfxThreadingModeThreaded ? "through the ring" : "called directly");
        const bool threaded = mode == kGfxThreadingModeThreaded;
        if (threaded)
            MakeUnstarted();
        else
            Make(mode);
        Client().BeginRecording();
        ASSERT_TRUE(Client().IsRecordingDisplayList());
        // The prepared data is a temporary that dies at the end of this statement, so the
        // recording cannot rely on its pointer later.
        Client().SetShadersOnRenderThread(programs, layouts, apply(recorded.sheet, recorded.builtin).get());
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(Client().EndRecording(&list, &recorded.sheet));
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(Client().IsRecordingDisplayList());
        Real().calls.clear();
        // Set after the recording has ended: the call must pick up these built-ins and not the
        // ones the pass was recorded with.
        Client().GetBuiltinParamValues().vectors[3] = first.builtin;
        list->Call(&first.sheet);
        if (threaded)
        {
            // Both calls are in the ring before the render thread runs either.
            Client().GetBuiltinParamValues().vectors[3] = second.builtin;
            list->Call(&second.sheet);
        }
        list->Release();
        if (threaded)
            RunWorker();
        // Keeps the digest part of each shader call's text, which is directly comparable with the
        // expected strings.
        std::vector<std::string> stages;
        for (const RecordingGfxDevice::Call& call : Real().calls)
            if (std::string(call.name) == "SetShadersOnRenderThread")
                stages.push_back(call.arguments.substr(call.arguments.find("stage 1 ")));
        // Through the ring the end of the recording's own call comes first.
        ASSERT_EQ(stages.size(), threaded ? 3u : 1u);
        // Through the ring the order is recorded, first, second, so the first frame is at index 1;
        // called directly it is the sole entry.
        EXPECT_EQ(stages[threaded ? 1 : 0], expected[0]);
        if (threaded)
        {
            EXPECT_EQ(stages[2], expected[1]);
        }
        Destroy();
    }

    // A texture that nobody holds cannot be patched: the list is not kept.
    Make(kGfxThreadingModeNonThreaded);
    Client().BeginRecording();
    // The lookup has neither a material nor a value in its sheet, so the layout's texture stays
    // unresolved when the values are prepared.
    ShaderPropertySheet empty;
    GpuProgramValueLookup lookup;
    lookup.builtins = &Client().GetBuiltinParamValues();
    lookup.global = &empty;
    ShaderParamData data;
    PrepareParameterValues(layout, lookup, data.values[1], &data.patches[1], &data.unresolvedTexture);
    Client().SetShadersOnRenderThread(programs, layouts, &data);
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(Client().EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
}

// Constant buffers are made and freed by the client's handles, which a replay
// would make again (a leak) or free again: such a recording is not kept, and
// its work is done once.
TEST_F(ThreadedDisplayListTest, AListThatMakesOrFreesComputeObjectsIsNotKept)
{
    Make(kGfxThreadingModeNonThreaded);
    // Counts the device's calls of one name, so that work done twice shows as 2.
    auto count = [this](const char* name) {
        int n = 0;
        for (const std::string& called : Names())
            n += called == name;
        return n;
    };
    const uint32_t sizes[1] = {16};
    // Filled by the create call and handed to the destroy call below, so both recordings deal with
    // the same handle.
    ComputeConstantBuffer* made[1] = {};
    Client().BeginRecording();
    Client().CreateComputeConstantBuffers(1, sizes, made);
    GfxDisplayList* list = nullptr;
    EXPECT_FALSE(Client().EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    // Reached only when the expectations above have failed; the replays would then raise the count
    // checked below.
    if (list != nullptr)
    {
        list->Call(nullptr);
        list->Call(nullptr);
        list->Release();
    }
    EXPECT_EQ(count("CreateComputeConstantBuffers"), 1);

    Client().BeginRecording();
    Client().DestroyComputeConstantBuffers(1, made);
    list = nullptr;
    EXPECT_FALSE(Client().EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    // Not called: a replay would free the handle a second time.
    if (list != nullptr)
        list->Release();
    EXPECT_EQ(count("DestroyComputeConstantBuffers"), 1);

    // Nor is one that frees a compute program: its handle is freed once.
    const uint8_t code[4] = {1, 2, 3, 4};
    // Made outside a recording, so freeing it is the only thing the next recording contains.
    ComputeProgram* program = Client().CreateComputeProgram(code, sizeof(code));
    ASSERT_NE(program, nullptr);
    Client().BeginRecording();
    Client().DestroyComputeProgram(program);
    list = nullptr;
    EXPECT_FALSE(Client().EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    if (list != nullptr)
    {
        list->Call(nullptr);
        list->Release();
    }
}
} // namespace ThreadedDisplayListTestsFile
