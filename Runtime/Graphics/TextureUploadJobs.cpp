/*
 * Takes the bytes read for a texture to the form the device is given. CheckUploadRequest tests a
 * request's sizes and pointers, ChooseUploadJob picks the work it needs, and
 * ScheduleChosenUploadJob runs that work on the job queue or at once. Converting fills separate
 * image targets inside the read buffer, while decrunching and cube trimming rewrite the request
 * itself, so its data pointer, sizes, format and mip count must change together. Requests and
 * deletion records are recycled through atomic stacks. A lookup at the end describes the pixel
 * layout of uncompressed formats.
 */
#include "Runtime/Graphics/TextureUploadJobs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
const int32_t kMaxUploadSize = 16384;

// Halves once per level and stops at 1, so a 16 by 4 image is 2 by 1 at level 3.
int32_t LevelSize(int32_t size, int32_t level)
{
    return std::max(size >> level, 1);
}

// Tells by format number whether pixels are stored in blocks. FillImageMip relies on it for both
// source and target: a block format left out here would be handed to the blitter as if it had
// plain rows of pixels.
bool IsBlockFormat(int32_t f)
{
    return (f >= 10 && f <= 12) || (f >= 24 && f <= 34) || (f >= 41 && f <= 59) || f == 64 || f == 65;
}

template<class T>
T* NewPoolEntry(MemLabelId label)
{
    // Placement new on labelled memory, so an entry must go back through FreePoolEntry with the
    // same label and never through delete.
    void* memory = AllocateWithLabel(sizeof(T), label, 16);
    return new (memory) T();
}

template<class T>
void FreePoolEntry(T* entry, MemLabelId label)
{
    entry->~T();
    FreeWithLabel(entry, label);
}

template<class T>
AtomicStack* CreatePool(int32_t count, MemLabelId label)
{
    AtomicStack* pool = CreateAtomicStack();
    // The stack links the entries through their own poolNode, so pushing allocates nothing more.
    for (int32_t i = 0; i < count; ++i)
        pool->Push(&NewPoolEntry<T>(label)->poolNode);
    return pool;
}

template<class T>
void DestroyPool(AtomicStack* pool, MemLabelId label)
{
    if (pool == nullptr)
        return;
    // The cast from node to entry holds only while poolNode is the first member of T. Entries that
    // are taken out at this moment are not in the stack and so are not freed here.
    while (AtomicNode* node = pool->Pop())
        FreePoolEntry(reinterpret_cast<T*>(node), label);
    DestroyAtomicStack(pool);
}

// Returns false in every case, so that a check can log, mark the request as failed and leave in
// one statement.
bool Refuse(TextureUploadRequest& r, const char* why)
{
    ErrorString(FormatString("Async texture upload refused for '%s': %s", r.name.c_str(), why));
    r.failed = true;
    return false;
}

// The first mips ComputeMipsToSkip allows for the request.
int32_t MipsToDrop(const TextureUploadRequest& r)
{
    return ComputeMipsToSkip(r.dataWidth, r.dataHeight, r.MipCount(), r.mipSkip, false);
}

// One mip of one slice of an image target filled from the matching level of
// the request's data (a decoded copy for block-compressed sources). The
// source holds sourceBytes, one image every imageStride bytes: a level that
// would lie past its end is refused, so no decode or copy reads beyond it.
void FillImageMip(const TextureUploadRequest& r, const uint8_t* source, uint64_t sourceBytes, uint64_t imageStride,
                  int32_t sourceFormat, TextureUploadImage& image, int32_t slice, int32_t mip, int32_t blitMode)
{
    // A target without data is one the request does not use, so it is passed over without an
    // error.
    if (image.data == nullptr || r.dataWidth == 0 || r.dataHeight == 0)
        return;
    const int32_t dw = LevelSize(image.width, mip), dh = LevelSize(image.height, mip);
    const uint64_t imageSize = CalculateMipChainSize(image.width, image.height, image.format, image.mipCount);
    // Slices follow one another as whole mip chains, and the size of the first mip levels gives
    // the place within a chain. With a chain of 84 bytes whose top level takes 64, mip 1 of slice
    // 1 starts at 84 + 64 = 148.
    const uint64_t offset = imageSize * (uint64_t)slice + CalculateMipChainSize(image.width, image.height, image.format, mip);
    const uint64_t levelBytes = ComputeTextureSize(dw, dh, image.format);
    if (offset + levelBytes > image.size)
        return;
    uint8_t* destination = image.data + offset;

    const int32_t sourceMips = std::max(r.MipCount(), 1);
    // Finds the first source level that is no wider than the target, or the last one there is;
    // only widths are compared. For a target 512 wide, a source 1000 wide gives level 1 (500), and
    // a source 256 wide stays at level 0.
    int32_t level = 0;
    while (level < sourceMips - 1 && LevelSize(r.dataWidth, level) > dw)
        ++level;
    const int32_t sw = LevelSize(r.dataWidth, level), sh = LevelSize(r.dataHeight, level);
    const uint64_t fromOffset = imageStride * (uint64_t)slice + CalculateMipChainSize(r.dataWidth, r.dataHeight, sourceFormat, level);
    // The offset is compared first because the subtraction is unsigned and would wrap around if
    // the offset were larger than the source.
    if (fromOffset > sourceBytes || ComputeTextureSize(sw, sh, sourceFormat) > sourceBytes - fromOffset)
    {
        ErrorString(FormatString("Async texture upload of '%s': level %d of image %d lies past the end of its data", r.name.c_str(),
                                 level, slice));
        return;
    }
    const uint8_t* from = source + fromOffset;

    // Nothing here encodes blocks, so a block target can only be filled from data in the very same
    // format.
    if (IsBlockFormat(image.format))
    {
        if (image.format != sourceFormat)
        {
            ErrorString(FormatString("Async texture upload cannot convert format %d blocks into format %d", sourceFormat,
                                     image.format));
            return;
        }
        ConvertImageBlocks(sourceFormat, from, sw, sh, destination, dw, dh, false);
        return;
    }

    // Declared outside the branch below because sourceImage may refer to its pixels until the blit
    // is done.
    Image decoded;
    ImageReference sourceImage(sw, sh, GetRowBytesFromWidthAndFormat(sw, sourceFormat), sourceFormat, const_cast<uint8_t*>(from));
    if (IsBlockFormat(sourceFormat))
    {
        // Decoded whole blocks at a time, into the format the device takes
        // for decoded pixels; the blit then reads the level's own size.
        const int32_t rw = (sw + 3) & ~3, rh = (sh + 3) & ~3;
        const int32_t decodedFormat = GetDecompressionFormat(sourceFormat);
        decoded.SetImage(rw, rh, decodedFormat, true);
        if (!DecompressImageBlocks(sourceFormat, decodedFormat, sw, sh, level, from, rw, rh, decoded.GetImageData()))
        {
            ErrorString(FormatString("Async texture upload cannot decode format %d", sourceFormat));
            return;
        }
        sourceImage = decoded.ClipImage(0, 0, sw, sh);
    }
    ImageReference target(dw, dh, GetRowBytesFromWidthAndFormat(dw, image.format), image.format, destination);
    // Mode 0 copies the common corner pixel for pixel, without scaling. A 100 by 60 source in a
    // 128 by 64 target leaves 28 columns and 4 rows for the padding. Other modes blit the whole
    // source over the whole target.
    if (blitMode == 0)
    {
        const int32_t cw = std::min(sw, dw), ch = std::min(sh, dh);
        target.ClipImage(0, 0, cw, ch).BlitImage(sourceImage.ClipImage(0, 0, cw, ch), 0);
        // The rest of a larger target repeats the last column and row.
        PadImageEdges(target, cw, ch);
    }
    else
        target.BlitImage(sourceImage, blitMode);
}
}

// Rebuilds the request in place, so each field returns to its default and members such as the name
// release their memory. The pool's node is carried across. A convertedBuffer must have been freed
// before, as ReturnUploadRequest does, or its pointer would be lost.
void TextureUploadRequest::Reset()
{
    AtomicNode node = poolNode;
    this->~TextureUploadRequest();
    new (this) TextureUploadRequest();
    poolNode = node;
}

// From the lowest bit up: mip count 8 bits, aniso 6, dimension 4, usage mode 4, filter 3, and 2
// for each wrap mode, which leaves bit 31 clear. Values are masked rather than checked, so a mip
// count of 256 would become 0. Mip count 10, aniso 1 and dimension 2 with the rest zero give
// 0x810A.
uint32_t TextureUploadSettings::Pack(int32_t mipCount, int32_t aniso, int32_t dimension, int32_t usageMode, int32_t filter,
                                     int32_t wrapU, int32_t wrapV, int32_t wrapW)
{
    return ((uint32_t)mipCount & 0xFFu) | (((uint32_t)aniso & 0x3Fu) << 8) | (((uint32_t)dimension & 0xFu) << 14) |
           (((uint32_t)usageMode & 0xFu) << 18) | (((uint32_t)filter & 0x7u) << 22) | (((uint32_t)wrapU & 0x3u) << 25) |
           (((uint32_t)wrapV & 0x3u) << 27) | (((uint32_t)wrapW & 0x3u) << 29);
}

AtomicStack* CreateUploadRequestPool(int32_t count, MemLabelId label)
{
    return CreatePool<TextureUploadRequest>(count, label);
}

AtomicStack* CreateUploadRecordPool(int32_t count, MemLabelId label)
{
    return CreatePool<TextureDeletionRecord>(count, label);
}

void DestroyUploadRequestPool(AtomicStack* pool, MemLabelId label)
{
    DestroyPool<TextureUploadRequest>(pool, label);
}

void DestroyUploadRecordPool(AtomicStack* pool, MemLabelId label)
{
    DestroyPool<TextureDeletionRecord>(pool, label);
}

// An empty or null pool is no error: a new entry is allocated, and the pool grows when it is
// returned. Recycled requests are cleared here and not on return, so one lying in the pool still
// holds its old values.
TextureUploadRequest* TakeUploadRequest(AtomicStack* pool, MemLabelId label)
{
    AtomicNode* node = pool != nullptr ? pool->Pop() : nullptr;
    if (node == nullptr)
        return NewPoolEntry<TextureUploadRequest>(label);
    TextureUploadRequest* request = reinterpret_cast<TextureUploadRequest*>(node);
    request->Reset();
    return request;
}

// Frees the pixels that DecrunchUploadJob left with the request, under the label they were
// allocated with. The request's data may point into that buffer, so nothing may still be reading
// it when the request is returned. The pool must not be null here, unlike when taking.
void ReturnUploadRequest(AtomicStack* pool, TextureUploadRequest* request)
{
    if (request->convertedBuffer != nullptr)
        FreeWithLabel(request->convertedBuffer, kMemTempJobAlloc);
    request->convertedBuffer = nullptr;
    pool->Push(&request->poolNode);
}

TextureDeletionRecord* TakeDeletionRecord(AtomicStack* pool, MemLabelId label)
{
    AtomicNode* node = pool != nullptr ? pool->Pop() : nullptr;
    if (node == nullptr)
        return NewPoolEntry<TextureDeletionRecord>(label);
    TextureDeletionRecord* record = reinterpret_cast<TextureDeletionRecord*>(node);
    *record = TextureDeletionRecord();
    return record;
}

void ReturnDeletionRecord(AtomicStack* pool, TextureDeletionRecord* record)
{
    pool->Push(&record->poolNode);
}

// Conversion is asked about first because ConvertUploadImagesJob decrunches its source itself and
// needs no separate decrunch job before it.
int32_t ChooseUploadJob(const TextureUploadRequest& r)
{
    if (r.NeedsConversion())
        return kTextureUploadJobConvertImages;
    if (r.Dimension() == 4 && r.mipSkip > 0)
        return kTextureUploadJobTrimCubeMips;
    if (IsCrunchedTextureFormat(r.format))
        return kTextureUploadJobDecrunch;
    return kTextureUploadJobNone;
}

void ScheduleUploadJob(JobFence& fence, void (*job)(void*), TextureUploadRequest* request, JobQueue* queue)
{
    // Without worker threads the job runs on the calling thread before this returns, and the fence
    // is left empty.
    if (queue == nullptr || queue->GetThreadCount() <= 0)
    {
        job(request);
        fence = JobFence();
        return;
    }
    // The job receives the bare pointer, so the request must stay alive and out of the pool until
    // the fence has completed.
    fence = queue->ScheduleJob(job, request, JobFence(), 0);
}

void ScheduleUploadJob(JobFence& fence, void (*job)(void*), TextureUploadRequest* request)
{
    ScheduleUploadJob(fence, job, request, GetJobQueue());
}

// Records the choice in jobKind and returns an empty fence if there is nothing to do. Until the
// fence completes, the caller must not read the request's data, sizes or format, since the job may
// be rewriting them.
JobFence ScheduleChosenUploadJob(TextureUploadRequest& request, JobQueue* queue)
{
    JobFence fence;
    request.jobKind = ChooseUploadJob(request);
    switch (request.jobKind)
    {
        case kTextureUploadJobConvertImages: ScheduleUploadJob(fence, &ConvertUploadImagesJob, &request, queue); break;
        case kTextureUploadJobDecrunch: ScheduleUploadJob(fence, &DecrunchUploadJob, &request, queue); break;
        case kTextureUploadJobTrimCubeMips: ScheduleUploadJob(fence, &TrimCubeMipsJob, &request, queue); break;
        default: break;
    }
    return fence;
}

JobFence ScheduleChosenUploadJob(TextureUploadRequest& request)
{
    return ScheduleChosenUploadJob(request, GetJobQueue());
}

// Establishes the bounds the jobs build on, stopping at the first rule broken. The plain ranges
// come first, because the mip chain sizes further down are computed from these values.
bool CheckUploadRequest(TextureUploadRequest& r)
{
    if (r.readBuffer == nullptr || r.data == nullptr)
        return Refuse(r, "no data was read");
    if (!IsValidTextureFormat(r.format))
        return Refuse(r, "invalid texture format");
    if (r.dataWidth < 1 || r.dataHeight < 1 || r.dataWidth > kMaxUploadSize || r.dataHeight > kMaxUploadSize)
        return Refuse(r, "size out of range");
    if (r.imageCount < 1 || r.imageCount > 2048 || r.mipSkip < 0 || r.mipSkip > 32)
        return Refuse(r, "image or skip count out of range");
    const int32_t mips = r.MipCount();
    const int32_t dimension = r.Dimension();
    // Dimension 3 is sized as a volume whose depth shrinks with its mips, while 5 and 6 are sized
    // as depth separate elements, each with a full chain. Dimension 4 holds six faces.
    const bool layered = dimension == 3 || dimension == 5 || dimension == 6;
    if (layered && (r.depth < 1 || r.depth > 2048))
        return Refuse(r, "depth out of range");
    // A texture scaled up to the device's size carries the chain of that size.
    const int32_t chainWidth = r.NeedsConversion() ? std::max(r.dataWidth, r.gpuWidth) : r.dataWidth;
    const int32_t chainHeight = r.NeedsConversion() ? std::max(r.dataHeight, r.gpuHeight) : r.dataHeight;
    // For example, 100 by 100 data meant for a 128 by 128 device texture may have 8 levels, where
    // its own size would allow only 7.
    const int32_t fullMips = dimension == 3 ? CalculateMipMapCount3D(r.dataWidth, r.dataHeight, r.depth)
                                            : CalculateFullMipCount(chainWidth, chainHeight);
    if (mips < 1 || mips > fullMips)
        return Refuse(r, "mip count out of range");
    // The images lie dataSize bytes apart, so all of them together must fit into what was read,
    // and that in turn into the buffer.
    if (r.readSize > r.bufferSize || r.dataSize * (uint64_t)r.imageCount > r.readSize)
        return Refuse(r, "the data is longer than what was read");
    // The length of crunched data does not follow from its dimensions, so it cannot be compared
    // with a mip chain as below. Refuse is reached only for layered data.
    if (IsCrunchedTextureFormat(r.format))
        return !layered || Refuse(r, "crunched layered data");
    uint64_t chain = CalculateMipChainSize(r.dataWidth, r.dataHeight, r.format, mips);
    if (dimension == 3)
        chain = CalculateVolumeMipChainSize(r.dataWidth, r.dataHeight, r.depth, r.format, mips);
    else if (layered)
    {
        // The device walks the elements by the element size.
        if (r.auxiliary != chain)
            return Refuse(r, "the element size does not match its mip chain");
        chain *= (uint64_t)r.depth;
    }
    // A cube's dataSize covers all six faces, and TrimCubeMipsJob finds each face at a sixth of
    // it, so the size must divide evenly: 600 bytes make faces of 100, while 601 are refused.
    const uint64_t perImage = dimension == 4 ? r.dataSize / 6 : r.dataSize;
    if (perImage < chain || (dimension == 4 && r.dataSize % 6 != 0))
        return Refuse(r, "the data is shorter than its mip chain");
    const TextureUploadImage* const blocks[2] = {&r.uploadBlock, &r.paddedBlock};
    for (const TextureUploadImage* block : blocks)
    {
        if (block->data == nullptr)
            continue;
        if (block->width < 1 || block->height < 1 || block->width > kMaxUploadSize || block->height > kMaxUploadSize ||
            !IsValidTextureFormat(block->format) || IsCrunchedTextureFormat(block->format) || block->mipCount < 1 ||
            block->mipCount > CalculateFullMipCount(block->width, block->height))
            return Refuse(r, "an image target is out of range");
        // Room for one whole chain per image, matching the way FillImageMip places its slices.
        const uint64_t need = CalculateMipChainSize(block->width, block->height, block->format, block->mipCount) *
                              (uint64_t)r.imageCount;
        // The targets are parts of the read buffer and not allocations of their own. FillImageMip
        // checks its writes against the target's size alone, so that size has to be held within
        // the buffer here.
        if (block->size < need || block->data < r.readBuffer || block->data + block->size > r.readBuffer + r.bufferSize)
            return Refuse(r, "an image target lies outside the buffer");
    }
    return true;
}

// Fills the two image targets for each image and mip: uploadBlock by a scaling blit, paddedBlock
// by a plain copy with repeated edges. The request's own data, format and sizes stay as they were;
// the targets are the result.
void ConvertUploadImagesJob(void* userData)
{
    TextureUploadRequest& r = *static_cast<TextureUploadRequest*>(userData);
    const uint8_t* source = r.data;
    int32_t sourceFormat = r.format;
    uint64_t sourceBytes = r.dataSize * (uint64_t)r.imageCount;
    uint64_t imageStride = r.dataSize;
    uint8_t* decrunched = nullptr;
    if (IsCrunchedTextureFormat(r.format))
    {
        // Goes in as the length of the crunched data and is used afterwards as the length of the
        // decoded data. It is a 32-bit value, hence the clamp.
        uint32_t size = (uint32_t)std::min<uint64_t>(r.dataSize, 0xFFFFFFFFu);
        decrunched = DecompressCrunchData(r.data, size, sourceFormat, r.MipCount(), r.dataWidth, r.dataHeight, r.imageCount,
                                          kMemTempAlloc, 0);
        if (decrunched == nullptr)
        {
            ErrorString("Decrunching failed.");
            return;
        }
        // The decoded images follow one another at their own size, not at
        // the crunched data's.
        source = decrunched;
        sourceBytes = size;
        // Three decoded images of 3072 bytes in total lie 1024 bytes apart.
        imageStride = size / (uint64_t)std::max(r.imageCount, 1);
    }
    const int32_t usage = TextureUploadSettings::UsageMode(r.packedSettings);
    for (int32_t i = 0; i < r.imageCount; ++i)
        for (int32_t j = 0; j < r.MipCount(); ++j)
        {
            // Usage mode 6 gets the padded image only.
            if (usage != 6)
                FillImageMip(r, source, sourceBytes, imageStride, sourceFormat, r.uploadBlock, i, j, 2);
            FillImageMip(r, source, sourceBytes, imageStride, sourceFormat, r.paddedBlock, i, j, 0);
        }
    // These decoded pixels are needed only while the targets are filled. DecrunchUploadJob, by
    // contrast, hands its pixels on with the request.
    if (decrunched != nullptr)
        FreeWithLabel(decrunched, kMemTempAlloc);
}

// Replaces crunched data by decoded data within the request, leaving out the mips to be skipped
// while decoding. The request then owns the decoded memory through convertedBuffer, which
// ReturnUploadRequest or TrimCubeMipsJob frees.
void DecrunchUploadJob(void* userData)
{
    TextureUploadRequest& r = *static_cast<TextureUploadRequest*>(userData);
    // Must be computed before the sizes and the mip count are changed below, since it is derived
    // from them.
    const int32_t drop = MipsToDrop(r);
    const int32_t faces = r.Dimension() == 4 ? 6 : 1;
    uint32_t size = (uint32_t)std::min<uint64_t>(r.dataSize, 0xFFFFFFFFu);
    int32_t format = r.format;
    uint8_t* decoded = DecompressCrunchData(r.data, size, format, r.MipCount(), r.dataWidth, r.dataHeight, faces,
                                            kMemTempJobAlloc, drop);
    if (decoded == nullptr)
    {
        // Crunch bytes under a crunch format are nothing a device samples:
        // the request fails as a failed read would.
        ErrorString("DoDeCruncherJob failed.");
        r.failed = true;
        return;
    }
    r.convertedBuffer = decoded;
    r.data = decoded;
    r.dataSize = size;
    r.format = format;
    if (faces == 6)
        r.faceSize = size / 6;
    // The decoder has already left these levels out, so the description has to follow: 1024 by 512
    // with 11 mips and a drop of 2 becomes 256 by 128 with 9. Clearing mipSkip keeps the same
    // levels from being dropped a second time.
    if (drop > 0)
    {
        r.dataWidth = LevelSize(r.dataWidth, drop);
        r.dataHeight = LevelSize(r.dataHeight, drop);
        r.gpuWidth = LevelSize(r.gpuWidth, drop);
        r.gpuHeight = LevelSize(r.gpuHeight, drop);
        r.packedSettings = TextureUploadSettings::WithMipCount(r.packedSettings, r.MipCount() - drop);
        r.mipSkip = 0;
    }
    if (faces == 6 && r.mipSkip > 0)
        TrimCubeMipsJob(&r);
}

// Drops the largest mips of each cube face and packs what remains of the six faces tightly one
// after another. If no mip may be dropped, the request is left untouched.
void TrimCubeMipsJob(void* userData)
{
    TextureUploadRequest& r = *static_cast<TextureUploadRequest*>(userData);
    const int32_t drop = MipsToDrop(r);
    if (drop <= 0)
        return;
    const int32_t w = LevelSize(r.dataWidth, drop), h = LevelSize(r.dataHeight, drop);
    const int32_t kept = r.MipCount() - drop;
    const uint64_t length = CalculateMipChainSize(w, h, r.format, kept);
    const uint64_t faceSize = r.dataSize / 6;
    // The faces go behind the read bytes, where the buffer has room for them.
    uint8_t* destination = r.readBuffer + r.readSize;
    // The first test also keeps faceSize - length from wrapping below. Both come before any write,
    // so a refused request keeps its data and sizes and is only marked as failed.
    if (length > faceSize || r.readSize + 6 * length > r.bufferSize)
    {
        Refuse(r, "the cube faces do not fit the buffer");
        return;
    }
    // Levels are stored largest first, so the kept ones are the tail of each face. With levels of
    // 64, 16 and 4 bytes and a drop of 1, the last 20 bytes of each 84-byte face are copied, and
    // the six faces take 120.
    for (int32_t face = 0; face < 6; ++face)
        std::memmove(destination + face * length, r.data + face * faceSize + (faceSize - length), (size_t)length);
    r.data = destination;
    // The faces may have been copied out of this buffer, so it can be freed only after the loop
    // and once data points elsewhere.
    if (r.convertedBuffer != nullptr)
    {
        FreeWithLabel(r.convertedBuffer, kMemTempJobAlloc);
        r.convertedBuffer = nullptr;
    }
    r.dataWidth = r.gpuWidth = w;
    r.dataHeight = r.gpuHeight = h;
    r.packedSettings = TextureUploadSettings::WithMipCount(r.packedSettings, kept);
    r.dataSize = 6 * length;
    r.faceSize = length;
    r.mipSkip = 0;
}

namespace
{
// Description words: bits 0..7 bytes per pixel, 8..11 channel count, bit 12
// float channels, bit 13 alpha present; the second word the bits per channel.
constexpr PixelFormatDescriptor Describe(uint32_t bytes, uint32_t channels, bool floats, uint32_t bitsPerChannel, uint32_t r,
                                         uint32_t g, uint32_t b, uint32_t a)
{
    // The alpha bit is taken from the mask, not from the channel count. Four bytes, four channels
    // of 8 bits and a nonzero alpha mask give 0x2404 as the first word.
    return PixelFormatDescriptor{{bytes | (channels << 8) | (floats ? 0x1000u : 0u) | (a != 0 ? 0x2000u : 0u), bitsPerChannel},
                                 r, g, b, a};
}

// The answer for a format without a row, block formats among them. Its zero bytes per pixel tell
// it apart from any real row.
const PixelFormatDescriptor kDefaultDescriptor{{0, 0}, 0, 0, 0, 0};

struct FormatRow
{
    int32_t format;
    PixelFormatDescriptor descriptor;
};

// Masks are in the order red, green, blue, alpha, with 0 for a missing channel. Pixels wider than
// 32 bits (formats 17, 19 and 20) repeat one mask for each channel, so there it tells a channel's
// width but not its place. Where channels differ in width, as in format 7 with its six green bits,
// the single bits-per-channel value is not exact and the masks are.
const FormatRow kFormatRows[] = {
    {2, Describe(2, 4, false, 4, 0x0F00, 0x00F0, 0x000F, 0xF000)},
    {3, Describe(3, 3, false, 8, 0x0000FF, 0x00FF00, 0xFF0000, 0)},
    {4, Describe(4, 4, false, 8, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)},
    {5, Describe(4, 4, false, 8, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF)},
    {6, Describe(4, 4, true, 8, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF)},
    {7, Describe(2, 3, false, 5, 0xF800, 0x07E0, 0x001F, 0)},
    {8, Describe(2, 2, false, 8, 0x00FF, 0xFF00, 0, 0)},
    {9, Describe(2, 1, false, 16, 0xFFFF, 0, 0, 0)},
    {13, Describe(2, 4, false, 4, 0xF000, 0x0F00, 0x00F0, 0x000F)},
    {14, Describe(4, 4, false, 8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)},
    {15, Describe(2, 1, true, 16, 0xFFFF, 0, 0, 0)},
    {16, Describe(4, 2, true, 16, 0x0000FFFF, 0xFFFF0000, 0, 0)},
    {17, Describe(8, 4, true, 16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)},
    {18, Describe(4, 1, true, 32, 0xFFFFFFFF, 0, 0, 0)},
    {19, Describe(8, 2, true, 32, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0)},
    {20, Describe(16, 4, true, 32, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)},
    {21, Describe(2, 4, false, 4, 0x000F, 0x00F0, 0x0F00, 0xF000)},
    {22, Describe(4, 3, true, 9, 0x000001FF, 0x0003FE00, 0x07FC0000, 0)},
    {23, Describe(4, 2, false, 16, 0x0000FFFF, 0xFFFF0000, 0, 0)},
    {62, Describe(2, 2, false, 8, 0x00FF, 0xFF00, 0, 0)},
    {63, Describe(1, 1, false, 8, 0xFF, 0, 0, 0)},
    {1000, Describe(4, 4, false, 8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)},
    {1002, Describe(2, 4, false, 5, 0x7C00, 0x03E0, 0x001F, 0x8000)},
};
}

// Searches the rows in order. The reference returned points to constant data that lasts as long as
// the program, so callers may keep it.
const PixelFormatDescriptor& GetPixelFormatDescriptor(int32_t textureFormat)
{
    for (const FormatRow& row : kFormatRows)
        if (row.format == textureFormat)
            return row.descriptor;
    return kDefaultDescriptor;
}
