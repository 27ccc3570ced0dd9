// Asynchronous readback: the region is blitted into a shared staging buffer,
// the command buffer is committed, and its completion handler moves the
// bytes into the request's destination (converted for textures) before it
// marks the request done.

#include <atomic>
#include <cstring>
#include <new>
#include <sched.h>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/MetalImageServices.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Utilities/FixedSizePool.h"

namespace MetalAsyncReadbackFile
{
    // Zero is both the finished state and a new record's initial state, so a record never
    // submitted does not make a wait hang.
    constexpr uint32_t kDone = 0;
    constexpr uint32_t kPending = 1;
    constexpr uint32_t kFailed = 0x7FFFFFFF;

    // The state word is written by the completion handler's thread; the
    // device's thread mirrors it into the engine's status when it polls.
    struct AsyncReadbackDataMetal : GfxAsyncReadbackData
    {
        std::atomic<uint32_t> state{kDone};

        // The acquire load pairs with the handler's release store: a thread that sees kDone also
        // sees the bytes copied before it.
        void Publish() { status = state.load(std::memory_order_acquire); }
        void Fail()
        {
            state.store(kFailed, std::memory_order_release);
            Publish();
        }
        void WaitForCompletion(bool wait)
        {
            // Yields until the state leaves kPending. That needs the command buffer to have been
            // committed, since only its completion handler changes the state.
            if (wait)
                while (state.load(std::memory_order_acquire) == kPending)
                    sched_yield();
            Publish();
        }
    };
    static_assert(sizeof(AsyncReadbackDataMetal) <= 16, "the records come from 16-byte blocks");

    bool InRange(int32_t start, int32_t count, int64_t limit)
    {
        // The sum is made in 64 bits, so start 2147483647 with count 1 is rejected and does not
        // wrap to a negative number.
        return start >= 0 && count > 0 && (int64_t)start + count <= limit;
    }

    // A request must lie inside the resource: x, y and z (or slices) with
    // their extents, and the mip level below the level count.
    bool ValidRequest(const AsyncReadbackRequest& r, int64_t width, int64_t height, int64_t slices, int64_t levels)
    {
        // Comes before the shifts below, because shifting by a negative or oversized level is
        // undefined.
        if (r.mip < 0 || r.mip >= levels)
            return false;
        // An extent never falls below 1: width 5 at level 3 shifts to 0 and is taken as 1.
        const int64_t w = std::max<int64_t>(width >> r.mip, 1);
        const int64_t h = std::max<int64_t>(height >> r.mip, 1);
        return InRange(r.x, r.width, w) && InRange(r.y, r.height, h) && InRange(r.z, r.depth, slices);
    }

    uint32_t ReadbackSlices(const mtl::Texture& t, int32_t kind)
    {
        // Kind 2 addresses z as depth inside the texture, other kinds as a slice number, in line
        // with the two copy paths below.
        if (kind == 2)
            return t.depth() * t.arrayLength();
        return MetalTextureSliceCount(t);
    }
}

using namespace MetalAsyncReadbackFile;

GfxAsyncReadbackData* GfxDeviceMetalBase::CreateAsyncReadbackData()
{
    // When the pool has no block to give, the result is null, and RequestAsyncReadback returns at
    // once for a null record.
    void* block = m_AsyncDataPool->AllocateBlock();
    return block != nullptr ? new (block) AsyncReadbackDataMetal() : nullptr;
}

void GfxDeviceMetalBase::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    AsyncReadbackDataMetal* metalData = static_cast<AsyncReadbackDataMetal*>(data);
    // The completion handler still writes into a pending record.
    metalData->WaitForCompletion(true);
    // The record was built by placement new in a pool block, so its destructor is called by hand
    // and the block goes back to the pool, not to delete.
    metalData->~AsyncReadbackDataMetal();
    m_AsyncDataPool->Deallocate(metalData);
}

void GfxDeviceMetalBase::UpdateAsyncReadback(const AsyncReadbackRequest* request, bool wait)
{
    // Without `wait` this only copies the current state into the engine's status and returns at
    // once.
    if (request != nullptr && request->data != nullptr)
        static_cast<AsyncReadbackDataMetal*>(request->data)->WaitForCompletion(wait);
}

void GfxDeviceMetalBase::RequestAsyncReadback(AsyncReadbackRequest* request, GfxAsyncReadbackData* data)
{
    if (request == nullptr || data == nullptr)
        return;
    AsyncReadbackDataMetal& record = *static_cast<AsyncReadbackDataMetal*>(data);
    // Metal allows one open encoder per command buffer, so the render pass must end before a blit
    // encoder can start.
    EndCurrentRenderPass(false);
    // Copied because the handlers capture it by value and run later, when the caller's request may
    // have changed or gone.
    const AsyncReadbackRequest r = *request;
    // Failures say so: a record left "done" would read as a readback that copied nothing.
    if (r.kind < 0 || r.kind > 5 || r.destination == nullptr)
    {
        record.Fail();
        request->status = kFailed;
        return;
    }
    mtl::Device* device = GetMetalDeviceObject();
    mtl::Buffer* staging = nullptr;
    mtl::CommandBuffer::Handler handler;
    if (r.kind == 0)
    {
        BufferMetal* buffer = metal::FindComputeBuffer(r.resourceID);
        AsyncReadbackRequest bytes = r;
        // Only x and width count for a buffer. The other fields are set to the one row, slice and
        // level that ValidRequest is given below.
        bytes.y = bytes.z = bytes.mip = 0;
        bytes.height = bytes.depth = 1;
        // The data starts after the hidden counter word.
        const int64_t dataBytes = buffer != nullptr ? (int64_t)buffer->storage.size - (int64_t)buffer->dataOffset : 0;
        // The null tests come first; the range is then checked against the data bytes alone, so a
        // request cannot run past the buffer's end.
        if (buffer == nullptr || buffer->storage.buffer == nullptr || !ValidRequest(bytes, dataBytes, 1, 1, 1))
        {
            record.Fail();
            request->status = kFailed;
            return;
        }
        buffer->storage.frameIndex = metal::CurrentFrame();
        staging = device->newBufferWithLength((size_t)r.width, 0);
        // The encoder is asked for only once the staging buffer exists, so the failure path has no
        // open encoder to end.
        mtl::BlitCommandEncoder* blit = staging != nullptr ? m_Command.GetBlitEncoder() : nullptr;
        if (blit == nullptr)
        {
            metal::Release(staging);
            record.Fail();
            request->status = kFailed;
            return;
        }
        blit->copyFromBuffer(buffer->storage.buffer, buffer->storage.offset + buffer->dataOffset + (size_t)r.x, staging, 0, (size_t)r.width);
        blit->endEncoding();
        // The handler owns the staging buffer and releases it. The record is captured by reference
        // and must outlive the handler, which the wait in DeleteAsyncReadbackData ensures. The
        // done mark comes last, after the bytes are in place.
        handler = [staging, r, &record](mtl::CommandBuffer*) {
            std::memcpy(r.destination, staging->contents(), (size_t)r.width);
            staging->release();
            record.state.store(kDone, std::memory_order_release);
        };
    }
    else
    {
        mtl::Texture* texture = metal::GetTextureOfID(r.resourceID);
        // The null test must stay first, since the later conditions read the texture.
        if (texture == nullptr || !GetMetalImageServices().Installed() ||
            !ValidRequest(r, texture->width(), texture->height(), ReadbackSlices(*texture, r.kind), texture->mipmapLevelCount()))
        {
            record.Fail();
            request->status = kFailed;
            return;
        }
        const mtl::PixelFormat format = texture->pixelFormat();
        // Rows hold the texture's own pixels, whatever format they are reported in.
        const size_t rowBytes = (size_t)metal::BytesPerPixel(format) * (size_t)r.width;
        // Staging rows and images are packed without padding: 100 by 50 pixels of 4 bytes give
        // 400-byte rows and 20000-byte images.
        const size_t imageBytes = rowBytes * (size_t)r.height;
        staging = device->newBufferWithLength(imageBytes * (size_t)r.depth, 0);
        mtl::BlitCommandEncoder* blit = staging != nullptr ? m_Command.GetBlitEncoder() : nullptr;
        // A format with no bytes per pixel is refused here. The encoder may already be open by
        // then, so it is ended before returning.
        if (blit == nullptr || rowBytes == 0)
        {
            if (blit != nullptr)
                blit->endEncoding();
            metal::Release(staging);
            record.Fail();
            request->status = kFailed;
            return;
        }
        // Kind 2 copies its whole depth range in one call. The others need one copy per slice,
        // with slice s placed at imageBytes * s, the same layout the handler reads.
        if (r.kind == 2)
            blit->copyFromTexture(texture, 0, (uint32_t)r.mip, mtl::Origin{(uint32_t)r.x, (uint32_t)r.y, (uint32_t)r.z},
                                  mtl::Size{(uint32_t)r.width, (uint32_t)r.height, (uint32_t)r.depth}, staging, 0, rowBytes, imageBytes);
        else
            for (int32_t s = 0; s < r.depth; ++s)
                blit->copyFromTexture(texture, (uint32_t)(r.z + s), (uint32_t)r.mip, mtl::Origin{(uint32_t)r.x, (uint32_t)r.y, 0},
                                      mtl::Size{(uint32_t)r.width, (uint32_t)r.height, 1}, staging, imageBytes * (size_t)s, rowBytes,
                                      imageBytes);
        blit->endEncoding();
        // Balanced by the release in the handler, so the texture stays alive until the readback
        // has finished.
        texture->retain();
        const int32_t sourceFormat = metal::ReadbackTextureFormatOfPixelFormat(format);
        handler = [staging, texture, r, rowBytes, imageBytes, sourceFormat, &record](mtl::CommandBuffer*) {
            const MetalImageServices& images = GetMetalImageServices();
            const int32_t destinationFormat = images.textureFormatOf(r.graphicsFormat);
            // The destination has its own row size, since its format may differ from the
            // texture's.
            const int32_t destinationRow = images.rowBytes(r.width, destinationFormat);
            uint8_t* bytes = static_cast<uint8_t*>(staging->contents());
            // Slices land destinationRow * height bytes apart, so the destination must hold
            // `depth` times that.
            for (int32_t s = 0; s < r.depth; ++s)
                images.convert(sourceFormat, bytes + imageBytes * (size_t)s, (int32_t)rowBytes, destinationFormat,
                               static_cast<uint8_t*>(r.destination) + (size_t)s * (size_t)destinationRow * (size_t)r.height, destinationRow,
                               r.width, r.height, false);
            staging->release();
            texture->release();
            record.state.store(kDone, std::memory_order_release);
        };
    }
    m_Command.EnsureCommandBuffer();
    // Metal accepts completion handlers only before the commit, so this cannot move below it.
    m_Command.commandBuffer->addCompletedHandler(std::move(handler));
    // Pending before the commit: the handler can only run after it.
    record.state.store(kPending, std::memory_order_release);
    // Copies the pending state into the engine's status, so a poll before completion does not read
    // an old result.
    record.Publish();
    request->status = kPending;
    // Committing here, without blocking, guarantees that the handler will run; a later wait would
    // otherwise spin on work never submitted.
    m_Command.CommitCommandBuffer(kMetalCommitNoWait);
}
