#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/ObjectSerialize.h"

namespace ComputeShaderTestsFile
{
    // The same text has to give the same id at each call: tests name a resource in a variant and
    // later look it up through a second call.
    int32_t Id(const char* name)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, name);
        return id;
    }

    // Programs are created unless their code is "fail".
    class ComputeDevice : public RecordingGfxDevice
    {
    public:
        using RecordingGfxDevice::RecordingGfxDevice;
        // The base call comes first so that a refused program is recorded as well. Programs that
        // succeed share one address, so they cannot be told apart by pointer.
        ComputeProgram* CreateComputeProgram(const uint8_t* code, uint32_t size) override
        {
            RecordingGfxDevice::CreateComputeProgram(code, size);
            if (size == 4 && std::memcmp(code, "fail", 4) == 0)
                return nullptr;
            return reinterpret_cast<ComputeProgram*>(&m_Cell);
        }
        // What the last constant-buffer update handed over: for each buffer
        // its bind point and the bytes of its part of the block.
        struct ConstantBufferSeen
        {
            int32_t bindPoint;
            std::vector<uint8_t> bytes;
        };
        void UpdateComputeConstantBuffers(int32_t count, ComputeConstantBuffer* const* buffers, uint32_t bindFlags, const void* data,
                                          const ComputeConstantBufferLayout* layout) override
        {
            // The base class records the call; the copies below let a test look at the bytes after
            // the dispatch has returned.
            RecordingGfxDevice::UpdateComputeConstantBuffers(count, buffers, bindFlags, data, layout);
            lastDirtyMask = bindFlags;
            // Cleared before the early return, so an update without a layout leaves an empty list
            // and not the one from the previous dispatch.
            lastConstantBuffers.clear();
            if (layout == nullptr)
                return;
            const uint8_t* block = static_cast<const uint8_t*>(data);
            // Entry i is the half-open range from its offset to offset plus size, so offsets in
            // the copied bytes are relative to the buffer and not to the whole block.
            for (int32_t i = 0; i < count; ++i)
                lastConstantBuffers.push_back(
                    {layout->bindPoints[i], std::vector<uint8_t>(block + layout->offsets[i], block + layout->offsets[i] + layout->sizes[i])});
        }
        uint32_t lastDirtyMask = 0;
        std::vector<ConstantBufferSeen> lastConstantBuffers;

        size_t Count(const char* name) const
        {
            // Counts over the whole life of the device, so a test that dispatches several times
            // sees running totals.
            size_t n = 0;
            for (const Call& call : calls)
                n += std::strcmp(call.name, name) == 0;
            return n;
        }

    private:
        // Only its address matters, as a non-null program pointer.
        int m_Cell = 0;
    };

    class ComputeShaderTest : public ::testing::Test
    {
    protected:
        // Members are initialized in the order they are declared, not in the order written here.
        // The caps are saved before the body changes them, and the device exists before
        // SetGfxDevice makes it current.
        explicit ComputeShaderTest(GfxDeviceRenderer renderer = kGfxRendererMetal)
            : m_SavedCaps(GetGraphicsCaps()), device(renderer), m_Previous(SetGfxDevice(&device))
        {
            GetGraphicsCaps().hasComputeShader = true;
            // Messages logged once per run would otherwise stay silent if an earlier test had
            // already caused them; DispatchValidation counts one of these.
            ClearLogMessageOnceSet();
        }
        // Shaders go first, while the device they were loaded on is still current; only then are
        // the previous device and caps put back.
        ~ComputeShaderTest() override
        {
            for (ComputeShader* shader : m_Shaders)
                DestroySingleObject(shader);
            SetGfxDevice(m_Previous);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // The variants must be in place before AwakeAfterLoad, which prepares the kernels for the
        // current device. The fixture owns the returned shader, so tests do not destroy it.
        ComputeShader* Make(std::vector<ComputeShaderVariant> variants, const char* name = "Sim")
        {
            ComputeShader* shader = CreateObjectOfType<ComputeShader>(kMemShader);
            shader->SetName(name);
            shader->variants = std::move(variants);
            shader->AwakeAfterLoad(0);
            m_Shaders.push_back(shader);
            return shader;
        }

        // A texDimension of -1 leaves the dimension open: a later test binds a 3D texture to such
        // a resource and the dispatch succeeds.
        static ComputeShaderResource Resource(const char* name, int32_t bindPoint, int32_t texDimension = -1)
        {
            ComputeShaderResource resource;
            resource.name = Id(name);
            resource.bindPoint = bindPoint;
            resource.texDimension = texDimension;
            return resource;
        }
        // The code is stored without its terminating zero, so "fail" arrives at the device as
        // exactly the 4 bytes it compares.
        static ComputeShaderKernel Kernel(const char* name, const char* code = "code")
        {
            ComputeShaderKernel kernel;
            kernel.name = Id(name);
            kernel.code.assign(code, code + std::strlen(code));
            kernel.threadGroupSize[0] = 64;
            kernel.threadGroupSize[1] = kernel.threadGroupSize[2] = 1;
            return kernel;
        }
        // The offset counts from the start of the parameter's own constant buffer. The tests use
        // type 0 for floats, 1 for signed and 5 for unsigned integers.
        static ComputeShaderParam Param(const char* name, int32_t type, int32_t offset, int32_t colCount = 1)
        {
            ComputeShaderParam param;
            param.name = Id(name);
            param.type = type;
            param.offset = offset;
            param.rowCount = 1;
            param.colCount = colCount;
            return param;
        }
        static ComputeShaderVariant Variant(int32_t renderer, int32_t level, std::vector<ComputeShaderKernel> kernels,
                                            std::vector<ComputeShaderCB> buffers = {})
        {
            ComputeShaderVariant variant;
            variant.targetRenderer = renderer;
            variant.targetLevel = level;
            variant.kernels = std::move(kernels);
            variant.constantBuffers = std::move(buffers);
            return variant;
        }

        // The whole message must be equal, so a change of wording or punctuation in a log text
        // fails the test.
        static bool Logged(const GfxLogCapture& log, const std::string& text)
        {
            for (const std::string& message : log.messages)
                if (message == text)
                    return true;
            return false;
        }

        // Keep this before device, and device before m_Previous: the constructor depends on the
        // order of these declarations.
        GraphicsCaps m_SavedCaps;
        ComputeDevice device;
        GfxDevice* m_Previous;
        std::vector<ComputeShader*> m_Shaders;
        // Its property sheet is where a dispatch looks for values and textures that were not set
        // on the shader itself.
        GlobalShaderState context;
    };

    // The same fixture on a GL device, whose variants carry renderer 11, where the default Metal
    // device uses 16.
    class ComputeShaderGLTest : public ComputeShaderTest
    {
    protected:
        ComputeShaderGLTest() : ComputeShaderTest(kGfxRendererOpenGLES3x) {}
    };

    TEST_F(ComputeShaderGLTest, TheCurrentDeviceTakesTheHighestLevelBelowItsOwnWithinTheBand)
    {
        // With a device level of 3, the variant of level 5 is too high, and of levels 1 and 2 the
        // higher one wins.
        GetGraphicsCaps().gles.glesLevel = 3;
        ComputeShader* shader = Make({Variant(11, 1, {Kernel("one")}), Variant(11, 2, {Kernel("two")}), Variant(11, 5, {Kernel("five")}),
                                      Variant(16, 0, {Kernel("metal")})});
        EXPECT_EQ(shader->GetCompatibleVariant(24, 0).targetLevel, 2);
        // Index 0 shows that FindKernel searches the chosen variant: "two" is the only kernel in
        // it.
        EXPECT_EQ(shader->FindKernel(Id("two")), 0);
        // Level 7 is asked for and the stored variant has level 0, yet it is taken.
        EXPECT_EQ(&shader->GetCompatibleVariant(16, 7), &shader->variants[3]) << "other renderers take the first, whatever the level";

        // Given explicitly, only an exact match counts: an empty variant is appended.
        ComputeShaderVariant& appended = shader->GetCompatibleVariant(11, 3);
        // The miss added a fifth, empty variant. Growing the vector can move its elements, so
        // references to variants taken earlier must not be used after such a call.
        EXPECT_TRUE(appended.kernels.empty());
        EXPECT_EQ(shader->variants.size(), 5u);
    }

    TEST_F(ComputeShaderTest, AShaderWithoutAVariantForTheDeviceFindsNoKernel)
    {
        GfxLogCapture log;
        // The only variant is for renderer 11 while the fixture's device is Metal, so nothing in
        // it can be used.
        ComputeShader* shader = Make({Variant(11, 2, {Kernel("main")})});
        EXPECT_EQ(shader->GetKernelCount(), 0);
        EXPECT_EQ(shader->FindKernel(Id("main")), -1);
        EXPECT_TRUE(Logged(log, "Kernel 'main' not found"));
        // The failed lookup left an empty variant for the device's own renderer at the end of the
        // list.
        EXPECT_EQ(shader->variants.back().targetRenderer, 16);
    }

    TEST_F(ComputeShaderTest, ADeviceChangeWithoutANewLoadLeavesNoKernelToReach)
    {
        ComputeShaderKernel kernel = Kernel("main");
        kernel.outBuffers = {Resource("_Result", 0)};
        ComputeShader* shader = Make({Variant(16, 0, {kernel})});
        // A local device, so it must stop being current before the test returns; the switch back
        // below sees to that.
        ComputeDevice other(kGfxRendererOpenGLES3x);
        SetGfxDevice(&other);
        GfxLogCapture log;
        EXPECT_EQ(shader->FindKernel(Id("main")), -1);
        // The buffer name exists in the loaded Metal kernel, but the kernel index is checked
        // against the variant of the current device, which has no kernels.
        EXPECT_FALSE(shader->SetBufferParam(0, Id("_Result"), 3, false));
        EXPECT_FALSE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
        EXPECT_TRUE(Logged(log, "Kernel index (0) out of range"));
        SetGfxDevice(&device);
        // The state from the first load is still there: returning to the device is enough, with no
        // second AwakeAfterLoad.
        EXPECT_EQ(shader->FindKernel(Id("main")), 0);
    }

    TEST_F(ComputeShaderTest, KernelCountsAboveTheLimitsAreReportedAndClamped)
    {
        GfxLogCapture log;
        ComputeShaderKernel kernel = Kernel("wide");
        std::vector<ComputeShaderCB> buffers;
        for (int i = 0; i < 17; ++i)
        {
            const std::string name = "cb" + std::to_string(i);
            // Bind points start at 100 so that they differ from the loop index; a state that
            // stored the index in their place would fail the check below.
            kernel.cbs.push_back(Resource(name.c_str(), 100 + i));
            ComputeShaderCB buffer;
            buffer.name = Id(name.c_str());
            buffer.byteSize = 16;
            buffers.push_back(buffer);
        }
        // Nine buffers are one more than the limit of 8, as 17 constant buffers are one more than
        // 16.
        for (int i = 0; i < 9; ++i)
            kernel.outBuffers.push_back(Resource(("out" + std::to_string(i)).c_str(), i));
        ComputeShader* shader = Make({Variant(16, 0, {kernel}, buffers)}, "Wide");

        EXPECT_TRUE(Logged(log, "There are more constant buffers (17) than the maximum supported (16) in ComputeShader 'Wide' kernel 'wide'."));
        EXPECT_TRUE(Logged(log, "There are more uavs (9) than the maximum supported (8) in ComputeShader 'Wide' kernel 'wide'."));
        const ComputeKernelState& state = shader->GetKernelState(0);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(state.cbBindPoints[i], 100 + i);
        EXPECT_EQ(shader->GetLaidOutConstantBufferCount(), 16) << "the variant's list is laid out only up to the shadow arrays";
        // Sixteen buffers of 16 bytes make 256; the seventeenth would have made it 272.
        EXPECT_EQ(shader->GetConstantBlock().size(), 16u * 16u);
        EXPECT_EQ(state.outBufferCount, 8);
    }

    TEST_F(ComputeShaderTest, AKernelWhoseProgramFailedIsInvalidAtEveryDispatch)
    {
        GfxLogCapture log;
        // The bad kernel keeps its place at index 1, so a failed program does not shift the
        // indices of other kernels.
        ComputeShader* shader = Make({Variant(16, 0, {Kernel("good"), Kernel("bad", "fail")})});
        ASSERT_EQ(shader->FindKernel(Id("bad")), 1);
        EXPECT_FALSE(shader->DispatchComputeShader(1, 1, 1, 1, &context));
        EXPECT_FALSE(shader->DispatchComputeShaderIndirect(1, 3, 0, &context));
        EXPECT_TRUE(Logged(log, "Kernel at index (1) is invalid"));
        EXPECT_TRUE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
        // Only the good kernel got as far as the device; both calls on the bad one were refused
        // before it.
        EXPECT_EQ(device.Count("DispatchComputeProgram"), 1u);
    }

    TEST_F(ComputeShaderTest, ValuesGoToTheFirstBufferThatHasTheNameAndStayInsideIt)
    {
        GfxLogCapture log;
        ComputeShaderCB first;
        first.name = Id("First");
        first.byteSize = 16;
        // In the block, First takes bytes 0 to 15 and Second starts at 16. _Shared therefore lives
        // at byte 4 through First and at byte 16 through Second, and the two can be told apart.
        first.params = {Param("_Shared", 0, 4), Param("_Outside", 0, 14)};
        ComputeShaderCB second;
        second.name = Id("Second");
        second.byteSize = 16;
        second.params = {Param("_Shared", 0, 0)};
        ComputeShader* shader = Make({Variant(16, 0, {Kernel("k")}, {first, second})});

        const float value = 7.5f;
        EXPECT_TRUE(shader->SetValueParam(Id("_Shared"), 4, &value, false));
        const std::vector<uint8_t>& block = shader->GetConstantBlock();
        float stored = 0;
        std::memcpy(&stored, block.data() + 4, 4);
        EXPECT_EQ(stored, 7.5f);
        std::memcpy(&stored, block.data() + shader->GetConstantBufferOffset(1), 4);
        EXPECT_EQ(stored, 0.0f) << "the second buffer keeps its value";

        // Offset 14 plus 4 bytes would run into the second buffer.
        EXPECT_TRUE(shader->SetValueParam(Id("_Outside"), 4, &value, false));
        std::memcpy(&stored, block.data() + 16, 4);
        EXPECT_EQ(stored, 0.0f);
        // The log has been captured since the start of the test, so this also proves that the
        // valid write to _Shared logged nothing.
        EXPECT_EQ(log.messages.size(), 1u);
    }

    TEST_F(ComputeShaderTest, SheetFloatsForIntegerParametersAreTruncated)
    {
        ComputeShaderCB buffer;
        buffer.name = Id("Globals");
        buffer.byteSize = 16;
        // A signed, an unsigned and a float parameter side by side, so that converting one and
        // copying another are checked in the same dispatch.
        buffer.params = {Param("_Steps", 1, 0), Param("_Mask", 5, 4), Param("_Scale", 0, 8)};
        ComputeShader* shader = Make({Variant(16, 0, {Kernel("k")}, {buffer})});

        struct Case
        {
            float steps;
            int32_t expected;
        };
        // The -2.9 case separates truncation from rounding down, which would give -3. One shader
        // serves all the cases, so each also shows that the sheet is read again at every dispatch.
        for (const Case& c : {Case{2.9f, 2}, Case{-2.9f, -2}, Case{0.5f, 0}})
        {
            context.properties.SetFloat(Id("_Steps"), 0, c.steps);
            context.properties.SetFloat(Id("_Mask"), 0, 3.7f);
            context.properties.SetFloat(Id("_Scale"), 0, 1.25f);
            ASSERT_TRUE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
            int32_t steps = 0;
            uint32_t mask = 0;
            float scale = 0;
            // Read as an integer: had the float been copied unconverted, its bit pattern would
            // appear here and not a small number.
            std::memcpy(&steps, shader->GetConstantBlock().data(), 4);
            std::memcpy(&mask, shader->GetConstantBlock().data() + 4, 4);
            std::memcpy(&scale, shader->GetConstantBlock().data() + 8, 4);
            EXPECT_EQ(steps, c.expected) << c.steps;
            EXPECT_EQ(mask, 3u);
            EXPECT_EQ(scale, 1.25f);
        }
    }

    TEST_F(ComputeShaderTest, UnsetBuiltInNamesTakeTheDevicesVectorsAndTextureEntries)
    {
        // A built-in id has its kind in the top two bits and its table index below: kind 1 with
        // index 2 is a vector, kind 3 with index 4 a texture.
        const int32_t vectorId = (int32_t)((1u << 30) | 2u);
        const int32_t textureId = (int32_t)((3u << 30) | 4u);
        ComputeShaderParam vector = Param("", 0, 0, 4);
        // The helper can only make ids from text, so the built-in id is written over the one it
        // produced.
        vector.name = vectorId;
        // A four-column vector takes 16 bytes, which fit in a 24-byte texture entry, so the first
        // two words of the entry are expected at byte 16 of the block.
        ComputeShaderParam textureAsVector = Param("", 0, 16, 4);
        textureAsVector.name = textureId;
        ComputeShaderCB buffer;
        buffer.name = Id("Builtins");
        buffer.byteSize = 96;
        buffer.params = {vector, textureAsVector};
        // The same texture read as a matrix would take 64 bytes of a 24-byte entry.
        ComputeShaderCB matrixBuffer;
        matrixBuffer.name = Id("MatrixBuiltins");
        matrixBuffer.byteSize = 64;
        ComputeShaderParam textureAsMatrix = Param("", 0, 0, 4);
        textureAsMatrix.rowCount = 4;
        textureAsMatrix.name = (int32_t)((3u << 30) | 5u);
        matrixBuffer.params = {textureAsMatrix};
        ComputeShader* shader = Make({Variant(16, 0, {Kernel("k")}, {buffer, matrixBuffer})});

        BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
        const float xyzw[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        std::memcpy(&builtins.vectors[2], xyzw, sizeof(xyzw));
        // The halves of each word differ, so swapped or shifted bytes would show.
        builtins.textures[4].words[0] = 0x1111111122222222ull;
        builtins.textures[4].words[1] = 0x3333333344444444ull;
        // Non-zero, so that even a partial copy into the matrix would break the check for zeros at
        // the end.
        builtins.textures[5].words[0] = 0x5555555566666666ull;
        ASSERT_TRUE(shader->DispatchComputeShader(0, 1, 1, 1, &context));

        const std::vector<uint8_t>& block = shader->GetConstantBlock();
        float readVector[4] = {};
        std::memcpy(readVector, block.data(), 16);
        EXPECT_EQ(std::memcmp(readVector, xyzw, 16), 0);
        uint64_t readTexture[2] = {};
        std::memcpy(readTexture, block.data() + 16, 16);
        EXPECT_EQ(readTexture[0], 0x1111111122222222ull);
        EXPECT_EQ(readTexture[1], 0x3333333344444444ull);
        const std::vector<uint8_t> zeros(64, 0);
        // The matrix is skipped as a whole, not cut down to the 24 bytes available, so all 64
        // bytes keep their initial zeros.
        EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), block.begin() + shader->GetConstantBufferOffset(1)));
    }

    TEST_F(ComputeShaderTest, DirtyBitsClearAfterADispatchAndStayClearForIdenticalBytes)
    {
        ComputeShaderKernel kernel = Kernel("k");
        // The kernel has to list the buffer: a dispatch clears the dirty bit only of buffers its
        // kernel uses.
        kernel.cbs = {Resource("Globals", 0)};
        ComputeShaderCB buffer;
        buffer.name = Id("Globals");
        buffer.byteSize = 16;
        buffer.params = {Param("_Scale", 0, 0)};
        ComputeShader* shader = Make({Variant(16, 0, {kernel}, {buffer})});
        const float value = 2.0f;
        shader->SetValueParam(Id("_Scale"), 4, &value, false);
        // One bit for each constant buffer; buffer 0 is bit 0.
        EXPECT_EQ(shader->GetConstantDirtyMask(), 1u);
        ASSERT_TRUE(shader->DispatchComputeShader(0, 2, 1, 1, &context));
        EXPECT_EQ(shader->GetConstantDirtyMask(), 0u);
        // The new bytes are compared with the stored ones, so setting the same 2.0 again causes no
        // upload.
        shader->SetValueParam(Id("_Scale"), 4, &value, false);
        EXPECT_EQ(shader->GetConstantDirtyMask(), 0u);
        const float other = 3.0f;
        shader->SetValueParam(Id("_Scale"), 4, &other, false);
        EXPECT_EQ(shader->GetConstantDirtyMask(), 1u);
    }

    TEST_F(ComputeShaderTest, TheDeviceGetsEachBuffersPartOfTheBlockAndTheKernelsBindPoints)
    {
        ComputeShaderCB first;
        first.name = Id("First");
        first.byteSize = 16;
        first.params = {Param("_A", 0, 0)};
        ComputeShaderCB second;
        second.name = Id("Second");
        second.byteSize = 32;
        second.params = {Param("_B", 0, 20)};
        ComputeShaderKernel onlySecond = Kernel("onlySecond");
        onlySecond.cbs = {Resource("Second", 3)};
        ComputeShaderKernel both = Kernel("both");
        // Listed in the reverse of the variant's order, so the bind points come out right only if
        // buffers are matched by name: First gets 1 and Second gets 2.
        both.cbs = {Resource("Second", 2), Resource("First", 1)};
        ComputeShader* shader = Make({Variant(16, 0, {onlySecond, both}, {first, second})});
        const float a = 1.5f, b = -4.0f;
        shader->SetValueParam(Id("_A"), 4, &a, false);
        shader->SetValueParam(Id("_B"), 4, &b, false);

        // Takes an offset inside one buffer's copied part, so _B is found at 20 although it lies
        // at 36 in the whole block.
        auto floatAt = [](const std::vector<uint8_t>& bytes, size_t offset) {
            float value = 0;
            std::memcpy(&value, bytes.data() + offset, 4);
            return value;
        };
        ASSERT_TRUE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
        ASSERT_EQ(device.lastConstantBuffers.size(), 2u);
        // Both bits are set, because the mask covers the variant's buffers and not just those of
        // the dispatched kernel.
        EXPECT_EQ(device.lastDirtyMask, 3u);
        EXPECT_EQ(device.lastConstantBuffers[0].bindPoint, -1) << "the kernel does not use the first buffer";
        EXPECT_EQ(device.lastConstantBuffers[1].bindPoint, 3);
        ASSERT_EQ(device.lastConstantBuffers[0].bytes.size(), 16u);
        ASSERT_EQ(device.lastConstantBuffers[1].bytes.size(), 32u);
        EXPECT_EQ(floatAt(device.lastConstantBuffers[0].bytes, 0), 1.5f);
        EXPECT_EQ(floatAt(device.lastConstantBuffers[1].bytes, 20), -4.0f);

        // The second buffer went out clean; the first is still due.
        ASSERT_TRUE(shader->DispatchComputeShader(1, 1, 1, 1, &context));
        EXPECT_EQ(device.lastDirtyMask, 1u);
        EXPECT_EQ(device.lastConstantBuffers[0].bindPoint, 1);
        EXPECT_EQ(device.lastConstantBuffers[1].bindPoint, 2);
    }

    TEST_F(ComputeShaderTest, DispatchValidation)
    {
        // Each step below repairs what the step before complained about, so the dispatch gets one
        // check further every time. The order of the steps therefore matters.
        ComputeShaderKernel kernel = Kernel("k");
        kernel.outBuffers = {Resource("_Items_counterBuf", 0), Resource("_Result", 1)};
        kernel.textures = {Resource("_Source", 2, 2)};
        ComputeShader* shader = Make({Variant(16, 0, {kernel})}, "Validate");

        {
            GfxLogCapture log;
            EXPECT_FALSE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
            EXPECT_TRUE(Logged(log, "Compute shader (Validate): Property (_Source) at kernel index (0) is not set"));
        }
        // A cube texture has dimension 4 where the kernel expects 2, which changes the complaint
        // from "not set" to a mismatch.
        shader->SetTextureParam(0, Id("_Source"), 5, kTexDimCube, 0, false, false);
        {
            GfxLogCapture log;
            EXPECT_FALSE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
            EXPECT_TRUE(Logged(log, "Compute shader (Validate): Property (_Source) at kernel index (0) has mismatching texture dimension (expected 2, got 4)"));
        }
        shader->SetTextureParam(0, Id("_Source"), 5, kTexDim2D, 0, false, false);
        {
            GfxLogCapture log;
            EXPECT_FALSE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
            // The repeat is refused like the first call, but without a second message.
            EXPECT_FALSE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
            ASSERT_EQ(log.messages.size(), 1u) << "once per run for that shader and property";
            EXPECT_EQ(log.messages[0], "Compute shader (Validate): Property (_Result) at kernel index (0) is not set");
        }
        shader->SetBufferParam(0, Id("_Result"), 9, false);
        {
            GfxLogCapture log;
            // One zero among the three group counts is enough to refuse the dispatch, even with
            // all required resources bound.
            EXPECT_FALSE(shader->DispatchComputeShader(0, 4, 0, 1, &context));
            EXPECT_TRUE(Logged(log, "Thread group size must be above zero"));
            // None of the refused dispatches so far has reached the device.
            EXPECT_EQ(device.Count("DispatchComputeProgram"), 0u);
        }
        EXPECT_TRUE(shader->DispatchComputeShader(0, 4, 1, 1, &context)) << "the counter buffer may stay unbound";
        EXPECT_EQ(device.Count("DispatchComputeProgram"), 1u);
        // The record goes back to the start of the test, so an update sent by one of the refused
        // dispatches would be counted here too.
        EXPECT_EQ(device.Count("UpdateComputeResources"), 2u);

        // Everything else is valid by now, so only the caps can cause this refusal. The fixture's
        // destructor restores the flag.
        GetGraphicsCaps().hasComputeShader = false;
        GfxLogCapture log;
        EXPECT_FALSE(shader->DispatchComputeShader(0, 4, 1, 1, &context));
        EXPECT_TRUE(Logged(log, "Platform does not support compute shaders"));
    }

    TEST_F(ComputeShaderTest, ATextureWithoutSampleableStorageIsNeverBound)
    {
        struct QueryScope
        {
            // Initializing the member installs the query and keeps the previous one. The
            // destructor puts that back however the test ends, so the query does not leak into
            // other tests.
            ComputeTextureStorageQuery saved = SetComputeTextureStorageQuery([](int32_t id) { return id == 77; });
            ~QueryScope() { SetComputeTextureStorageQuery(saved); }
        } scope;
        ComputeShaderKernel kernel = Kernel("k");
        kernel.textures = {Resource("_Source", 0)};
        ComputeShader* shader = Make({Variant(16, 0, {kernel})});
        struct Case
        {
            int32_t id;
            int32_t bound;
        };
        // The cases run in order on one kernel: 5 is bound, 77 is refused and leaves 5 in place,
        // and 0 clears the slot. The call returns true even for the refused id.
        for (const Case& c : {Case{5, 5}, Case{77, 5}, Case{0, 0}})
        {
            EXPECT_TRUE(shader->SetTextureParam(0, Id("_Source"), c.id, kTexDim2D, 0, false, false)) << c.id;
            EXPECT_EQ(shader->GetKernelState(0).textureIds[0], c.bound) << c.id;
        }
    }

    TEST_F(ComputeShaderTest, ExplicitResourcesAreNeverReplacedFromTheSheet)
    {
        ComputeShaderKernel kernel = Kernel("k");
        kernel.textures = {Resource("_Explicit", 0), Resource("_Fetched", 1)};
        ComputeShader* shader = Make({Variant(16, 0, {kernel})});
        shader->SetTextureParam(0, Id("_Explicit"), 5, kTexDim2D, 0, false, false);
        // The sheet offers texture 9 under the name that was set to 5 on the shader; the value set
        // on the shader has to win.
        context.properties.SetTextureWithDimension(Id("_Explicit"), 9, kTexDim2D, 0);
        context.properties.SetTextureWithDimension(Id("_Fetched"), 11, kTexDim3D, 0);
        ASSERT_TRUE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
        EXPECT_EQ(shader->GetKernelState(0).textureIds[0], 5);
        EXPECT_EQ(shader->GetKernelState(0).textureIds[1], 11);
        EXPECT_EQ(shader->GetKernelState(0).textureDimensions[1], kTexDim3D);

        // Unset ones are fetched again at every dispatch.
        context.properties.SetTextureWithDimension(Id("_Fetched"), 12, kTexDim3D, 0);
        ASSERT_TRUE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
        // The 11 fetched by the first dispatch did not turn into an explicit setting, or it would
        // have blocked the 12.
        EXPECT_EQ(shader->GetKernelState(0).textureIds[1], 12);
    }

    // The serialized form.

    std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& data) { return std::vector<uint8_t>(data.begin(), data.end()); }
    // Copies the bytes, so the offset need not be aligned for an int32_t. It does not check the
    // range: four bytes must remain after the offset.
    int32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        int32_t word = 0;
        std::memcpy(&word, bytes.data() + offset, 4);
        return word;
    }

    TEST_F(ComputeShaderTest, TheBinaryLayoutPadsNamesAndCodeAndReadsBackIdentically)
    {
        // Name and code have 6 and 5 bytes, so both need padding to the next multiple of 4, of 2
        // and 3 bytes. Lengths divisible by 4 would not show whether it is written.
        ComputeShaderKernel kernel = Kernel("CSMain", "abcde");
        ComputeShaderVariant variant = Variant(16, 0, {kernel});
        variant.resourcesResolved = true;
        ComputeShader* shader = Make({variant}, "");
        dynamic_array<uint8_t> written;
        WriteObjectToBuffer(*shader, written);
        const std::vector<uint8_t> bytes = Bytes(written);

        // m_Name (empty) 4, variant count 4, renderer 4, level 4, kernel count 4.
        size_t at = 4 + 4 + 4 + 4;
        ASSERT_EQ(WordAt(bytes, at), 1);
        at += 4;
        EXPECT_EQ(WordAt(bytes, at), 6);
        EXPECT_EQ(std::string(bytes.begin() + (long)at + 4, bytes.begin() + (long)at + 10), "CSMain");
        at += 4 + 6 + 2;
        for (int array = 0; array < 5; ++array, at += 4)
            EXPECT_EQ(WordAt(bytes, at), 0) << "empty resource and sampler lists";
        EXPECT_EQ(WordAt(bytes, at), 5);
        at += 4 + 5 + 3;
        EXPECT_EQ(WordAt(bytes, at), 3) << "the thread group size count follows the padded code";
        EXPECT_EQ(WordAt(bytes, at + 4), 64);
        // Steps over the count and the three sizes, 4 bytes each.
        at += 16;
        EXPECT_EQ(WordAt(bytes, at), 0) << "no constant buffers";
        at += 4;
        EXPECT_EQ(bytes[at], 1);
        // The flag is one byte followed by three of padding, which brings the object to 88 bytes.
        EXPECT_EQ(bytes.size(), at + 4);

        ComputeShader* back = Make({});
        ReadObjectFromBuffer(*back, written);
        dynamic_array<uint8_t> again;
        WriteObjectToBuffer(*back, again);
        // Comparing a second write with the first covers every serialized field without naming
        // them one by one.
        EXPECT_EQ(Bytes(again), bytes);
        // Make already ran this on an empty shader; it has to run again now that the variants have
        // been read.
        back->AwakeAfterLoad(0);
        EXPECT_EQ(back->FindKernel(Id("CSMain")), 0);
    }

    TEST_F(ComputeShaderTest, AStoredThreadGroupSizeLongerThanThreeLeavesTheReaderInStep)
    {
        ComputeShaderCB buffer;
        buffer.name = Id("Globals");
        buffer.byteSize = 32;
        buffer.params = {Param("_After", 0, 0)};
        ComputeShader* shader = Make({Variant(16, 0, {Kernel("k")}, {buffer})}, "");
        dynamic_array<uint8_t> written;
        WriteObjectToBuffer(*shader, written);
        std::vector<uint8_t> bytes = Bytes(written);
        // The count 3 and its three values sit after kernel name "k" (4 + 1 + 3)
        // and the code "code" (4 + 4).
        const size_t countAt = 4 + 4 + 4 + 4 + 4 + 8 + 5 * 4 + 8;
        ASSERT_EQ(WordAt(bytes, countAt), 3);
        const int32_t five = 5;
        std::memcpy(bytes.data() + countAt, &five, 4);
        const uint32_t extra[2] = {77, 88};
        // Placed behind the count and the three original sizes, so the stored array is now 64, 1,
        // 1, 77, 88 and matches its new count of 5.
        bytes.insert(bytes.begin() + (long)(countAt + 16), reinterpret_cast<const uint8_t*>(extra), reinterpret_cast<const uint8_t*>(extra) + 8);

        dynamic_array<uint8_t> longer;
        for (uint8_t byte : bytes)
            longer.push_back(byte);
        ComputeShader* back = Make({});
        ReadObjectFromBuffer(*back, longer);
        ASSERT_EQ(back->variants.size(), 1u);
        ASSERT_EQ(back->variants[0].kernels.size(), 1u);
        // The first three values are kept and the other two must still be consumed. Otherwise 77
        // would be read as the number of constant buffers, and the checks below would fail.
        EXPECT_EQ(back->variants[0].kernels[0].threadGroupSize[2], 1u);
        ASSERT_EQ(back->variants[0].constantBuffers.size(), 1u);
        EXPECT_EQ(back->variants[0].constantBuffers[0].byteSize, 32);
        EXPECT_EQ(back->variants[0].constantBuffers[0].params[0].name, Id("_After"));
    }

    TEST(CGProgramTest, LoadsAndDestroysLikeATextAsset)
    {
        // This test runs without the fixture, so it destroys both objects itself at the end.
        CGProgram* program = CreateObjectOfType<CGProgram>(kMemShader);
        program->SetName("Lighting");
        program->SetScriptString("float4 main();");
        dynamic_array<uint8_t> written;
        WriteObjectToBuffer(*program, written);
        CGProgram* back = CreateObjectOfType<CGProgram>(kMemShader);
        ReadObjectFromBuffer(*back, written);
        EXPECT_STREQ(back->GetName(), "Lighting");
        EXPECT_EQ(back->GetScriptString(), "float4 main();");
        // The second text was never set, and it has to come back empty and not pick up bytes of
        // the script string.
        EXPECT_TRUE(back->GetSecondText().empty());
        EXPECT_TRUE(back->Is<TextAsset>());
        // The type id is part of the stored format, so it must stay at 109 for existing data to
        // load as this class.
        EXPECT_EQ(back->GetTypeRecord()->persistentTypeID, 109);
        DestroySingleObject(program);
        DestroySingleObject(back);
    }
}
