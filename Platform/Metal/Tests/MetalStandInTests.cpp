#include "Platform/Metal/MetalObjects.h"
#include "Platform/Metal/MetalSourceReader.h"
#include "Platform/Metal/MetalValidation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace MetalStandInTestsFile
{
    using namespace mtl;

    // Several tests rely on these details. VIn has two attributes with a gap between their
    // indices, 0 and 3, so a list position cannot pass for an attribute index. The buffer and
    // thread position qualifiers must not be taken for attributes.
    const char* kShaders =
        "struct VIn { float4 pos [[attribute(0)]]; half2 uv [[attribute(3)]]; };\n"
        "vertex VOut vs_main(VIn in [[stage_in]], constant float4x4& m [[buffer(1)]]) { return VOut(); }\n"
        "fragment half4 fs_main(VOut in [[stage_in]]) { return half4(1); }\n"
        "kernel void cs_main(uint id [[thread_position_in_grid]]) {}\n";

    // Every test starts with no errors and must end with no live object.
    class MetalStandIn : public ::testing::Test
    {
    protected:
        // The object count is checked before the device is made, so a leak from an earlier test is
        // reported before this one adds objects of its own. A failed ASSERT here also keeps the
        // test body from running.
        void SetUp() override
        {
            validation::Reset();
            ASSERT_EQ(LiveObjectCount(), 0);
            device = Device::Create();
            queue = device->newCommandQueue();
            Error* error = nullptr;
            library = device->newLibraryWithSource(kShaders, nullptr, &error);
            ASSERT_NE(library, nullptr);
            vs = library->newFunctionWithName("vs_main");
            fs = library->newFunctionWithName("fs_main");
        }

        // Drains the timeline before letting go of objects that committed work may still use. What
        // the test owned goes first, then the functions, library and queue, and the device that
        // made them last. The second wait lets the timeline settle before the count is read.
        void TearDown() override
        {
            timeline::WaitUntilIdle();
            for (Object* o : owned)
                o->release();
            for (Object* o : {static_cast<Object*>(vs), static_cast<Object*>(fs), static_cast<Object*>(library), static_cast<Object*>(queue), static_cast<Object*>(device)})
                o->release();
            timeline::WaitUntilIdle();
            EXPECT_EQ(LiveObjectCount(), 0);
        }

        // Takes over the one reference that a `new...` call returned and gives the pointer back
        // with its own type. Teardown releases an entry once per push, so an object must not be
        // passed twice or also released by the test.
        template<class T>
        T* Own(T* object)
        {
            owned.push_back(object);
            return object;
        }

        // Adds the render target usage to the default, so the result can be a pass attachment as
        // well as a blit source or target. The texture is owned by the fixture; callers don't
        // release it.
        Texture* MakeTexture(uint32_t w, uint32_t h, PixelFormat format = PixelFormatRGBA8Unorm, StorageMode mode = StorageModeShared, uint32_t levels = 1)
        {
            TextureDescriptor d;
            d.width = w;
            d.height = h;
            d.pixelFormat = format;
            d.storageMode = mode;
            d.mipmapLevelCount = levels;
            d.usage = TextureUsageShaderRead | TextureUsageRenderTarget;
            return Own(device->newTextureWithDescriptor(d));
        }

        // Fills colour slot 0 and leaves the others invalid. The formats must match those of the
        // pass it is used in; leaving depth out suits a pass without a depth texture.
        RenderPipelineState* MakePipeline(PixelFormat color, PixelFormat depth = PixelFormatInvalid)
        {
            RenderPipelineDescriptor d;
            d.vertexFunction = vs;
            d.fragmentFunction = fs;
            d.colorAttachments[0].pixelFormat = color;
            d.depthAttachmentPixelFormat = depth;
            Error* error = nullptr;
            return Own(device->newRenderPipelineStateWithDescriptor(d, &error));
        }

        // Clears and stores one colour texture. A null depth leaves the depth attachment unset,
        // and a given one keeps the default DontCare actions.
        RenderPassDescriptor Pass(Texture* color, Texture* depth = nullptr)
        {
            RenderPassDescriptor p;
            p.colorAttachments[0].texture = color;
            p.colorAttachments[0].loadAction = LoadActionClear;
            p.colorAttachments[0].storeAction = StoreActionStore;
            p.depthAttachment.texture = depth;
            return p;
        }

        Device* device = nullptr;
        CommandQueue* queue = nullptr;
        Library* library = nullptr;
        Function* vs = nullptr;
        Function* fs = nullptr;
        std::vector<Object*> owned;
    };

    TEST_F(MetalStandIn, ACorrectFrameRecordsItsCallsInOrderWithoutErrors)
    {
        // Declared first so that it is destroyed last in the body: the command buffer and encoders
        // stay valid to the end of the test and are gone before teardown counts live objects.
        AutoreleasePool pool;
        Texture* color = MakeTexture(16, 16);
        // Written out because MakeTexture would add shader reading, while this depth texture is
        // private and purely a render target.
        TextureDescriptor dd;
        dd.width = dd.height = 16;
        dd.pixelFormat = PixelFormatDepth32Float;
        dd.storageMode = StorageModePrivate;
        dd.usage = TextureUsageRenderTarget;
        Texture* depth = Own(device->newTextureWithDescriptor(dd));
        RenderPipelineState* pipeline = MakePipeline(PixelFormatRGBA8Unorm, PixelFormatDepth32Float);
        ASSERT_NE(pipeline, nullptr);
        Buffer* vertices = Own(device->newBufferWithLength(256, 0));
        // Twelve bytes hold exactly the six 16-bit indices drawn below (6 * 2), so a draw that
        // ends right at the buffer's end must pass.
        Buffer* indices = Own(device->newBufferWithLength(12, 0));

        CommandBuffer* cb = queue->commandBuffer();
        RenderCommandEncoder* re = cb->renderCommandEncoderWithDescriptor(Pass(color, depth));
        ASSERT_NE(re, nullptr);
        re->setRenderPipelineState(pipeline);
        re->setVertexBuffer(vertices, 16, 0);
        re->drawIndexedPrimitives(PrimitiveTypeTriangle, 6, IndexTypeUInt16, indices, 0);
        re->drawPrimitives(PrimitiveTypeTriangleStrip, 0, 4);
        re->endEncoding();
        // Possible because the render encoder has ended; a second encoder while one is open is
        // refused.
        ComputeCommandEncoder* ce = cb->computeCommandEncoder();
        ASSERT_NE(ce, nullptr);
        ce->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();

        EXPECT_EQ(validation::ErrorCount(), 0) << (validation::Errors().empty() ? "" : validation::Errors()[0]);
        EXPECT_EQ(cb->status(), CommandBufferStatusCompleted);
        EXPECT_LE(cb->GPUStartTime(), cb->GPUEndTime());
        const std::vector<RecordedCall> calls = cb->recordedCalls();
        // The pipeline, the vertex buffer and the two draws. Creating and ending encoders adds no
        // recorded call, and neither does the empty compute encoder.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_STREQ(calls[0].selector, "setRenderPipelineState:");
        EXPECT_STREQ(calls[1].selector, "setVertexBuffer:offset:atIndex:");
        // Arguments are stored as integers in the selector's order, objects by their address:
        // args[0] is the buffer and args[1] the offset. For the last draw, args[2] is the vertex
        // count.
        EXPECT_EQ(calls[1].args[0], reinterpret_cast<uintptr_t>(vertices));
        EXPECT_EQ(calls[1].args[1], 16u);
        EXPECT_STREQ(calls[2].selector, "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:");
        EXPECT_STREQ(calls[3].selector, "drawPrimitives:vertexStart:vertexCount:instanceCount:");
        EXPECT_EQ(calls[3].args[2], 4u);
    }

    // One misuse of the API. `run` must break a single rule and leave everything else in order,
    // ending its encoders where the case is not about that, since a second error fails the case.
    struct BrokenCase
    {
        const char* name;
        const char* expected; // a part of the one error's text
        std::function<void(MetalStandIn&, Device*, CommandQueue*)> run;
    };

    // Runs the broken cases one after another on the same device and queue. What a case owns lives
    // until the whole test's teardown.
    class MetalStandInBroken : public MetalStandIn
    {
    public:
        void Run(const BrokenCase& c)
        {
            {
                // The pool closes before the errors are read because some errors come with the
                // release: an encoder that never ended is reported when the pool lets go of it.
                AutoreleasePool pool;
                c.run(*this, device, queue);
            }
            // Committed work may still be running on the timeline thread, and what it reports must
            // be in the count too.
            timeline::WaitUntilIdle();
            // Errors() returns a copy, so the texts stay usable after the reset.
            const std::vector<std::string> errors = validation::Errors();
            ASSERT_EQ(errors.size(), 1u) << c.name << (errors.empty() ? "" : ": " + errors[0] + (errors.size() > 1 ? " / " + errors[1] : ""));
            EXPECT_NE(errors[0].find(c.expected), std::string::npos) << c.name << ": " << errors[0];
            // Clears the expected error so that the next case starts from zero.
            validation::Reset();
        }
        using MetalStandIn::MakePipeline;
        using MetalStandIn::MakeTexture;
        using MetalStandIn::Own;
        using MetalStandIn::Pass;
    };

    TEST_F(MetalStandInBroken, EachBrokenRuleGivesExactlyOneErrorWithItsText)
    {
        const BrokenCase cases[] = {
            {"second encoder while one is open", "while another encoder of the command buffer is open",
                [](MetalStandIn&, Device*, CommandQueue* q) {
                    CommandBuffer* cb = q->commandBuffer();
                    BlitCommandEncoder* a = cb->blitCommandEncoder();
                    // The refused encoder is null and needs no ending. The open one is ended and
                    // committed as usual, so that the refusal stays the sole error.
                    EXPECT_EQ(cb->computeCommandEncoder(), nullptr);
                    a->endEncoding();
                    cb->commit();
                }},
            {"draw without a pipeline", "without a render pipeline state",
                [this](MetalStandIn&, Device*, CommandQueue* q) {
                    CommandBuffer* cb = q->commandBuffer();
                    RenderCommandEncoder* e = cb->renderCommandEncoderWithDescriptor(Pass(MakeTexture(4, 4)));
                    e->drawPrimitives(PrimitiveTypeTriangle, 0, 3);
                    e->endEncoding();
                    cb->commit();
                }},
            {"pipeline that does not match the pass", "colour format 80 at 0 is not the pass's 70",
                [this](MetalStandIn&, Device*, CommandQueue* q) {
                    CommandBuffer* cb = q->commandBuffer();
                    RenderCommandEncoder* e = cb->renderCommandEncoderWithDescriptor(Pass(MakeTexture(4, 4)));
                    // The pipeline is made for BGRA8 (80) while MakeTexture gives RGBA8 (70).
                    // Setting it and then drawing with it must still add up to one report.
                    e->setRenderPipelineState(MakePipeline(PixelFormatBGRA8Unorm));
                    e->drawPrimitives(PrimitiveTypeTriangle, 0, 3);
                    e->endEncoding();
                    cb->commit();
                }},
            {"commit twice", "already committed",
                [](MetalStandIn&, Device*, CommandQueue* q) {
                    CommandBuffer* cb = q->commandBuffer();
                    cb->commit();
                    cb->commit();
                }},
            {"encode after commit", "blitCommandEncoder on a command buffer that is already committed",
                [](MetalStandIn&, Device*, CommandQueue* q) {
                    CommandBuffer* cb = q->commandBuffer();
                    cb->commit();
                    EXPECT_EQ(cb->blitCommandEncoder(), nullptr);
                }},
            {"write past a buffer's length", "offset 8 + 16 bytes is past the end of a buffer of 16 bytes",
                [this](MetalStandIn&, Device* d, CommandQueue* q) {
                    Buffer* a = Own(d->newBufferWithLength(16, 0));
                    Buffer* b = Own(d->newBufferWithLength(64, 0));
                    CommandBuffer* cb = q->commandBuffer();
                    BlitCommandEncoder* e = cb->blitCommandEncoder();
                    // The destination is at fault: 8 + 16 = 24 is past its 16 bytes. The source
                    // range, 0 to 16 of 64 bytes, is valid.
                    e->copyFromBuffer(b, 0, a, 8, 16);
                    e->endEncoding();
                    cb->commit();
                }},
            {"getBytes of a framebuffer-only texture", "on a framebuffer-only texture",
                [](MetalStandIn&, Device* d, CommandQueue*) {
                    // A layer's drawable gives a framebuffer-only texture, whose bytes the CPU may
                    // not read. The layer is not passed to Own, so the case releases it itself.
                    Layer* layer = Layer::Create(d, 8, 8);
                    Drawable* drawable = layer->nextDrawable();
                    uint8_t bytes[4];
                    drawable->texture()->getBytes(bytes, 4, MakeRegion(0, 0, 1, 1), 0);
                    layer->release();
                }},
            {"a released object", "setVertexBuffer:offset:atIndex: uses a released buffer",
                [this](MetalStandIn&, Device* d, CommandQueue* q) {
                    CommandBuffer* cb = q->commandBuffer();
                    RenderCommandEncoder* e = cb->renderCommandEncoderWithDescriptor(Pass(MakeTexture(4, 4)));
                    // Nothing is made between the release and the use, so the address stays free.
                    Buffer* gone = d->newBufferWithLength(16, 0);
                    gone->release();
                    e->setVertexBuffer(gone, 0, 0);
                    e->endEncoding();
                    cb->commit();
                }},
            {"a ninth colour attachment", "colour attachment 8 is beyond the 8",
                [this](MetalStandIn&, Device*, CommandQueue* q) {
                    RenderPassDescriptor p = Pass(MakeTexture(4, 4));
                    // Writes the spare ninth slot of the pass descriptor, which is inside the
                    // array. The whole pass is then refused, so there is no encoder to end.
                    p.colorAttachments[8].texture = MakeTexture(4, 4);
                    CommandBuffer* cb = q->commandBuffer();
                    EXPECT_EQ(cb->renderCommandEncoderWithDescriptor(p), nullptr);
                    cb->commit();
                }},
            {"replaceRegion on private storage", "private or memoryless storage",
                [this](MetalStandIn&, Device*, CommandQueue*) {
                    const uint8_t bytes[4] = {};
                    // The region, level and row pitch suit one RGBA8 texel of 4 bytes, which
                    // leaves the storage mode as the one broken rule.
                    MakeTexture(4, 4, PixelFormatRGBA8Unorm, StorageModePrivate)->replaceRegion(MakeRegion(0, 0, 1, 1), 0, bytes, 4);
                }},
            {"a region outside its level", "outside level 1 (2 x 2 x 1)",
                [this](MetalStandIn&, Device*, CommandQueue*) {
                    const uint8_t bytes[64] = {};
                    // Level 1 of a 4 x 4 texture is 2 x 2, and the region reaches x = 1 + 2 = 3.
                    // It would fit level 0, so the check has to use the size of the level named.
                    MakeTexture(4, 4, PixelFormatRGBA8Unorm, StorageModeShared, 3)->replaceRegion(MakeRegion(1, 0, 2, 2), 1, bytes, 16);
                }},
            {"a buffer index beyond the argument table", "buffer index 31 is outside 0..30",
                [this](MetalStandIn&, Device* d, CommandQueue* q) {
                    Buffer* b = Own(d->newBufferWithLength(16, 0));
                    CommandBuffer* cb = q->commandBuffer();
                    ComputeCommandEncoder* e = cb->computeCommandEncoder();
                    // One past the highest index, 30; the buffer and offset are valid.
                    e->setBuffer(b, 0, 31);
                    e->endEncoding();
                    cb->commit();
                }},
            {"a sampler range past the argument table", "setFragmentSamplerStates:withRange:: range 14+3 is outside 0..15",
                [this](MetalStandIn&, Device*, CommandQueue* q) {
                    // Slots 14, 15 and 16 are asked for and 15 is the last. The null samplers must
                    // not add errors of their own.
                    SamplerState* samplers[3] = {};
                    CommandBuffer* cb = q->commandBuffer();
                    RenderCommandEncoder* e = cb->renderCommandEncoderWithDescriptor(Pass(MakeTexture(4, 4)));
                    e->setFragmentSamplerStates(samplers, 14, 3);
                    e->endEncoding();
                    cb->commit();
                }},
            {"an encoder that never ends", "released without endEncoding",
                [](MetalStandIn&, Device*, CommandQueue* q) {
                    CommandBuffer* cb = q->commandBuffer();
                    // The encoder is dropped while open and nothing is committed. The error
                    // appears when the pool in Run releases it, not during this call.
                    cb->blitCommandEncoder();
                }},
        };
        for (const BrokenCase& c : cases)
            Run(c);
    }

    // With counting on, accepted calls raise a counter and no list is kept. A refused call must
    // still reach the validation but not the counter.
    TEST_F(MetalStandIn, CountingOnlyKeepsNoCallsButStillValidates)
    {
        AutoreleasePool pool;
        Texture* color = MakeTexture(16, 16);
        RenderPipelineState* pipeline = MakePipeline(PixelFormatRGBA8Unorm, PixelFormatInvalid);
        ASSERT_NE(pipeline, nullptr);
        Buffer* vertices = Own(device->newBufferWithLength(64, 0));
        recording::SetCountOnly(true);
        // The counter is not reset by the tests, so the result is measured as a difference.
        const uint64_t before = recording::CountedCalls();
        CommandBuffer* cb = queue->commandBuffer();
        RenderCommandEncoder* re = cb->renderCommandEncoderWithDescriptor(Pass(color, nullptr));
        ASSERT_NE(re, nullptr);
        re->setRenderPipelineState(pipeline);
        re->setVertexBuffer(vertices, 16, 0);
        re->drawPrimitives(PrimitiveTypeTriangle, 0, 3);
        re->setVertexBuffer(vertices, 65, 1); // past the end: refused, not counted
        re->endEncoding();
        // The mode is shared by the process; left on, tests that look at recordedCalls would find
        // nothing.
        recording::SetCountOnly(false);
        cb->commit();
        cb->waitUntilCompleted();
        // The pipeline, the first vertex buffer and the draw. The refused vertex buffer shows up
        // as the one validation error instead.
        EXPECT_EQ(recording::CountedCalls() - before, 3u);
        EXPECT_TRUE(cb->recordedCalls().empty());
        EXPECT_EQ(validation::ErrorCount(), 1);
        validation::Reset();
    }

    // Sends known patterns through private storage and back. The offsets differ at each end, so a
    // swapped or ignored offset changes the result.
    TEST_F(MetalStandIn, BlitsCopyTheExactBytesOnTheTimeline)
    {
        AutoreleasePool pool;
        Buffer* source = Own(device->newBufferWithLength(64, 0));
        // Steps of 3 give 64 different bytes, from 1 to 190, so a copy shifted by even one byte
        // shows.
        for (int i = 0; i < 64; ++i)
            static_cast<uint8_t*>(source->contents())[i] = uint8_t(i * 3 + 1);
        // Private storage has no CPU pointer, so contents() is null and the bytes can be seen only
        // by copying them on into `back`.
        Buffer* gpuOnly = Own(device->newBufferWithLength(64, ResourceStorageModePrivate));
        Buffer* back = Own(device->newBufferWithLength(64, 0));
        EXPECT_EQ(gpuOnly->contents(), nullptr);

        Texture* a = MakeTexture(4, 4);
        Texture* b = MakeTexture(8, 8, PixelFormatRGBA8Unorm, StorageModePrivate);
        std::vector<uint8_t> texels(4 * 4 * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint8_t(200 - i);
        // The row pitch is 16: four texels of 4 bytes. The texel bytes run from 200 down to 137
        // without repeating.
        a->replaceRegion(MakeRegion(0, 0, 4, 4), 0, texels.data(), 16);
        // Holds the 2 x 2 block of 16 bytes behind an 8-byte gap, 24 in all, so the readback ends
        // exactly at the buffer's end.
        Buffer* readback = Own(device->newBufferWithLength(2 * 2 * 4 + 8, 0));

        CommandBuffer* cb = queue->commandBuffer();
        BlitCommandEncoder* e = cb->blitCommandEncoder();
        // Source bytes 8 to 39 go to the start of gpuOnly, and the next copy moves them to bytes
        // 16 to 47 of `back`. The second copy reads what the first wrote, so the commands must run
        // in the order they were encoded.
        e->copyFromBuffer(source, 8, gpuOnly, 0, 32);
        e->copyFromBuffer(gpuOnly, 0, back, 16, 32);
        // The 2 x 2 block at (1, 1) of a, into b at (5, 6), then out of b into a buffer.
        e->copyFromTexture(a, 0, 0, {1, 1, 0}, {2, 2, 1}, b, 0, 0, {5, 6, 0});
        // Offset 8, then 8 bytes a row (two texels of 4) and 16 bytes an image (two rows).
        e->copyFromTexture(b, 0, 0, {5, 6, 0}, {2, 2, 1}, readback, 8, 8, 16);
        e->endEncoding();
        // Nothing moves before the GPU runs the command buffer.
        EXPECT_EQ(static_cast<uint8_t*>(back->contents())[16], 0);
        cb->commit();
        cb->waitUntilCompleted();

        const uint8_t* got = static_cast<uint8_t*>(back->contents());
        // The first byte copied is source byte 8, which is 8 * 3 + 1 = 25, and it must arrive at
        // index 16.
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(got[16 + i], uint8_t((8 + i) * 3 + 1)) << i;
        // The neighbours of the copied range keep their zeros. A copy one byte too long at either
        // end would leave a nonzero pattern byte here.
        EXPECT_EQ(got[15], 0);
        EXPECT_EQ(got[48], 0);
        const uint8_t* rows = static_cast<uint8_t*>(readback->contents()) + 8;
        // Tightly packed rows of 8 bytes are compared with rows of 16 in the source. For x = 1, y
        // = 1, c = 0, rows[12] must equal texels[(2 * 4 + 2) * 4] = texels[40], which is 160.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(rows[y * 8 + x * 4 + c], texels[((1 + y) * 4 + 1 + x) * 4 + c]) << x << "," << y;
        EXPECT_EQ(validation::ErrorCount(), 0);
    }

    TEST_F(MetalStandIn, ViewsShareTheirTexturesBytesAndMipmapsAverageTheLevelAbove)
    {
        AutoreleasePool pool;
        Texture* t = MakeTexture(2, 2, PixelFormatRGBA8Unorm, StorageModeShared, 2);
        // Red is 0, 4, 8 and 12 over the four texels. Blue is 20 three times and 21 once, which
        // makes the rounding visible.
        const uint8_t level0[16] = {0, 10, 20, 255, 4, 10, 20, 255, 8, 10, 20, 255, 12, 10, 21, 255};
        t->replaceRegion(MakeRegion(0, 0, 2, 2), 0, level0, 8);
        // The view is made before the mipmaps, so what it shows of level 1 later can come only
        // from storage shared with its parent. It is a new object with its own reference, hence
        // Own.
        Texture* srgb = Own(t->newTextureViewWithPixelFormat(PixelFormatRGBA8Unorm_sRGB));
        ASSERT_NE(srgb, nullptr);
        EXPECT_EQ(srgb->parentTexture(), t);

        CommandBuffer* cb = queue->commandBuffer();
        BlitCommandEncoder* e = cb->blitCommandEncoder();
        e->generateMipmapsForTexture(t);
        e->endEncoding();
        cb->commit();
        cb->waitUntilCompleted();

        uint8_t top[4];
        // Reads the 1 x 1 level through the sRGB view. The stored bytes come back as they are,
        // with no conversion between sRGB and linear values.
        srgb->getBytes(top, 4, MakeRegion(0, 0, 1, 1), 1);
        // (0 + 4 + 8 + 12 + 2) / 4 = 6, where adding 2 rounds the integer division to nearest.
        EXPECT_EQ(top[0], 6);
        EXPECT_EQ(top[1], 10);
        EXPECT_EQ(top[2], 20); // (20 + 20 + 20 + 21 + 2) / 4
        EXPECT_EQ(top[3], 255);
        // A view in a format of another size is refused.
        EXPECT_EQ(t->newTextureViewWithPixelFormat(PixelFormatR8Unorm), nullptr);
        EXPECT_EQ(validation::ErrorCount(), 1);
        validation::Reset();
    }

    // Commits six buffers, three that run at once and three held back, and follows the order
    // through their completion handlers. The handlers run on the timeline's thread, so the lists
    // they fill are guarded by the mutex.
    TEST_F(MetalStandIn, CommitsCompleteInOrderOnTheTimelineThreadAndHeldModeWaitsForTheTest)
    {
        std::vector<int> order;
        std::mutex mutex;
        std::vector<std::thread::id> threads;
        std::vector<CommandBuffer*> buffers;
        {
            AutoreleasePool pool;
            for (int i = 0; i < 6; ++i)
            {
                CommandBuffer* cb = queue->commandBuffer();
                // The pool closes before the buffers are committed, so the test keeps a reference
                // of its own; the loop at the end gives it back.
                cb->retain();
                // `i` is captured by value because the handler runs long after the loop. The lists
                // and the mutex are captured by reference and outlive the handlers, since the test
                // waits for the last buffer.
                cb->addCompletedHandler([&, i](CommandBuffer* done) {
                    std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(i);
                    threads.push_back(std::this_thread::get_id());
                    EXPECT_TRUE(timeline::OnTimelineThread());
                    // Handlers run before the status turns to completed, so the finished buffer
                    // still reads as scheduled inside one.
                    EXPECT_EQ(done->status(), CommandBufferStatusScheduled);
                });
                buffers.push_back(cb);
            }
        }
        for (int i = 0; i < 3; ++i)
            buffers[i]->commit();
        // Waiting for the third buffer covers the first two as well, because commits complete in
        // order.
        buffers[2]->waitUntilCompleted();

        // From here commits queue up and nothing runs until the test releases it, which makes the
        // states in between observable without a race.
        timeline::SetHeld(true);
        for (int i = 3; i < 6; ++i)
            buffers[i]->commit();
        // With the timeline held, idle means that nothing released is left to run. The wait
        // returns although three commits are pending.
        timeline::WaitUntilIdle();
        EXPECT_EQ(buffers[3]->status(), CommandBufferStatusCommitted);
        EXPECT_EQ(timeline::Pending(), 3);
        // Lets exactly one commit through; buffer 4 must still read as committed afterwards.
        // Release without a number lets the rest go.
        timeline::Release(1);
        buffers[3]->waitUntilCompleted();
        timeline::WaitUntilIdle();
        EXPECT_EQ(buffers[4]->status(), CommandBufferStatusCommitted);
        timeline::Release();
        buffers[5]->waitUntilCompleted();
        // The hold outlasts the test if it is not lifted, and commits of later tests would stay
        // pending.
        timeline::SetHeld(false);

        {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
            // All six handlers must have run on one thread, and not on the one that runs this
            // test.
            for (std::thread::id id : threads)
            {
                EXPECT_EQ(id, threads[0]);
                EXPECT_NE(id, std::this_thread::get_id());
            }
        }
        for (CommandBuffer* cb : buffers)
            cb->release();
        EXPECT_FALSE(timeline::OnTimelineThread());
        EXPECT_EQ(validation::ErrorCount(), 0);
    }

    // The journal keeps the order of what was asked across command buffers,
    // with the pass descriptors and the encoders' calls, only while it is on.
    TEST_F(MetalStandIn, TheJournalKeepsTheOrderAcrossCommandBuffersWhileOn)
    {
        AutoreleasePool pool;
        Texture* color = MakeTexture(4, 4);
        // Drops whatever was journalled before, so that the entries can be compared by position.
        journal::Clear();
        journal::SetEnabled(true);
        CommandBuffer* first = queue->commandBuffer();
        CommandBuffer* second = queue->commandBuffer();
        RenderCommandEncoder* e = first->renderCommandEncoderWithDescriptor(Pass(color));
        e->setStencilReferenceValue(3);
        e->endEncoding();
        // The second buffer is committed ahead of the first. The journal must show the order of
        // the requests, not the order in which the buffers were made.
        second->enqueue();
        second->commit();
        first->commit();
        first->waitUntilCompleted();
        journal::SetEnabled(false);
        // Made and committed with the journal off, so it must leave no entry.
        queue->commandBuffer()->commit();
        const std::vector<journal::Entry> entries = journal::Entries();
        std::vector<std::pair<std::string, int>> sequence;
        for (const journal::Entry& entry : entries)
            sequence.emplace_back(entry.call, entry.commandBuffer);
        // Serials continue from earlier command buffers, so the expected list is built from the
        // values read here; what is fixed is that two buffers made in a row differ by one.
        const int a = first->serial(), b = second->serial();
        EXPECT_EQ(b, a + 1);
        const std::vector<std::pair<std::string, int>> expected = {
            {"commandBuffer", a}, {"commandBuffer", b}, {"renderCommandEncoderWithDescriptor:", a}, {"endEncoding", a},
            {"enqueue", b}, {"commit", b}, {"commit", a}, {"waitUntilCompleted", a},
        };
        EXPECT_EQ(sequence, expected);
        // Stops the test before the entries are indexed if one is missing.
        ASSERT_EQ(entries.size(), expected.size());
        // The pass descriptor is kept with the entry that opened the encoder, and the encoder's
        // calls with its endEncoding entry. Setting the stencil reference therefore has no entry
        // of its own in the sequence.
        EXPECT_EQ(entries[2].pass.colorAttachments[0].texture, color);
        ASSERT_EQ(entries[3].calls.size(), 1u);
        EXPECT_STREQ(entries[3].calls[0].selector, "setStencilReferenceValue:");
        EXPECT_EQ(entries[3].calls[0].args[0], 3u);
        journal::Clear();
        EXPECT_EQ(validation::ErrorCount(), 0);
    }

    // CPU writes and reads of texture bytes are journalled with the texture,
    // level, slice, origin, size and pitches they were given.
    TEST_F(MetalStandIn, TheJournalKeepsTheCPUTextureWritesAndReads)
    {
        Texture* t = MakeTexture(4, 4, PixelFormatRGBA8Unorm, StorageModeShared, 2);
        journal::Clear();
        journal::SetEnabled(true);
        const uint8_t bytes[16] = {1, 2, 3, 4};
        // One texel at (1, 0). It lies inside both the 4 x 4 level 0 and the 2 x 2 level 1, so the
        // same region serves all three calls.
        Region r = MakeRegion(1, 0, 1, 1);
        t->replaceRegion(r, 1, 0, bytes, 4, 4);
        t->replaceRegion(r, 0, bytes, 4);
        uint8_t out[4] = {};
        t->getBytes(out, 4, r, 1);
        journal::SetEnabled(false);
        const std::vector<journal::Entry> entries = journal::Entries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_STREQ(entries[0].call, "replaceRegion:mipmapLevel:slice:withBytes:bytesPerRow:bytesPerImage:");
        EXPECT_STREQ(entries[1].call, "replaceRegion:mipmapLevel:withBytes:bytesPerRow:");
        // The short getBytes call is journalled under the long selector, whereas the two forms of
        // replaceRegion keep separate names.
        EXPECT_STREQ(entries[2].call, "getBytes:bytesPerRow:bytesPerImage:fromRegion:mipmapLevel:slice:");
        const RecordedCall& c = entries[0].calls[0];
        EXPECT_EQ(c.args[0], reinterpret_cast<uint64_t>(t));
        // args[1] is the level and args[3] carries the origin's x of 1. args[6] packs two 32-bit
        // parts of the size, both 1, into one 64-bit word, and args[7] is the row pitch.
        EXPECT_EQ(c.args[1], 1u);
        EXPECT_EQ(c.args[3], 1u);
        EXPECT_EQ(c.args[6], (uint64_t(1) << 32) | 1u);
        EXPECT_EQ(c.args[7], 4u);
        // The read of level 1 finds the first byte that the first call wrote there.
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(validation::ErrorCount(), 0);
    }

    TEST_F(MetalStandIn, TheLayerHandsOutOneBgraDrawablePerFrame)
    {
        Layer* layer = Layer::Create(device, 320, 200);
        Drawable* first = nullptr;
        {
            AutoreleasePool pool;
            first = layer->nextDrawable();
            // Keeps the drawable beyond the pool. It also keeps its address taken, so the later
            // comparison with the second drawable cannot match by reuse of memory.
            first->retain();
            // Until the drawable is presented, asking again gives the same one.
            EXPECT_EQ(layer->nextDrawable(), first);
            Texture* t = first->texture();
            EXPECT_EQ(t->pixelFormat(), PixelFormatBGRA8Unorm);
            EXPECT_EQ(t->width(), 320u);
            EXPECT_EQ(t->height(), 200u);
            EXPECT_TRUE(t->isFramebufferOnly());

            CommandBuffer* cb = queue->commandBuffer();
            // The presentation happens when the command buffer runs, so the result is checked
            // after waiting for completion.
            cb->presentDrawable(first);
            cb->commit();
            cb->waitUntilCompleted();
            EXPECT_TRUE(first->presented());
            EXPECT_EQ(layer->framesPresented(), 1);
            Drawable* second = layer->nextDrawable();
            EXPECT_NE(second, first);
            // Presenting directly, without a command buffer, counts as a frame too.
            second->present();
            EXPECT_EQ(layer->framesPresented(), 2);
        }
        first->release();
        layer->release();
        EXPECT_EQ(validation::ErrorCount(), 0);
    }

    // Configured limits and forced failures are answers a real device could give, not misuse:
    // calls return null or false, and the validation count stays at 0.
    TEST_F(MetalStandIn, TheDeviceAnswersItsConfigurationAndFailsWhatTheTestForces)
    {
        DeviceConfig c;
        c.name = "Test GPU";
        c.featureSets = {1, 5};
        c.sampleCounts = {1, 4};
        c.missingSelectors = {"GPUStartTime"};
        // A mask of the kinds of creation that must fail. The fixture's library already exists and
        // is not affected.
        c.failCreations = kCreateLibrary | kCreateBuffer;
        device->setConfig(c);
        EXPECT_EQ(device->name(), "Test GPU");
        EXPECT_TRUE(device->supportsFeatureSet(5));
        EXPECT_FALSE(device->supportsFeatureSet(7));
        EXPECT_TRUE(device->supportsTextureSampleCount(4));
        EXPECT_FALSE(device->supportsTextureSampleCount(2));
        EXPECT_FALSE(device->respondsToSelector("GPUStartTime"));
        EXPECT_TRUE(device->respondsToSelector("GPUEndTime"));
        {
            AutoreleasePool pool;
            // A selector missing from the device's configuration is missing from its command
            // buffers as well.
            EXPECT_FALSE(queue->commandBuffer()->respondsToSelector("GPUStartTime"));
            Error* error = nullptr;
            EXPECT_EQ(device->newLibraryWithSource(kShaders, nullptr, &error), nullptr);
            ASSERT_NE(error, nullptr);
            EXPECT_NE(error->localizedDescription().find("forced"), std::string::npos);
            EXPECT_EQ(device->newBufferWithLength(16, 0), nullptr);
        }
        // The forced failures are lifted so that the null heap below is due to supportsHeaps
        // alone.
        c.failCreations = 0;
        c.supportsHeaps = false;
        device->setConfig(c);
        HeapDescriptor hd;
        hd.size = 1 << 20;
        EXPECT_EQ(device->newHeapWithDescriptor(hd), nullptr);
        EXPECT_EQ(validation::ErrorCount(), 0);
    }

    TEST_F(MetalStandIn, HeapsCountWhatTheyHoldUntilItIsAliasable)
    {
        HeapDescriptor hd;
        hd.size = 1024;
        hd.storageMode = StorageModePrivate;
        Heap* heap = Own(device->newHeapWithDescriptor(hd));
        ASSERT_NE(heap, nullptr);
        // 300 bytes take 512 in the heap, so two such buffers fill its 1024 exactly.
        EXPECT_EQ(device->heapBufferSizeAndAlignWithLength(300, ResourceStorageModePrivate).size, 512u);
        Buffer* a = heap->newBufferWithLength(300, ResourceStorageModePrivate);
        Buffer* b = heap->newBufferWithLength(300, ResourceStorageModePrivate);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->heap(), heap);
        EXPECT_EQ(heap->usedSize(), 1024u);
        // Even one byte has no room left. A full heap answers null and is not counted as misuse.
        EXPECT_EQ(heap->newBufferWithLength(1, ResourceStorageModePrivate), nullptr); // full, no error
        // Gives the buffer's 512 bytes back while the buffer itself still lives.
        a->makeAliasable();
        EXPECT_EQ(heap->usedSize(), 512u);
        // These bytes were already given back, so the release must not subtract them again: only
        // b's 512 go, and the heap ends at 0. Both buffers are released by hand because their
        // release is what is tested.
        a->release();
        b->release();
        EXPECT_EQ(heap->usedSize(), 0u);
        EXPECT_EQ(validation::ErrorCount(), 0);
    }

    TEST_F(MetalStandIn, LibrariesAnswerTheirFunctionsAttributesAndCompileErrors)
    {
        EXPECT_EQ(vs->functionType(), FunctionTypeVertex);
        ASSERT_EQ(vs->vertexAttributes().size(), 2u);
        // The second attribute in the list has attribute index 3: the list is packed, and the
        // index comes from the source text.
        EXPECT_EQ(vs->vertexAttributes()[1].name, "uv");
        EXPECT_EQ(vs->vertexAttributes()[1].attributeIndex, 3u);
        EXPECT_EQ(vs->vertexAttributes()[1].attributeType, 17u); // half2
        EXPECT_EQ(fs->functionType(), FunctionTypeFragment);
        EXPECT_EQ(library->newFunctionWithName("missing"), nullptr);

        AutoreleasePool pool;
        Error* error = nullptr;
        // The function before the #error is valid, yet the directive fails the whole source and no
        // library comes back.
        EXPECT_EQ(device->newLibraryWithSource("vertex float4 a() {}\n#error the shader needs more\n", nullptr, &error), nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), "MTLLibraryErrorDomain");
        EXPECT_EQ(error->localizedDescription(), "Compilation failed: \n\nerror: the shader needs more");

        // A warning comes as an error object beside the library.
        error = nullptr;
        CompileOptions options;
        options.fastMathEnabled = false;
        // The error pointer is set although the library was made, so callers must judge success by
        // the library and not by the error.
        Library* warned = device->newLibraryWithSource("#warning slow path\nvertex float4 a() {}\n", &options, &error);
        ASSERT_NE(warned, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->localizedDescription(), "Compilation succeeded with: \n\nwarning: slow path\n");
        warned->release();
        // The device keeps the sources it was asked to compile with their options, the latest
        // last.
        const std::vector<Device::LibraryRequest> requests = device->libraryRequests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().source, "#warning slow path\nvertex float4 a() {}\n");
        EXPECT_FALSE(requests.back().options.fastMathEnabled);
    }

    // One source text and what reading it gives. The two counts are compared only when `error` is
    // null, so the failing cases leave them at 0.
    struct SourceCase
    {
        const char* text;
        const char* error; // nullptr: it reads
        size_t functions;
        size_t attributes;
    };

    TEST(MetalSourceReader, ReadsFunctionsAttributesAndPatchesOrGivesTheError)
    {
        // Near misses sit beside real errors: keywords inside comments define nothing, and
        // `#errorless` is not the `#error` directive. Spaces around the directive and a carriage
        // return after its text must not spoil the message.
        const SourceCase cases[] = {
            {"", nullptr, 0, 0},
            {"// vertex float4 commented(\n/* kernel void x( */ kernel void k() {}", nullptr, 1, 0},
            {"[[patch(quad, 4)]] vertex VOut ds(PatchIn p [[stage_in]]) {}", nullptr, 1, 0},
            {"float3 n [[attribute(2)]]; float2 t [[attribute(2)]];", "attribute index 2 is used twice", 0, 0},
            {"float3 n [[attribute(31)]];", "attribute index 31 is out of range", 0, 0},
            {"vertex float4 (", "expected a return type, a name and '(' after 'vertex'", 0, 0},
            {"kernel void k(uint a", "unterminated parameter list of 'k'", 0, 0},
            {"kernel void k() {} kernel void k() {}", "redefinition of 'k'", 0, 0},
            {"/* open", "unterminated /* comment", 0, 0},
            {"[[patch(quad, 4)]] fragment half4 f() {}", "patch(...) qualifies only a vertex function", 0, 0},
            {"[[patch(line, 2)]]", "is not a patch kind", 0, 0},
            {"  #  error   broken  \r\n", "error: broken", 0, 0},
            {"#errorless\nfragment half4 f() {}", nullptr, 1, 0},
        };
        for (const SourceCase& c : cases)
        {
            // A fresh library for each text keeps functions and attributes from adding up across
            // cases.
            ParsedLibrary library;
            std::string error;
            const bool ok = ReadLibrarySource(c.text, std::strlen(c.text), library, error);
            if (c.error == nullptr)
            {
                EXPECT_TRUE(ok) << c.text << ": " << error;
                EXPECT_EQ(library.functions.size(), c.functions) << c.text;
                EXPECT_EQ(library.attributes.size(), c.attributes) << c.text;
            }
            else
            {
                EXPECT_FALSE(ok) << c.text;
                EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
            }
        }
        ParsedLibrary patch;
        std::string error;
        const char* text = "[[patch(triangle, 3)]] vertex VOut ds(PatchIn p [[stage_in]]) {}";
        // The source must read before functions[0] is looked at. The patch kind and the control
        // point count come from the qualifier in front of the function.
        ASSERT_TRUE(ReadLibrarySource(text, std::strlen(text), patch, error));
        EXPECT_EQ(patch.functions[0].patchType, PatchTypeTriangle);
        EXPECT_EQ(patch.functions[0].patchControlPoints, 3);
        EXPECT_TRUE(patch.functions[0].stageIn);
        EXPECT_EQ(DataTypeOfName("float2x3"), 8u);
        EXPECT_EQ(DataTypeOfName("half4x4"), 28u);
        EXPECT_EQ(DataTypeOfName("uchar4"), 52u);
        // The name looks like a vector type but five components do not exist, so the answer is 0
        // for unknown.
        EXPECT_EQ(DataTypeOfName("float5"), 0u);
    }

    TEST(MetalBundle, HasTheDescriptorClassesExceptThoseATestRemoves)
    {
        const char* names[] = {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor", "MTLComputePipelineDescriptor",
            "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
            "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
            "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor",
            "MTLTextureDescriptor", "MTLCompileOptions", "MTLStageInputOutputDescriptor", "MTLHeapDescriptor", "MTLBufferLayoutDescriptor",
            "MTLAttributeDescriptor"};
        // One bundle is shared by the process, so what is removed from it here stays removed until
        // it is put back.
        Bundle& bundle = Bundle::MetalFramework();
        for (const char* n : names)
        {
            ASSERT_NE(bundle.classNamed(n), nullptr) << n;
            EXPECT_STREQ(bundle.classNamed(n)->name, n);
        }
        // The bundle answers for its own classes and not for those of other frameworks.
        EXPECT_EQ(bundle.classNamed("NSObject"), nullptr);
        bundle.SetMissingClasses({"MTLHeapDescriptor"});
        bundle.SetMissingProtocolMethods({"newHeapWithDescriptor:"});
        EXPECT_EQ(bundle.classNamed("MTLHeapDescriptor"), nullptr);
        // Only the method named is missing; others of the same protocol are still found.
        EXPECT_FALSE(bundle.protocolHasInstanceMethod("MTLDevice", "newHeapWithDescriptor:"));
        EXPECT_TRUE(bundle.protocolHasInstanceMethod("MTLDevice", "newBufferWithLength:options:"));
        // Setting an empty list brings everything back, and the lookup at the end confirms it.
        bundle.SetMissingClasses({});
        bundle.SetMissingProtocolMethods({});
        EXPECT_NE(bundle.classNamed("MTLHeapDescriptor"), nullptr);
    }

    TEST(MetalValidationDeathTest, TheCountIsPrintedAtExit)
    {
        // In this style GoogleTest runs the test program again for the child instead of continuing
        // from a plain fork, which matters in a process that has a timeline thread.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child makes one error with a buffer of length 0 and leaves through std::exit, which
        // runs the exit handlers that print the count. The text is matched against the child's
        // standard error, and the reset does not touch the parent's count.
        EXPECT_EXIT(
            {
                validation::Reset();
                Device* d = Device::Create();
                d->newBufferWithLength(0, 0);
                d->release();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "Metal stand-in: 1 validation error\n");
    }
}
