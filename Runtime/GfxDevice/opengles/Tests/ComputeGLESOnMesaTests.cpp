// Compute on the OpenGL ES device at level 4 on Mesa's software rasteriser:
// a kernel writes into a compute buffer bound by its id, read back through
// the compute buffer, and a partial write keeps the rest of the buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesBarrierCounter.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesComputeDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceDrawSupport.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"

namespace ComputeGLESOnMesaTestsFile
{
    // One group is 64 invocations and each stores its own global index, so n groups fill elements
    // 0 to 64n - 1. The unsized array takes its length from the buffer range bound at binding 0.
    const char kIndexKernel[] = "#version 310 es\n"
                                "layout(local_size_x = 64) in;\n"
                                "layout(std430, binding = 0) buffer Result { uint values[]; };\n"
                                "void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x; }\n";

    // atomicCounterIncrement returns the value before the increment, so a counter starting at c
    // hands out c to c + 63 in one group. Which invocation gets which value is not defined, so the
    // stored order means nothing.
    const char kCountingKernel[] = "#version 310 es\n"
                                   "layout(local_size_x = 64) in;\n"
                                   "layout(binding = 0, offset = 0) uniform atomic_uint counter;\n"
                                   "layout(std430, binding = 0) buffer Result { uint values[]; };\n"
                                   "void main() { values[gl_GlobalInvocationID.x] = atomicCounterIncrement(counter); }\n";

    using ComputeDevice = GlesComputeDevice;

    // The source buffer sampled as a texture buffer on unit 3, doubled into
    // a storage buffer; or each index halved, stored through an image over
    // the buffer at binding 2.
    const char kTextureBufferKernel[] = "#version 310 es\n"
                                        "#extension GL_EXT_texture_buffer : require\n"
                                        "layout(local_size_x = 64) in;\n"
                                        "layout(binding = 3) uniform highp samplerBuffer source;\n"
                                        "layout(std430, binding = 0) buffer Result { float values[]; };\n"
                                        "void main() { int i = int(gl_GlobalInvocationID.x); values[i] = texelFetch(source, i).r * 2.0; }\n";
    // One r32f texel is one 4-byte float, so texel i of the image is element i of the buffer
    // behind it.
    const char kImageBufferKernel[] = "#version 310 es\n"
                                      "#extension GL_EXT_texture_buffer : require\n"
                                      "layout(local_size_x = 64) in;\n"
                                      "layout(r32f, binding = 2) uniform highp writeonly imageBuffer target;\n"
                                      "void main() { int i = int(gl_GlobalInvocationID.x); imageStore(target, i, vec4(float(i) * 0.5)); }\n";

    // The counter word holds the binding in its low half and the byte offset
    // in the staging buffer in its high half.
    void DispatchInto(GfxDevice& device, ComputeProgram* program, uint32_t bufferID, int32_t groups, uint64_t counter = ~0ull,
                      int32_t bindPoint = 0)
    {
        // The one-element arrays are parallel: index 0 of each describes the same binding. The
        // bindings hold pointers to these locals, so the update and the dispatch are both made
        // before the function returns.
        const uint32_t handles[1] = {bufferID};
        const int32_t bindPoints[1] = {bindPoint};
        // All bits set, the default, means a buffer without a counter. A value of 0 is a real one:
        // binding 0 at byte offset 0 of the staging buffer.
        const uint64_t noCounter[1] = {counter};
        const int32_t noTexture[1] = {0};
        ComputeResourceBindings bindings;
        bindings.uavCount = 1;
        bindings.uavBufferHandles = handles;
        bindings.uavBindPoints = bindPoints;
        bindings.uavDeviceValues = noCounter;
        bindings.uavTextureIds = noTexture;
        bindings.uavTextureDimensions = noTexture;
        device.UpdateComputeResources(&bindings);
        // Groups spread along x alone, so a kernel with a local size of 64 runs groups * 64
        // invocations with consecutive x indices.
        device.DispatchComputeProgram(program, groups, 1, 1);
    }

    TEST(ComputeGLESOnMesa, KernelWritesThreadIndicesThatReadBack)
    {
        ComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ASSERT_EQ((*d).GetLevel(), 4);
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShader);
        // The length leaves out the terminating zero of the array, so the program gets the source
        // text alone.
        ComputeProgram* program = (*d).CreateComputeProgram(reinterpret_cast<const uint8_t*>(kIndexKernel), sizeof(kIndexKernel) - 1);
        ASSERT_NE(program, nullptr);

        constexpr uint32_t kCount = 256;
        ComputeBuffer buffer(kCount, 4, 0);
        ASSERT_TRUE(buffer.IsLive());
        // 256 elements at 64 invocations a group make 4 groups, which write the whole buffer once.
        DispatchInto(*d, program, buffer.GetBufferID(), (int32_t)kCount / 64);

        std::vector<uint32_t> expected(kCount);
        std::iota(expected.begin(), expected.end(), 0u);
        // Filled with a value the kernel does not write, so an element that the read failed to
        // deliver shows up in the comparison.
        std::vector<uint32_t> read(kCount, 0xFFFFFFFFu);
        buffer.GetData(*d, read.data(), kCount * 4, 0);
        EXPECT_EQ(read, expected);

        // A write of a few elements keeps what the kernel wrote around them.
        const uint32_t written[3] = {1000, 1001, 1002};
        // Offsets and sizes are in bytes: 12 bytes from byte 40 replace elements 10 to 12, and the
        // same change is made to the expected list. Elements 9 and 13 must keep the kernel's 9 and
        // 13.
        buffer.SetData(*d, written, sizeof(written), 10 * 4);
        std::memcpy(&expected[10], written, sizeof(written));
        buffer.GetData(*d, read.data(), kCount * 4, 0);
        EXPECT_EQ(read, expected);

        // A read from an offset returns the elements from there on.
        uint32_t tail[2] = {};
        // Byte 44 is element 11, the second of the three written values, so the read starts in the
        // middle of them with 1001.
        buffer.GetData(*d, tail, sizeof(tail), 11 * 4);
        EXPECT_EQ(tail[0], 1001u);
        EXPECT_EQ(tail[1], 1002u);

        buffer.Release();
        (*d).DestroyComputeProgram(program);
        // DestroyComputeProgram takes the pointer by reference and clears it, so the caller is not
        // left with a stale one.
        EXPECT_EQ(program, nullptr);
    }

    // A released buffer's storage goes back to the pool and comes out again
    // as another buffer's. The storage binding the released one sat at is
    // emptied first: a kernel dispatched with nothing bound there writes
    // nowhere, not into the buffer that now owns the storage.
    TEST(ComputeGLESOnMesa, StorageBackFromThePoolIsNotReachedThroughAnOldBinding)
    {
        ComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShader);
        ComputeProgram* program = (*d).CreateComputeProgram(reinterpret_cast<const uint8_t*>(kIndexKernel), sizeof(kIndexKernel) - 1);
        ASSERT_NE(program, nullptr);
        constexpr uint32_t kCount = 64;
        // The driver's own entry points, used to ask GL what is bound rather than what the device
        // has recorded.
        GlesApi& gl = (*d).GetCallLayer().api;

        // On the heap so that it can be destroyed in the middle of the test, after its dispatch
        // has left it bound at storage binding 0.
        ComputeBuffer* first = new ComputeBuffer(kCount, 4, 0);
        DispatchInto(*d, program, first->GetBufferID(), 1);
        // Kept as a number because it is compared after the buffer itself is gone, when it serves
        // as the storage's identity alone.
        const uintptr_t storage = reinterpret_cast<uintptr_t>((*d).GetNativeBufferPointer(first->GetGpuBuffer()));
        ASSERT_NE(storage, 0u);
        delete first;
        // Starts at -1 so that a query which wrote nothing cannot pass for the 0 that means an
        // empty binding.
        GLint bound = -1;
        gl.glGetIntegeri_v(GL_SHADER_STORAGE_BUFFER_BINDING, 0, &bound);
        EXPECT_EQ(bound, 0) << "the binding let go of the released storage";

        // The dispatch's frame ends and the GPU is done with the storage.
        gl.glFinish();
        // The finish completes the GPU's work and the frames that end here let the pool take the
        // storage back into use. The second buffer is created after them, since it has to receive
        // this same storage.
        for (int frame = 0; frame < 3; ++frame)
            (*d).EndFrame();
        ComputeBuffer second(kCount, 4, 0);
        const std::vector<uint32_t> zeros(kCount, 0u);
        second.SetData(*d, zeros.data(), kCount * 4, 0);
        // An ASSERT, because with different storage the rest of the test would pass without
        // showing anything about the old binding.
        ASSERT_EQ(reinterpret_cast<uintptr_t>((*d).GetNativeBufferPointer(second.GetGpuBuffer())), storage)
            << "the pool hands the same storage out again";

        // Buffer id 0 binds nothing at the kernel's binding. If the old binding still reached the
        // storage, elements 1 to 63 would hold their indices instead of zero.
        DispatchInto(*d, program, 0, 1);
        std::vector<uint32_t> read(kCount, 0xFFFFFFFFu);
        second.GetData(*d, read.data(), kCount * 4, 0);
        EXPECT_EQ(read, zeros);

        second.Release();
        (*d).DestroyComputeProgram(program);
    }

    // Follows a counter through its whole path: set from the CPU, staged for the dispatch,
    // advanced by the kernel, then copied into another buffer as a plain word.
    TEST(ComputeGLESOnMesa, AppendCounterCountsFromItsValueAndCopiesOut)
    {
        ComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ComputeProgram* program = (*d).CreateComputeProgram(reinterpret_cast<const uint8_t*>(kCountingKernel), sizeof(kCountingKernel) - 1);
        ASSERT_NE(program, nullptr);

        ComputeBuffer append(64, 4, kComputeBufferAppend);
        ComputeBuffer counts(4, 4, kComputeBufferRaw);
        ComputeBuffer copy(4, 4, kComputeBufferRaw);
        ASSERT_TRUE(append.IsLive() && counts.IsLive() && copy.IsLive());
        // Cleared so that the words on both sides of the copied count have a known value to keep.
        const uint32_t zeros[4] = {};
        counts.SetData(*d, zeros, sizeof(zeros), 0);
        append.SetCounterValue(5);
        // The counter word 0 places the counter at binding 0, offset 0, which is what the kernel's
        // atomic_uint declares.
        DispatchInto(*d, program, append.GetBufferID(), 1, 0);

        std::vector<uint32_t> values(64);
        append.GetData(*d, values.data(), 64 * 4, 0);
        // Sorted because invocations take their counter values in no fixed order; what must hold
        // is that 5 to 68 each appear once.
        std::sort(values.begin(), values.end());
        std::vector<uint32_t> expected(64);
        std::iota(expected.begin(), expected.end(), 5u);
        EXPECT_EQ(values, expected);

        // The offset is in bytes, so the count lands in word 1. The counter began at 5 and 64
        // invocations raised it to 69; words 0 and 2 must stay 0.
        ComputeBuffer::CopyCount(&append, &counts, 4);
        // Preset to 9 so that the zeros expected around the count must come from the buffer.
        uint32_t read[4] = {9, 9, 9, 9};
        counts.GetData(*d, read, sizeof(read), 0);
        EXPECT_EQ(read[0], 0u);
        EXPECT_EQ(read[1], 69u);
        EXPECT_EQ(read[2], 0u);

        // A whole copy between buffers of one size; none between sizes that differ.
        (*d).CopyBuffer(counts.GetGpuBuffer(), copy.GetGpuBuffer());
        uint32_t copied[4] = {};
        copy.GetData(*d, copied, sizeof(copied), 0);
        EXPECT_EQ(copied[1], 69u);
        (*d).CopyBuffer(append.GetGpuBuffer(), copy.GetGpuBuffer());
        copy.GetData(*d, copied, sizeof(copied), 0);
        // The append buffer is 256 bytes and the copy target 16, so nothing is copied and the
        // earlier 69 stays. The append buffer holds 5 to 68, so 69 could not have come from it.
        EXPECT_EQ(copied[1], 69u);

        append.Release();
        counts.Release();
        copy.Release();
        (*d).DestroyComputeProgram(program);
    }

    // Buffers carry their way of binding in the high bits of the bind point. One kernel samples
    // the source through a texture unit and writes a storage block; the other writes the same
    // result buffer through an image, so its values replace the first kernel's.
    TEST(ComputeGLESOnMesa, BuffersBindAsTextureBuffersForSamplingAndAsImages)
    {
        ComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ASSERT_TRUE(GetGraphicsCaps().gles.hasTextureBuffer);
        constexpr uint32_t kCount = 64;
        ComputeBuffer source(kCount, 4, 0);
        ComputeBuffer result(kCount, 4, 0);
        std::vector<float> values(kCount);
        for (uint32_t i = 0; i < kCount; ++i)
            values[i] = 1.0f + (float)i;
        source.SetData(*d, values.data(), kCount * 4, 0);

        ComputeProgram* sampling = (*d).CreateComputeProgram(reinterpret_cast<const uint8_t*>(kTextureBufferKernel), sizeof(kTextureBufferKernel) - 1);
        ASSERT_NE(sampling, nullptr);
        const uint32_t sourceHandle[1] = {source.GetBufferID()};
        // The top bit asks for sampling as a texture buffer and the low bits give the unit, 3,
        // where the kernel declares its samplerBuffer.
        const int32_t sampledOnUnit3[1] = {(int32_t)(0x80000000u | 3u)};
        const uint64_t noCounter[1] = {~0ull};
        // The sampled buffer is bound in an update of its own. DispatchInto then makes a second
        // update that names just the storage buffer, so the first binding has to last through it
        // to the dispatch.
        ComputeResourceBindings bindings;
        bindings.bufferCount = 1;
        bindings.bufferHandles = sourceHandle;
        bindings.bufferBindPoints = sampledOnUnit3;
        bindings.bufferDeviceValues = noCounter;
        (*d).UpdateComputeResources(&bindings);
        DispatchInto(*d, sampling, result.GetBufferID(), 1);
        // The results run from 2 to 128, so -1 marks an element that was not read.
        std::vector<float> read(kCount, -1.0f);
        result.GetData(*d, read.data(), kCount * 4, 0);
        for (uint32_t i = 0; i < kCount; ++i)
            ASSERT_EQ(read[i], 2.0f * values[i]) << i;

        ComputeProgram* storing = (*d).CreateComputeProgram(reinterpret_cast<const uint8_t*>(kImageBufferKernel), sizeof(kImageBufferKernel) - 1);
        ASSERT_NE(storing, nullptr);
        // Bit 0x40000000 asks for an image over the buffer and the low bits give the image
        // binding, 2, as the kernel declares it.
        DispatchInto(*d, storing, result.GetBufferID(), 1, ~0ull, (int32_t)0x40000000u | 2);
        // Element i now holds i / 2 where the first kernel left 2 * (i + 1): element 5 goes from
        // 12 to 2.5. No element has the same value in both, so leftovers of the first dispatch
        // cannot pass.
        result.GetData(*d, read.data(), kCount * 4, 0);
        for (uint32_t i = 0; i < kCount; ++i)
            ASSERT_EQ(read[i], 0.5f * (float)i) << i;

        source.Release();
        result.Release();
        (*d).DestroyComputeProgram(sampling);
        (*d).DestroyComputeProgram(storing);
    }

    TEST(ComputeGLESOnMesa, ACopyIsFollowedByAFetchBarrierOnlyWhenTheCapsAskForIt)
    {
        ComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ComputeBuffer a(4, 4, 0);
        ComputeBuffer b(4, 4, 0);
        const uint32_t data[4] = {1, 2, 3, 4};
        a.SetData(*d, data, sizeof(data), 0);
        b.SetData(*d, data, sizeof(data), 0);
        // Created after the uploads, so their barriers are not in its list.
        GlesBarrierCounter counter((*d).GetCallLayer());
        for (bool asked : {false, true})
        {
            // The capability is switched on a live device, so the copy has to look at it at the
            // time of the call and not keep a value from device creation.
            GetGraphicsCaps().gles.barrierAfterBufferCopy = asked;
            (*d).CopyBuffer(a.GetGpuBuffer(), b.GetGpuBuffer());
            // The first copy takes up whatever the uploads or the previous pass still call for.
            // Clearing the list after it leaves what the second copy adds by itself.
            counter.Barriers().clear();
            (*d).CopyBuffer(a.GetGpuBuffer(), b.GetGpuBuffer());
            // The whole list is compared, so one barrier with just the fetch bit is expected when
            // asked for, and none otherwise.
            EXPECT_EQ(counter.Barriers(), asked ? std::vector<uint32_t>{GL_TEXTURE_FETCH_BARRIER_BIT} : std::vector<uint32_t>{}) << asked;
        }
        a.Release();
        b.Release();
    }

    // Turns a name into the property id that the reflected lists use, so expectations can be
    // compared as integers.
    int32_t Id(const char* name)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, name);
        return id;
    }

    // A kernel entry with just a name and a bind point; its other fields keep their defaults,
    // among them the sampler bind point and the device value checked later.
    ComputeShaderResource Stored(const char* name, int32_t bindPoint)
    {
        ComputeShaderResource resource;
        resource.name = Id(name);
        resource.bindPoint = bindPoint;
        return resource;
    }

    // One of each kind the program can declare: a uniform block, a loose
    // uniform, a sampled texture, a storage block and an image.
    const char kReflectedKernel[] = "#version 310 es\n"
                                    "layout(local_size_x = 8, local_size_y = 4) in;\n"
                                    "layout(std140, binding = 1) uniform Params { uint _Base; uint _Step; };\n"
                                    "uniform uint _Loose;\n"
                                    "layout(binding = 3) uniform highp sampler2D _Source;\n"
                                    "layout(std430, binding = 2) buffer Result { uint values[]; };\n"
                                    "layout(rgba8, binding = 1) writeonly uniform highp image2D _Target;\n"
                                    "void main() {\n"
                                    "    uint i = gl_GlobalInvocationID.x;\n"
                                    "    values[i] = _Base + _Step * i + _Loose + uint(texelFetch(_Source, ivec2(0), 0).r);\n"
                                    "    imageStore(_Target, ivec2(gl_GlobalInvocationID.xy), vec4(1.0));\n"
                                    "}\n";

    // Reduces a list to name and bind point in its own order, so a comparison covers which entries
    // there are, their bindings and their sequence, but not the remaining fields.
    std::vector<std::pair<int32_t, int32_t>> Bindings(const std::vector<ComputeShaderResource>& list)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const ComputeShaderResource& r : list)
            out.emplace_back(r.name, r.bindPoint);
        return out;
    }

    // The first reading replaces the kernel's lists with the program's; a
    // later one (flag bit 0) keeps the entries and gives them the program's
    // bindings, dropping textures the program no longer has. The shader's
    // constant-buffer list gains a block only once.
    TEST(ComputeGLESOnMesa, ReflectComputeProgramFillsTheKernelFirstOrKeepsItsEntriesAfter)
    {
        EnsureShaderVocabulary();
        ComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ComputeProgram* program = (*d).CreateComputeProgram(reinterpret_cast<const uint8_t*>(kReflectedKernel), sizeof(kReflectedKernel) - 1);
        ASSERT_NE(program, nullptr);
        using Pairs = std::vector<std::pair<int32_t, int32_t>>;

        // The lists without an underscore are what the kernel holds before the reading; those with
        // one are what it must hold after it.
        struct Case
        {
            const char* name;
            uint32_t flags;
            std::vector<ComputeShaderResource> textures, inBuffers, outBuffers;
            Pairs textures_, inBuffers_, outBuffers_;
        };
        // In the first reading the three stale entries vanish, the storage block goes to inBuffers
        // and the image to outBuffers. In the later one _Source moves from 9 to 0, Result from 6
        // to 2 and _Target from 7 to 1, each staying in the list it was in, so Result remains an
        // outBuffer; Gone is dropped. _Source is declared at 3 but expected at 0.
        const Case cases[] = {
            {"first", 0, {Stored("Stale", 5)}, {Stored("Stale", 6)}, {Stored("Stale", 7)},
             Pairs{{Id("_Source"), 0}}, Pairs{{Id("Result"), 2}}, Pairs{{Id("_Target"), 1}}},
            {"again", 1, {Stored("Gone", 5), Stored("_Source", 9)}, {}, {Stored("Result", 6), Stored("_Target", 7)},
             Pairs{{Id("_Source"), 0}}, Pairs{}, Pairs{{Id("Result"), 2}, {Id("_Target"), 1}}},
        };
        for (const Case& c : cases)
        {
            ComputeShaderKernel kernel;
            kernel.textures = c.textures;
            kernel.inBuffers = c.inBuffers;
            kernel.outBuffers = c.outBuffers;
            // The kernel's own constant-buffer list is replaced in both cases: the stale entry
            // goes whatever the flag says.
            kernel.cbs = {Stored("Stale", 4)};
            // Outlives both passes without being cleared, unlike the globals, so a block added a
            // second time would show as a size of 2.
            std::vector<ComputeShaderCB> constantBuffers;
            std::vector<ComputeUniformRecord> globals;
            ComputeResourceDesc desc;
            desc.kernel = &kernel;
            desc.constantBuffers = &constantBuffers;
            desc.globals = &globals;
            // Twice through the interface: the block joins the shader's list once.
            for (int pass = 0; pass < 2; ++pass)
            {
                // Emptied before each pass so that the size check below counts the uniforms of one
                // reading.
                globals.clear();
                (*d).BindComputeProgramResources(program, &desc, nullptr, nullptr, c.flags);
            }

            EXPECT_EQ(Bindings(kernel.textures), c.textures_) << c.name;
            EXPECT_EQ(Bindings(kernel.inBuffers), c.inBuffers_) << c.name;
            EXPECT_EQ(Bindings(kernel.outBuffers), c.outBuffers_) << c.name;
            // Checked with ASSERT because the next check indexes element 0.
            ASSERT_EQ(kernel.textures.size(), 1u) << c.name;
            // A texture read first has no sampler of its own; read again, it
            // samples on its unit. Units and block bindings are the ones the
            // device gives the program, in declaration order.
            EXPECT_EQ(kernel.textures[0].samplerBindPoint, c.flags != 0 ? 0 : -1) << c.name;
            // Params is declared at binding 1 but is expected at 0, the first block binding the
            // device gives out.
            EXPECT_EQ(Bindings(kernel.cbs), (Pairs{{Id("Params"), 0}})) << c.name;
            ASSERT_EQ(constantBuffers.size(), 1u) << c.name;
            // The two uints fill 8 bytes, and std140 rounds the block up to 16.
            EXPECT_EQ(constantBuffers[0].byteSize, 16) << c.name;
            ASSERT_EQ(constantBuffers[0].params.size(), 2u) << c.name;
            // Looked up by name, so the order in which the members are reported does not matter:
            // _Base lies at 0 and _Step 4 bytes after it.
            for (const ComputeShaderParam& member : constantBuffers[0].params)
                EXPECT_EQ(member.offset, member.name == Id("_Step") ? 4 : 0) << c.name << ": " << FastPropertyName::GetName(member.name);
            ASSERT_EQ(globals.size(), 1u) << c.name;
            EXPECT_EQ(globals[0].name, Id("_Loose")) << c.name;
            EXPECT_EQ(globals[0].words[0], 2) << c.name << ": uint";
            EXPECT_EQ(globals[0].words[2], 1) << c.name << ": one element";
            // The kernel declares 8 by 4 and leaves out z, which counts as 1.
            EXPECT_EQ(std::vector<uint32_t>(kernel.threadGroupSize, kernel.threadGroupSize + 3), (std::vector<uint32_t>{8, 4, 1})) << c.name;
            // Has entries in the first case alone, as the later reading expects inBuffers to stay
            // empty. The value is the same all-ones word that DispatchInto passes for a buffer
            // without a counter.
            for (const ComputeShaderResource& r : kernel.inBuffers)
                EXPECT_EQ(r.deviceValue, ~0ull) << c.name << ": a block without a counter";
        }
        (*d).DestroyComputeProgram(program);
    }

    // Counts the fragments a draw ran into the first word of the buffer in
    // random-write slot 1.
    const char kCountingFragments[] = "#ifdef VERTEX\n"
                                      "#version 310 es\n"
                                      "uniform highp mat4 vezoz_ObjectToWorld;\n"
                                      "uniform highp mat4 vezoz_MatrixVP;\n"
                                      "in highp vec4 in_POSITION0;\n"
                                      "void main() { gl_Position = vezoz_MatrixVP * (vezoz_ObjectToWorld * in_POSITION0); }\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "#version 310 es\n"
                                      "precision mediump float;\n"
                                      "layout(std430, binding = 1) buffer Hits { uint hits[]; };\n"
                                      "layout(location = 0) out mediump vec4 SV_Target0;\n"
                                      "void main() { atomicAdd(hits[0], 1u); SV_Target0 = vec4(1.0); }\n"
                                      "#endif\n";

    // A buffer in a random-write slot is written by the draws of a program
    // that declares a storage block at that slot's binding, and only then;
    // reading it back waits for the draw.
    TEST(ComputeGLESOnMesa, ARandomWriteBufferIsWrittenByTheDrawAtItsSlot)
    {
        EnsureShaderVocabulary();
        ComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ASSERT_GT(GetGraphicsCaps().gles.maxRandomWriteTargets, 1);
        constexpr int kSize = 16;
        GlesDeviceDrawSupport::BackBufferTarget target(*d, kSize);
        ASSERT_TRUE(target.Complete());
        GlesDeviceDrawSupport::DeviceProgram program(*d, kCountingFragments);
        ASSERT_TRUE(program.Usable());
        // 8 by 4 pixels inside the 16-pixel target, so one draw runs 32 fragments. The counting
        // shader adds 1 to hits[0] in each of them.
        GlesDeviceDrawSupport::PixelQuad quad(*d, 0, 0, 8, 4, kSize);

        struct Case
        {
            const char* name;
            int slot;
            uint32_t counted;
        };
        // The slot the program does not write first: nothing is bound at the
        // program's binding yet.
        const Case cases[] = {{"a slot the program does not write", 2, 0}, {"the program's slot", 1, 32}};
        for (const Case& c : cases)
        {
            // A new buffer for each case, so a count from one draw cannot carry over into the
            // next.
            ComputeBuffer hits(4, 4, 0);
            ASSERT_TRUE(hits.IsLive());
            const uint32_t zeros[4] = {};
            hits.SetData(*d, zeros, sizeof(zeros), 0);
            // Read once, so that the upload's own barrier is behind us.
            uint32_t read[4] = {0xFFFFFFFFu, 0, 0, 0};
            hits.GetData(*d, read, sizeof(read), 0);
            (*d).SetRandomWriteTargetBuffer(c.slot, hits.GetGpuBuffer());
            // Setting a buffer is enough to make a slot active; no draw is needed for it.
            EXPECT_TRUE((*d).HasActiveRandomWriteTarget());
            GlesDeviceDrawSupport::BeginUnitSquareFrame(*d, program.program, program.record.separate, kSize);
            quad.Draw(1);
            (*d).EndFrame();
            (*d).ClearRandomWriteTargets();
            EXPECT_FALSE((*d).HasActiveRandomWriteTarget());
            // Set up after the frame, so its list holds just what the read below issues and none
            // of the draw's own barriers.
            GlesBarrierCounter barriers((*d).GetCallLayer());
            // The read itself has to wait for the shader's write. For the buffer the program wrote
            // it issues one buffer-update barrier before fetching; the buffer in slot 2 was not
            // written, so it issues none.
            hits.GetData(*d, read, sizeof(read), 0);
            EXPECT_EQ(read[0], c.counted) << c.name << ": one per covered pixel of the 8 x 4 quad";
            EXPECT_EQ(barriers.Barriers(), c.counted != 0 ? std::vector<uint32_t>{GL_BUFFER_UPDATE_BARRIER_BIT} : std::vector<uint32_t>{})
                << c.name;
            hits.Release();
        }
        // Outside the eight slots: the warning, and no slot taken.
        (*d).SetRandomWriteTargetBuffer(8, nullptr);
        // The targets were cleared in the last pass, so an active target here could only come from
        // the refused index.
        EXPECT_FALSE((*d).HasActiveRandomWriteTarget());
    }
}
