// Asynchronous readback on OpenGL ES 3: the request's region is read into a
// pixel-pack buffer behind a fence at once; polling maps the buffer and
// copies it into the request's block once the fence has passed, so the main
// thread never waits unless it asks to.

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FormatServicesGLES.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureUploadsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

namespace
{
constexpr uint32_t kInFlight = 1;
constexpr uint32_t kDone = 0;
// Shares its value with the base's unset status, so a block that was never requested and one whose
// readback failed read alike.
constexpr uint32_t kFailed = GfxAsyncReadbackData::kStatusUnset;

// Owns the GL objects of one readback. The buffer and fence exist from the request until the poll
// that finishes it, or until the data is deleted.
struct AsyncReadbackDataGLES : GfxAsyncReadbackData
{
    GLuint buffer = 0;
    GLsync fence = nullptr;
    // Bytes in the pack buffer for all slices together; the same figure is mapped and copied at
    // completion.
    uint32_t size = 0;
};

// Clearing both handles after deletion makes a second call harmless, which matters because a
// finished readback is released in UpdateAsyncReadback and again when its data is deleted.
void ReleaseObjects(GlesApi& api, AsyncReadbackDataGLES& data)
{
    if (data.fence != nullptr)
        api.glDeleteSync(data.fence);
    if (data.buffer != 0)
        api.glDeleteBuffers(1, &data.buffer);
    data.fence = nullptr;
    data.buffer = 0;
}
}

GfxAsyncReadbackData* GfxDeviceGLES::CreateAsyncReadbackData()
{
    void* memory = AllocateWithLabel(sizeof(AsyncReadbackDataGLES), GetMemLabel(), alignof(AsyncReadbackDataGLES));
    return new (memory) AsyncReadbackDataGLES();
}

// The data must come from CreateAsyncReadbackData, as the cast is unchecked. Deleting it in flight
// drops the fence and buffer without waiting, and the destination is then never written.
void GfxDeviceGLES::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    AsyncReadbackDataGLES* gles = static_cast<AsyncReadbackDataGLES*>(data);
    ReleaseObjects(m_Layer.api, *gles);
    gles->~AsyncReadbackDataGLES();
    FreeWithLabel(gles, GetMemLabel());
}

void GfxDeviceGLES::RequestAsyncReadback(AsyncReadbackRequest* request, GfxAsyncReadbackData* data)
{
    if (request == nullptr || data == nullptr)
        return;
    AsyncReadbackDataGLES& gles = *static_cast<AsyncReadbackDataGLES*>(data);
    gles.status = kFailed;
    const GraphicsCaps& caps = m_Layer.Caps();
    // Buffers, volumes and cube arrays, and ES 2 contexts, take the base's answer.
    const bool texture2D = request->kind == 1 || request->kind == 3 || request->kind == 4;
    // A null record sends any other kind to the base below. Of the three kinds read here, 1
    // attaches a 2D texture, 3 a cube face and 4 a single layer.
    const TextureRecordGLES* record = texture2D ? GetTextureRecord(request->resourceID) : nullptr;
    const GLFormatEntry* entry = GetFormatEntry(m_Layer.tables, request->graphicsFormat);
    if (!caps.gles.isES30OrAbove || record == nullptr || record->name == 0 || entry == nullptr || entry->format == 0 ||
        request->destination == nullptr)
    {
        GfxDevice::RequestAsyncReadback(request, data);
        return;
    }
    GlesApi& api = m_Layer.api;
    if (FramebufferCacheGLES* cache = GetFramebufferCache())
        cache->ApplyPendingLoads(false);
    const int32_t bytesPerPixel = FormatBlockSizeGLES(request->graphicsFormat);
    // A 64 by 32 region at 4 bytes per pixel gives 8192 bytes a layer; with depth 3 the buffer
    // takes 24576 bytes and the slices start at 0, 8192 and 16384.
    const uint32_t layerSize = (uint32_t)(request->width * request->height * bytesPerPixel);
    gles.size = layerSize * (uint32_t)request->depth;
    api.glGenBuffers(1, &gles.buffer);
    api.glBindBuffer(GL_PIXEL_PACK_BUFFER, gles.buffer);
    api.glBufferData(GL_PIXEL_PACK_BUFFER, gles.size, nullptr, GL_STREAM_READ);
    GLuint framebuffer = 0;
    api.glGenFramebuffers(1, &framebuffer);
    // Remembered so that the caller's read framebuffer can be bound again once the temporary one
    // has served.
    const GLContextObject previous = m_Layer.GetFramebufferBinding(1);
    m_Layer.BindFramebuffer(1, GLContextObject{framebuffer, m_Layer.GetCurrentContextHandle()});
    // Rows must be packed tightly to match layerSize. With an alignment of 4, a row of 5 pixels at
    // 3 bytes would take 16 bytes instead of 15 and the slices would no longer fit their offsets.
    api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int32_t slice = 0; slice < request->depth; ++slice)
    {
        const int32_t layer = request->z + slice;
        if (request->kind == 1)
            api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->name, request->mip);
        else if (request->kind == 3)
            api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)layer,
                                       record->name, request->mip);
        else
            api.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, record->name, request->mip, layer);
        // While a pixel-pack buffer is bound, the last argument is a byte offset into that buffer
        // and not an address, so slice 0 passes a null pointer on purpose.
        api.glReadPixels(request->x, request->y, request->width, request->height, entry->format, entry->type,
                         reinterpret_cast<void*>((uintptr_t)layerSize * (uintptr_t)slice));
    }
    m_Layer.BindFramebuffer(1, previous);
    api.glDeleteFramebuffers(1, &framebuffer);
    // Left bound, the buffer would make later glReadPixels calls take their client pointers as
    // offsets.
    api.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Placed after the last read, so that its signal covers every slice.
    gles.fence = api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    api.glFlush();
    gles.status = kInFlight;
    request->status = kInFlight;
}

void GfxDeviceGLES::UpdateAsyncReadback(const AsyncReadbackRequest* request, bool wait)
{
    // Anything not in flight is left alone, so polling again after completion does not copy a
    // second time.
    if (request == nullptr || request->data == nullptr || request->data->status != kInFlight)
        return;
    AsyncReadbackDataGLES& gles = *static_cast<AsyncReadbackDataGLES*>(request->data);
    GlesApi& api = m_Layer.api;
    if (gles.fence == nullptr)
        return;
    // The timeout is in nanoseconds: a waiting caller blocks for at most ten seconds, a polling
    // one not at all.
    const GLuint64 timeout = wait ? 1000000000ull * 10 : 0;
    const GLenum result = api.glClientWaitSync(gles.fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
    // A timeout keeps the status in flight, even after a full wait, so the caller must check it
    // and may poll again. Only a failed wait ends the request.
    if (result != GL_ALREADY_SIGNALED && result != GL_CONDITION_SATISFIED)
    {
        if (result == GL_WAIT_FAILED)
        {
            ReleaseObjects(api, gles);
            gles.status = kFailed;
        }
        return;
    }
    api.glBindBuffer(GL_PIXEL_PACK_BUFFER, gles.buffer);
    const void* mapped = api.glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, gles.size, GL_MAP_READ_BIT);
    if (mapped != nullptr)
    {
        // The destination was tested for null at request time but is used only now, so the block
        // must stay alive and hold at least size bytes until this poll.
        std::memcpy(request->destination, mapped, gles.size);
        api.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    api.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    ReleaseObjects(api, gles);
    // The status goes last: once it reads done the block holds the pixels.
    gles.status = mapped != nullptr ? kDone : kFailed;
}
