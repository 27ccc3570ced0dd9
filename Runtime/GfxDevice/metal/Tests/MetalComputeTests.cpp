/*
 * Tests compute work on the Metal device: making programs, binding their resources, dispatching
 * with direct or buffered counts, and tessellated draws, whose hull stage runs as a compute kernel
 * before the patches are drawn. A dispatch goes in a fixed order: setting the program opens the
 * compute encoder, constants and resources are bound to it, and the dispatch ends it. The tests
 * check the device's own state, its pipeline cache and the recorded Metal calls. The tessellation
 * fixture builds on the compute one, and tests that loop over dispatches or draws give each case a
 * fresh device.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestSupport.h"

#include <algorithm>
#include <map>

#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/metal/MetalComputePipelines.h"
#include "Runtime/GfxDevice/metal/MetalComputePrograms.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"

namespace MetalComputeTestsFile
{
    using namespace metaltest;

    // An empty kernel is enough, but it has to be called computeMain: creation looks for that
    // entry point and fails without it.
    constexpr const char* kKernelSource = "kernel void computeMain(uint3 id [[thread_position_in_grid]]) {}\n";
    constexpr const char* kDispatch = "dispatchThreadgroups:threadsPerThreadgroup:";
    constexpr const char* kDispatchIndirect = "dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:";

    // Source followed by the three threadgroup sizes.
    std::vector<uint8_t> ComputeCode(const std::string& source, uint32_t x, uint32_t y, uint32_t z)
    {
        std::vector<uint8_t> code(source.begin(), source.end());
        // Each size is written as 4 bytes, lowest first: 8, 4, 1 become 08 00 00 00, 04 00 00 00,
        // 01 00 00 00. The sizes thus take up the last 12 bytes of the code.
        for (uint32_t v : {x, y, z})
            for (int i = 0; i < 4; ++i)
                code.push_back(uint8_t(v >> (8 * i)));
        return code;
    }

    class MetalCompute : public MetalDrawTest
    {
    protected:
        void SetUp() override
        {
            MetalDrawTest::SetUp();
            // The caps are global and outlive the test, so the two that tests change are saved
            // here and put back in TearDown.
            m_HadCompute = GetGraphicsCaps().hasComputeShader;
            m_HadViews = GetGraphicsCaps().metal.hasTextureViews;
            GetGraphicsCaps().hasComputeShader = true;
        }

        void TearDown() override
        {
            // Programs are destroyed through the device, so this comes before the base fixture
            // takes it away.
            DestroyPrograms();
            GetGraphicsCaps().hasComputeShader = m_HadCompute;
            GetGraphicsCaps().metal.hasTextureViews = m_HadViews;
            MetalDrawTest::TearDown();
        }

        // Leaves the list empty, so it can run at the end of a case and again in TearDown. Without
        // a device the handles are only dropped.
        void DestroyPrograms()
        {
            if (gfx != nullptr)
                for (ComputeProgram*& p : m_ComputePrograms)
                    gfx->DestroyComputeProgram(p);
            m_ComputePrograms.clear();
        }

        // Another case of a table on a fresh device.
        void EndCase()
        {
            DestroyPrograms();
            // An id left in the map would let the next case find a buffer of the device that is
            // about to go.
            computeBuffers.clear();
            ReleaseShellDevice();
            // Comes last, so that whatever the release records is not counted in the next case.
            mtl::journal::Clear();
        }

        void SetUpCompute(const mtl::DeviceConfig& config = mtl::DeviceConfig())
        {
            MakeDevice(config);
            // The device finds compute buffers by id through this callback and passes the fixture
            // back as its first argument.
            gfx->SetComputeBufferLookup(&Lookup, this);
        }

        // Gives null for an id that was never registered, which the indirect dispatch with id 99
        // relies on.
        static MetalBufferRecord* Lookup(void* data, uint32_t id)
        {
            auto& map = static_cast<MetalCompute*>(data)->computeBuffers;
            const auto found = map.find(id);
            return found != map.end() ? found->second : nullptr;
        }

        ComputeProgram* Create(const std::vector<uint8_t>& code, const char* name = "Blur")
        {
            ComputeProgram* p = gfx->CreateComputeProgram(code.data(), (uint32_t)code.size(), name);
            // Failed creations are kept off the list. The list has its own copy of the handle, so
            // a program made here must be left for the fixture to destroy.
            if (p != nullptr)
                m_ComputePrograms.push_back(p);
            return p;
        }

        static const ComputeProgramMetal& Of(ComputeProgram* p) { return *reinterpret_cast<ComputeProgramMetal*>(p); }

        // The buffer has 64 bytes, so at most 16 words fit. Using an id again replaces the record
        // the map had for it.
        MetalBufferRecord& ComputeBuffer(uint32_t id, std::initializer_list<uint32_t> words = {})
        {
            MetalBufferRecord& record = MakeBuffer(64);
            if (words.size() != 0) // an empty list's begin() may be null
                std::memcpy(record.buffer->contents(), words.begin(), words.size() * 4);
            computeBuffers[id] = &record;
            return record;
        }

        std::map<uint32_t, MetalBufferRecord*> computeBuffers;

    private:
        bool m_HadCompute = false;
        bool m_HadViews = false;
        std::vector<ComputeProgram*> m_ComputePrograms;
    };

    TEST_F(MetalCompute, CreationRefusesWhatCannotMakeAProgram)
    {
        SetUpCompute();
        // Also the origin of the 11-byte case, which takes the tail of this code and is one byte
        // short of the three sizes.
        const std::vector<uint8_t> good = ComputeCode(kKernelSource, 8, 8, 1);
        const struct
        {
            const char* what;
            std::vector<uint8_t> code;
            const char* message;
        } cases[] = {
            {"no bytes", {}, "Metal: Failed to create compute library\n"},
            {"5 bytes", {1, 2, 3, 4, 5}, "Metal: Failed to create compute library\n"},
            {"11 bytes", std::vector<uint8_t>(good.end() - 11, good.end()), "Metal: Failed to create compute library\n"},
            {"a source that fails", ComputeCode("#error broken\n", 1, 1, 1), "Metal: Failed to create compute library\n"},
            {"no computeMain", ComputeCode("kernel void other() {}\n", 1, 1, 1), "Metal: Failed to get shader entry point\n"},
        };
        for (const auto& c : cases)
        {
            // One capture for each case, so a message from an earlier case cannot satisfy a later
            // one.
            ConsoleCapture console;
            EXPECT_EQ(Create(c.code), nullptr) << c.what;
            EXPECT_TRUE(console.Has(c.message)) << c.what;
        }
        // Without compute support nothing is tried.
        GetGraphicsCaps().hasComputeShader = false;
        ConsoleCapture console;
        // The same kind of code makes a program in the other tests, so the null comes from the
        // missing cap, and it must come without a message.
        EXPECT_EQ(Create(good), nullptr);
        EXPECT_TRUE(console.lines.empty());
    }

    TEST_F(MetalCompute, AProgramKeepsItsThreadgroupSizeAndWarnsAboveTheDeviceMaximum)
    {
        mtl::DeviceConfig config;
        config.maxTotalThreadsPerThreadgroup = 1024;
        SetUpCompute(config);
        {
            ConsoleCapture console;
            // 32 * 32 * 1 = 1024 threads is exactly the maximum and stays silent. The second
            // program has 32 * 32 * 2 = 2048 and draws the warning, but it is still made.
            ComputeProgram* p = Create(ComputeCode(kKernelSource, 32, 32, 1));
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(console.lines.empty());
            EXPECT_EQ(Of(p).threadgroupSize[0], 32u);
            EXPECT_EQ(Of(p).threadgroupSize[2], 1u);
        }
        ConsoleCapture console;
        ComputeProgram* p = Create(ComputeCode(kKernelSource, 32, 32, 2), "Big");
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(console.Has("Metal: Compute shader (Big) has 2048 threads in a threadgroup which is more than the supported max of 1024 in this device\n"));
        EXPECT_EQ(Of(p).threadgroupSize[2], 2u);
    }

    TEST_F(MetalCompute, DestroyingAProgramEmptiesItsCacheEntriesAndClearsTheHandle)
    {
        SetUpCompute();
        // Made without the Create helper because the test destroys it itself; the fixture's list
        // would be left with a dangling copy.
        ComputeProgram* a = gfx->CreateComputeProgram(ComputeCode(kKernelSource, 1, 1, 1).data(), (uint32_t)ComputeCode(kKernelSource, 1, 1, 1).size());
        ComputeProgram* b = Create(ComputeCode(kKernelSource, 2, 1, 1));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(gfx->GetComputePipelineCache()->pipelines.size(), 2u);
        // Made current so that destroying it must also clear the current program, which would
        // otherwise point at freed memory.
        gfx->SetComputeProgram(a);
        gfx->DestroyComputeProgram(a);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(gfx->GetCurrentComputeProgram(), nullptr);
        // Only the entry of the destroyed program goes; the one left must be that of b.
        ASSERT_EQ(gfx->GetComputePipelineCache()->pipelines.size(), 1u);
        EXPECT_EQ(gfx->GetComputePipelineCache()->pipelines.begin()->second, Of(b).pipeline);
        // None is nothing.
        gfx->DestroyComputeProgram(a);
    }

    TEST_F(MetalCompute, ADispatchSetsItsPipelineBindsItsResourcesAndEndsItsEncoder)
    {
        SetUpCompute();
        SetTargets();
        ComputeProgram* p = Create(ComputeCode(kKernelSource, 8, 4, 1));
        ASSERT_NE(p, nullptr);
        MetalBufferRecord& input = ComputeBuffer(11);
        MetalBufferRecord& output = ComputeBuffer(12);
        MetalBufferRecord& counted = ComputeBuffer(13);
        // Set before the buffer is bound, so that the binding also records the current command
        // buffer as the counter's writer.
        counted.hasCounter = true;

        gfx->SetComputeProgram(p);
        // A Metal command buffer has one open encoder at a time, so opening the compute encoder
        // requires the render encoder to be ended.
        EXPECT_EQ(gfx->GetCommandState().renderEncoder, nullptr);
        ASSERT_NE(gfx->GetCommandState().computeEncoder, nullptr);

        // Constant buffer 0 has no bind point: neither registered nor written.
        uint8_t shadow[32];
        for (int i = 0; i < 32; ++i)
            shadow[i] = uint8_t(i);
        // Both constant buffers are cut from one shadow copy: the first is bytes 0 to 15, the
        // second bytes 16 to 31. Only the second has a bind point, slot 2.
        const uint32_t sizes[2] = {16, 16}, offsets[2] = {0, 16};
        const int32_t bindPoints[2] = {-1, 2};
        gfx->UpdateComputeConstantBuffers(2, shadow, sizes, offsets, bindPoints);
        const MetalConstantBufferPool& pool = gfx->GetCommandState().constantBuffers;
        ASSERT_EQ(pool.GetRecordCount(), 1);
        EXPECT_EQ(pool.GetRecord(0).bindIndex[kMetalShaderCompute], 2);
        mtl::Buffer* constants = gfx->GetBoundBuffer(0, 2);
        ASSERT_NE(constants, nullptr);
        // The constants are found at the bound offset, not necessarily at the start of the buffer.
        EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(constants->contents()) + gfx->GetBoundOffset(0, 2), shadow + 16, 16), 0);

        // A texture to read and a writable one of 4 mips, bound by their ids.
        GetGraphicsCaps().metal.hasTextureViews = true;
        mtl::TextureDescriptor d;
        d.width = d.height = 8;
        mtl::Texture* readable = shell.device->newTextureWithDescriptor(d);
        d.mipmapLevelCount = 4;
        d.usage = mtl::TextureUsageShaderRead | mtl::TextureUsageShaderWrite;
        mtl::Texture* writable = shell.device->newTextureWithDescriptor(d);
        gfx->RegisterNativeTexture(TextureID(21), reinterpret_cast<intptr_t>(readable));
        gfx->RegisterNativeTexture(TextureID(22), reinterpret_cast<intptr_t>(writable));
        // The references from creation are given up once the textures are registered. Further down
        // the two pointers serve only for comparison.
        readable->release();
        writable->release();
        // What an earlier dispatch left in the compute stage goes.
        TextureStateMetal& textures = *GetMetalTextureState();
        // Slot 9 is not in the bindings that follow, so it must be empty after the update, or the
        // kernel would see a texture nobody bound for it.
        textures.SetTexture(0, 9, 9, -1, TextureID(21));

        // Texture 21 goes to texture slot 1 while its sampler goes to slot 4: the two are numbered
        // apart.
        const int32_t textureIds[1] = {21}, textureBinds[1] = {1}, samplerBinds[1] = {4};
        const uint32_t bufferHandles[1] = {11};
        const int32_t bufferBinds[1] = {5};
        // Read the four arrays by column: texture 22 at mip 2, buffer 12 for slot 3, buffer 13 for
        // slot 6. The top bit of the first bind point says that it names a texture slot. Metal
        // numbers textures and buffers separately, so slot 3 can be used for both.
        const uint32_t uavBuffers[3] = {0, 12, 13};
        const int32_t uavTextures[3] = {22, 0, 0};
        const uint8_t uavMips[3] = {2, 0, 0};
        const int32_t uavBinds[3] = {(int32_t)0x80000003u, 3, 6};
        // Holds counts and pointers to the arrays above, which therefore have to live until
        // UpdateComputeResources has returned.
        ComputeResourceBindings bindings;
        bindings.textureCount = 1;
        bindings.textureIds = textureIds;
        bindings.textureBindPoints = textureBinds;
        bindings.textureSamplerBindPoints = samplerBinds;
        bindings.bufferCount = 1;
        bindings.bufferHandles = bufferHandles;
        bindings.bufferBindPoints = bufferBinds;
        bindings.uavCount = 3;
        bindings.uavBufferHandles = uavBuffers;
        bindings.uavTextureIds = uavTextures;
        bindings.uavMipLevels = uavMips;
        bindings.uavBindPoints = uavBinds;
        gfx->UpdateComputeResources(&bindings);

        EXPECT_EQ(textures.BoundTexture(0, 9), nullptr);
        EXPECT_EQ(textures.BoundSampler(0, 9), nullptr);
        EXPECT_EQ(textures.BoundTexture(0, 1), readable);
        EXPECT_NE(textures.BoundSampler(0, 4), nullptr);
        // The random-write entry 0x80000003: texture slot 3 at mip 2, a view of that level, no sampler.
        mtl::Texture* level = textures.BoundTexture(0, 3);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->parentTexture(), writable);
        // The texture is 8 wide, and mip 2 is 8 >> 2 = 2.
        EXPECT_EQ(level->width(), 2u);
        EXPECT_EQ(textures.BoundSampler(0, 3), nullptr);
        EXPECT_TRUE(textures.TextureRange(0, TextureStateMetal::kSinceApply).Empty()) << "applied to the compute encoder";
        EXPECT_EQ(gfx->GetBoundBuffer(0, 5), input.buffer);
        EXPECT_EQ(gfx->GetBoundBuffer(0, 3), output.buffer);
        EXPECT_EQ(gfx->GetBoundBuffer(0, 6), counted.buffer);
        // Read-only input is not a GPU write; a random-write buffer and a counter are.
        mtl::CommandBuffer* current = gfx->GetCommandState().commandBuffer;
        EXPECT_FALSE(input.written);
        EXPECT_TRUE(output.written);
        EXPECT_EQ(output.lastWriter, current);
        EXPECT_EQ(counted.counterWriter, current);

        gfx->DispatchComputeProgram(p, 5, 6, 7);
        EXPECT_EQ(gfx->GetCommandState().computeEncoder, nullptr);
        gfx->Flush();
        const std::vector<mtl::RecordedCall> pipelines = EncodedCalls("setComputePipelineState:");
        ASSERT_EQ(pipelines.size(), 1u);
        EXPECT_EQ(pipelines[0].args[0], (uint64_t)(uintptr_t)Of(p).pipeline);
        const std::vector<mtl::RecordedCall> dispatches = EncodedCalls(kDispatch);
        ASSERT_EQ(dispatches.size(), 1u);
        // First the group counts given to the dispatch, then the threads per group that came at
        // the end of the code.
        const uint64_t expected[6] = {5, 6, 7, 8, 4, 1};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dispatches[0].args[i], expected[i]) << i;
        // A buffer may be encoded on its own or within a range, so both calls are searched. A
        // range from 2 of length 2, for instance, covers slots 2 and 3.
        bool boundAt3 = false;
        for (const mtl::RecordedCall& c : EncodedCalls("setBuffers:offsets:withRange:"))
            boundAt3 |= c.args[0] <= 3 && 3 < c.args[0] + c.args[1];
        for (const mtl::RecordedCall& c : EncodedCalls("setBuffer:offset:atIndex:"))
            boundAt3 |= c.args[2] == 3;
        EXPECT_TRUE(boundAt3);
        const std::vector<mtl::RecordedCall> textureRanges = EncodedCalls("setTextures:withRange:");
        ASSERT_EQ(textureRanges.size(), 1u);
        // Slots 1 and 3 are in use, and a single range from 1 of length 3 covers them together
        // with the empty slot 2. Slot 9, emptied by the update, does not stretch it.
        EXPECT_EQ(textureRanges[0].args[0], 1u);
        EXPECT_EQ(textureRanges[0].args[1], 3u);
    }

    TEST_F(MetalCompute, IndirectDispatches)
    {
        // The last field names the one call expected, and null means that no dispatch may be
        // encoded. Counts of 0 leave nothing to run, and an unknown id leaves no buffer to read
        // counts from.
        const struct
        {
            const char* what;
            bool gpuIndirect;
            uint32_t id;
            std::initializer_list<uint32_t> counts;
            const char* encoded;
        } cases[] = {
            {"read on the GPU", true, 31, {2, 3, 4}, kDispatchIndirect},
            {"read by the CPU", false, 31, {2, 3, 4}, kDispatch},
            {"by the CPU, all counts 0", false, 31, {0, 0, 0}, nullptr},
            {"unknown argument buffer", true, 99, {2, 3, 4}, nullptr},
        };
        for (const auto& c : cases)
        {
            mtl::DeviceConfig config;
            // With only these feature sets the device does not get the indirect call; the counts
            // are read on the CPU and a direct dispatch is encoded.
            if (!c.gpuIndirect)
                config.featureSets = {0, 1, 2, 3};
            SetUpCompute(config);
            ComputeBuffer(31, c.counts);
            ComputeProgram* p = Create(ComputeCode(kKernelSource, 4, 4, 4));
            ASSERT_NE(p, nullptr);
            gfx->SetComputeProgram(p);
            const ComputeResourceBindings none;
            gfx->UpdateComputeResources(&none);
            mtl::journal::Clear();
            gfx->DispatchComputeProgramIndirect(p, c.id, 0);
            // The encoder has to end even where nothing was dispatched, or it would stay open in
            // the way of the next render pass.
            EXPECT_EQ(gfx->GetCommandState().computeEncoder, nullptr) << c.what;
            gfx->Flush();
            const size_t direct = EncodedCalls(kDispatch).size(), indirect = EncodedCalls(kDispatchIndirect).size();
            // Comparing addresses is enough, since the table holds these very constants.
            EXPECT_EQ(direct, c.encoded == kDispatch ? 1u : 0u) << c.what;
            EXPECT_EQ(indirect, c.encoded == kDispatchIndirect ? 1u : 0u) << c.what;
            if (c.encoded == kDispatch && direct == 1)
            {
                // The second of the counts 2, 3, 4: the CPU took the words from the buffer in
                // their order.
                EXPECT_EQ(EncodedCalls(kDispatch)[0].args[1], 3u) << c.what;
            }
            EndCase();
        }
    }

    TEST_F(MetalCompute, RandomWriteTargetsTakeIndices0To7)
    {
        SetUpCompute();
        EXPECT_FALSE(gfx->HasActiveRandomWriteTarget());
        // 8 is the first index past the last slot, and -1 would get through a signed check of the
        // upper bound alone.
        for (int32_t index : {8, -1, 100})
        {
            ConsoleCapture console;
            gfx->SetRandomWriteTargetTexture(index, TextureID(5));
            gfx->SetRandomWriteTargetBufferId(index, 6);
            // Two messages for each index, one from the texture call and one from the buffer call.
            EXPECT_EQ(std::count_if(console.lines.begin(), console.lines.end(),
                                    [](const std::string& l) { return l.find("Random write target index out of bounds") != std::string::npos; }),
                      2)
                << index;
            EXPECT_FALSE(gfx->HasActiveRandomWriteTarget()) << index;
        }
        ConsoleCapture console;
        gfx->SetRandomWriteTargetTexture(7, TextureID(5));
        EXPECT_TRUE(console.lines.empty());
        EXPECT_TRUE(gfx->HasActiveRandomWriteTarget());
        gfx->ClearRandomWriteTargets();
        EXPECT_FALSE(gfx->HasActiveRandomWriteTarget());
    }

    TEST_F(MetalCompute, AFailedComputePipelineIsMadeOnce)
    {
        mtl::DeviceConfig config;
        config.failCreations = mtl::kCreateComputePipeline;
        SetUpCompute(config);
        ConsoleCapture console;
        EXPECT_EQ(Create(ComputeCode(kKernelSource, 1, 1, 1)), nullptr);
        EXPECT_EQ(gfx->GetComputePipelineCache()->pipelines.size(), 0u) << "a program never made keeps nothing cached";
        // A key that comes again (a tessellated draw's hull kernel) is tried once.
        mtl::Library* library = shell.device->newLibraryWithSource(kKernelSource, nullptr, nullptr);
        ASSERT_NE(library, nullptr);
        metal::ComputePipeKey key;
        key.function = library->newFunctionWithName("computeMain");
        library->release();
        ASSERT_NE(key.function, nullptr);
        EXPECT_EQ(gfx->GetComputePipeline(key), nullptr);
        // The second call has to get its null from the cache. The failed key keeps an entry, so a
        // pipeline that cannot be made is neither tried nor reported again on each draw.
        EXPECT_EQ(gfx->GetComputePipeline(key), nullptr);
        EXPECT_EQ(gfx->GetComputePipelineCache()->pipelines.size(), 1u);
        EXPECT_EQ(std::count_if(console.lines.begin(), console.lines.end(),
                                [](const std::string& l) { return l.rfind("Metal: Error creating compute pipeline state: ", 0) == 0; }),
                  2)
            << "once for the program, once for the key";
    }

    // One source holds the vertex function, the hull kernel and the fragment function. The 3 in
    // patch(triangle, 3) is the control point count the tests expect, and attributes 0 and 3 are
    // the two channels the fixture enables.
    constexpr const char* kTessellatedSource = "struct P { float4 pos [[attribute(0)]]; half4 color [[attribute(3)]]; };\n"
                                               "[[patch(triangle, 3)]] vertex VOut ds_main(P p [[stage_in]]) { return VOut(); }\n"
                                               "kernel void patchKernel(P p [[stage_in]]) {}\n"
                                               "fragment half4 fs_main() { return half4(1); }\n";
    // By position, args[0] is the control points per patch, args[2] the patch count and args[5]
    // the instance count.
    constexpr const char* kDrawPatches = "drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:";

    class MetalTessellation : public MetalCompute
    {
    protected:
        void TearDown() override
        {
            // Unbound first, so the device does not hold on to a program that the reset below
            // destroys. There may be no device left after EndCase.
            if (gfx != nullptr)
                Bind(nullptr, nullptr);
            m_Tessellated.reset();
            MetalCompute::TearDown();
        }

        // A triangle-patch program of 3 control points and its fragment
        // program, bound, over 16-byte vertices.
        GpuProgramMetal& SetUpTessellation(const mtl::DeviceConfig& config = mtl::DeviceConfig())
        {
            SetUpCompute(config);
            SetTargets();
            const std::vector<uint8_t> blob = MetalBlob(kTessellatedSource, "ds_main");
            // In a test that loops over cases this also destroys the program of the case before,
            // so a reference returned earlier is no longer valid.
            m_Tessellated.reset(GpuProgramMetal::CreateFromBlob(23, blob.data(), blob.size()));
            // 9 is binary 1001, channels 0 and 3; the table then sends each to the attribute of
            // the same number.
            m_Tessellated->inputChannelMask = 9;
            m_Tessellated->m_ChannelTable[0] = 0;
            m_Tessellated->m_ChannelTable[3] = 3;
            // Fetched before any draw because the control point count is read from the function; a
            // test can then override the count without it being filled in later.
            EXPECT_NE(m_Tessellated->GetFunction(kMetalNoRemap), nullptr);
            Bind(m_Tessellated.get(), MakeProgram(24, kTessellatedSource, "fs_main"));
            declaration = Declaration();
            vertices = &MakeBuffer(1024);
            return *m_Tessellated;
        }

        // The vertex buffer has 1024 bytes, enough for 64 vertices at a stride of 16. An instance
        // count of 0 means a draw without instancing, which counts as one instance.
        void DrawPatches(uint32_t vertexCount, uint32_t instanceCount = 0)
        {
            GfxVertexStream stream;
            stream.buffer = AsGfx(*vertices);
            stream.stride = 16;
            GfxDrawRange range;
            range.vertexCount = vertexCount;
            range.instanceCount = instanceCount;
            gfx->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, declaration);
        }

        VertexDeclaration* declaration = nullptr;
        MetalBufferRecord* vertices = nullptr;

    private:
        std::unique_ptr<GpuProgramMetal> m_Tessellated;
    };

    TEST_F(MetalTessellation, TheHullKernelRunsPerPatchGroupAndThePatchDrawFollows)
    {
        // A group takes 10 patches of 3 control points, so it has 30 threads, and 2 patches fit
        // into one group. 7 vertices give 7 / 3 = 2 patches with one vertex left over. 6 vertices
        // in 2 instances give 2 * 2 = 4 patches.
        const struct
        {
            const char* what;
            int64_t controlPoints;
            uint32_t vertices, instances;
            uint64_t groups, threads, patches;
        } cases[] = {
            {"two patches", 3, 6, 0, 1, 30, 2},
            {"a partial patch is dropped", 3, 7, 0, 1, 30, 2},
            {"two instances", 3, 6, 2, 1, 30, 4},
            {"no control points", 0, 6, 0, 0, 0, 0},
        };
        for (const auto& c : cases)
        {
            GpuProgramMetal& program = SetUpTessellation();
            ASSERT_EQ(program.controlPointCount, 3) << "read from the function";
            ASSERT_EQ(program.patchesPerThreadGroup, 10u);
            // Replaces the 3 checked just above. With 0 there is nothing to divide the vertices
            // by: no kernel runs, yet a patch draw with a count of 0 is still encoded.
            program.controlPointCount = c.controlPoints;
            DrawPatches(c.vertices, c.instances);
            gfx->Flush();
            const std::vector<mtl::RecordedCall> dispatches = EncodedCalls(kDispatch);
            ASSERT_EQ(dispatches.size(), c.groups != 0 ? 1u : 0u) << c.what;
            if (c.groups != 0)
            {
                EXPECT_EQ(dispatches[0].args[0], c.groups) << c.what;
                // Instances are the second dimension of the dispatch, and a draw without
                // instancing still needs 1 there, as 0 would run nothing.
                EXPECT_EQ(dispatches[0].args[1], std::max(c.instances, 1u)) << c.what;
                EXPECT_EQ(dispatches[0].args[3], c.threads) << c.what;
            }
            const std::vector<mtl::RecordedCall> draws = EncodedCalls(kDrawPatches);
            ASSERT_EQ(draws.size(), 1u) << c.what;
            EXPECT_EQ(draws[0].args[0], (uint64_t)c.controlPoints) << c.what;
            EXPECT_EQ(draws[0].args[2], c.patches) << c.what;
            EXPECT_EQ(draws[0].args[5], 1u) << "one instance: the patches hold them";
            EXPECT_EQ(EncodedCalls("setTessellationFactorBuffer:offset:instanceStride:").size(), c.patches != 0 ? 1u : 0u) << c.what;
            // The kernel reads the vertices through its stage-in layout.
            ASSERT_EQ(gfx->GetComputePipelineCache()->pipelines.size(), 1u) << c.what;
            // The key says where the vertex streams begin among the kernel's buffers, so the
            // checks below follow it instead of a fixed slot.
            const metal::ComputePipeKey& key = gfx->GetComputePipelineCache()->pipelines.begin()->first;
            const mtl::ComputePipelineState* state = gfx->GetComputePipelineCache()->pipelines.begin()->second;
            ASSERT_NE(state, nullptr) << c.what;
            const mtl::StageInputOutputDescriptor& stageIn = state->descriptor().stageInputDescriptor;
            EXPECT_TRUE(state->descriptor().hasStageInput) << c.what;
            EXPECT_EQ(stageIn.attributes[3].offset, 12u) << c.what;
            EXPECT_EQ(stageIn.attributes[3].bufferIndex, key.firstBuffer) << c.what;
            EXPECT_EQ(stageIn.layouts[key.firstBuffer].stride, 16u) << c.what;
            EXPECT_EQ(stageIn.layouts[key.firstBuffer].stepFunction, 5u) << "thread position in grid, no indices";
            EndCase();
        }
    }

    TEST_F(MetalTessellation, AnIndexedDrawGivesTheKernelItsIndicesBeforeTheStreams)
    {
        SetUpTessellation();
        MetalBufferRecord& indices = MakeBuffer(256, 4);
        GfxVertexStream stream;
        stream.buffer = AsGfx(*vertices);
        stream.stride = 16;
        GfxDrawRange range;
        range.indexCount = 6;
        // Byte 8 is the third 32-bit index. It has to reach the kernel as the offset of the bound
        // index buffer, or the first two indices would be read as well.
        range.firstIndexByte = 8;
        gfx->DrawBuffers(AsGfx(indices), 0, &stream, 1, &range, 1, declaration);
        ASSERT_EQ(gfx->GetComputePipelineCache()->pipelines.size(), 1u);
        const metal::ComputePipeKey& key = gfx->GetComputePipelineCache()->pipelines.begin()->first;
        EXPECT_EQ(key.indexType, 4);
        const mtl::StageInputOutputDescriptor& stageIn = gfx->GetComputePipelineCache()->pipelines.begin()->second->descriptor().stageInputDescriptor;
        EXPECT_EQ(stageIn.indexType, 1u) << "32-bit";
        // The indices take the slot just below the first stream, so an indexed draw needs a first
        // stream slot of at least 1.
        EXPECT_EQ(stageIn.indexBufferIndex, key.firstBuffer - 1u);
        EXPECT_EQ(stageIn.layouts[key.firstBuffer].stepFunction, 7u) << "thread position in grid, indexed";
        EXPECT_EQ(gfx->GetBoundBuffer(0, key.firstBuffer - 1), indices.buffer);
        EXPECT_EQ(gfx->GetBoundOffset(0, key.firstBuffer - 1), 8u);
        EXPECT_EQ(gfx->GetBoundBuffer(0, key.firstBuffer), vertices->buffer);
        gfx->Flush();
        ASSERT_EQ(EncodedCalls(kDrawPatches).size(), 1u);
        // 6 indices at 3 control points make 2 patches; the index count stands in for the vertex
        // count.
        EXPECT_EQ(EncodedCalls(kDrawPatches)[0].args[2], 2u);
    }

    TEST_F(MetalTessellation, AFailingHullPipelineIsMadeOnceAndNoPatchesAreDrawn)
    {
        mtl::DeviceConfig config;
        // Only compute pipelines fail, so the tessellated program itself is made and the draws get
        // as far as the hull kernel.
        config.failCreations = mtl::kCreateComputePipeline;
        SetUpTessellation(config);
        ConsoleCapture console;
        DrawPatches(6);
        // The second draw has the same key as the first. It must find the failure in the cache,
        // which is why one message is expected and not two.
        DrawPatches(6);
        gfx->Flush();
        EXPECT_TRUE(EncodedCalls(kDispatch).empty());
        EXPECT_TRUE(EncodedCalls(kDrawPatches).empty()) << "the factors were never written";
        EXPECT_EQ(std::count_if(console.lines.begin(), console.lines.end(),
                                [](const std::string& l) { return l.rfind("Metal: Error creating compute pipeline state: ", 0) == 0; }),
                  1);
    }

    TEST_F(MetalTessellation, WireframeModes)
    {
        // Mode 1 takes one patch draw and mode 2 takes two, the second laid over the first,
        // whether or not the device itself is in wireframe.
        const struct
        {
            uint32_t mode;
            bool wireframe;
            size_t draws;
            std::vector<uint64_t> fillModes;
        } cases[] = {
            {1, false, 1, {1, 0}},
            {1, true, 1, {}},
            {2, false, 2, {1, 0}},
            {2, true, 2, {1}},
        };
        for (const auto& c : cases)
        {
            GpuProgramMetal& program = SetUpTessellation();
            program.wireframeMode = c.mode;
            gfx->SetWireframe(c.wireframe);
            // A depth test other than always, so that the overlay's test and the return to the
            // saved one can be told apart.
            GfxDepthState less;
            less.depthFunc = 2;
            gfx->SetDepthState(gfx->CreateDepthState(&less));
            DrawPatches(6);
            // The setting belongs to the caller, so the tessellated draw must not leave it
            // changed.
            EXPECT_EQ(gfx->GetWireframe(), c.wireframe) << c.mode;
            // A plain draw after it: the saved blending and depth test again.
            program.wireframeMode = 0;
            DrawPatches(6);
            gfx->Flush();
            // The table counts the tessellated draw only; the plain draw after it adds one.
            EXPECT_EQ(EncodedCalls(kDrawPatches).size(), c.draws + 1) << c.mode;
            std::vector<uint64_t> fills;
            for (const mtl::RecordedCall& call : EncodedCalls("setTriangleFillMode:"))
                fills.push_back(call.args[0]);
            // The draw state sets the raster's own mode too: look at what the tessellated draw adds.
            const std::vector<mtl::RecordedCall> pipelines = EncodedCalls("setRenderPipelineState:");
            ASSERT_FALSE(pipelines.empty());
            // The last pipeline belongs to the plain draw, so blending left on by the overlay
            // would show here.
            const mtl::RenderPipelineState* last = reinterpret_cast<const mtl::RenderPipelineState*>(pipelines.back().args[0]);
            EXPECT_FALSE(last->descriptor().colorAttachments[0].blendingEnabled) << c.mode;
            if (c.mode == 2)
            {
                // One pipeline with these factors is enough, since the overlay's is set between
                // those of the other draws.
                bool additive = false;
                for (const mtl::RecordedCall& call : pipelines)
                {
                    const mtl::RenderPipelineColorAttachmentDescriptor& a =
                        reinterpret_cast<const mtl::RenderPipelineState*>(call.args[0])->descriptor().colorAttachments[0];
                    additive |= a.blendingEnabled && a.sourceRGBBlendFactor == 4 && a.destinationRGBBlendFactor == 1;
                }
                EXPECT_TRUE(additive);
                std::vector<uint32_t> compares;
                // Collected in the order of encoding: the saved test, the overlay's, the saved
                // test again. Equal ends would prove nothing if the state had never changed, so 7
                // has to turn up as well.
                for (const mtl::RecordedCall& call : EncodedCalls("setDepthStencilState:"))
                    compares.push_back(reinterpret_cast<const mtl::DepthStencilState*>(call.args[0])->descriptor().depthCompareFunction);
                EXPECT_NE(std::find(compares.begin(), compares.end(), 7u), compares.end()) << "the overlay tests always";
                ASSERT_FALSE(compares.empty());
                EXPECT_NE(compares.front(), 7u);
                EXPECT_EQ(compares.back(), compares.front()) << "the saved test again";
            }
            EndCase();
        }
    }
}
