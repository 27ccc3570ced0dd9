/*
 * Streams texture data from a file to the graphics device without blocking the caller.
 * StartAsyncTextureUpload fills a pooled request from the texture and queues it;
 * OnAsyncTextureReadDone takes over once the read ends and schedules the job that prepares the
 * data; UploadAsyncTexture sends the result and returns the request to its pool. Texture and
 * request point at each other until one side cuts the link under s_LinkMutex. Deletions pass
 * through the same queue and postpone themselves until the upload they await is complete.
 */
#include "Runtime/Graphics/TextureAsyncUpload.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
// Created on first use through RequestPool or earlier by CreateTextureUploadPools, and null again
// after DestroyTextureUploadPools.
AtomicStack* s_RequestPool = nullptr;
AtomicStack* s_RecordPool = nullptr;
// Signalled whenever a texture's streamed data has been read.
Semaphore* s_UploadSemaphore = nullptr;
// Guards the links between textures and their requests: a texture may be
// destroyed while the reader thread finishes its request.
Mutex s_LinkMutex;

AtomicStack* RequestPool()
{
    if (s_RequestPool == nullptr)
        CreateTextureUploadPools();
    return s_RequestPool;
}

AtomicStack* RecordPool()
{
    if (s_RecordPool == nullptr)
        CreateTextureUploadPools();
    return s_RecordPool;
}

// The request is finished: the texture forgets it; on failure the texture
// is no longer marked uploaded.
void Unlink(TextureUploadRequest& request, bool failed)
{
    // The link has to be read under the lock, since DetachStreamedUpload may clear it from the
    // texture's side. A null link means there is no texture left to update.
    ScopedMutexLock lock(s_LinkMutex);
    Texture* texture = request.textureToNotify;
    if (texture == nullptr)
        return;
    StreamedUploadState& state = texture->GetStreamedUploadState();
    // The state is cleared only if it still names this request, so a link to another request
    // survives.
    if (state.request == &request)
        state.request = nullptr;
    if (failed)
        texture->ClearUploadedMark();
    request.textureToNotify = nullptr;
}

// Sets the flag before signalling, so a waiter woken by this signal finds it set. The release
// store pairs with the acquire load in WaitForStreamedUpload. The signal is sent even when the
// texture has been detached.
void NotifyRead(TextureUploadRequest& request)
{
    {
        ScopedMutexLock lock(s_LinkMutex);
        if (request.textureToNotify != nullptr)
            request.textureToNotify->GetStreamedUploadState().readFinished.store(1, std::memory_order_release);
    }
    if (s_UploadSemaphore != nullptr)
        s_UploadSemaphore->Signal();
}

void Recycle(TextureUploadRequest* request)
{
    ReturnUploadRequest(RequestPool(), request);
}

// Unpacks what StartAsyncTextureUpload packed. The mip bias travels in its own field, outside the
// packed word.
GLTextureSettings SettingsOf(const TextureUploadRequest& r)
{
    GLTextureSettings s;
    s.m_FilterMode = TextureUploadSettings::Filter(r.packedSettings);
    s.m_Aniso = TextureUploadSettings::Aniso(r.packedSettings);
    s.m_MipBias = r.mipBias;
    s.m_WrapU = TextureUploadSettings::WrapU(r.packedSettings);
    s.m_WrapV = TextureUploadSettings::WrapV(r.packedSettings);
    s.m_WrapW = TextureUploadSettings::WrapW(r.packedSettings);
    return s;
}

bool IsPow2(int32_t v)
{
    // The sign test matters: zero would pass the bit test alone.
    return v > 0 && (v & (v - 1)) == 0;
}

// One 2D image block (every image, each with its mips) to a texture id.
bool SendTexture2D(GfxDevice& device, const TextureUploadRequest& r, const GLTextureSettings& settings, TextureID id,
                   const TextureUploadImage& block)
{
    // A block that was never given memory counts as a failed upload rather than an empty one.
    if (block.data == nullptr)
        return false;
    const int32_t colorSpace = r.flags & kTextureUploadColorSpaceMask;
    device.DeleteTexture(id);
    Texture2DUploadParams p;
    p.id = id;
    p.data = block.data;
    // The block's size covers all its images, while the device call takes the size of one: 3
    // images in 3000 bytes give 1000. The clamp avoids dividing by zero.
    p.size = block.size / (uint64_t)std::max(block.imageCount, 1);
    p.width = block.width;
    p.height = block.height;
    p.mipCount = block.mipCount;
    p.mipsAlreadySkipped = r.firstMip;
    p.format = block.format;
    p.fallbackFormat = r.fallbackFormat;
    p.usageMode = TextureUploadSettings::UsageMode(r.packedSettings);
    p.colorSpace = colorSpace;
    p.masterTextureLimit = Texture::GetMasterTextureLimit();
    p.downscaleFallback = (r.flags & kTextureUploadDownscaleFallback) != 0;
    if (!UploadTexture2DData(p, device))
        return false;
    // The last argument reports a size that is not a power of two, such as 640x512; the other
    // dimensions pass false.
    ApplySamplerSettings(settings, device, id, 2, (r.flags & kTextureUploadHasMips) != 0, colorSpace, 2,
                         !IsPow2(block.width) || !IsPow2(block.height));
    return true;
}

// A 2D texture the device could not take at its own size: the scaled
// images go to its id and the padded copy to its padded id (usage 6: the
// padded copy alone, to its id).
bool UploadConvertedImages(GfxDevice& device, const TextureUploadRequest& r, const GLTextureSettings& settings)
{
    if (TextureUploadSettings::UsageMode(r.packedSettings) == 6)
        return SendTexture2D(device, r, settings, r.textureId, r.paddedBlock);
    // The padded copy is sent only if the scaled images went through, and either failure fails the
    // request.
    return SendTexture2D(device, r, settings, r.textureId, r.uploadBlock) &&
           SendTexture2D(device, r, settings, r.paddedTextureId, r.paddedBlock);
}

// Sends a prepared request by its dimension. False makes UploadAsyncTexture log an error and clear
// the texture's uploaded mark. A volume or array the device cannot hold returns true instead:
// nothing is sent, and the request ends without an error.
bool UploadRequest(GfxDevice& device, TextureUploadRequest& r)
{
    GLTextureSettings settings = SettingsOf(r);
    CheckFilterSupport(settings, r.format);
    const int32_t colorSpace = r.flags & kTextureUploadColorSpaceMask;
    const bool hasMips = (r.flags & kTextureUploadHasMips) != 0;
    const int32_t mips = std::max(r.MipCount(), 1);
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxTextureUpload upload;
    upload.data = r.data;
    upload.width = r.gpuWidth;
    upload.height = r.gpuHeight;
    upload.graphicsFormat = GetGraphicsFormat(r.format, colorSpace == 1);
    upload.mipCount = mips;
    switch (r.Dimension())
    {
        case 2:
        {
            if (r.NeedsConversion())
                return UploadConvertedImages(device, r, settings);
            // dataSize is the size of one image, so it is multiplied here because SendTexture2D
            // divides by the image count again.
            const TextureUploadImage own{r.data, r.dataSize * (uint64_t)r.imageCount, r.dataWidth, r.dataHeight, r.imageCount, r.format, mips};
            return SendTexture2D(device, r, settings, r.textureId, own);
        }
        case 3:
            if (!caps.has3DTexture)
                return true;
            upload.dimension = 3;
            upload.size = r.dataSize;
            // Depth goes in faceSize, just as Texture3D::DescribeUpload passes it.
            upload.faceSize = (uint64_t)r.depth;
            device.UploadTexture3D(r.textureId, &upload);
            ApplySamplerSettings(settings, device, r.textureId, 3, hasMips, colorSpace, 2, false);
            return true;
        case 4:
            device.DeleteTexture(r.textureId);
            if (!UploadCubeData(r.textureId, r.data, r.dataSize, r.faceSize, r.gpuWidth, r.gpuHeight, mips, upload.graphicsFormat,
                                1u, r.format, device))
                return false;
            ApplySamplerSettings(settings, device, r.textureId, 4, hasMips, colorSpace, 2, false);
            return true;
        case 5:
        case 6:
            if (r.Dimension() == 5 ? !caps.has2DArrayTexture : !caps.hasCubeArrayTexture)
                return true;
            upload.dimension = r.Dimension();
            upload.size = r.dataSize;
            upload.faceSize = r.auxiliary;
            if (r.Dimension() == 5)
                device.UploadTexture2DArray(r.textureId, &upload);
            else
                device.UploadTextureCubeArray(r.textureId, &upload);
            ApplySamplerSettings(settings, device, r.textureId, r.Dimension(), hasMips, colorSpace, 2, false);
            return true;
        default: return false;
    }
}
}

// Each object is created only if absent, so repeated calls are harmless and the pool getters can
// call this on demand.
void CreateTextureUploadPools()
{
    if (s_RequestPool == nullptr)
        s_RequestPool = CreateUploadRequestPool(kTextureUploadPoolSize, kMemGfxDevice);
    if (s_RecordPool == nullptr)
        s_RecordPool = CreateUploadRecordPool(kTextureUploadPoolSize, kMemGfxDevice);
    if (s_UploadSemaphore == nullptr)
        s_UploadSemaphore = new Semaphore();
}

// No thread may be waiting in WaitForStreamedUpload at this point, because the semaphore it waits
// on is deleted. Nulling the pointers lets a later CreateTextureUploadPools build everything anew.
void DestroyTextureUploadPools()
{
    DestroyUploadRequestPool(s_RequestPool, kMemGfxDevice);
    DestroyUploadRecordPool(s_RecordPool, kMemGfxDevice);
    s_RequestPool = s_RecordPool = nullptr;
    delete s_UploadSemaphore;
    s_UploadSemaphore = nullptr;
}

// readSize is what comes from the file; totalSize is the whole staging buffer, with the read bytes
// first, then padding, then any conversion blocks, each followed by its own padding.
// OnAsyncTextureReadDone walks the buffer in this order, so the two must change together.
void ComputeTextureUploadLayout(const TextureUploadRequest& r, uint64_t& readSize, uint64_t& totalSize)
{
    readSize = r.dataSize * (uint64_t)r.imageCount;
    uint64_t total = readSize + (uint64_t)ImagePaddingBytes();
    if (r.NeedsConversion())
    {
        // Each block holds every image.
        total += r.uploadBlock.size + (uint64_t)ImagePaddingBytes();
        total += r.paddedBlock.size + (uint64_t)ImagePaddingBytes();
    }
    // A cubemap that skips mips needs extra room for six faces of the shortened chain. With
    // 256x256 faces, 9 mips and a drop of 2, that is six chains of 7 levels starting at 64x64.
    if (r.Dimension() == 4 && r.mipSkip > 0)
    {
        const int32_t drop = ComputeMipsToSkip(r.dataWidth, r.dataHeight, r.MipCount(), r.mipSkip, false);
        const int32_t w = std::max(r.dataWidth >> drop, 1), h = std::max(r.dataHeight >> drop, 1);
        total += 6 * CalculateMipChainSize(w, h, r.format, std::max(r.MipCount() - drop, 1));
    }
    // Rounds up to a multiple of 4: 1001 becomes 1004, and 1004 stays.
    totalSize = (total + 3) & ~3ull;
}

// Returns an empty handle if there is no manager or the description cannot be queued. On success
// the request belongs to the queue's callbacks, which return it to the pool.
AsyncUploadHandle StartAsyncTextureUpload(Texture& texture, int32_t firstMip, bool notify)
{
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    if (manager == nullptr)
        return AsyncUploadHandle();
    TextureUploadRequest* r = TakeUploadRequest(RequestPool(), kMemGfxDevice);
    const GLTextureSettings& settings = texture.GetSettings();
    r->textureId = texture.GetTextureID();
    r->name = texture.GetName();
    r->fallbackFormat = texture.GetForcedFallbackFormat();
    if (texture.GetDownscaleFallback())
        r->flags |= kTextureUploadDownscaleFallback;
    r->dataWidth = texture.GetDataWidth();
    r->dataHeight = texture.GetDataHeight();
    r->mipBias = settings.m_MipBias;
    r->packedSettings = TextureUploadSettings::Pack(texture.GetMipmapCount(), settings.m_Aniso, texture.GetDimension(),
                                                    texture.GetUsageMode(), settings.m_FilterMode, settings.m_WrapU,
                                                    settings.m_WrapV, settings.m_WrapW);
    r->flags |= (uint8_t)(texture.GetActiveTextureColorSpace() & kTextureUploadColorSpaceMask);
    // A negative first mip is treated as 0.
    r->firstMip = std::max(firstMip, 0);
    r->mipSkip = r->firstMip;
    {
        ScopedMutexLock lock(s_LinkMutex);
        // Failures clear the uploaded mark through this link, so it is kept
        // whether or not the texture asked to hear of the read.
        r->textureToNotify = &texture;
        texture.GetStreamedUploadState().request = r;
        // Without notify the flag starts at 1, so WaitForStreamedUpload does not block on the
        // read.
        texture.GetStreamedUploadState().readFinished.store(notify ? 0 : 1, std::memory_order_release);
    }
    // Runs after the link is made: it may mark the texture uploaded, as Texture3D does, and the
    // failure path below can undo that only through the link. It must also precede the layout,
    // which needs the data size.
    texture.FillAsyncUploadDescription(r);
    uint64_t readSize = 0, totalSize = 0;
    ComputeTextureUploadLayout(*r, readSize, totalSize);
    // The queue takes 32-bit numbers, so the offset must fit in 32 bits and the total must stay
    // below 2 GiB before the casts further down. An empty path or read size leaves nothing to
    // load.
    if (r->path.empty() || readSize == 0 || totalSize > 0x7FFFFFFFull || r->fileOffset > 0xFFFFFFFFull)
    {
        ErrorString(FormatString("async texture load: failed to load %s from %s\n", r->name.c_str(), r->path.c_str()));
        // Unlinking comes before recycling, so the texture never points at a request that is back
        // in the pool.
        Unlink(*r, true);
        Recycle(r);
        return AsyncUploadHandle();
    }
    AsyncUploadCallbacks callbacks{&OnAsyncTextureReadDone, &UploadAsyncTexture, r};
    // The room beyond the read bytes is requested as extra size, and OnAsyncTextureReadDone adds
    // both numbers up to get the buffer size.
    const AsyncUploadHandle handle =
        manager->QueueUpload(r->path.c_str(), (uint32_t)r->fileOffset, (uint32_t)readSize, (uint32_t)(totalSize - readSize), callbacks);
    return handle;
}

JobFence OnAsyncTextureReadDone(int32_t stage, const AsyncUploadArgs& args)
{
    TextureUploadRequest& r = *static_cast<TextureUploadRequest*>(args.userData);
    // Done before the stage is examined, so that a failed read also releases a thread waiting for
    // it.
    NotifyRead(r);
    // Stage 0 means the read failed. The request goes back to the pool here, and r must not be
    // used afterwards.
    if (stage == 0)
    {
        ErrorString(FormatString("async texture load: failed to load %s from %s\n", r.name.c_str(), r.path.c_str()));
        Unlink(r, true);
        Recycle(&r);
        return JobFence();
    }
    r.readBuffer = r.data = args.staging;
    r.readSize = args.byteCount;
    r.bufferSize = (uint64_t)args.byteCount + args.extraSize;
    if (r.NeedsConversion())
    {
        // The conversion job writes its blocks behind the read bytes, as the
        // layout reserved them.
        uint8_t* at = args.staging + r.readSize + ImagePaddingBytes();
        // An empty upload block keeps its data pointer as it is.
        if (r.uploadBlock.size != 0)
            r.uploadBlock.data = at;
        // The padding is skipped even when the upload block is empty, matching the layout. With
        // 4096 bytes read and padding P, the upload block starts at 4096 + P and the padded block
        // at 4096 + 2P plus the upload block's size.
        at += r.uploadBlock.size + ImagePaddingBytes();
        r.paddedBlock.data = at;
    }
    // A refused request gets no job, but it is not recycled here; that is left to
    // UploadAsyncTexture.
    if (!CheckUploadRequest(r))
        return JobFence();
    return ScheduleChosenUploadJob(r);
}

// Last step of a request: upload, free, report, unlink, recycle. A request already marked failed
// skips the device work but still goes through the cleanup.
int32_t UploadAsyncTexture(GfxDevice& device, const AsyncUploadArgs& args)
{
    TextureUploadRequest* r = static_cast<TextureUploadRequest*>(args.userData);
    const bool ok = !r->failed && UploadRequest(device, *r);
    // Freed after the upload whatever its outcome, and nulled so that the pooled request does not
    // carry a dangling pointer.
    if (r->convertedBuffer != nullptr)
    {
        FreeWithLabel(r->convertedBuffer, kMemTempJobAlloc);
        r->convertedBuffer = nullptr;
    }
    if (!ok)
        ErrorString("AsyncResourceUpload failed.");
    else if (!r->name.empty())
        device.SetTextureName(r->textureId, r->name.c_str());
    // The request's link and name are needed up to here; once recycled, it may be taken for
    // another texture.
    Unlink(*r, !ok);
    Recycle(r);
    return kAsyncUploadDone;
}

// Takes ids instead of the texture, so the texture object may be gone by the time the deletion
// runs. With no path, no sizes and no read callback, the queued entry consists of the device step
// alone.
void QueueAsyncTextureDelete(TextureID id, TextureID paddedId, const AsyncUploadHandle& awaited)
{
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    if (manager == nullptr)
        return;
    TextureDeletionRecord* record = TakeDeletionRecord(RecordPool(), kMemGfxDevice);
    record->awaited = awaited;
    record->textureId = id;
    record->paddedTextureId = paddedId;
    manager->QueueUpload(nullptr, 0, 0, 0, AsyncUploadCallbacks{nullptr, &DeleteAsyncTexture, record});
}

int32_t DeleteAsyncTexture(GfxDevice& device, const AsyncUploadArgs& args)
{
    TextureDeletionRecord* record = static_cast<TextureDeletionRecord*>(args.userData);
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    // Deleting earlier would let the awaited upload write to an id that was already freed. The
    // record stays out of the pool while postponed, since the next attempt needs it.
    if (manager != nullptr && !manager->IsComplete(record->awaited))
        return kAsyncUploadPostpone;
    const TextureID ids[2] = {record->textureId, record->paddedTextureId};
    // An id of 0 stands for no texture. The texture is deleted before its id is freed, so the id
    // is not given up while still in use.
    for (const TextureID& id : ids)
        if (id.m_ID != 0)
        {
            device.DeleteTexture(id);
            device.FreeTextureID(id);
        }
    ReturnDeletionRecord(RecordPool(), record);
    return kAsyncUploadDone;
}

// Returns true if the texture had a streamed upload to settle, false if none was recorded or there
// is no manager. Clearing the command makes a later call return false at once.
bool WaitForStreamedUpload(Texture& texture)
{
    StreamedUploadState& state = texture.GetStreamedUploadState();
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    if (state.command == nullptr || manager == nullptr)
        return false;
    const AsyncUploadHandle handle{static_cast<AsyncUploadCommand*>(state.command), state.counter};
    if (manager->IsComplete(handle))
    {
        state.command = nullptr;
        return true;
    }
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SyncAsyncUpload(handle, GetCurrentAsyncUploadSettings());
    // The semaphore is shared by all streamed textures, so a wake-up may belong to another one and
    // the flag is checked again. Completion of the command also ends the wait.
    while (state.readFinished.load(std::memory_order_acquire) == 0 && !manager->IsComplete(handle))
        s_UploadSemaphore->WaitForSignal();
    state.command = nullptr;
    return true;
}

// Cuts the texture loose from its request; after that, NotifyRead and Unlink find a null link and
// leave the texture alone. Returns true while the upload is still running, in which case pending
// is the handle a queued deletion should await.
bool DetachStreamedUpload(Texture& texture, AsyncUploadHandle& pending)
{
    StreamedUploadState& state = texture.GetStreamedUploadState();
    {
        ScopedMutexLock lock(s_LinkMutex);
        if (TextureUploadRequest* r = static_cast<TextureUploadRequest*>(state.request))
            r->textureToNotify = nullptr;
        state.request = nullptr;
    }
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    // Copied before the command is cleared, as the handle could not be rebuilt afterwards.
    pending = AsyncUploadHandle{static_cast<AsyncUploadCommand*>(state.command), state.counter};
    state.command = nullptr;
    return pending.command != nullptr && manager != nullptr && !manager->IsComplete(pending);
}

// Returns true only if an upload was actually queued. It returns false for a texture without a
// stream path, without a manager, or while its previous upload is still running.
bool Texture::BeginStreamedUpload(int32_t firstMip, bool notify)
{
    if (m_StreamData.path.empty())
        return false;
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    if (manager == nullptr)
        return false;
    // The state has room for one command and one request, so a second start would overwrite the
    // link to an upload in progress.
    if (m_StreamedUpload.command != nullptr &&
        !manager->IsComplete(AsyncUploadHandle{static_cast<AsyncUploadCommand*>(m_StreamedUpload.command), m_StreamedUpload.counter}))
        return false;
    const AsyncUploadHandle handle = StartAsyncTextureUpload(*this, firstMip, notify);
    m_StreamedUpload.command = handle.command;
    m_StreamedUpload.counter = handle.counter;
    return handle.command != nullptr;
}
