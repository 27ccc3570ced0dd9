// The OpenGL ES device against the recording entry-point table: state objects
// and what applying them issues, buffers and their write paths, vertex
// streams, draws and their counters, plug-in events and present.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancedDraws.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/InstancingTestSupport.h"
#include "Runtime/GfxDevice/Tests/GlesRecordingApi.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace GfxDeviceGLESRecordingTestsFile
{
    // A device whose call layer records, at a level, with capabilities the
    // test sets before the device starts.
    struct RecordingDevice
    {
        // The call layer is given the address of caps and the recorder's entry points, so both
        // have to outlive the device. The destructor deletes the device in its body, before any
        // member is destroyed.
        GlesRecorder recorder;
        GraphicsCaps caps;
        GfxDeviceGLES* device = nullptr;

        // One flag drives both mapping capabilities, so a test gets either the whole mapped write
        // path or the copy path. The attribute limit is a parameter because it must be known
        // before the device starts.
        explicit RecordingDevice(bool mapping = false, int maxAttributes = 16)
        {
            caps.gles.glesLevel = 2;
            caps.gles.isES = true;
            caps.gles.maxTextureUnits = 8;
            caps.gles.maxUniformBufferBindings = 8;
            caps.gles.maxVertexAttributes = maxAttributes;
            caps.gles.hasCopyBuffer = true;
            caps.gles.hasDrawBaseVertex = true;
            caps.gles.has32BitIndices = true;
            caps.gles.hasInstancing = true;
            caps.gles.hasMapBufferRange = mapping;
            caps.gles.hasFlushMappedRange = mapping;
            device = NewGfxDevice<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
            CallLayerGLES& layer = device->GetCallLayer();
            // Entry points, capabilities and translation tables must all be in place before
            // InitOnPreparedLayer, which already uploads the default vertex streams through them.
            recorder.Install(layer.api);
            layer.SetCaps(&caps);
            FillTranslationTables(layer.tables, caps, 2);
            device->InitOnPreparedLayer(2);
            // Drops the calls made during startup so that counts in a test begin at zero. The
            // device's frame statistics are not reset by this and still include the startup
            // uploads.
            recorder.Clear();
        }
        ~RecordingDevice() { DeleteGfxDevice(device); }
        GfxDeviceGLES& operator*() { return *device; }
        GfxDeviceGLES* operator->() { return device; }
        size_t Count(int slot) const { return recorder.Count(slot); }
    };

    // Gives all targets the same write mask, and uses one factor pair for both colour and alpha.
    GfxBlendDesc Blend(uint8_t mask, uint8_t src, uint8_t dst)
    {
        GfxBlendDesc desc;
        // Blend objects are looked up by the bytes of the description, padding included, so stray
        // stack bytes would make equal descriptions yield different objects.
        std::memset(&desc, 0, sizeof(desc));
        for (GfxBlendTargetDesc& t : desc.targets)
        {
            t.writeMask = mask;
            t.srcColor = t.srcAlpha = src;
            t.dstColor = t.dstAlpha = dst;
        }
        return desc;
    }
    DeviceBlendState* MakeBlend(GfxDeviceGLES& device, const GfxBlendDesc& desc)
    {
        // The cast works because the description and the engine's state have the same layout;
        // EngineDescriptionsKeepTheirFields checks that from the other side.
        return device.CreateBlendState(reinterpret_cast<const GfxBlendState*>(&desc));
    }
    // Everything other than the cull mode, the bias and depth clipping stays zero, so two calls
    // with equal arguments describe the same state.
    DeviceRasterState* MakeRaster(GfxDeviceGLES& device, int32_t cull, int32_t bias)
    {
        GfxRasterDesc desc;
        std::memset(&desc, 0, sizeof(desc));
        desc.cullMode = cull;
        desc.depthBias = bias;
        desc.depthClip = 1;
        return device.CreateRasterState(reinterpret_cast<const GfxRasterState*>(&desc));
    }

    TEST(GfxDeviceGLESState, BlendObjectsAreOnePerDescriptionByte)
    {
        RecordingDevice d;
        GfxBlendDesc a = Blend(15, 5, 10);
        GfxBlendDesc b = a;
        EXPECT_EQ(MakeBlend(*d, a), MakeBlend(*d, b));
        // Even a padding byte separates two objects. This is why descriptions have to be zeroed or
        // copied whole before they are filled in.
        b.targets[3].pad = 1;
        EXPECT_NE(MakeBlend(*d, a), MakeBlend(*d, b));
        b = a;
        b.pad[1] = 1;
        EXPECT_NE(MakeBlend(*d, a), MakeBlend(*d, b));

        // Factors 1 and 0 count as no blending, so blendUsed stays false. Setting alphaToMask
        // alone is enough to turn it on, with the factors unchanged.
        GfxBlendDesc coverage = Blend(15, 1, 0);
        EXPECT_FALSE(reinterpret_cast<const GLBlendState*>(MakeBlend(*d, coverage))->blendUsed);
        coverage.alphaToMask = 1;
        EXPECT_TRUE(reinterpret_cast<const GLBlendState*>(MakeBlend(*d, coverage))->blendUsed);
    }

    // The descriptions the engine builds (the shader passes' states) are read
    // field for field, the last render target and the flag bytes included.
    TEST(GfxDeviceGLESState, EngineDescriptionsKeepTheirFields)
    {
        RecordingDevice d;
        GfxBlendState blend;
        blend.separateMRTBlend = 1;
        // Target 7 is the last one, so a wrong stride or a shifted field anywhere before it would
        // show up here. The factors 5 and 10 must come out as GL_SRC_ALPHA and
        // GL_ONE_MINUS_SRC_ALPHA.
        blend.renderTargets[7].writeMask = 3;
        blend.renderTargets[7].srcBlend = 5;
        blend.renderTargets[7].dstBlend = 10;
        const GfxBlendState same = blend;
        const GLBlendState* gl = reinterpret_cast<const GLBlendState*>(d->CreateBlendState(&blend));
        EXPECT_EQ(gl, reinterpret_cast<const GLBlendState*>(d->CreateBlendState(&same)));
        EXPECT_EQ(gl->desc.targets[7].writeMask, 3);
        EXPECT_EQ(gl->targets[7].srcColor, GL_SRC_ALPHA);
        EXPECT_EQ(gl->targets[7].dstColor, GL_ONE_MINUS_SRC_ALPHA);
        // The neighbouring target was not touched and must keep the source factor 1 that the
        // engine's constructor gives it.
        EXPECT_EQ(gl->desc.targets[6].srcColor, 1);
        EXPECT_EQ(gl->desc.separateMRTBlend, 1);

        GfxStencilState stencil;
        stencil.stencilZFailOpBack = 2;
        const GLStencilState* s = reinterpret_cast<const GLStencilState*>(d->CreateStencilState(&stencil));
        EXPECT_EQ(s->desc.backZFail, 2);
        EXPECT_EQ(s->desc.pad, 0);

        // These are constructed separately rather than copied, so getting one object for both
        // shows that construction leaves no compared byte undefined.
        GfxRasterState raster, other;
        raster.depthBias = other.depthBias = 4;
        EXPECT_EQ(d->CreateRasterState(&raster), d->CreateRasterState(&other));
        EXPECT_EQ(reinterpret_cast<const RasterStateGLES*>(d->CreateRasterState(&raster))->desc.depthBias, 4);
    }

    TEST(GfxDeviceGLESState, ApplyingIssuesOnlyWhatChanged)
    {
        RecordingDevice d;
        // A first target that writes nothing gives the shared colourless object.
        GfxBlendDesc colorless = Blend(0, 5, 10);
        // The factors would normally need blending, but with a write mask of 0 the device switches
        // to its noColorWrite object and issues no blend function at all.
        d->SetBlendState(MakeBlend(*d, colorless));
        EXPECT_EQ(d->GetStateCache().currentBlend, d->GetStateCache().noColorWrite);
        EXPECT_GE(d.recorder.Find(kGlesSlot_glColorMask, {0, 0, 0, 0}), 0);
        EXPECT_EQ(d.Count(kGlesSlot_glBlendFuncSeparate), 0u);

        d.recorder.Clear();
        DeviceBlendState* alpha = MakeBlend(*d, Blend(15, 5, 10));
        d->SetBlendState(alpha);
        EXPECT_GE(d.recorder.Find(kGlesSlot_glEnable, {GL_BLEND}), 0);
        EXPECT_GE(d.recorder.Find(kGlesSlot_glBlendFuncSeparate, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}), 0);
        d.recorder.Clear();
        // Setting the object that is already current must not reach GL, so not a single call is
        // recorded.
        d->SetBlendState(alpha);
        EXPECT_TRUE(d.recorder.calls.empty());

        // The same stencil object with a new reference is applied again.
        GfxStencilDesc stencil;
        // The whole description is cleared first, so that fields not set below and any padding
        // have a defined value.
        std::memset(&stencil, 0, sizeof(stencil));
        stencil.enabled = 1;
        stencil.readMask = stencil.writeMask = 0xFF;
        stencil.frontFunc = stencil.backFunc = 3;
        DeviceStencilState* s = d->CreateStencilState(reinterpret_cast<const GfxStencilState*>(&stencil));
        // One application issues two calls, one for each face. The repeat with the same reference
        // adds none, so the count is 2 here and 4 once the reference changes to 2.
        d->SetStencilState(s, 1);
        d->SetStencilState(s, 1);
        EXPECT_EQ(d.Count(kGlesSlot_glStencilFuncSeparate), 2u);
        d->SetStencilState(s, 2);
        EXPECT_EQ(d.Count(kGlesSlot_glStencilFuncSeparate), 4u);
    }

    // Global settings are merged with the raster object when it is applied, so changing either one
    // can alter what is sent to GL.
    TEST(GfxDeviceGLESState, DepthBiasAndForcedCullFoldIntoTheRasterObject)
    {
        RecordingDevice d;
        d->SetGlobalDepthBias(1.5f, 0.0f);
        d->SetRasterState(MakeRaster(*d, 2, 2));
        ASSERT_EQ(d.Count(kGlesSlot_glPolygonOffset), 1u);
        // The global bias scales the object's own: 2 * 1.5 gives 3.0, where a sum would give 3.5.
        // glPolygonOffset takes the slope factor first, which is 0 here, and the constant units
        // second.
        EXPECT_EQ(d.recorder.Of(kGlesSlot_glPolygonOffset)[0].args,
                  (std::vector<uint64_t>{GlesRecorder::ToWord(0.0f), GlesRecorder::ToWord(3.0f)}));
        // Takes the global bias away again so that the cull checks below start without it.
        d->SetGlobalDepthBias(0.0f, 0.0f);

        d.recorder.Clear();
        d->SetRasterState(MakeRaster(*d, 2, 0));
        // Forcing mode 0 acts at once on the raster state that is already set, without waiting for
        // the next SetRasterState.
        d->SetForceCullMode(0);
        EXPECT_GE(d.recorder.Find(kGlesSlot_glDisable, {GL_CULL_FACE}), 0);
        d.recorder.Clear();
        // While the force is on, a new raster object's own cull mode is remembered but not issued.
        // Passing -1 lifts the force, and only then do GL_FRONT and the enable arrive.
        d->SetRasterState(MakeRaster(*d, 1, 0));
        EXPECT_EQ(d.Count(kGlesSlot_glCullFace), 0u);
        EXPECT_EQ(d.Count(kGlesSlot_glEnable), 0u);
        d->SetForceCullMode(-1);
        EXPECT_GE(d.recorder.Find(kGlesSlot_glCullFace, {GL_FRONT}), 0);
        EXPECT_GE(d.recorder.Find(kGlesSlot_glEnable, {GL_CULL_FACE}), 0);
    }

    TEST(GfxDeviceGLESState, FrontFaceFollowsBackfaceModeAndWinding)
    {
        RecordingDevice d;
        struct Case
        {
            bool backface, flip;
            GLenum face;
        };
        // The face is GL_CCW exactly when the two flags differ. It alternates from row to row, so
        // a call left over from the previous row cannot satisfy the next one.
        const Case cases[] = {{true, false, GL_CCW}, {true, true, GL_CW}, {false, true, GL_CCW}, {false, false, GL_CW}};
        for (const Case& c : cases)
        {
            d->SetUserBackfaceMode(c.backface);
            d->SetFlipWinding(c.flip);
            // Both setters may issue a call, so only the last one counts. This assertion keeps
            // back() from being used on an empty list.
            ASSERT_FALSE(d.recorder.Of(kGlesSlot_glFrontFace).empty());
            EXPECT_EQ(d.recorder.Of(kGlesSlot_glFrontFace).back().args[0], c.face) << c.backface << c.flip;
        }
    }

    // A plug-in may change GL state behind the cache's back, so afterwards known defaults are
    // issued again and the cache goes back to its default blend object.
    TEST(GfxDeviceGLESState, PluginEventsAndPresent)
    {
        RecordingDevice d;
        d->SetBlendState(MakeBlend(*d, Blend(15, 5, 10)));
        d.recorder.Clear();
        d->AfterPluginEvent();
        // No error was pending and the state is still forgotten.
        EXPECT_EQ(d.Count(kGlesSlot_glGetError), 1u);
        EXPECT_GE(d.recorder.Find(kGlesSlot_glDepthFunc, {GL_ALWAYS}), 0);
        EXPECT_GE(d.recorder.Find(kGlesSlot_glUseProgram, {0}), 0);
        EXPECT_EQ(d->GetStateCache().currentBlend, d->GetStateCache().defaultBlend);

        // A lambda can use static locals without capturing them, which lets the hook below reach
        // the recorder while capturing nothing.
        static size_t s_CallsAtPresent;
        static GlesRecorder* s_Recorder;
        s_Recorder = &d.recorder;
        // No call count of 0 can come from a hook that did not run, since the value would then
        // still be 99.
        s_CallsAtPresent = 99;
        GlesShellContextOps saved = GetGlesShellContextOps();
        GetGlesShellContextOps().presentFrame = [] { s_CallsAtPresent = s_Recorder->calls.size(); };
        d.recorder.Clear();
        d->PresentFrame();
        // The hook reads a recorder that lives on this test's stack, so the saved operations go
        // back before the test can end.
        GetGlesShellContextOps() = saved;
        EXPECT_EQ(s_CallsAtPresent, 0u);
    }

    // A call of the slot on any target with this offset and length.
    bool HasRange(const GlesRecorder& recorder, int slot, uint64_t offset, uint64_t length)
    {
        // The target in argument 0 is ignored. glBufferSubData and glFlushMappedBufferRange both
        // put the offset and the length right after it, so one check serves both.
        for (const GlesCall& call : recorder.Of(slot))
            if (call.args.size() >= 3 && call.args[1] == offset && call.args[2] == length)
                return true;
        return false;
    }

    TEST(GfxDeviceGLESBuffers, TheDeviceMakesBothDefaultStreamsAsItStarts)
    {
        RecordingDevice d(false);
        // One vertex of each kind: 16 bytes of colour, 28 of normal and tangent.
        EXPECT_EQ(d->GetFrameStats().uploadedBytes, 16u + 28u);
        for (int32_t kind : {0, 1})
            EXPECT_NE(d->GetDefaultVertexBuffer(kind, 1, nullptr), nullptr);
        EXPECT_EQ(d->GetFrameStats().uploadedBytes, 16u + 28u) << "one vertex needs no new stream";
    }

    TEST(GfxDeviceGLESBuffers, WritePathsWithAndWithoutMapping)
    {
        for (bool mapping : {false, true})
        {
            RecordingDevice d(mapping);
            // The device's default streams were uploaded as it started.
            const uint64_t startUploads = d->GetFrameStats().uploadedBytes;
            GfxBufferDesc desc;
            desc.size = 64;
            // The usage picks the write path: a dynamic buffer is mapped, while a static one on a
            // device without mapping is written through its shadow copy.
            desc.usage = mapping ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
            GfxBuffer* buffer = d->CreateBuffer(&desc);
            // A length of 0 asks for the rest of the buffer: from offset 16 of 64 bytes that is
            // 48, the length the mapping call must carry.
            uint8_t* bytes = static_cast<uint8_t*>(d->BeginBufferWrite(buffer, 16, 0));
            ASSERT_NE(bytes, nullptr) << mapping;
            if (mapping)
            {
                const std::vector<GlesCall> maps = d.recorder.Of(kGlesSlot_glMapBufferRange);
                ASSERT_EQ(maps.size(), 1u);
                EXPECT_EQ(maps[0].args[1], 16u);
                EXPECT_EQ(maps[0].args[2], 48u);
                // With explicit flushing, written bytes count only once they are flushed, so
                // EndBufferWrite has to flush before it unmaps. The unsynchronized bit means that
                // GL does not wait for earlier draws using the buffer.
                EXPECT_EQ(maps[0].args[3], (uint64_t)(GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                                                      GL_MAP_UNSYNCHRONIZED_BIT));
            }
            else
                EXPECT_EQ(bytes, AsBufferGLES(buffer)->shadow.data() + 16);
            std::memset(bytes, 0xAB, 48);
            d->EndBufferWrite(buffer, 48);
            if (mapping)
            {
                // A flush offset is relative to the start of the mapped range, so it is 0 here.
                // The glBufferSubData path below counts from the start of the buffer and passes
                // 16.
                EXPECT_TRUE(HasRange(d.recorder, kGlesSlot_glFlushMappedBufferRange, 0, 48));
                EXPECT_EQ(d.Count(kGlesSlot_glUnmapBuffer), 1u);
            }
            else
            {
                EXPECT_TRUE(HasRange(d.recorder, kGlesSlot_glBufferSubData, 16, 48));
                // A static buffer keeps no copy once uploaded.
                EXPECT_EQ(AsBufferGLES(buffer)->shadow.capacity(), 0u);
            }
            EXPECT_EQ(d->GetFrameStats().uploadedBytes - startUploads, 48u);
            // An offset past the 64 bytes of the buffer gives null instead of a pointer.
            EXPECT_EQ(d->BeginBufferWrite(buffer, 65, 0), nullptr);
            d->DeleteBuffer(buffer);
        }

        // A static buffer cannot be mapped.
        RecordingDevice d(true);
        GfxBufferDesc desc;
        desc.size = 64;
        GfxBuffer* buffer = d->CreateBuffer(&desc);
        EXPECT_EQ(d->BeginBufferWrite(buffer, 0, 0), nullptr);
        d->DeleteBuffer(buffer);
    }

    // Sizes, offsets and writes are 32-bit here: a larger buffer is refused
    // rather than made short.
    TEST(GfxDeviceGLESBuffers, BuffersAboveFourGigabytesAreRefused)
    {
        RecordingDevice d(false);
        GfxLogCapture log;
        GfxBufferDesc desc;
        // This is the largest size that fits in 32 bits. One byte more, 0x100000000, would become
        // 0 if it were cut down to 32 bits.
        desc.size = 0xFFFFFFFFull;
        GfxBuffer* largest = d->CreateBuffer(&desc);
        ASSERT_NE(largest, nullptr);
        EXPECT_EQ(AsBufferGLES(largest)->size, 0xFFFFFFFFu);
        d->DeleteBuffer(largest);
        desc.size = 0x100000000ull;
        EXPECT_EQ(d->CreateBuffer(&desc), nullptr);
        // Comparing the whole list also shows that creating the largest allowed buffer logged
        // nothing.
        EXPECT_EQ(log.messages, std::vector<std::string>{
                                    "OpenGL ES: cannot create a buffer of 4294967296 bytes; the largest it makes is 4294967295 bytes"});
    }

    TEST(GfxDeviceGLESBuffers, ConstantBuffersAreKeyedBySizeAndId)
    {
        RecordingDevice d;
        // Counts are compared with this starting value because the list need not be empty once the
        // device has started.
        const size_t before = d->GetConstantBuffers().GetCount();
        d->UpdateConstantBuffer(5, nullptr, 0);
        d->UpdateConstantBuffer(5, nullptr, 0);
        EXPECT_EQ(d->GetConstantBuffers().GetCount(), before + 1);
        const uint8_t data[32] = {1};
        // The same id with another size is another buffer, so id 5 now has two entries, one of
        // size 0 and one of size 32.
        d->UpdateConstantBuffer(5, data, 32);
        EXPECT_EQ(d->GetConstantBuffers().GetCount(), before + 2);
    }

    // A buffer renamed by a remap takes the old one's binding (made with the
    // old one's size when it is new), which then has none; an id mapped to
    // itself keeps its binding.
    TEST(GfxDeviceGLESBuffers, RemappedConstantBuffersTakeTheOldBinding)
    {
        RecordingDevice d;
        ConstantBufferListGLES& list = d->GetConstantBuffers();
        const uint8_t data[16] = {};
        d->UpdateConstantBuffer(7, data, 16);
        d->UpdateConstantBuffer(9, data, 16);
        // The indices are kept across the remap, which relies on new entries not moving the
        // existing ones.
        const int seven = list.IndexOfId(7), nine = list.IndexOfId(9);
        list.SetSlot(seven, 3);
        list.SetSlot(nine, 4);
        // Traced through: 11 is new, gets the 16 bytes of 7 and its slot 3, and 7 drops to -1. Id
        // 9 maps to itself and keeps slot 4. Id 12 does not exist, so 13 is made without a slot.
        const uint32_t oldIds[3] = {7, 9, 12}, newIds[3] = {11, 9, 13};
        d->RemapConstantBuffers(oldIds, newIds, 3, 5);
        ASSERT_GE(list.IndexOfId(11), 0);
        EXPECT_EQ(list.GetSlot(list.IndexOfId(11)), 3);
        // A key holds the size in its upper 32 bits and the id in the lower ones.
        EXPECT_EQ(list.GetKey(list.IndexOfId(11)) >> 32, 16u);
        EXPECT_EQ(list.GetSlot(seven), -1);
        EXPECT_EQ(list.GetSlot(nine), 4);
        ASSERT_GE(list.IndexOfId(13), 0) << "an unknown old id still makes the new entry";
        EXPECT_EQ(list.GetSlot(list.IndexOfId(13)), -1);
    }

    // An instancing batch uploads each buffer under the key the program
    // declared, whatever number of instances the batch holds, so the program's
    // buffer receives the instances and no second buffer appears beside it.
    TEST(GfxDeviceGLESBuffers, InstancingUploadsReachTheProgramsBuffer)
    {
        struct Case
        {
            const char* what;
            bool flexible;
            uint32_t instances;
        };
        const Case cases[] = {
            {"a partly filled batch", false, 3},
            {"a full batch", false, 10},
            {"a single instance", false, 1},
            {"a flexibly sized batch", true, 20},
        };
        for (const Case& c : cases)
        {
            RecordingDevice d;
            ConstantBufferListGLES& list = d->GetConstantBuffers();
            InstancingLayout layout;
            const uint32_t most = c.flexible ? 64 : 10;
            // The declared size covers the full batch: 10 instances of 64 bytes make 640. A key
            // built from the 3 * 64 = 192 bytes of a partly filled batch would name a different
            // buffer.
            InstancingTestSupport::MakeMatrixPerInstanceLayout(layout, (uint64_t(most * 64) << 32) | 41u, most, c.flexible);

            InstancingBatchBuffers buffers(layout);
            AllocateInstancingBuffers(layout, *d, buffers, c.instances);
            const uint64_t programKey = buffers.keys[0];
            // Plays the part of the program, which has its buffer in the list before the first
            // batch is uploaded.
            list.FindOrCreate(programKey, nullptr, uint32_t(programKey >> 32));
            // Flushing first leaves the buffer unmodified, so the dirty check at the end can only
            // be met by the instancing upload.
            list.Flush();
            const size_t before = list.GetCount();
            const int program = list.IndexOf(programKey);
            std::memset(buffers.blocks[0], 0x3F, size_t(buffers.used[0]));
            // The block was filled right here and not by a job, so the fence has nothing to wait
            // for.
            JobFence fence;
            UploadInstancingBuffers(*d, buffers, fence);
            EXPECT_EQ(list.GetCount(), before) << c.what;
            EXPECT_EQ(list.IndexOf(programKey), program) << c.what;
            EXPECT_TRUE(list.IsDirty(program)) << c.what << ": the instances were written to it";
        }
    }

    // Position at stream 0 offset 0, the rest as the case lays them out.
    struct StreamCase
    {
        const char* what;
        uint32_t mask;
        std::vector<int> channels;  // channels present in the layout
        uint32_t firstVertex;
        int maxAttributes;
        std::vector<std::pair<int, uint64_t>> bound;  // location, byte offset
        // One bit for each location that received an array, which is not the same as the channel
        // bits in mask.
        uint32_t boundMask;
        size_t warnings;
    };

    // Locations are dealt out in order over the bits of the mask, so channels 0 and 4 land on 0
    // and 1. A requested channel that the layout lacks still uses up its location: 0, 1 and 4
    // without 1 bind locations 0 and 2, mask 0x5.
    TEST(GfxDeviceGLESStreams, ChannelsTakeConsecutiveLocations)
    {
        const StreamCase cases[] = {
            {"position and uv0", (1u << 0) | (1u << 4), {0, 3, 4}, 0, 16, {{0, 0}, {1, 12}}, 0x3, 0},
            {"first vertex", 1u << 4, {4}, 10, 16, {{0, 12 + 32 * 10}}, 0x1, 0},
            {"absent channel", (1u << 0) | (1u << 1) | (1u << 4), {0, 4}, 0, 16, {{0, 0}, {2, 12}}, 0x5, 0},
            {"too many", 0x3FF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 8, {}, 0xFF, 2},
        };
        for (const StreamCase& c : cases)
        {
            // Each case needs its own device, since the attribute limit is fixed when the device
            // starts.
            RecordingDevice d(false, c.maxAttributes);
            GfxBufferDesc desc;
            desc.size = 4096;
            GfxBuffer* buffer = d->CreateBuffer(&desc);
            d->UpdateBuffer(buffer, nullptr, 0);
            VertexLayoutGLES layout{};
            for (int channel : c.channels)
            {
                layout.channels[channel].offset = (uint8_t)(channel == 0 ? 0 : 12);
                layout.channels[channel].dimension = (uint8_t)(channel == 0 ? 3 : 2);
            }
            GfxVertexStream stream{buffer, 32};
            d.recorder.Clear();
            ConsoleCapture console;
            const uint32_t bound = BindVertexStreams(d->GetCallLayer(), c.mask, layout, &stream, 1, c.firstVertex, 0, d.device);
            EXPECT_EQ(bound, c.boundMask) << c.what;
            for (const auto& [location, offset] : c.bound)
            {
                // Only the location is matched. In glVertexAttribPointer's argument order the
                // stride is then argument 4 and the byte offset argument 5.
                const int call = d.recorder.Find(kGlesSlot_glVertexAttribPointer, {(uint64_t)location});
                ASSERT_GE(call, 0) << c.what << " location " << location;
                EXPECT_EQ(d.recorder.calls[(size_t)call].args[4], 32u) << c.what;
                EXPECT_EQ(d.recorder.calls[(size_t)call].args[5], offset) << c.what << " location " << location;
            }
            EXPECT_EQ(console.Count("OpenGL warning: Trying to bind too many vertex attributes (got 8 max is 8).\n") +
                          console.Count("OpenGL warning: Trying to bind too many vertex attributes (got 9 max is 8).\n"),
                      c.warnings)
                << c.what;
            if (std::string(c.what) == "absent channel")
            {
                // The skipped location must stay disabled, as it has no array to read from; -1 is
                // what Find returns when there is no such call.
                EXPECT_EQ(d.recorder.Find(kGlesSlot_glEnableVertexAttribArray, {1}), -1);
            }
            d->DeleteBuffer(buffer);
        }
    }

    TEST(GfxDeviceGLESDraws, PrimitiveCountsPerTopology)
    {
        struct Case
        {
            int32_t topology;
            uint32_t count, primitives;
        };
        // Leftover vertices make no primitive: 7 in threes give 2 and 5 in pairs give 2. The
        // connected kinds subtract instead, 5 - 2 = 3 and 4 - 1 = 3, and must stop at 0 because
        // the counts are unsigned and 1 - 2 would wrap.
        const Case cases[] = {{0, 7, 2}, {1, 5, 3}, {1, 1, 0}, {2, 8, 4}, {3, 5, 2}, {4, 4, 3}, {4, 0, 0}, {5, 6, 6}};
        for (const Case& c : cases)
            EXPECT_EQ(PrimitiveCountForTopology(c.topology, c.count), c.primitives) << c.topology << " " << c.count;
    }

    TEST(GfxDeviceGLESDraws, SecondDrawIssuesOnlyTheDrawAndQuadsAreRefused)
    {
        RecordingDevice d;
        GfxBufferDesc desc;
        desc.size = 256;
        GfxBuffer* vertices = d->CreateBuffer(&desc);
        d->UpdateBuffer(vertices, nullptr, 0);
        VertexLayoutGLES layout{};
        layout.channels[0].dimension = 3;
        layout.channels[3].offset = 12;
        layout.channels[3].dimension = 4;
        VertexDeclaration* declaration = d->GetVertexDeclaration(reinterpret_cast<const VertexChannelsInfo*>(&layout), 0);
        ASSERT_NE(declaration, nullptr);

        // A program without text links nothing; it stands for one that is bound.
        GpuProgramCreationData record;
        // The program is built on the device's call layer, so it is declared after the device and
        // is destroyed before it.
        GlslGpuProgramGLES program(d->GetCallLayer(), "", record);
        GpuProgramParameters parameters;
        parameters.builtinMatrices[5].offset = 3;
        // By pass stage: the vertex stage is slot 1.
        GpuProgram* programs[6] = {nullptr, &program};
        const GpuProgramParameters* sets[6] = {nullptr, &parameters};
        d->SetShadersThreadable(programs, sets, nullptr);
        EXPECT_EQ(d->GetCurrentProgram(), &program);
        // IsShaderActive numbers the vertex stage 0, while the program array and HasStage number
        // it 1.
        EXPECT_TRUE(d->IsShaderActive(0) == program.HasStage(1));

        const GfxVertexStream stream{vertices, 28};
        GfxDrawRange range;
        range.vertexCount = 6;
        d->SetViewMatrix(Matrix4x4f());
        d.recorder.Clear();
        d->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, declaration);
        // The first draw may also issue streams and other state, so only the draw call itself is
        // counted. The second one has nothing left to change and must be a single call.
        EXPECT_EQ(d.Count(kGlesSlot_glDrawArrays), 1u);
        d.recorder.Clear();
        d->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, declaration);
        ASSERT_EQ(d.recorder.calls.size(), 1u);
        EXPECT_EQ(d.recorder.calls[0].slot, kGlesSlot_glDrawArrays);
        // Clearing the recorder does not touch the frame statistics, so they cover both draws: 2 *
        // 2 triangles and 2 * 6 vertices.
        EXPECT_EQ(d->GetFrameStats().drawCalls, 2u);
        EXPECT_EQ(d->GetFrameStats().triangles, 4u);
        EXPECT_EQ(d->GetFrameStats().vertices, 12u);

        // Quads are never drawn as points: the draw is refused with an error.
        GfxLogCapture log;
        range.topology = kPrimitiveQuads;
        // Eight vertices make two whole quads, so the refusal is due to the topology and not to an
        // incomplete primitive.
        range.vertexCount = 8;
        d.recorder.Clear();
        d->DrawBuffers(nullptr, 0, &stream, 1, &range, 1, declaration);
        EXPECT_EQ(d.Count(kGlesSlot_glDrawArrays), 0u);
        // A refused draw must not be counted, so the total stays at 2.
        EXPECT_EQ(d->GetFrameStats().drawCalls, 2u);
        EXPECT_EQ(log.messages, std::vector<std::string>{"OpenGL ES cannot draw quads; the draw was skipped"});

        // A destroyed current program leaves none for the next draw.
        GlslGpuProgramGLES* owned = new GlslGpuProgramGLES(d->GetCallLayer(), "", record);
        programs[1] = owned;
        d->SetShadersThreadable(programs, sets, nullptr);
        // The program is current at this moment, so the device has to forget it here or its
        // pointer would dangle at the next draw.
        d->DestroyGpuProgram(owned);
        EXPECT_EQ(d->GetCurrentProgram(), nullptr);
        EXPECT_FALSE(d->IsShaderActive(0));
        d->DeleteBuffer(vertices);
    }
}
