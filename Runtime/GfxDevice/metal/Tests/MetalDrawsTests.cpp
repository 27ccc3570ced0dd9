/*
 * Draws are issued through the device and judged by the selectors and arguments that the encoders
 * recorded, together with frame statistics, buffer writers and console text. SetUpDraws prepares
 * the device, targets, programs, vertex layout and vertex buffer, and a test then draws and reads
 * the calls back. Calls flushes the device before reading, while OpenEncoderCalls looks at the
 * pass still being encoded, so the choice between them matters when a test checks timing. Tests
 * that loop over device configurations release the device at the end of a round and set everything
 * up again.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestSupport.h"

#include <map>

#include "Runtime/GfxDevice/metal/MetalDrawBatch.h"

namespace MetalDrawsTestsFile
{
    using namespace metaltest;

    // Recorded arguments follow the parts of the selector, which is what the args indices below
    // rely on: here 0 is the primitive type, 1 the vertex start, 2 the vertex count and 3 the
    // instance count.
    constexpr const char* kDraw = "drawPrimitives:vertexStart:vertexCount:instanceCount:";
    // Here 1 is the index count, 2 the index type, 4 the byte offset into the index buffer and 5
    // the instance count.
    constexpr const char* kDrawIndexed = "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:";
    constexpr const char* kDrawIndirect = "drawPrimitives:indirectBuffer:indirectBufferOffset:";
    constexpr const char* kDrawIndexedIndirect = "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:";

    // Adds to the base fixture a ready vertex layout and buffer, and a map that plays the part of
    // the compute buffer registry for indirect draws.
    class MetalDraws : public MetalDrawTest
    {
    protected:
        void TearDown() override
        {
            // The framework object is reached through a static accessor and outlives the test, so
            // the list of missing methods is emptied here, even when an assertion ended the test
            // early.
            mtl::Bundle::MetalFramework().SetMissingProtocolMethods({});
            MetalDrawTest::TearDown();
        }

        // May be called again after ReleaseShellDevice. The device has to exist before the other
        // steps, which create their objects on it.
        void SetUpDraws(const mtl::DeviceConfig& config = mtl::DeviceConfig())
        {
            MakeDevice(config);
            SetTargets();
            BindDrawPrograms();
            declaration = Declaration();
            vertices = &MakeBuffer(1024);
            // The device gets a plain function plus this fixture as its data. Ids are looked up in
            // the map on each call, so Arguments can add buffers after this point.
            gfx->SetComputeBufferLookup(&Lookup, this);
        }

        static MetalBufferRecord* Lookup(void* data, uint32_t id)
        {
            auto& map = static_cast<MetalDraws*>(data)->computeBuffers;
            const auto found = map.find(id);
            // An unknown id gives null, which the indirect draws answer by drawing nothing.
            return found != map.end() ? found->second : nullptr;
        }

        // An argument buffer of the given words under an id.
        MetalBufferRecord& Arguments(uint32_t id, std::initializer_list<uint32_t> words)
        {
            MetalBufferRecord& record = MakeBuffer(64);
            // The buffer has 64 bytes, so at most 16 words fit; five words copy 20 bytes.
            std::memcpy(record.buffer->contents(), words.begin(), words.size() * 4);
            computeBuffers[id] = &record;
            return record;
        }

        // The calls of the render encoder open now.
        std::vector<mtl::RecordedCall> OpenEncoderCalls() const { return gfx->GetCommandState().renderEncoder->calls(); }

        static mtl::DeviceConfig WithoutIndirectDraws()
        {
            mtl::DeviceConfig config;
            // With just these feature sets the device takes the path that reads the arguments on
            // the CPU and issues ordinary draws.
            config.featureSets = {0, 1, 2, 3};
            return config;
        }

        VertexDeclaration* declaration = nullptr;
        MetalBufferRecord* vertices = nullptr;
        // Plain pointers to records owned by the base fixture; an entry must not be used once its
        // record or device is gone.
        std::map<uint32_t, MetalBufferRecord*> computeBuffers;
    };

    // Runs once with the offset-only selector available and once without it, where the full
    // binding call has to carry the new offset.
    TEST_F(MetalDraws, ChangingOnlyTheOffsetOfABoundBufferIsSentAtOnce)
    {
        const struct
        {
            bool offsetCalls;
            const char* selector;
        } cases[] = {{true, "setVertexBufferOffset:atIndex:"}, {false, "setVertexBuffer:offset:atIndex:"}};
        for (const auto& c : cases)
        {
            // Set before SetUpDraws, so the device made there finds the method missing from the
            // start.
            mtl::Bundle::MetalFramework().SetMissingProtocolMethods(c.offsetCalls ? std::vector<std::string>() : std::vector<std::string>{"setVertexBufferOffset:atIndex:"});
            SetUpDraws();
            MetalBufferRecord& extra = MakeBuffer(256);
            // Bound inside the pass: a new pass forgets every binding.
            DrawTriangle(declaration, *vertices);
            // The draw after this call puts the buffer in the encoder at offset 0, so the next
            // SetBuffer differs from the encoder's state in the offset alone.
            gfx->SetBuffer(1, 6, extra.buffer, 0, false);
            DrawTriangle(declaration, *vertices);
            gfx->SetBuffer(1, 6, extra.buffer, 64, false);
            // Read from the open encoder without a flush or a draw, since either could send the
            // binding and hide that it went out at once.
            const std::vector<mtl::RecordedCall> calls = OpenEncoderCalls();
            ASSERT_FALSE(calls.empty());
            EXPECT_STREQ(calls.back().selector, c.selector) << "not waiting for the next draw";
            // The longer selector has the buffer as its first argument, which moves the offset
            // from 0 to 1 and the index from 1 to 2.
            EXPECT_EQ(calls.back().args[c.offsetCalls ? 0 : 1], 64u);
            EXPECT_EQ(calls.back().args[c.offsetCalls ? 1 : 2], 6u);
            ReleaseShellDevice();
        }
    }

    TEST_F(MetalDraws, BindingsOfOneStageGoOutAsOneRangeAtTheDraw)
    {
        SetUpDraws();
        MetalBufferRecord& a = MakeBuffer(256);
        MetalBufferRecord& b = MakeBuffer(256);
        // Opens the render encoder, so the bindings that follow are made inside a running pass and
        // there is something for OpenEncoderCalls to read.
        gfx->DrawNullGeometry(0, 3, 1);
        gfx->SetBuffer(1, 3, a.buffer, 0, false);
        gfx->SetBuffer(1, 5, b.buffer, 16, false);
        gfx->SetBuffer(2, 1, a.buffer, 32, false);
        for (const mtl::RecordedCall& call : OpenEncoderCalls())
            EXPECT_STRNE(call.selector, "setVertexBuffers:offsets:withRange:") << "nothing before the draw";
        gfx->DrawNullGeometry(0, 3, 1);
        const std::vector<mtl::RecordedCall> ranges = Calls("setVertexBuffers:offsets:withRange:");
        // Slots 3 and 5 changed, so one call spans 3, 4 and 5: location 3, length 5 - 3 + 1 = 3.
        // Slot 4 lies in the gap and is sent with the value it already had, null.
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].args[0], 3u) << "location";
        EXPECT_EQ(ranges[0].args[1], 3u) << "length";
        EXPECT_EQ(ranges[0].args[2], reinterpret_cast<uint64_t>(a.buffer));
        EXPECT_EQ(gfx->GetBoundBuffer(1, 4), nullptr) << "index 4 as it was";
        const std::vector<mtl::RecordedCall> fragment = Calls("setFragmentBuffer:offset:atIndex:");
        // One changed slot needs no range, so the fragment stage uses the single call, whose
        // arguments are buffer, offset and index.
        ASSERT_EQ(fragment.size(), 1u);
        EXPECT_EQ(fragment[0].args[1], 32u);
    }

    TEST_F(MetalDraws, StreamsAndIndicesAreBoundAtTheirOffsetsAndInstanceCountsOfZeroDrawOne)
    {
        SetUpDraws();
        // Index format 4 gives 32-bit indices; the default of 0 gives 16-bit ones.
        MetalBufferRecord& indices = MakeBuffer(256, 4);
        // The offsets all differ or add up to distinct sums, so leaving one out of a binding
        // changes the expected number.
        indices.scratchOffset = 8;
        vertices->scratchOffset = 32;
        vertices->baseOffset = 16;
        GfxVertexStream stream;
        stream.buffer = AsGfx(*vertices);
        stream.stride = 16;
        // Instance count asked, drawn.
        const uint32_t cases[][2] = {{0, 1}, {1, 1}, {3, 3}};
        for (const auto& c : cases)
        {
            GfxDrawRange ranges[2];
            ranges[0].indexCount = 6;
            ranges[0].firstIndexByte = 12;
            ranges[0].baseVertex = 2;
            ranges[0].instanceCount = c[0];
            // The second range differs only in topology, so each call draws the same six indices
            // as a list and then as a strip.
            ranges[1] = ranges[0];
            ranges[1].topology = 1;
            gfx->DrawBuffers(AsGfx(indices), 0, &stream, 1, ranges, 2, declaration);
        }
        const std::vector<mtl::RecordedCall> draws = Calls(kDrawIndexed);
        // Three calls of two ranges each: draw 2 * i is the list of case i and draw 2 * i + 1 its
        // strip.
        ASSERT_EQ(draws.size(), 6u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(draws[2 * i].args[5], cases[i][1]) << "asked " << cases[i][0];
            EXPECT_EQ(draws[2 * i].args[0], (uint64_t)mtl::PrimitiveTypeTriangle);
            EXPECT_EQ(draws[2 * i + 1].args[0], (uint64_t)mtl::PrimitiveTypeTriangleStrip);
        }
        EXPECT_EQ(draws[0].args[2], (uint64_t)mtl::IndexTypeUInt32);
        EXPECT_EQ(draws[0].args[4], 8u + 12u) << "scratch offset and first index byte";
        const std::vector<mtl::RecordedCall> streams = Calls("setVertexBuffer:offset:atIndex:");
        ASSERT_FALSE(streams.empty());
        // The base vertex is folded into the stream's byte offset: 32 + 2 * 16 + 16 = 80.
        EXPECT_EQ(streams[0].args[1], 32u + 2u * 16u + 16u) << "scratch offset + base vertex x stride + base offset";
        // Per range: a triangle list of 6 and a strip of 6 indices.
        const FrameStats& stats = gfx->GetFrameStats();
        EXPECT_EQ(stats.drawCalls, 6u);
        // A batch is counted per DrawBuffers call, a draw call per range.
        EXPECT_EQ(stats.batches, 3u);
        // Six indices make 6 / 3 = 2 triangles as a list and 6 - 2 = 4 as a strip. The instances
        // drawn are 1 + 1 + 3 = 5, so the total is 6 * 5 = 30, with a count of zero taken as one.
        EXPECT_EQ(stats.triangles, (2u + 4u) * (1u + 1u + 3u));
        // Both ranges together use 12 indices, so five instances make 60.
        EXPECT_EQ(stats.vertices, 12u * (1u + 1u + 3u));
    }

    // The same four calls are made on both kinds of device; only the selectors expected for them
    // differ.
    TEST_F(MetalDraws, IndirectDrawsUseTheArgumentBufferOrReadItOnDevicesWithoutThem)
    {
        const struct
        {
            bool supported;
            const char* indexed;
            const char* plain;
        } cases[] = {{true, kDrawIndexedIndirect, kDrawIndirect}, {false, kDrawIndexed, kDraw}};
        for (const auto& c : cases)
        {
            SetUpDraws(c.supported ? mtl::DeviceConfig() : WithoutIndirectDraws());
            MetalBufferRecord& indices = MakeBuffer(256);
            // Index count, instance count, then words the indexed fallback ignores.
            Arguments(7, {6, 2, 99, 99, 99});
            // Vertex count, instance count, vertex start.
            Arguments(8, {9, 3, 4});
            GfxVertexStream stream;
            stream.buffer = AsGfx(*vertices);
            stream.stride = 16;
            // Id 7 names the argument buffer, which Lookup resolves while the draw is being made.
            gfx->DrawBuffersIndirect(AsGfx(indices), &stream, 1, declaration, 0, 7, 0);
            gfx->DrawNullGeometryIndirect(0, 8, 0);
            gfx->DrawIndexedNullGeometryIndirect(0, AsGfx(indices), 7, 0);
            gfx->DrawNullGeometryIndirect(0, 99, 0); // no such buffer: nothing
            const std::vector<mtl::RecordedCall> indexed = Calls(c.indexed);
            const std::vector<mtl::RecordedCall> plain = Calls(c.plain);
            // Id 7 is drawn twice, with vertex streams and without. Id 8 gives the one plain draw,
            // as id 99 adds none.
            ASSERT_EQ(indexed.size(), 2u) << c.supported;
            ASSERT_EQ(plain.size(), 1u) << c.supported;
            // With indirect support the encoder is handed the argument buffer itself, so the
            // counts appear among the call's arguments only on the fallback path.
            if (!c.supported)
            {
                for (const mtl::RecordedCall& draw : indexed)
                {
                    EXPECT_EQ(draw.args[1], 6u) << "index count from the buffer";
                    EXPECT_EQ(draw.args[5], 2u) << "instance count from the buffer";
                }
                // The buffer holds 9, 3, 4 as count, instances and start, whereas the call takes
                // the start first, then the count and the instances.
                EXPECT_EQ(plain[0].args[1], 4u) << "vertex start";
                EXPECT_EQ(plain[0].args[2], 9u);
                EXPECT_EQ(plain[0].args[3], 3u);
            }
            // The entries point at this round's records, whose buffers came from the device
            // released next.
            computeBuffers.clear();
            ReleaseShellDevice();
        }
    }

    // On the fallback path the CPU must not read counts that the GPU has yet to write, so the
    // device has to commit the writer and wait for it before drawing.
    TEST_F(MetalDraws, TheCpuReadingOfArgumentsWaitsForTheirWriterOfThisFrame)
    {
        SetUpDraws(WithoutIndirectDraws());
        MetalBufferRecord& indices = MakeBuffer(256);
        MetalBufferRecord& arguments = Arguments(7, {6, 1});
        // Gives the frame a command buffer that is still open and can be named as the writer.
        gfx->DrawNullGeometry(0, 3, 1);
        // Kept only to compare addresses after the device has moved on to another command buffer.
        const mtl::CommandBuffer* writer = gfx->GetCommandState().commandBuffer;
        metal::Assign(arguments.lastWriter, gfx->GetCommandState().commandBuffer); // the writer is held, as the device holds it
        gfx->DrawIndexedNullGeometryIndirect(0, AsGfx(indices), 7, 0);
        // Once waited for, the writer is dropped, so a later read of the same arguments has
        // nothing to wait for.
        EXPECT_EQ(arguments.lastWriter, nullptr);
        EXPECT_NE(gfx->GetCommandState().commandBuffer, writer) << "committed";
        const std::vector<mtl::journal::Entry> waits = JournalOf("waitUntilCompleted");
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(Calls(kDrawIndexed).size(), 1u) << "drawn after the wait, in a new pass";
        // Committing ended the pass of the first draw, so the indirect draw needed a second one.
        EXPECT_EQ(RenderPasses().size(), 2u);
    }

    TEST_F(MetalDraws, ABatchSkipsADrawWhosePipelineCannotBeMadeAndDrawsTheRest)
    {
        SetUpDraws();
        DrawTriangle(declaration, *vertices); // the first geometry's pipeline exists now
        // Starts from the device's present configuration, so pipeline creation is the only thing
        // that changes; pipelines made earlier remain usable.
        mtl::DeviceConfig failing = shell.device->config();
        failing.failCreations = mtl::kCreateRenderPipeline;
        shell.device->setConfig(failing);

        GfxVertexStream stream;
        stream.buffer = AsGfx(*vertices);
        stream.stride = 16;
        MetalBatchGeometry geometries[3];
        geometries[0].streams = &stream;
        geometries[0].streamCount = 1;
        geometries[0].declaration = declaration;
        // Geometries 0 and 2 share the layout drawn above and find its pipeline; geometry 1 needs
        // a new one and meets the failure.
        geometries[1] = geometries[0];
        geometries[1].declaration = Declaration(1); // a new layout: no pipeline
        geometries[2] = geometries[0];
        MetalBatchDraw draws[3];
        for (MetalBatchDraw& d : draws)
        {
            // Each draw carries the flag and one range, so draws, geometries and ranges advance in
            // step: draw 1 goes with geometry 1 and range 1.
            d.flags = kMetalBatchNextGeometry;
            d.rangeCount = 1;
        }
        GfxDrawRange ranges[3];
        // The counts are 3, 4 and 5, which lets the checks below tell the draws apart: 3 and 5 are
        // recorded and 4 is missing.
        for (uint32_t i = 0; i < 3; ++i)
            ranges[i].vertexCount = 3 + i;
        const uint8_t perDraw[3][16] = {{1}, {2}, {3}};
        MetalDrawBatch batch;
        batch.drawCount = 3;
        batch.draws = draws;
        batch.ranges = ranges;
        batch.geometries = geometries;
        batch.perDrawData = &perDraw[0][0];
        batch.perDrawSize = 16;
        batch.constantBufferSize = 16;
        batch.perDrawMask = (1u << 25) | (2u << 4);
        // Has to exist before the batch, whose error text it is meant to catch.
        ConsoleCapture console;
        gfx->DrawBuffersBatch(batch);
        const std::vector<mtl::RecordedCall> drawn = Calls(kDraw);
        ASSERT_EQ(drawn.size(), 3u) << "the first triangle, then draws 0 and 2 of the batch";
        EXPECT_EQ(drawn[1].args[2], 3u);
        EXPECT_EQ(drawn[2].args[2], 5u);
        EXPECT_TRUE(console.HasText("Metal: Error creating pipeline state")) << "reported where it is made";
        // Lets the device create pipelines again before the fixture is taken down.
        failing.failCreations = 0;
        shell.device->setConfig(failing);
    }

    TEST_F(MetalDraws, NullGeometryDrawsDrawFromVertexZeroAndIndexedOnesFromTheirStartIndex)
    {
        SetUpDraws();
        MetalBufferRecord& indices16 = MakeBuffer(256);
        MetalBufferRecord& indices32 = MakeBuffer(256, 4);
        // An instance count of 0 is drawn as one instance, as with the buffer draws.
        gfx->DrawNullGeometry(5, 4, 0);
        gfx->DrawIndexedNullGeometry(0, AsGfx(indices16), 6, 2, 3);
        gfx->DrawIndexedNullGeometry(0, AsGfx(indices32), 6, 1, 3);
        // Without an index buffer nothing is drawn, so two indexed calls are expected from three
        // requests.
        gfx->DrawIndexedNullGeometry(0, nullptr, 6, 1, 3);
        const std::vector<mtl::RecordedCall> plain = Calls(kDraw);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(plain[0].args[0], (uint64_t)mtl::PrimitiveTypePoint);
        EXPECT_EQ(plain[0].args[1], 0u);
        EXPECT_EQ(plain[0].args[3], 1u);
        const std::vector<mtl::RecordedCall> indexed = Calls(kDrawIndexed);
        ASSERT_EQ(indexed.size(), 2u);
        // The start index becomes a byte offset by the size of an index: 3 * 2 = 6 here and 3 * 4
        // = 12 for the 32-bit buffer.
        EXPECT_EQ(indexed[0].args[4], 6u) << "3 16-bit indices";
        EXPECT_EQ(indexed[0].args[5], 2u);
        EXPECT_EQ(indexed[1].args[4], 12u) << "3 32-bit indices";
    }
}

namespace MetalDrawsTestsFile
{
    // Each case sets a stereo mode and a mask of active eyes, then counts the draws and instances
    // that one triangle turns into.
    TEST_F(MetalDraws, TheStereoSupportDrawsOnceOrPerEyeAndTheInstanceEyeEndsWithTheDraw)
    {
        const struct
        {
            int32_t mode;
            // A mask with 1 for the left eye and 2 for the right, so 3 means both.
            uint32_t eyes;
            size_t draws;
            uint64_t instances;
        } cases[] = {
            {0, 3, 1, 1},
            {2, 3, 1, 2}, // both eyes from one draw: every instance twice
            {2, 1, 1, 1}, // the left eye alone
            {1, 3, 2, 1}, // side by side: a draw per eye
            {1, 2, 1, 1},
        };
        SetUpDraws();
        // The eyes take the left and right halves of the 64 x 32 target, so the x origin alone
        // tells them apart.
        gfx->GetStereo().SetStereoViewport(kStereoEyeLeft, RectInt(0, 0, 32, 32));
        gfx->GetStereo().SetStereoViewport(kStereoEyeRight, RectInt(32, 0, 32, 32));
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " eyes " << c.eyes);
            // One device serves all cases and its recorded calls add up, so each case looks only
            // at what was added after this count.
            const size_t before = Calls(kDraw).size();
            const size_t viewportsBefore = EncodedCalls("setViewport:").size();
            gfx->SetSinglePassStereo(c.mode);
            gfx->SetStereoActiveEyes(c.eyes);
            DrawTriangle(declaration, *vertices);
            // If the eye choice outlived the draw, later draws that are not stereo would be
            // affected by it.
            EXPECT_FALSE(gfx->GetStereo().GetInstanceEye());
            const std::vector<mtl::RecordedCall> draws = Calls(kDraw);
            ASSERT_EQ(draws.size() - before, c.draws);
            for (size_t i = before; i < draws.size(); ++i)
                EXPECT_EQ(draws[i].args[3], c.instances);
            // Both cases of mode 1 include the right eye, and it is drawn last.
            if (c.mode == 1)
            {
                // The last viewport set is the last eye drawn, the right one.
                const std::vector<mtl::RecordedCall> viewports = EncodedCalls("setViewport:");
                ASSERT_GT(viewports.size(), viewportsBefore);
                double originX = 0.0;
                // The argument is a 64-bit word holding the bits of a double, so the bytes are
                // copied; a numeric cast would give a different value.
                std::memcpy(&originX, &viewports.back().args[0], sizeof(originX));
                EXPECT_EQ(originX, 32.0);
            }
        }
    }

    TEST_F(MetalDraws, RandomWriteTargetsReachTheFragmentStageAtTheDraw)
    {
        // The steps of SetUpDraws without the compute buffer lookup, which nothing in this test
        // needs.
        MakeDevice();
        SetTargets();
        BindDrawPrograms();
        declaration = Declaration();
        vertices = &MakeBuffer(1024);
        mtl::TextureDescriptor d;
        d.width = d.height = 8;
        d.usage = mtl::TextureUsageShaderRead | mtl::TextureUsageShaderWrite;
        mtl::Texture* writable = shell.device->newTextureWithDescriptor(d);
        gfx->RegisterNativeTexture(TextureID(40), reinterpret_cast<intptr_t>(writable));
        // Drops the test's own reference; from here on the pointer serves only as an address to
        // compare with recorded arguments.
        writable->release();
        GfxBufferDesc desc;
        desc.size = 64;
        desc.target = 0x10;
        GfxBuffer* buffer = gfx->CreateBuffer(&desc);
        ASSERT_NE(buffer, nullptr);
        gfx->UpdateBuffer(buffer, nullptr, 0);
        // The record belongs to the buffer, so this reference must not be used after DeleteBuffer.
        const MetalBufferRecord& record = *AsMetalBufferRecord(buffer);
        ASSERT_NE(record.buffer, nullptr);

        gfx->SetRandomWriteTargetTexture(1, TextureID(40));
        gfx->SetRandomWriteTargetBuffer(2, buffer);
        DrawTriangle(declaration, *vertices);
        // Read before Calls, because its flush may replace the current command buffer and the
        // comparison with lastWriter would then be against the wrong one.
        const mtl::CommandBuffer* drawing = gfx->GetCommandState().commandBuffer;
        // The random write slot is also the index in the fragment stage: slot 2 is found at buffer
        // index 2, and slot 1 at texture index 1.
        EXPECT_EQ(gfx->GetBoundBuffer(2, 2), record.buffer);
        EXPECT_TRUE(record.written);
        EXPECT_EQ(record.lastWriter, drawing) << "the draw writes the buffer";
        // The list is searched as a whole, since the draw may bind other fragment textures too.
        bool textureAt1 = false;
        for (const mtl::RecordedCall& c : Calls("setFragmentTexture:atIndex:"))
            textureAt1 |= c.args[0] == (uint64_t)(uintptr_t)writable && c.args[1] == 1;
        EXPECT_TRUE(textureAt1);

        // No buffer object: the slot binds nothing and nothing more is written.
        gfx->SetRandomWriteTargetBuffer(2, nullptr);
        // The marks of the first draw are cleared by hand, so a write noted by the next draw would
        // show.
        metal::Release(AsMetalBufferRecord(buffer)->lastWriter);
        AsMetalBufferRecord(buffer)->written = false;
        DrawTriangle(declaration, *vertices);
        EXPECT_FALSE(record.written);
        gfx->DeleteBuffer(buffer);
    }
}
