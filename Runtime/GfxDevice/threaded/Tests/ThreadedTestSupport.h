/*
 * Lets tests run a graphics client over a device that writes down its calls together with the data
 * they carried. ContentRecordingDevice passes each such call to its base class and then adds
 * digests or values to the text of that record, so two runs can be compared as strings.
 * ThreadedClientFixture makes the client, either through the regular factory or with a render
 * thread that is never started, in which case the test replays the ring itself with RunWorker.
 * Reading calls through Calls or Names first waits for a running render thread. GfxTestWatchdog
 * ends the process when such a wait does not finish.
 */
#pragma once

// What the threaded-device tests share: a recording device that also keeps
// the content of the data it is given, a client made in a chosen threading
// mode over it, and a watchdog that fails a test blocked on the render
// thread, naming the last command the thread ran.

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// A recording device whose buffers hold bytes, and whose data-carrying
// calls add the content they received to their argument text.
class ContentRecordingDevice : public RecordingGfxDevice
{
public:
    explicit ContentRecordingDevice(GfxDeviceRenderer renderer) : RecordingGfxDevice(renderer) {}
    ~ContentRecordingDevice() override
    {
        // Buffers are owned by the device and live as long as it does, so their bytes remain valid
        // for every call in between.
        for (Buffer* buffer : m_Buffers)
            delete buffer;
    }

    // What a GfxBuffer handle of this device really points to. Bytes casts the handle back, so it
    // must come from this device's CreateBuffer.
    struct Buffer
    {
        std::vector<uint8_t> bytes;
    };

    // The name of the thread the last draw ran on.
    std::string drawThreadName;

    // Reduces data to its size and a hash in which the order of the bytes counts. No byte is read
    // when size is 0, so a null pointer is fine then and gives "0 bytes #1469598103934665603".
    static std::string Digest(const void* data, size_t size)
    {
        uint64_t hash = 1469598103934665603ull;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return std::to_string(size) + " bytes #" + std::to_string(hash);
    }

    GfxBuffer* CreateBuffer(const GfxBufferDesc* desc) override
    {
        // Called for its record; the handle returned to the caller is the one made below, whose
        // bytes start as zeros.
        RecordingGfxDevice::CreateBuffer(desc);
        Buffer* buffer = new Buffer;
        buffer->bytes.assign(desc->size, 0);
        m_Buffers.push_back(buffer);
        return reinterpret_cast<GfxBuffer*>(buffer);
    }
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size) override
    {
        RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
        // The caller writes straight into the buffer's bytes. The size is recorded but not
        // checked, so offset and size must stay within the buffer.
        return Bytes(buffer).data() + offset;
    }
    void EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten) override
    {
        RecordingGfxDevice::EndBufferWrite(buffer, bytesWritten);
        // Digests the whole buffer and not just the bytes written, so stray writes elsewhere in it
        // change the text too.
        Append(Digest(Bytes(buffer).data(), Bytes(buffer).size()));
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override
    {
        RecordingGfxDevice::UpdateBuffer(buffer, data, flags);
        // Data must cover the whole buffer. Without data the bytes keep their content, and the
        // digest shows that content.
        if (data != nullptr)
            std::memcpy(Bytes(buffer).data(), data, Bytes(buffer).size());
        Append(Digest(Bytes(buffer).data(), Bytes(buffer).size()));
    }
    void UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int32_t count, uint32_t first, uint32_t last) override
    {
        RecordingGfxDevice::UpdateBufferRanges(buffer, ranges, count, first, last);
        // Each range is digested from its source; the buffer's own bytes are not changed by this
        // call.
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += " [" + std::to_string(ranges[i].offset) + ": " + Digest(ranges[i].source, ranges[i].size) + "]";
        Append(text);
    }
    void UploadTexture2D(TextureID texture, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTexture2D(texture, upload);
        AppendUpload(*upload);
    }
    void UploadTextureCube(TextureID texture, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTextureCube(texture, upload);
        AppendUpload(*upload);
    }
    void UploadTexture3D(TextureID texture, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTexture3D(texture, upload);
        AppendUpload(*upload);
    }
    void UploadTexture2DArray(TextureID texture, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTexture2DArray(texture, upload);
        AppendUpload(*upload);
    }
    void UploadTextureCubeArray(TextureID texture, const GfxTextureUpload* upload) override
    {
        RecordingGfxDevice::UploadTextureCubeArray(texture, upload);
        AppendUpload(*upload);
    }
    void SetExtraShaderProperties(const ShaderPropertySheet* properties) override
    {
        RecordingGfxDevice::SetExtraShaderProperties(properties);
        // A null sheet is a valid argument and leaves the base class's record as it is.
        if (properties == nullptr)
            return;
        std::vector<uint8_t> flat(properties->GetFlattenedSize());
        properties->Flatten(flat.data());
        Append(Digest(flat.data(), flat.size()));
    }
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) override
    {
        RecordingGfxDevice::SetTextures(stage, count, textures);
        // Writes unit:texture pairs. Units 0 and 1 without textures read "  0:0 1:0", with two
        // spaces in front because Append adds one; the display list tests search for this text.
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += " " + std::to_string(textures[i].unit) + ":" + std::to_string(textures[i].texture.m_ID);
        Append(text);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, const GfxVertexStream* streams, int32_t streamCount, const GfxDrawRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, topology, streams, streamCount, ranges, rangeCount, declaration);
        std::string text;
        for (int32_t i = 0; i < streamCount; ++i)
            text += " stride " + std::to_string(streams[i].stride);
        for (int32_t i = 0; i < rangeCount; ++i)
            text += " indices " + std::to_string(ranges[i].firstIndexByte) + "+" + std::to_string(ranges[i].indexCount);
        Append(text);
        // Asks for the name on the thread that runs the draw, which tells a test whether the
        // render thread or the caller drew. The zeroed array leaves the name empty if the query
        // fails.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        drawThreadName = name;
    }
    // The calls whose arrays and records the client copies: what they
    // point at, as the device received it.
    void SetValueArray(uint32_t key, int32_t count, const void* values) override
    {
        RecordingGfxDevice::SetValueArray(key, count, values);
        // The elements are taken as 8 bytes each, so a count of 3 digests 24 bytes.
        Append(Digest(values, (size_t)count * 8));
    }
    void ResizeConstantBuffers(const uint32_t* ids, const int32_t* sizes, int32_t count, uint32_t flags) override
    {
        RecordingGfxDevice::ResizeConstantBuffers(ids, sizes, count, flags);
        Append(Digest(ids, (size_t)count * 4) + " " + Digest(sizes, (size_t)count * 4));
    }
    // The fence's bytes and the ids and sizes, with the call's record (each
    // block's content shows in its update); a fence that is not empty is not
    // waited for (the tests give none).
    void EndConstantBufferWrites(JobFence* fence, void* const* blocks, const uint32_t* ids, const int32_t* sizes, int32_t count) override
    {
        // Built before the base class gets the fence, so the digest shows the fence as the client
        // delivered it.
        const std::string text = (fence != nullptr ? "fence " + Digest(fence, sizeof(JobFence)) : std::string("no fence")) + " " +
                                 Digest(ids, (size_t)count * 4) + " " + Digest(sizes, (size_t)count * 4);
        RecordingGfxDevice::EndConstantBufferWrites(fence != nullptr && fence->IsEmpty() ? fence : nullptr, blocks, ids, sizes, count);
        // The newest record need not be this call's own, so Append would not do. The search runs
        // backwards to the latest record with this number and adds the text there; it is skipped
        // while recording is off.
        for (auto call = calls.rbegin(); recording && call != calls.rend(); ++call)
            if (call->number == 69)
            {
                call->arguments += " " + text;
                break;
            }
    }
    void UpdateConstantBuffer(uint32_t id, const void* data, int32_t size) override
    {
        RecordingGfxDevice::UpdateConstantBuffer(id, data, size);
        Append(Digest(data, (size_t)size));
    }
    void DrawBuffersWithKeyedProgram(GfxBuffer* indexBuffer, const GfxVertexStream* streams, int32_t streamCount, const GfxDrawRange* range,
        int32_t topology, uint32_t programKey, uint32_t extra) override
    {
        RecordingGfxDevice::DrawBuffersWithKeyedProgram(indexBuffer, streams, streamCount, range, topology, programKey, extra);
        std::string text;
        for (int32_t i = 0; i < streamCount; ++i)
            text += " stride " + std::to_string(streams[i].stride);
        Append(text + " range " + Digest(range, sizeof(GfxDrawRange)));
    }
    void DrawBuffersWithGeometryJob(const GfxGeometryJobDraw* draw) override
    {
        RecordingGfxDevice::DrawBuffersWithGeometryJob(draw);
        Append("stride " + std::to_string(draw->stride) + " fence " + std::to_string(draw->jobFence) + " ranges " +
               Digest(draw->ranges, (size_t)draw->rangeCount * sizeof(GfxDrawRange)));
    }
    void BeginDynamicBatching(const GfxDynamicBatchSetup* setup) override
    {
        RecordingGfxDevice::BeginDynamicBatching(setup);
        // Field by field: the record's padding means nothing.
        const uint32_t fields[6] = {setup->valueA, setup->valueB, setup->stride, setup->vertexCapacity, setup->indexCapacity, (uint32_t)setup->topology};
        Append(Digest(fields, sizeof(fields)));
        // DynamicBatchMesh needs the stride to size its output, so a batch has to be begun before
        // meshes are added.
        m_BatchStride = setup->stride;
    }
    // The vertices the mesh's transform writes into the batch and the indices.
    void DynamicBatchMesh(const GfxDynamicBatchMesh* mesh) override
    {
        RecordingGfxDevice::DynamicBatchMesh(mesh);
        // Runs the mesh's transform as a device would, into vertexCount times the batch's stride:
        // 4 vertices at stride 16 give 64 bytes. Without a transform or vertices the output stays
        // zero. A mesh that has both must also bring a matrix.
        std::vector<uint8_t> written((size_t)mesh->vertexCount * m_BatchStride);
        if (mesh->transform != nullptr && mesh->vertices != nullptr)
            mesh->transform(written.data(), *mesh->matrix, mesh->vertexCount, mesh->vertices, mesh->sourceStride, mesh->extraSource,
                            mesh->extraStride, mesh->extraBytes, mesh->transformFlags, mesh->constant);
        Append("matrix " + (mesh->matrix != nullptr ? Digest(mesh->matrix, sizeof(Matrix4x4f)) : std::string("none")) + " vertices " +
               Digest(written.data(), written.size()) + " indices " + Digest(mesh->indices, mesh->indexCount * 2u));
    }
    void EndDynamicBatching(const GfxDynamicBatchEnd* end) override
    {
        RecordingGfxDevice::EndDynamicBatching(end);
        Append(Digest(end, sizeof(*end)));
    }
    void CopyTextureRegion(const GfxTextureRegionCopy* copy) override
    {
        RecordingGfxDevice::CopyTextureRegion(copy);
        Append(Digest(copy, sizeof(*copy)));
    }
    void CopyTextureSubRegion(const GfxTextureSubRegionCopy* copy) override
    {
        RecordingGfxDevice::CopyTextureSubRegion(copy);
        Append(Digest(copy, sizeof(*copy)));
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t mipLevel, const RectInt& region, int32_t format) override
    {
        RecordingGfxDevice::UploadTextureSubData2D(texture, data, mipLevel, region, format);
        // Counts 4 bytes per pixel whatever the format, so an 8 by 4 region needs 128 bytes of
        // data.
        Append(Digest(data, (size_t)region.width * (size_t)region.height * 4));
    }
    // Made buffers are told apart by their address: 0x1000 per index plus the size.
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeConstantBuffer** outBuffers) override
    {
        RecordingGfxDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
        Append(Digest(sizes, (size_t)count * 4));
        // Sizes of 16 and 32 give 0x1010 and 0x2020. The values serve as names to compare and
        // point at no memory.
        for (int32_t i = 0; i < count; ++i)
            outBuffers[i] = reinterpret_cast<ComputeConstantBuffer*>(uintptr_t(0x1000 * (i + 1) + sizes[i]));
    }
    void UpdateComputeConstantBuffers(int32_t count, ComputeConstantBuffer* const* buffers, uint32_t bindFlags, const void* data,
                                      const ComputeConstantBufferLayout* layout) override
    {
        RecordingGfxDevice::UpdateComputeConstantBuffers(count, buffers, bindFlags, data, layout);
        // Digests the handles themselves, then each buffer's slice of the shared data block, found
        // through the layout's offsets and sizes.
        std::string text = Digest(buffers, (size_t)count * sizeof(void*));
        for (int32_t i = 0; i < count; ++i)
            text += " [bind " + std::to_string(layout->bindPoints[i]) + " " +
                    Digest(static_cast<const uint8_t*>(data) + layout->offsets[i], layout->sizes[i]) + "]";
        Append(text);
    }
    void DestroyComputeConstantBuffers(int32_t count, ComputeConstantBuffer* const* buffers) override
    {
        RecordingGfxDevice::DestroyComputeConstantBuffers(count, buffers);
        Append(Digest(buffers, (size_t)count * sizeof(void*)));
    }
    void UpdateComputeResources(const ComputeResourceBindings* b) override
    {
        RecordingGfxDevice::UpdateComputeResources(b);
        // Takes the element size from the pointer's type, so arrays of different types share one
        // helper. An empty array still adds its "0 bytes" entry, which keeps the positions in the
        // text fixed.
        auto list = [](const auto* data, int32_t count) { return " " + Digest(data, (size_t)count * sizeof(*data)); };
        Append(list(b->textureIds, b->textureCount) + list(b->textureDimensions, b->textureCount) + list(b->textureBindPoints, b->textureCount) +
               list(b->textureSamplerBindPoints, b->textureCount) + list(b->builtinSamplerValues, b->builtinSamplerCount) +
               list(b->builtinSamplerBindPoints, b->builtinSamplerCount) + list(b->bufferHandles, b->bufferCount) +
               list(b->bufferBindPoints, b->bufferCount) + list(b->bufferDeviceValues, b->bufferCount) +
               list(b->uavBufferHandles, b->uavCount) + list(b->uavTextureIds, b->uavCount) + list(b->uavTextureDimensions, b->uavCount) +
               list(b->uavMipLevels, b->uavCount) + list(b->uavBindPoints, b->uavCount) + list(b->uavDeviceValues, b->uavCount));
    }
    void IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateFunc function, TextureID texture, void* data) override
    {
        RecordingGfxDevice::IssuePluginCustomTextureUpdate(function, texture, data);
        // Data must point at a PluginTextureUpdateParams, since its fields are read without a
        // check.
        const PluginTextureUpdateParams& p = *static_cast<const PluginTextureUpdateParams*>(data);
        Append("layout " + std::to_string(p.layout) + " " + std::to_string(p.packed) + " " + std::to_string(p.second));
    }
    void BeginRenderPass(const RenderPassSetup* setup) override
    {
        // The setup is described before the base class runs. The text goes to beginPasses because
        // the base class makes further calls, after which the last record is no longer this one. A
        // subpass with input 0 and color 1 reads " [ i0 c1 ]".
        std::string text = "subpasses";
        for (const RenderSubPass& subPass : setup->subPasses)
        {
            text += " [";
            for (int32_t index : subPass.inputs)
                text += " i" + std::to_string(index);
            for (int32_t index : subPass.colors)
                text += " c" + std::to_string(index);
            text += subPass.readsDepth ? " depth ]" : " ]";
        }
        text += " attachments";
        for (const RenderPassAttachment& a : setup->attachments)
            text += " [" + std::to_string(a.loadAction) + " " + std::to_string(a.storeAction) + " " + std::to_string(a.clearValue[1]) + " " +
                    (a.surface != nullptr ? std::to_string(a.surface->width) + "x" + std::to_string(a.surface->height) : "null") + "]";
        text += " depth " + std::to_string(setup->depthAttachment);
        RecordingGfxDevice::BeginRenderPass(setup);
        beginPasses.push_back(text);
    }
    // The prepared parameter values of each programmed stage.
    void SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData) override
    {
        RecordingGfxDevice::SetShadersOnRenderThread(programs, parameterBlocks, propertyData);
        // The property data is read as ShaderParamData. Null data adds nothing, and stages without
        // a program are left out.
        const ShaderParamData* data = static_cast<const ShaderParamData*>(propertyData);
        for (int stage = 0; stage < 6 && data != nullptr; ++stage)
            if (programs[stage] != nullptr)
                Append("stage " + std::to_string(stage) + " " + Digest(data->values[stage].data(), data->values[stage].size()));
    }
    // What each BeginRenderPass received, apart from the calls it makes.
    std::vector<std::string> beginPasses;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, SkinPoseData* pose) override
    {
        // The bone count is read before the base class gets the pose, so the text does not depend
        // on what that call does with it.
        const uint64_t bones = pose != nullptr ? pose->boneCount : 0;
        RecordingGfxDevice::UpdateSkinPoseBuffer(poseBuffer, pose);
        Append(" bones " + std::to_string(bones));
    }
    void SkinOnGPU(const GPUSkinningInfo& info) override
    {
        RecordingGfxDevice::SkinOnGPU(info);
        Append(" vertices " + std::to_string(info.vertexCount) + " per vertex " + std::to_string(info.bonesPerVertex) + " streams " +
               std::to_string(info.streamCount) + " stride " + std::to_string(info.streams[1].stride) + (info.last ? " last" : ""));
    }
    // The client calls these on the main thread while the render thread may
    // be recording: answered without a record.
    uint32_t GetStateVersion() override { return 0; }
    // Atomic because the main thread asks while the render thread may be changing it in
    // HandleInvalidState.
    bool IsValidState() override { return validState.load(); }
    // Without a surface set by the test, GfxDevice's own answer is used, past the recording class,
    // so this adds no record either.
    RenderSurfaceBase* GetBackBufferColorSurface() override { return backBufferColor != nullptr ? backBufferColor : GfxDevice::GetBackBufferColorSurface(); }
    RenderSurfaceBase* GetBackBufferDepthSurface() override { return backBufferDepth != nullptr ? backBufferDepth : GfxDevice::GetBackBufferDepthSurface(); }
    // A lost device, whether it recovers, and back-buffer surfaces a
    // re-initialisation hands out.
    std::atomic<bool> validState{true};
    bool recovers = true;
    RenderSurfaceBase* backBufferColor = nullptr;
    RenderSurfaceBase* backBufferDepth = nullptr;
    bool HandleInvalidState() override
    {
        // The attempt is recorded whether or not it succeeds. With recovers cleared the device
        // stays invalid, and later attempts fail as well.
        RecordingGfxDevice::HandleInvalidState();
        if (recovers)
            validState = true;
        return recovers;
    }
    // Does nothing and leaves no record, so uploads do not show extra calls in the list.
    void PrepareTextureForUpload(RenderSurfaceBase*, int32_t) override {}
    // The tests hand an int as the data.
    void ReinitializeDeviceState(const void* data) override
    {
        RecordingGfxDevice::ReinitializeDeviceState(data);
        Append("int " + std::to_string(*static_cast<const int*>(data)));
    }
    void SetViewport(const RectInt& rect) override
    {
        RecordingGfxDevice::SetViewport(rect);
        // Keeps the rectangles as values next to the text, so that a test can compare them
        // directly, even while recording is off.
        viewports.push_back(rect);
    }
    std::vector<RectInt> viewports;

private:
    std::vector<uint8_t>& Bytes(GfxBuffer* buffer) { return reinterpret_cast<Buffer*>(buffer)->bytes; }
    void AppendUpload(const GfxTextureUpload& upload)
    {
        Append(std::to_string(upload.width) + "x" + std::to_string(upload.height) + " face " + std::to_string(upload.faceSize) + " " +
               Digest(upload.data, (size_t)upload.size));
    }
    void Append(const std::string& text)
    {
        // Adds to the newest record, so an override has to call the base class first, and that
        // call's own record must be the last one. With recording off or no calls yet the text is
        // dropped instead of landing on an unrelated call.
        if (recording && !calls.empty())
            calls.back().arguments += " " + text;
    }
    std::vector<Buffer*> m_Buffers;
    uint32_t m_BatchStride = 0;
};

// Fails the process, naming the last command of the current worker, when
// a test stays blocked for longer than its limit.
class GfxTestWatchdog
{
public:
    // The text is kept as a pointer, so it must outlive the watchdog; a string literal does. The
    // thread starts in the constructor's body, when the mutex, the condition and the flags it uses
    // already exist.
    explicit GfxTestWatchdog(const char* what, int seconds = 20) : m_What(what)
    {
        m_Thread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // Waits until the destructor sets the flag or the time runs out, and the predicate
            // absorbs early wakeups. It gives false only when the limit has passed with the test
            // still running.
            if (!m_Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Finished; }))
            {
                const GfxDeviceWorker* worker = m_Worker.load();
                std::fprintf(stderr, "%s blocked for %d s; last command %d\n", m_What, seconds, worker != nullptr ? worker->GetLastCommand() : 0);
                // A test stuck waiting for the render thread cannot be unwound from here, so the
                // process ends. The line printed before shows command 0 when no worker was given.
                std::abort();
            }
        });
    }
    ~GfxTestWatchdog()
    {
        {
            // The flag changes under the mutex, so the change cannot slip in between the waiting
            // thread's check and its sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_all();
        // A thread must be joined before its object is destroyed, or the program terminates.
        m_Thread.join();
    }
    // The worker is read when the limit passes, so it must live until the watchdog is gone or be
    // replaced with null. A watchdog local to the test body satisfies this, since the fixture
    // destroys the client afterwards in TearDown.
    void Watch(const GfxDeviceWorker* worker) { m_Worker.store(worker); }

private:
    const char* m_What;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::atomic<const GfxDeviceWorker*> m_Worker{nullptr};
    std::thread m_Thread;
};

// A client (or, in the direct modes, the device itself) over a content
// recording device of renderer 16; everything is put back afterwards.
class ThreadedClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The slots are saved and then changed so that the regular factory builds a
        // ContentRecordingDevice, on which the cast in Real relies.
        m_Slots = GetGfxDeviceModuleSlots();
        GetGfxDeviceModuleSlots().createMetalDevice = [] { return static_cast<GfxDevice*>(NewGfxDevice<ContentRecordingDevice>(kGfxRendererMetal)); };
    }
    void TearDown() override
    {
        // The device goes first, while the slots it was made with are still in place; then the
        // slots and the threading mode return to what other tests expect.
        Destroy();
        GetGfxDeviceModuleSlots() = m_Slots;
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }

    // Makes the device through the factory in the given mode. A failure aborts, because there
    // would be no device to return a reference to. Any earlier device has to be destroyed first,
    // since m_Device is simply replaced.
    GfxDevice& Make(GfxThreadingMode mode)
    {
        SetGfxThreadingMode(mode);
        m_Device = MakeGfxDeviceClient(kGfxRendererMetal, 0);
        if (m_Device == nullptr)
            std::abort();
        return *m_Device;
    }
    void Destroy()
    {
        if (m_Device == nullptr)
            return;
        // In the direct modes the factory's device is the real device itself, so it has to go
        // through the real device's own teardown; otherwise m_Device is a client and is deleted as
        // one.
        if (GetRealGfxDevicePtr() == m_Device)
        {
            DestroyRealGfxDevice();
        }
        else
            DeleteGfxDevice(m_Device);
        // Lets a test call Destroy itself: the call in TearDown then finds nothing to do.
        m_Device = nullptr;
    }
    // Valid only when m_Device is a client; in the direct modes it is the recording device and
    // this cast would be wrong.
    GfxDeviceClient& Client() { return static_cast<GfxDeviceClient&>(*m_Device); }
    ContentRecordingDevice& Real() { return static_cast<ContentRecordingDevice&>(*GetRealGfxDevicePtr()); }
    // The real device's calls once the render thread has run everything.
    std::vector<RecordingGfxDevice::Call> Calls()
    {
        // Waits only for a client with a running render thread and no list being recorded. An
        // unstarted client has no thread to finish the work, so its calls appear after RunWorker.
        // The comparison with the real device comes before Client is used, because that cast needs
        // a client.
        if (m_Device != nullptr && GetRealGfxDevicePtr() != m_Device && Client().IsThreaded() && Client().GetWorker().HasThread() &&
            Client().GetRecordDepth() == 0)
            m_Device->Finish();
        return Real().calls;
    }
    std::vector<std::string> Names()
    {
        // Goes through Calls, so it waits for the render thread too and returns the names in the
        // order the device was called.
        std::vector<std::string> names;
        for (const RecordingGfxDevice::Call& call : Calls())
            names.push_back(call.name);
        return names;
    }
    // The stream bytes the client has written so far into its current queue.
    uint32_t Written()
    {
        if (Client().GetCurrentQueue() == nullptr)
            return 0;
        // Submits first, so that the position includes everything the client has written. Tests
        // take differences of this value to measure one command.
        Client().SubmitCommands();
        return Client().GetCurrentQueue()->GetWriterPosition();
    }

    // A threaded client whose render thread is not started: the test runs
    // the commands on its own thread (RunWorker), so it sees what waits.
    GfxDeviceClient& MakeUnstarted(uint32_t ringSize = 1u << 16)
    {
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        // The client is built in labelled memory with 32-byte alignment, as Destroy later hands it
        // to DeleteGfxDevice and not to plain delete.
        void* memory = AllocateWithLabel(sizeof(GfxDeviceClient), kMemGfxDevice, 32);
        GfxDeviceClient* client = new (memory) GfxDeviceClient(kGfxRendererMetal, kMemGfxDevice, 0, ringSize);
        GfxDevice* real = NewGfxDevice<ContentRecordingDevice>(kGfxRendererMetal);
        // Worker, client and the global pointer must all name the same real device: the worker
        // replays on it, the client asks it directly, and Real reads the global.
        client->GetWorker().SetRealDevice(real);
        client->SetRealDevice(real);
        SetRealGfxDevice(real);
        m_Device = client;
        // Removes records made while setting up, so that a test's first record comes from its own
        // commands.
        Real().calls.clear();
        return *client;
    }
    // Runs what the unstarted client wrote so far.
    void RunWorker()
    {
        ThreadedStreamBuffer& ring = *Client().GetWorker().GetMainStream();
        // The end command makes RunCommands return after the waiting work instead of waiting for
        // more, and submitting makes it visible to the reader. Everything runs on the calling
        // thread, so the results can be read right away.
        WriteStreamValue(ring, (uint32_t)kGfxCmdEndWithoutRelease);
        ring.WriteSubmitData();
        Client().GetWorker().RunCommands(ring);
    }

    // Null before a device is made and after Destroy, which both Destroy and Calls check.
    GfxDevice* m_Device = nullptr;

private:
    // The slots as they were before SetUp, put back by TearDown.
    GfxDeviceModuleSlots m_Slots;
};
