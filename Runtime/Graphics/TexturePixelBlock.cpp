/*
 * Holds the CPU pixel block that volume and array textures use, with the checks, reads and upload
 * steps around it. A loader first tests the stored sizes, then either starts a background upload
 * or reads the streamed bytes into a block. A buffer passes from Allocate to Take, after which the
 * block owns it and frees it under the same memory label. Failed layout, creation and file checks
 * log against the texture's instance id and answer false, so the caller has to stop there.
 */
#include "Runtime/Graphics/TexturePixelBlock.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/PersistentManager.h"

// A negative fill leaves the memory unwritten; 0 or more is passed to memset as the byte. A size
// of zero, or one that size_t cannot hold, gives null before the allocator is asked.
uint8_t* TexturePixelBlock::Allocate(uint64_t size, int32_t fill)
{
    if (size == 0 || size > (uint64_t)SIZE_MAX)
        return nullptr;
    void* p = AllocateWithOptions((size_t)size, 32, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory);
    if (p != nullptr && fill >= 0)
        std::memset(p, fill, (size_t)size);
    return static_cast<uint8_t*>(p);
}

// Clearing the pointer makes a second call harmless, which matters because Take and the destructor
// both call this.
void TexturePixelBlock::Free()
{
    if (data != nullptr)
        FreeWithLabel(data, kMemTexture);
    data = nullptr;
}

bool ExtractLayeredImage(const uint8_t* data, uint64_t dataSize, int32_t width, int32_t height, int32_t format,
                         ImageReference* destination, int32_t blitMode)
{
    if (data == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return false;
    // A block larger than the one image is accepted, since further mips and elements may follow
    // the level being wrapped.
    if (dataSize < ComputeTextureSize(width, height, format))
        return false;
    ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, format), format, const_cast<uint8_t*>(data));
    destination->BlitImage(source, blitMode);
    return true;
}

void FinishLayeredUpload(Texture& texture, GfxDevice& device)
{
    Texture::RegisterTextureID(texture.GetTextureID(), &texture);
    texture.ApplySettings();
    device.SetTextureName(texture.GetTextureID(), texture.GetName());
}

bool CanReloadFromOpenFile(const Texture& texture)
{
    if (!texture.IsPersistent())
        return false;
    PersistentManager* manager = GetPersistentManagerIfExists();
    return manager != nullptr && manager->IsObjectAvailable(texture.GetInstanceID());
}

// Readable textures are refused, and so are those without a persistent object to read again. The
// sampler settings are copied out first and put back after the read, so values changed at run time
// survive the reload.
bool ReloadTextureFromDisk(Texture& texture)
{
    if (texture.IsReadable() || !texture.IsPersistent())
        return false;
    PersistentManager* manager = GetPersistentManagerIfExists();
    if (manager == nullptr)
        return false;
    const GLTextureSettings settings = texture.GetSettings();
    if (!manager->ReloadFromDisk(texture))
        return false;
    texture.GetSettings() = settings;
    texture.ApplySettings();
    return true;
}

// Answers whether the block holds pixels afterwards: one that is already filled counts as success
// without a read, and an empty path with no block is a failure.
bool ReadStreamedPixelBlock(Texture& texture, TexturePixelBlock& block, uint64_t dataSize, uint64_t spare)
{
    const StreamingInfo& info = texture.GetStreamData();
    if (info.path.empty() || block.data != nullptr)
        return block.data != nullptr;
    // The range is tested in 64 bits before anything is allocated, so a wrong size or a file that
    // ends too early costs no memory.
    if (dataSize == 0 || info.size != dataSize || (uint64_t)info.offset + info.size > GetFileLength(info.path))
    {
        ErrorStringWithInstanceID(FormatString("Texture data could not be read from '%s' (offset %u, size %u)",
                                               info.path.c_str(), info.offset, info.size),
                                  texture.GetInstanceID());
        return false;
    }
    // The spare bytes lie after the data and stay zero, because the file read fills just the first
    // info.size bytes.
    uint8_t* buffer = TexturePixelBlock::Allocate(dataSize + spare, 0);
    if (buffer == nullptr)
        return false;
    if (!ReadFromFile(info.path, buffer, info.offset, info.size))
    {
        FreeWithLabel(buffer, kMemTexture);
        ErrorStringWithInstanceID(FormatString("Texture data could not be read from '%s' (offset %u, size %u)",
                                               info.path.c_str(), info.offset, info.size),
                                  texture.GetInstanceID());
        return false;
    }
    // Ownership moves here, after the read succeeded; until then the failure path has to free the
    // buffer itself.
    block.Take(buffer);
    return true;
}

bool CheckLayeredTextureCreation(const Texture& texture, const LayeredTextureLimits& limits, int32_t width, int32_t height,
                                 int32_t format)
{
    const int32_t id = texture.GetInstanceID();
    if (!limits.supported)
    {
        ErrorStringWithInstanceID(FormatString("%s is not supported on this platform/GPU", limits.className), id);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringWithInstanceID(FormatString("Invalid texture format (%i) for %s", format, limits.className), id);
        return false;
    }
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    if (width < 1 || width > maxSize)
    {
        ErrorStringWithInstanceID(
            FormatString("%s has out of range width (got %i max supported %i)", limits.className, width, maxSize), id);
        return false;
    }
    if (height < 1 || height > maxSize)
    {
        ErrorStringWithInstanceID(
            FormatString("%s has out of range height (got %i max supported %i)", limits.className, height, maxSize), id);
        return false;
    }
    // The message prints reportedMaxCount while the test uses maxCount, so the two may differ for
    // a class.
    if (limits.count < limits.minCount || limits.count > limits.maxCount)
    {
        ErrorStringWithInstanceID(FormatString("%s has out of range %s (got %i max supported %i)", limits.className,
                                               limits.countName, limits.count, limits.reportedMaxCount),
                                  id);
        return false;
    }
    return true;
}

void ReportLayeredTextureTooLarge(const Texture& texture, const char* className)
{
    ErrorStringWithInstanceID(FormatString("%s is too large; only support up to 2GB sizes", className), texture.GetInstanceID());
}

// An inlineBytes of zero or less means no pixels came with the object, and that comparison is
// skipped. With 4096 bytes expected and 4096 stored, 0 read inline passes and 2048 read inline
// fails.
bool AcceptLayeredReadLayout(const Texture& texture, bool layoutValid, uint64_t expectedBytes, uint64_t storedDataSize,
                             int32_t inlineBytes)
{
    const bool ok = layoutValid && expectedBytes == storedDataSize && !IsLayeredTextureTooLarge(expectedBytes) &&
                    (inlineBytes <= 0 || (uint64_t)inlineBytes == expectedBytes);
    if (!ok)
        ErrorStringWithInstanceID(FormatString("%s data does not fit its layout (%llu bytes expected, %llu stored, %d read)",
                                               texture.GetTypeRecord()->GetName(), (unsigned long long)expectedBytes,
                                               (unsigned long long)storedDataSize, inlineBytes),
                                  texture.GetInstanceID());
    return ok;
}

// The request must point to a TextureUploadRequest whose dataWidth and dataHeight are already set,
// because the GPU sizes are copied from them.
void FillLayeredUploadRequest(const Texture& texture, void* request, int32_t format, int32_t depth, uint64_t dataSize,
                              uint64_t elementSize, int32_t elementCount)
{
    TextureUploadRequest& r = *static_cast<TextureUploadRequest*>(request);
    const StreamingInfo& info = texture.GetStreamData();
    r.format = format;
    r.path = IsAbsoluteFilePath(info.path) ? info.path : AppendPathName(GetApplicationDataPath(), info.path);
    r.fileOffset = info.offset;
    r.gpuWidth = r.dataWidth;
    r.gpuHeight = r.dataHeight;
    r.depth = depth;
    r.auxiliary = elementSize;
    r.auxiliaryCount = elementCount;
    // A crunched file range has its own length, unrelated to the unpacked layout, so the stream's
    // size is used for it.
    r.dataSize = IsCrunchedTextureFormat(format) ? info.size : dataSize;
    r.imageCount = 1;
    r.firstMip = 0;
    r.mipSkip = 0;
    if (texture.HasMipMap())
        r.flags |= kTextureUploadHasMips;
}

// All conditions must hold: no pixels in memory, no CPU copy wanted, a stream path, and both the
// upload manager and the device present. Otherwise the caller reads the block itself.
bool BeginLayeredBackgroundUpload(Texture& texture, bool hasPixels)
{
    if (hasPixels || texture.IsReadable() || texture.GetStreamData().path.empty() || GetAsyncUploadManagerPtr() == nullptr ||
        GetGfxDevicePtr() == nullptr)
        return false;
    return texture.BeginStreamedUpload(0, true);
}
