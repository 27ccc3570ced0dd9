/*
 * Keeps a 2D texture's pixels in a reference-counted SharedTextureData block, sends them to the
 * graphics device and drops the CPU copy afterwards if the texture is not readable. Pixels come
 * from a block made by InitTexture or InstallReadLayout, or from a stream file that
 * PostLoadAssetWork either queues for background upload or reads at once; AwakeAfterLoad then
 * completes the upload. UploadToGPU is the synchronous path: it sends the texture's own block, or
 * copies built at the device's size, through UploadTexture2DData. m_Uploaded and
 * m_HasPaddedTexture record which device ids hold a texture, and UnloadFromGPU depends on them.
 * UploadToGPU also resets per-texel bit maps, from which renderers can learn whether a rectangle
 * is opaque or uniform.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/File/FileFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Texture2D, &Texture::s_TypeRecord, "Texture2D", "", 28, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

namespace
{
bool IsPow2(int32_t v)
{
    // Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
    // Zero would pass the bit test too, so the sign is checked first.
    return v > 0 && (v & (v - 1)) == 0;
}

int32_t NextPow2(int32_t v)
{
    int32_t p = 1;
    // The second bound stops at 1 << 30, the largest power of two an int32_t holds, so a larger v
    // gets 1 << 30 back instead of shifting into the sign bit. 5 gives 8; zero or less gives 1.
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

int32_t FullChain(int32_t width, int32_t height)
{
    return CalculateFullMipCount(width, height);
}

bool IsOpenGLFamily(GfxDeviceRenderer renderer)
{
    const int32_t r = (int32_t)renderer;
    return r == 8 || r == 11 || r == 17;
}

// One block of pixels to send: a whole chain of every image.
struct UploadBlock
{
    // A plain pointer: copying an UploadBlock takes no reference, so UploadToGPU counts them by
    // hand.
    SharedTextureData* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
};
}

// Turns a requested mip limit into the number of top levels to leave out. At least one level
// always stays, and the limit gives way while either side would fall under 8. For 1024 x 16 with
// 11 mips and a limit of 3, the height would be 2, then 4, then 8, so the result is 1.
int32_t ComputeMipsToSkip(int32_t width, int32_t height, int32_t mipCount, int32_t limit, bool paddedLarger)
{
    int32_t skip = std::min(std::max(limit, 0), std::max(mipCount - 1, 0));
    while (skip > 0 && (std::max(width >> skip, 1) < 8 || std::max(height >> skip, 1) < 8))
        --skip;
    if (paddedLarger && skip > 0)
        --skip;
    // This step comes last so that the device's maximum wins over the limit and the floor of 8.
    // With a maximum of 2048, a width of 8192 moves skip from 0 to 2 if the chain has three levels
    // or more. A maximum of zero or less applies no bound.
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    if (maxSize > 0)
        while (skip < mipCount - 1 && (std::max(width >> skip, 1) > maxSize || std::max(height >> skip, 1) > maxSize))
            ++skip;
    return skip;
}

bool UploadTexture2DData(const Texture2DUploadParams& p, GfxDevice& device)
{
    const uint8_t* data = p.data;
    uint64_t size = p.size;
    int32_t format = p.format;
    uint32_t flags = p.uploadFlags;
    uint8_t* decompressed = nullptr;
    // Either mark is enough, the format number or flag 4, because a texture can be crunched by
    // flag alone. Unpacking has to come before the level walk below, which finds levels by their
    // unpacked sizes.
    if (IsCrunchedTextureFormat(format) || (flags & 4))
    {
        if (data == nullptr)
            return false;
        uint32_t crunchedSize = (uint32_t)size;
        decompressed = DecompressCrunchData(data, crunchedSize, format, p.mipCount, p.width, p.height, 1, kMemTexture, 0);
        if (decompressed == nullptr)
        {
            ErrorString(FormatString("Failed to decompress Crunch texture data (size %dx%d format %d mips %d)", p.width,
                                     p.height, p.format, p.mipCount));
            return false;
        }
        data = decompressed;
        size = crunchedSize;
        // From here on data points at a buffer that this function owns and frees, and bit 0 is not
        // passed on for it.
        flags &= ~1u;
    }

    int32_t width = p.width, height = p.height;
    // Mips the data already lacks count towards the limit: a limit of 3 with 1 already skipped
    // asks for 2 more.
    const int32_t alreadySkipped = std::max(p.mipsAlreadySkipped, 0);
    const int32_t skip = ComputeMipsToSkip(width, height, p.mipCount, std::max(p.masterTextureLimit - alreadySkipped, 0),
                                           p.paddedLarger);
    // Levels lie largest first without gaps, so skipping one means stepping over its bytes. For
    // 256 x 256 at 4 bytes a texel, one step moves data by 262144 bytes and leaves 128 x 128. The
    // size check keeps the pointer inside the buffer and size from wrapping below zero.
    for (int32_t i = 0; i < skip; ++i)
    {
        const uint64_t levelSize = ComputeTextureSize(width, height, format);
        if (levelSize > size)
            break;
        data += levelSize;
        size -= levelSize;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }

    GfxTextureUpload upload;
    upload.dimension = 2;
    upload.uploadFlags = flags;
    upload.usageMode = p.usageMode;
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    static const uint8_t kOneTexel[4] = {255, 255, 255, 255};
    // A texture can still be too large here when it has no more mips to give up. The id then gets
    // a single white texel, so it still holds a texture; all four bytes are 255, so channel order
    // does not matter.
    if (maxSize > 0 && (width > maxSize || height > maxSize))
    {
        upload.data = kOneTexel;
        upload.size = 4;
        upload.width = upload.height = 1;
        upload.graphicsFormat = GetGraphicsFormat(5, false);
        upload.mipCount = 1;
    }
    else
    {
        upload.data = data;
        upload.size = size;
        upload.width = width;
        upload.height = height;
        upload.graphicsFormat = GetGraphicsFormat(format, p.colorSpace == 1);
        upload.mipCount = std::max(p.mipCount - skip, 1);
    }
    device.UploadTexture2D(p.id, &upload);
    // The buffer is freed right after the device call, so UploadTexture2D must have finished with
    // upload.data by the time it returns.
    if (decompressed != nullptr)
        FreeWithLabel(decompressed, kMemTexture);
    return true;
}

Texture2D::Texture2D(MemLabelId label) : Texture(label)
{
    // The padded id is reserved up front, but a texture is under it only while m_HasPaddedTexture
    // is set. CleanupBeforeDestroy gives the id back. Without a device the id keeps its default
    // value.
    if (GfxDevice* device = GetGfxDevicePtr())
        m_PaddedTexID = device->AllocateTextureID();
}

Texture2D::~Texture2D()
{
    // Releases the CPU block alone; the device textures and the padded id are given up in
    // CleanupBeforeDestroy, which has to run before this.
    DropTextureData();
}

// Gives up this texture's own reference, so a block shared through SetSharedData lives on with its
// other holders. The pointer is cleared, which makes a second call do nothing.
void Texture2D::DropTextureData()
{
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

bool Texture2D::IsCrunched() const
{
    // The flag is needed beside the format because InitTexture can be asked for crunching with a
    // format number that it leaves as it is.
    return IsCrunchedTextureFormat(m_TextureFormat) || (m_CreationFlags & kTextureCreateCrunched) != 0;
}

// Gives the length of one side as the device will store it: first rounded up to whole blocks, then
// to a power of two where the device needs that. With blocks of 4, a side of 50 becomes 52, and
// then 64 if npotSupport is 1 and the texture has mips. Width and height are worked out
// separately.
int32_t Texture2D::GetGPUSize(int32_t size, bool hasMips, int32_t format)
{
    const int32_t block = GetTextureFormatBlockSize(format);
    size = (size + block - 1) / block * block;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsCompressedTextureFormat(format) && caps.npotSupport < 2 && caps.npotCompressedNeedsPowerOfTwo)
        size = NextPow2(size);
    const bool supported = hasMips ? caps.npotSupport == 2 : caps.npotSupport > 0;
    return supported ? size : NextPow2(size);
}

Vector2f Texture2D::GetTexelSize() const
{
    // With a padded copy on the device, m_TexelSize is one over the device's size, so the answer
    // comes from the texture's own size: 100 x 50 gives 0.01 and 0.02 whatever the padding.
    if (m_HasPaddedTexture && m_Width > 0 && m_Height > 0)
        return Vector2f(1.0f / (float)m_Width, 1.0f / (float)m_Height);
    return m_TexelSize;
}

// Treats npotSupport as three levels: 0 is no support, 1 is support without mips, and 2 is support
// with mips as well. At level 1 a device can also rule out compressed formats.
bool Texture2D::HasNativeNPOTSupport() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.npotCompressedNeedsPowerOfTwo && IsCompressedTextureFormat(GetTextureFormat()))
        return false;
    if (HasMipMap())
        return caps.npotSupport == 2;
    return true;
}

// Tells whether the device copy could be made again: from pixels held here, or for a persistent
// object from its file, as UploadToGfxDevice does. A native texture was never filled from here,
// and one made unreadable is refused by UploadToGfxDevice.
bool Texture2D::CanReloadData() const
{
    if (m_MadeUnreadable || (m_CreationFlags & kTextureCreateNativeTexture))
        return false;
    if ((m_TexData != nullptr && m_TexData->HasData()) || m_IsReadable)
        return true;
    return IsPersistent();
}

// Every check comes before the first change to a member, so a false return leaves the old texture
// as it was.
bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                            int32_t mipCount, intptr_t nativeTexture)
{
    // The casts turn a negative size into a huge unsigned one, so one comparison rejects both
    // ends. Zero is allowed.
    if ((uint32_t)width > kMaxTextureDimension || (uint32_t)height > kMaxTextureDimension)
    {
        ErrorStringWithInstanceID("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringWithInstanceID(FormatString("Invalid texture format (%d) for Texture2D", format), GetInstanceID());
        return false;
    }
    if (format >= 15 && format <= 22 && !GetGraphicsCaps().IsFormatSupported(GetGraphicsFormat(format, false), 0, 0))
    {
        ErrorStringWithInstanceID(FormatString("TextureFormat %d is not supported on this platform", format), GetInstanceID());
        return false;
    }
    const bool mipChain = (flags & kTextureCreateMipChain) != 0;
    const int32_t gpuWidth = GetGPUSize(width, mipChain, format), gpuHeight = GetGPUSize(height, mipChain, format);
    // The full chain is counted at the device's size, so it can be longer than the texture's own:
    // 100 padded to 128 allows 8 levels instead of 7. A mipCount of -1 asks for the full chain
    // when the mip flag is set; any other value out of range becomes 1 without an error.
    const int32_t full = FullChain(gpuWidth, gpuHeight);
    if (mipCount == -1)
        mipCount = mipChain ? full : 1;
    if (mipCount < 1 || mipCount > full)
        mipCount = 1;

    if (IsCrunchedTextureFormat(format))
        flags |= kTextureCreateCrunched;
    // The length of crunched data cannot be worked out from its layout, so imageSize stays 0 for
    // it; UploadToGPU then takes the length from the block itself.
    uint64_t imageSize = 0;
    if ((flags & kTextureCreateCrunched) == 0)
        imageSize = mipChain ? CalculateMipChainSize(width, height, format, mipCount) : ComputeTextureSize(width, height, format);
    // Worked out in 64 bits so that the product is not cut before it is compared. One image must
    // fit an int32_t, since m_CompleteImageSize is one, and the total plus one more pixel must fit
    // 32 bits. With images of 268435456 bytes, 15 pass and 16 reach 4294967296 and fail. This
    // failure logs nothing.
    const uint64_t total = imageSize * (uint64_t)std::max(imageCount, 0);
    if (total > 0xFFFFFFFFull || total + (uint64_t)GetBytesFromTextureFormat(format) > 0xFFFFFFFFull || imageSize > 0x7FFFFFFFull)
        return false;

    if (nativeTexture != 0)
    {
        if (GfxDevice* device = GetGfxDevicePtr())
            device->RegisterNativeTexture(m_TexID, nativeTexture);
        flags |= kTextureCreateNativeTexture;
    }
    // Four plain formats change their number when crunched, for example 10 to 28. This follows the
    // size work above, which uses the caller's format. Other formats keep their number and rely on
    // the flag.
    if (flags & kTextureCreateCrunched)
    {
        switch (format)
        {
            case 10: format = 28; break;
            case 12: format = 29; break;
            case 34: format = 64; break;
            case 47: format = 65; break;
            default: break;
        }
    }

    // UnloadFromGPU reads m_CreationFlags, so it has to run before they are replaced below.
    if ((flags & kTextureCreateKeepDeviceTexture) == 0)
        UnloadFromGPU();
    DropTextureData();
    m_CreationFlags = flags;
    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = (int32_t)imageSize;
    m_ImageCount = imageCount;
    m_GPUWidth = gpuWidth;
    m_GPUHeight = gpuHeight;
    m_MipCount = mipCount;
    // A native texture gets no CPU block, which is how UploadToGPU later finds that there is
    // nothing to send and logs it. Other textures start cleared unless the caller asked for
    // uninitialized memory.
    if ((flags & kTextureCreateNativeTexture) == 0)
    {
        const uint32_t dataFlags = kSharedTextureDataAllocate | ((flags & kTextureCreateUninitialized) ? 0u : (uint32_t)kSharedTextureDataClear);
        m_TexData = SharedTextureData::Create(GetMemoryLabel().identifier == kMemTextureCacheId ? kMemTextureCache : kMemTexture,
                                              width, height, format, imageSize, imageCount, mipCount, dataFlags);
    }
    // A size of zero is allowed, so the texel size falls back to 1 instead of dividing by zero.
    m_TexelSize = Vector2f(gpuWidth > 0 ? 1.0f / (float)gpuWidth : 1.0f, gpuHeight > 0 ? 1.0f / (float)gpuHeight : 1.0f);
    // Judged on the texture's own size, not the device's: a false value here is what makes
    // UploadToGPU ask for non-power-of-two support.
    m_PowerOfTwo = IsPow2(width) && IsPow2(height);
    return true;
}

// Checks a stored layout before it is used and changes no member. It belongs before
// InstallReadLayout, which takes the same numbers without checking them.
bool Texture2D::AcceptReadLayout(int32_t width, int32_t height, int32_t format, int32_t mipCount, int32_t imageSize,
                                 int32_t imageCount, int32_t inlineBytes)
{
    bool ok = width >= 0 && height >= 0 && width <= kMaxTextureDimension && height <= kMaxTextureDimension &&
              imageSize >= 0 && imageCount >= 0 && mipCount >= 1 && inlineBytes >= 0;
    // Multiplied only once both factors are known not to be negative; two such int32_t values
    // cannot overflow 64 bits.
    const uint64_t total = ok ? (uint64_t)imageSize * (uint64_t)imageCount : 0;
    if (ok && width > 0 && height > 0)
    {
        // The mip count is held against the larger of the own and the device's size, so a chain
        // counted on padded sides is accepted: a side of 100 stored as 128 can have 8 levels.
        ok = IsValidTextureFormat(format) && mipCount <= FullChain(std::max(GetGPUSize(width, true, format), width),
                                                                   std::max(GetGPUSize(height, true, format), height));
        // The upload walks the chain of these sizes through the buffer.
        if (ok && !IsCrunchedTextureFormat(format))
            ok = CalculateMipChainSize(width, height, format, mipCount) <= (uint64_t)imageSize;
    }
    else if (ok)
        ok = total == 0;
    // The stored bytes must match the total exactly or be absent, since the pixels may lie in a
    // stream file instead. With an image size of 4096 and 2 images, 8192 and 0 pass and 4096 does
    // not.
    if (ok)
        ok = total <= 0x7FFFFFFFull && (inlineBytes == 0 || (uint64_t)inlineBytes == total);
    if (!ok)
        ErrorStringWithInstanceID(
            FormatString("Texture data does not fit its layout (size %dx%d format %d mips %d, image size %d x %d, %d bytes stored)",
                         width, height, format, mipCount, imageSize, imageCount, inlineBytes),
            GetInstanceID());
    return ok;
}

// Replaces the layout and the CPU block without any check of its own. With allocate false the new
// block describes the pixels but has no memory for them; ReadStreamedData later swaps in a filled
// block of the same shape.
void Texture2D::InstallReadLayout(int32_t width, int32_t height, int32_t format, int32_t mipCount, int32_t imageSize,
                                  int32_t imageCount, bool allocate)
{
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    if (IsCrunchedTextureFormat(format))
        m_CreationFlags |= kTextureCreateCrunched;
    m_CompleteImageSize = imageSize;
    m_ImageCount = imageCount;
    // Mips are judged by the stored count here, where InitTexture goes by the creation flag.
    const bool mips = mipCount > 1;
    m_GPUWidth = width > 0 ? GetGPUSize(width, mips, format) : 0;
    m_GPUHeight = height > 0 ? GetGPUSize(height, mips, format) : 0;
    m_MipCount = mipCount;
    UnloadFromGPU();
    DropTextureData();
    m_TexData = SharedTextureData::Create(GetMemoryLabel().identifier == kMemTextureCacheId ? kMemTextureCache : kMemTexture,
                                          width, height, format, (uint64_t)imageSize, imageCount, mipCount,
                                          allocate ? (uint32_t)kSharedTextureDataAllocate : 0u);
    m_TexelSize = Vector2f(m_GPUWidth > 0 ? 1.0f / (float)m_GPUWidth : 1.0f, m_GPUHeight > 0 ? 1.0f / (float)m_GPUHeight : 1.0f);
    m_PowerOfTwo = IsPow2(width) && IsPow2(height);
}

// Reverses the byte order of each pixel in place, in pairs for three formats and in groups of four
// for one, so 12 34 56 78 becomes 78 56 34 12 in the latter. Other formats are left alone. A
// second call undoes the first.
void Texture2D::SwapImageBytes()
{
    if (m_TexData == nullptr || !m_TexData->HasData())
        return;
    uint8_t* p = m_TexData->GetData();
    const size_t n = (size_t)(m_TexData->m_ImageSize * (uint64_t)m_TexData->m_ImageCount);
    const int32_t f = m_TexData->m_Format;
    if (f == 2 || f == 7 || f == 13)
    {
        // Testing i + 1 rather than i leaves an odd last byte untouched instead of swapping past
        // the end.
        for (size_t i = 0; i + 1 < n; i += 2)
            std::swap(p[i], p[i + 1]);
    }
    else if (f == 6)
    {
        for (size_t i = 0; i + 3 < n; i += 4)
        {
            std::swap(p[i], p[i + 3]);
            std::swap(p[i + 1], p[i + 2]);
        }
    }
}

void Texture2D::UnloadFromGPU()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // A native texture that nothing was uploaded over was made elsewhere, so it is unregistered,
    // not deleted.
    if ((m_CreationFlags & kTextureCreateNativeTexture) && !m_Uploaded && m_TexID.m_ID != 0)
        device->UnregisterNativeTexture(m_TexID);
    // Clearing each flag with its delete keeps a second call from deleting again. The ids
    // themselves are kept, so a later upload can use them.
    if (m_Uploaded)
    {
        device->DeleteTexture(m_TexID);
        m_Uploaded = false;
    }
    if (m_HasPaddedTexture)
    {
        device->DeleteTexture(m_PaddedTexID);
        m_HasPaddedTexture = false;
    }
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    // UploadToGfxDevice refuses a texture made unreadable, so once unloaded it could not come
    // back; only force takes it off the device.
    if (m_MadeUnreadable && !force)
        return;
    UnloadFromGPU();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_MadeUnreadable)
        return;
    if ((m_TexData == nullptr || !m_TexData->HasData()) && !m_IsReadable && IsPersistent())
    {
        // The pixels are gone: read the object again from its file.
        const GLTextureSettings settings = m_TextureSettings;
        if (PersistentManager* manager = GetPersistentManagerIfExists())
            if (manager->ReloadFromDisk(*this))
            {
                // The reload may have put the stored sampler settings back, so those in force
                // before it are restored and applied to the device. The return leaves the upload
                // to the reload; if the reload fails, UploadToGPU below reports the missing
                // pixels.
                m_TextureSettings = settings;
                ApplySettings();
                return;
            }
    }
    UploadToGPU();
}

void Texture2D::ApplySettings()
{
    CheckFilterSupport(m_TextureSettings, GetTextureFormat());
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    const bool npot = !m_PowerOfTwo;
    ApplySamplerSettings(m_TextureSettings, *device, m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(),
                         GetSamplingMode(), npot);
    // The padded copy is a separate device texture, so it does not share the sampler state just
    // set on m_TexID.
    if (m_HasPaddedTexture)
        ApplySamplerSettings(m_TextureSettings, *device, m_PaddedTexID, GetDimension(), HasMipMap(),
                             GetActiveTextureColorSpace(), GetSamplingMode(), npot);
}

// Sends the CPU pixels at once. upload is the block meant for m_TexID and padded the one for
// m_PaddedTexID; when the texture's own size serves, both name its own block and the second is not
// sent. Each holds one reference that must be given back by the end, whichever way the blocks were
// chosen.
void Texture2D::UploadToGPU()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (m_TexData == nullptr || !m_TexData->HasData())
    {
        if (m_CreationFlags & kTextureCreateNativeTexture)
            ErrorStringWithInstanceID("You are trying to upload data for texture created with external texture pointer",
                                      GetInstanceID());
        else
            ErrorStringWithInstanceID("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_Width == 0 || m_Height == 0 || device == nullptr)
        return;

    const int32_t format = m_TexData->m_Format;
    const int32_t block = GetTextureFormatBlockSize(format);
    const int32_t imageCount = std::max(m_TexData->m_ImageCount, 1);
    const int32_t mips = std::max(m_TexData->m_MipCount, 1);
    UploadBlock own{m_TexData, m_Width, m_Height, format};
    UploadBlock upload = own, padded = own;
    // One reference for upload and one for padded, though both name the same block at this point.
    m_TexData->AddRef();
    m_TexData->AddRef();
    // Both sides must be whole blocks and the device must take the size. 130 x 128 with blocks of
    // 4 fails, as 130 % 4 is 2, whatever the device supports. OwnSizeServes makes the same test
    // for background uploads.
    const bool ownServes = m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || HasNativeNPOTSupport());
    // Only the sprite renderer reads the opacity maps, to skip what is hidden;
    // without graphics nothing is drawn, so no texture's texels are walked.
    NoteUploadedOpacity(ownServes && m_UsageMode != 6 && !IsNoGraphics());
    // PVRTC levels are not rows of 4 x 4 blocks: the padded copy would walk
    // past them, so such data goes as it is.
    const bool pvrtc = format >= 30 && format <= 33;
    if (!ownServes && !IsCrunched() && !pvrtc)
    {
        // upload and padded are about to name new blocks, so their two references go back now. The
        // texture's own reference keeps m_TexData alive as the source of the copies.
        m_TexData->Release();
        m_TexData->Release();
        const bool compressed = IsCompressedTextureFormat(format);
        const int32_t scaledFormat = compressed ? 4 : format;
        const uint64_t scaledSize = CalculateMipChainSize(m_GPUWidth, m_GPUHeight, scaledFormat, mips);
        const uint64_t paddedSize = CalculateMipChainSize(m_GPUWidth, m_GPUHeight, format, mips);
        SharedTextureData* scaled = SharedTextureData::Create(kMemTexture, m_GPUWidth, m_GPUHeight, scaledFormat, scaledSize,
                                                              imageCount, mips, kSharedTextureDataAllocate | kSharedTextureDataClear);
        SharedTextureData* pad = SharedTextureData::Create(kMemTexture, m_GPUWidth, m_GPUHeight, format, paddedSize,
                                                           imageCount, mips, kSharedTextureDataAllocate | kSharedTextureDataClear);
        for (int32_t image = 0; image < imageCount; ++image)
        {
            uint64_t sourceOffset = 0, scaledOffset = 0, paddedOffset = 0;
            for (int32_t mip = 0; mip < mips; ++mip)
            {
                // Source and target are halved separately, each stopping at 1. A 100 x 60 texture
                // stored as 128 x 64 writes its 50 x 30 mip 1 into a 64 x 32 level.
                const int32_t sw = std::max(m_Width >> mip, 1), sh = std::max(m_Height >> mip, 1);
                const int32_t dw = std::max(m_GPUWidth >> mip, 1), dh = std::max(m_GPUHeight >> mip, 1);
                const uint8_t* source = m_TexData->GetImage(image) + sourceOffset;
                uint8_t* scaledPixels = scaled->GetImage(image) + scaledOffset;
                uint8_t* paddedPixels = pad->GetImage(image) + paddedOffset;
                if (compressed)
                    ConvertImageBlocks(format, source, sw, sh, paddedPixels, dw, dh, true);
                else
                {
                    // ImageReference takes a writable pointer, hence the cast; from serves only as
                    // the source of both blits.
                    ImageReference from(sw, sh, GetRowBytesFromWidthAndFormat(sw, format), format, const_cast<uint8_t*>(source));
                    ImageReference to(dw, dh, GetRowBytesFromWidthAndFormat(dw, scaledFormat), scaledFormat, scaledPixels);
                    to.BlitImage(from, 2);
                    ImageReference into(dw, dh, GetRowBytesFromWidthAndFormat(dw, format), format, paddedPixels);
                    into.BlitImage(from, 0);
                    // The source size tells where the copied texels end and the padding begins.
                    PadImageEdges(into, sw, sh);
                }
                // The offsets advance separately because the levels differ in length. At 4 bytes a
                // texel, 100 x 60 takes 24000 bytes while 128 x 64 takes 32768.
                sourceOffset += ComputeTextureSize(sw, sh, format);
                scaledOffset += ComputeTextureSize(dw, dh, scaledFormat);
                paddedOffset += ComputeTextureSize(dw, dh, format);
            }
        }
        upload = UploadBlock{scaled, m_GPUWidth, m_GPUHeight, scaledFormat};
        padded = UploadBlock{pad, m_GPUWidth, m_GPUHeight, format};
        if (m_UsageMode == 6)
        {
            // Padded rather than scaled: the padded copy is what the device gets.
            scaled->Release();
            upload = padded;
            // padded goes back to the texture's own block, so it needs a reference again for the
            // Release near the end to balance.
            m_TexData->AddRef();
            padded = own;
        }
    }
    // Usage 6 records the size that is really sent, so the texel size fits the device's texture
    // even when the own block goes out unpadded. Neither side can be zero here, because such
    // textures returned early.
    if (m_UsageMode == 6)
    {
        m_GPUWidth = upload.width;
        m_GPUHeight = upload.height;
        m_TexelSize = Vector2f(1.0f / (float)m_GPUWidth, 1.0f / (float)m_GPUHeight);
    }

    int32_t sendMips = m_MipCount;
    // OpenGL treats a mipmapped texture as incomplete if its chain stops early and the level range
    // cannot be limited, so the full chain is asked for. The clamp after it keeps the upload from
    // reading past the levels in the block.
    if (IsOpenGLFamily(device->GetRenderer()) && !GetGraphicsCaps().hasMipLevelRange && HasMipMap())
        sendMips = FullChain(m_GPUWidth, m_GPUHeight);
    // Never more levels than the block holds.
    sendMips = std::min(sendMips, std::max(upload.data->m_MipCount, 1));

    uint32_t flags = 1;
    if (m_IsReadable)
        flags |= 2;
    // UploadTexture2DData tests this value to know that the data must be decompressed, even if the
    // format number does not show it.
    if (IsCrunched())
        flags |= 4;
    if (m_CreationFlags & kTextureCreateUploadFlag8)
        flags |= 8;
    // True only when usage 6 sends the padded copy; ComputeMipsToSkip then leaves out one level
    // fewer.
    const bool paddedLarger = m_UsageMode == 6 && upload.data != m_TexData;

    Texture2DUploadParams params;
    params.id = m_TexID;
    params.data = upload.data->GetData();
    params.size = upload.data->m_ImageSize;
    params.width = upload.width;
    params.height = upload.height;
    params.mipCount = sendMips;
    params.format = upload.format;
    params.fallbackFormat = m_ForcedFallbackFormat;
    params.uploadFlags = flags;
    params.usageMode = m_UsageMode;
    params.colorSpace = GetActiveTextureColorSpace();
    params.masterTextureLimit = GetMasterTextureLimit();
    params.paddedLarger = paddedLarger;
    params.downscaleFallback = m_DownscaleFallback;
    // InitTexture records an image size of 0 for crunched textures, so the length of the data
    // actually held is passed in that case.
    if (IsCrunched())
        params.size = upload.data->m_ImageSize != 0 ? upload.data->m_ImageSize : upload.data->GetDataSize();
    UploadTexture2DData(params, *device);

    RegisterTextureID(m_TexID, this);
    ApplySamplerSettings(m_TextureSettings, *device, m_TexID, 2, m_MipCount > 1, GetActiveTextureColorSpace(),
                         GetSamplingMode(), !IsPow2(upload.width) || !IsPow2(upload.height));
    m_Uploaded = true;
    // Gives back the reference held for upload. If that was the texture's own block, m_TexData
    // still keeps it alive.
    device->ReleaseSharedTextureData(upload.data);

    if (padded.data != m_TexData && m_UsageMode != 6)
    {
        m_HasPaddedTexture = true;
        // Width, height and mip count can be taken over as they are, because the scaled and padded
        // blocks are both made at the device's size with the same number of mips.
        Texture2DUploadParams paddedParams = params;
        paddedParams.id = m_PaddedTexID;
        paddedParams.data = padded.data->GetData();
        paddedParams.size = padded.data->m_ImageSize;
        paddedParams.format = padded.format;
        paddedParams.uploadFlags = 1;
        UploadTexture2DData(paddedParams, *device);
        RegisterTextureID(m_PaddedTexID, this);
        ApplySamplerSettings(m_TextureSettings, *device, m_PaddedTexID, 2, m_MipCount > 1, GetActiveTextureColorSpace(),
                             GetSamplingMode(), !IsPow2(padded.width) || !IsPow2(padded.height));
        device->ReleaseSharedTextureData(padded.data);
    }
    else
        padded.data->Release();

    device->SetTextureName(m_TexID, GetName());
    // Comes last, as the steps above still read the block. Afterwards a new upload has to get its
    // pixels from the file or from a new block.
    if (!m_IsReadable)
        DropTextureData();
}

void Texture2D::NoteUploadedOpacity(bool deviceTakesOwnSize)
{
    // Old answers must not outlive the upload, so the maps are dropped even if no new ones follow.
    // With m_OpaqueRowWords at 0, HoldsTexelRect answers false for every rectangle.
    ++m_UploadedTexelsVersion;
    m_OpacityMapsPending.store(false, std::memory_order_relaxed);
    m_OpaqueTexels.clear_dealloc();
    m_SameAsLeftTexels.clear_dealloc();
    m_SameAsBelowTexels.clear_dealloc();
    m_OpaqueRowWords = m_OpaqueWidth = m_OpaqueHeight = 0;
    // Only 8-bit colour with alpha is looked at; one mip and one image, so
    // that what a sampler reads is exactly the first image's texels.
    const int32_t format = m_TexData->m_Format;
    constexpr int32_t kFormatARGB32 = 5, kFormatRGBA32 = 4;
    // The last test limits the walk to 1 << 24 texels, so 4096 x 4096 passes and one more column
    // does not. It multiplies in 64 bits so that large sides cannot overflow.
    if (!deviceTakesOwnSize || (format != kFormatRGBA32 && format != kFormatARGB32) || std::max(m_TexData->m_MipCount, 1) != 1 ||
        std::max(m_TexData->m_ImageCount, 1) != 1 || m_TexData->m_Width != m_Width || m_TexData->m_Height != m_Height ||
        m_Width <= 0 || m_Height <= 0 || uint64_t(m_Width) * uint64_t(m_Height) > (uint64_t(1) << 24))
        return;
    // The walk reads four bytes for each texel of the first image, so a missing or shorter image
    // is turned away here.
    if (m_TexData->GetImage(0) == nullptr || m_TexData->m_ImageSize < uint64_t(m_Width) * uint64_t(m_Height) * 4u)
        return;
    // Most uploads are never asked about (a script's texture written every
    // frame, an image loaded for a material): the walk waits for a question.
    // Data that goes with the upload is walked now, while it is here.
    if (!m_IsReadable)
    {
        MakeUploadedOpacityMaps();
        return;
    }
    // Records which state of the pixels was uploaded; GetWriteImage raises m_ImageChangeCount,
    // which later shows that they no longer match. It is stored before the release below, so a
    // thread that sees the pending flag also sees this count.
    m_OpacityImageChange = m_ImageChangeCount;
    m_OpacityMapsPending.store(true, std::memory_order_release);
}

void Texture2D::MakePendingOpacityMaps()
{
    // Asked from the renderers, perhaps from several threads at once.
    static std::mutex s_Lock;
    std::lock_guard<std::mutex> lock(s_Lock);
    // Tested again under the lock: of several threads that saw the flag, the first builds the maps
    // and the others leave here. The lock is static, so it is shared by all textures.
    if (!m_OpacityMapsPending.load(std::memory_order_acquire))
        return;
    // Written since its upload: what the device samples is no longer here.
    if (m_TexData != nullptr && m_ImageChangeCount == m_OpacityImageChange && m_TexData->GetImage(0) != nullptr &&
        m_TexData->m_Width == m_Width && m_TexData->m_Height == m_Height)
        MakeUploadedOpacityMaps();
    // Cleared after the maps are built, so a thread that acquires false also sees them complete.
    // It is cleared as well when the pixels have changed; the maps then stay empty and queries
    // answer false until another upload.
    m_OpacityMapsPending.store(false, std::memory_order_release);
}

void Texture2D::MakeUploadedOpacityMaps()
{
    // RGBA32 (4) keeps alpha in its last byte, ARGB32 (5) in its first.
    const int32_t alphaByte = m_TexData->m_Format == 4 ? 3 : 0;
    const uint8_t* pixels = m_TexData->GetImage(0);
    // One bit for each texel, with every row starting on a new 64-bit word. A width of 100 takes 2
    // words a row, and texel 70 is bit 6 of the row's second word. Callers have already checked
    // format, size and image count.
    m_OpaqueRowWords = (m_Width + 63) / 64;
    m_OpaqueWidth = m_Width;
    m_OpaqueHeight = m_Height;
    const size_t words = size_t(m_OpaqueRowWords) * size_t(m_Height);
    m_OpaqueTexels.resize_initialized(words, 0);
    m_SameAsLeftTexels.resize_initialized(words, 0);
    m_SameAsBelowTexels.resize_initialized(words, 0);
    for (int32_t y = 0; y < m_Height; ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(m_Width) * 4u);
        // Below means the previous row in memory, so row 0 has no such neighbour.
        const uint32_t* below = y > 0 ? row - m_Width : nullptr;
        const size_t at = size_t(y) * size_t(m_OpaqueRowWords);
        for (int32_t x = 0; x < m_Width; ++x)
        {
            const uint64_t bit = uint64_t(1) << (x & 63);
            const size_t word = at + size_t(x >> 6);
            uint32_t texel, left = 0, under = 0;
            // Copied into an integer so that all four channels compare at once; byte order makes
            // no difference to equality.
            std::memcpy(&texel, row + x, 4);
            if (reinterpret_cast<const uint8_t*>(row + x)[alphaByte] == 255)
                m_OpaqueTexels[word] |= bit;
            if (x > 0)
                std::memcpy(&left, row + x - 1, 4);
            // Column 0 keeps clear bits in this map, and row 0 in the next one.
            // AreUploadedTexelsUniform starts one texel in, so it never reads them.
            if (x > 0 && left == texel)
                m_SameAsLeftTexels[word] |= bit;
            if (below != nullptr)
                std::memcpy(&under, below + x, 4);
            if (below != nullptr && under == texel)
                m_SameAsBelowTexels[word] |= bit;
        }
    }
}

bool Texture2D::AreUploadedTexelsUniform(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    // Each texel equal to its left neighbour along every row, and the
    // first column equal down its length.
    if (!HoldsTexelRect(x0, y0, x1, y1))
        return false;
    // Bounds are inclusive. For x 2 to 4 and y 1 to 2, the left bits of x 3 and 4 tie each row to
    // its first texel, and the below bit of (2, 2) ties the two rows together, so all six texels
    // are equal.
    return AllTexelBits(m_SameAsLeftTexels, x0 + 1, y0, x1, y1) && AllTexelBits(m_SameAsBelowTexels, x0, y0 + 1, x0, y1);
}

// False can also mean that nothing is known, because the maps were not made or the rectangle
// leaves the texture. It does not prove that a transparent texel exists.
bool Texture2D::AreUploadedTexelsOpaque(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    return HoldsTexelRect(x0, y0, x1, y1) && AllTexelBits(m_OpaqueTexels, x0, y0, x1, y1);
}

bool Texture2D::HoldsTexelRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    // Has to come before the test below: while the maps are pending, m_OpaqueRowWords is still 0
    // and every rectangle would be refused.
    EnsureUploadedOpacityMaps();
    return m_OpaqueRowWords != 0 && x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && x1 < m_OpaqueWidth && y1 < m_OpaqueHeight;
}

// Tests whole words instead of single texels. The caller must have checked the rectangle against
// the maps, as nothing here bounds the reads.
bool Texture2D::AllTexelBits(const dynamic_array<uint64_t>& texels, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    // An empty range (of a rectangle one texel wide or high) holds.
    if (x0 > x1 || y0 > y1)
        return true;
    for (int32_t y = y0; y <= y1; ++y)
    {
        const uint64_t* bits = texels.data() + size_t(y) * size_t(m_OpaqueRowWords);
        for (int32_t word = x0 >> 6; word <= (x1 >> 6); ++word)
        {
            // from and to are the bits of this word that lie in the range. For x 70 to 130, word 1
            // uses bits 6 to 63 and word 2 bits 0 to 2, a mask of 7. A to of 63 is handled apart
            // because shifting a 64-bit value by 64 is undefined.
            const int32_t from = std::max(x0 - word * 64, 0), to = std::min(x1 - word * 64, 63);
            const uint64_t wanted = (to == 63 ? ~uint64_t(0) : ((uint64_t(1) << (to + 1)) - 1)) & ~((uint64_t(1) << from) - 1);
            if ((bits[word] & wanted) != wanted)
                return false;
        }
    }
    return true;
}

void Texture2D::RebuildMipMaps()
{
    if ((m_CreationFlags & kTextureCreateMipChain) == 0 && !HasMipMap())
        return;
    if (m_TexData == nullptr || !m_TexData->HasData())
        return;
    if (IsCompressedTextureFormat(m_TexData->m_Format))
    {
        ErrorStringWithInstanceID("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The mips are written into the block itself, so one shared with other holders is made private
    // first. This may replace m_TexData, so image pointers are taken afterwards.
    UnshareTextureData(m_TexData);
    for (int32_t image = 0; image < m_TexData->m_ImageCount; ++image)
        CreateMipMaps(m_TexData->GetImage(image), m_Width, m_Height, 1, m_TexData->m_Format, m_TexData->m_MipCount);
}

void Texture2D::RebuildMipMapsAndUpload()
{
    RebuildMipMaps();
    UploadToGPU();
}

void Texture2D::Apply(bool updateMips, bool makeUnreadable)
{
    // Set before the upload, because UploadToGPU reads m_IsReadable to decide whether to drop the
    // CPU copy. Afterwards UploadToGfxDevice does nothing for this texture, and
    // UnloadFromGfxDevice needs force.
    if (makeUnreadable)
    {
        m_IsReadable = false;
        m_MadeUnreadable = true;
    }
    // Compressed textures go out with the mips they already hold, as RebuildMipMaps would only log
    // an error for them.
    if (!IsCompressedTextureFormat(GetTextureFormat()) && updateMips)
        RebuildMipMapsAndUpload();
    else
        UpdateAndUpload();
}

bool Texture2D::GetWriteImage(ImageReference* image, int32_t imageIndex, int32_t mip)
{
    if (m_TexData == nullptr || !m_TexData->HasData() || imageIndex < 0 || imageIndex >= m_TexData->m_ImageCount ||
        mip < 0 || mip >= m_TexData->m_MipCount)
        return false;
    if (IsCompressedTextureFormat(m_TexData->m_Format))
        return false;
    // The caller gets a writable pointer, so a shared block is made private before its address is
    // taken. The pointer is good only as long as this block stays in place.
    UnshareTextureData(m_TexData);
    // Counted when access is handed out, since the writes themselves cannot be seen; a pending
    // opacity map is then not built from changed pixels.
    ++m_ImageChangeCount;
    const int32_t w = std::max(m_Width >> mip, 1), h = std::max(m_Height >> mip, 1);
    // The length of the first mip levels is the offset of level mip. For mip 2 of 64 x 64 at 4
    // bytes a texel it is 16384 + 4096 = 20480.
    const uint64_t offset = CalculateMipChainSize(m_Width, m_Height, m_TexData->m_Format, mip);
    *image = ImageReference(w, h, GetRowBytesFromWidthAndFormat(w, m_TexData->m_Format), m_TexData->m_Format,
                            m_TexData->GetImage(imageIndex) + offset);
    return true;
}

bool Texture2D::ExtractImage(ImageReference* image, int32_t blitMode, bool matchMip, int32_t imageIndex) const
{
    if (m_TexData == nullptr || !m_TexData->HasData())
    {
        ErrorStringWithInstanceID("Texture is not accessible.", GetInstanceID());
        return false;
    }
    if (image == nullptr || imageIndex < 0 || imageIndex >= m_TexData->m_ImageCount)
        return false;
    int32_t mip = 0;
    // Stops at the first level no wider than the target, or at the last one. From 256 wide to a
    // target of 100 it passes 256 and 128 and takes 64. Height is not considered.
    if (matchMip)
        while (mip + 1 < m_TexData->m_MipCount && std::max(m_Width >> mip, 1) > image->GetWidth())
            ++mip;
    const int32_t w = std::max(m_Width >> mip, 1), h = std::max(m_Height >> mip, 1);
    const uint64_t offset = CalculateMipChainSize(m_Width, m_Height, m_TexData->m_Format, mip);
    ImageReference source(w, h, GetRowBytesFromWidthAndFormat(w, m_TexData->m_Format), m_TexData->m_Format,
                          const_cast<uint8_t*>(m_TexData->GetImage(imageIndex)) + offset);
    image->BlitImage(source, blitMode);
    return true;
}

bool Texture2D::SetSharedData(SharedTextureData* other)
{
    if (other == nullptr)
        return false;
    // A block already held fixes the shape the new one must have, because the texture's own size
    // and format members are not updated here. With no block held, any shape is taken.
    if (m_TexData != nullptr &&
        (m_TexData->m_Width != other->m_Width || m_TexData->m_Height != other->m_Height ||
         m_TexData->m_Format != other->m_Format || m_TexData->m_ImageSize != other->m_ImageSize ||
         m_TexData->m_ImageCount != other->m_ImageCount || m_TexData->m_MipCount != other->m_MipCount))
        return false;
    // The new reference is taken before the old one goes, so passing in the block already held
    // does not free it.
    other->AddRef();
    DropTextureData();
    m_TexData = other;
    return true;
}

int32_t Texture2D::CountAddressableMips() const
{
    // Counts what the size allows, not what m_MipCount says is stored.
    return HasMipMap() ? FullChain(m_Width, m_Height) : 1;
}

// Fills a block that has a layout but no pixels. The result tells whether pixels are in memory
// afterwards, so it is also true if they were there already.
bool Texture2D::ReadStreamedData()
{
    const StreamingInfo& info = m_StreamData;
    if (info.path.empty() || m_TexData == nullptr || m_TexData->HasData())
        return m_TexData != nullptr && m_TexData->HasData();
    const uint64_t total = m_TexData->m_ImageSize * (uint64_t)m_TexData->m_ImageCount;
    // The recorded size must equal what the layout needs, and the range must lie within the file.
    // Both are checked before memory is allocated, and the sum is made in 64 bits so that it
    // cannot wrap.
    if (total == 0 || info.size != total || (uint64_t)info.offset + info.size > GetFileLength(info.path))
    {
        ErrorStringWithInstanceID(FormatString("Texture data could not be read from '%s' (offset %u, size %u)",
                                               info.path.c_str(), info.offset, info.size),
                                  GetInstanceID());
        return false;
    }
    // Read into a second block that replaces the first only once the read has succeeded, so a
    // failure leaves the texture unchanged. It is not cleared, as the read covers every byte.
    SharedTextureData* data = SharedTextureData::Create(m_TexData->m_Label, m_TexData->m_Width, m_TexData->m_Height,
                                                        m_TexData->m_Format, m_TexData->m_ImageSize,
                                                        m_TexData->m_ImageCount, m_TexData->m_MipCount,
                                                        kSharedTextureDataAllocate);
    if (!ReadFromFile(info.path, data->GetData(), info.offset, info.size))
    {
        data->Release();
        ErrorStringWithInstanceID(FormatString("Texture data could not be read from '%s' (offset %u, size %u)",
                                               info.path.c_str(), info.offset, info.size),
                                  GetInstanceID());
        return false;
    }
    DropTextureData();
    m_TexData = data;
    return true;
}

bool Texture2D::CanUploadStreamedDataInBackground() const
{
    // A readable texture needs its bytes in memory, which a background upload would not leave
    // here.
    if (m_IsReadable || m_TexData == nullptr || m_TexData->HasData() || GetAsyncUploadManagerPtr() == nullptr ||
        GetGfxDevicePtr() == nullptr || (m_TextureDimension != 2 && m_TextureDimension != 4))
        return false;
    // The length of crunched data cannot be checked against the layout, so any size but zero
    // passes for it; other data must match exactly.
    const uint64_t expected = IsCrunched() ? m_StreamData.size : m_TexData->m_ImageSize * (uint64_t)m_TexData->m_ImageCount;
    if (expected == 0 || m_StreamData.size != expected)
        return false;
    // A 2D texture the device cannot take at its own size is scaled and
    // padded by the upload job; a cube or crunched data that would need it
    // reads at once.
    return OwnSizeServes() || (m_TextureDimension == 2 && NeedsPaddingJob());
}

// Must agree with ownServes in UploadToGPU, or the background and synchronous paths would treat
// the same texture differently.
bool Texture2D::OwnSizeServes() const
{
    const int32_t block = GetTextureFormatBlockSize(GetTextureFormat());
    return m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || HasNativeNPOTSupport());
}

bool Texture2D::NeedsPaddingJob() const
{
    // PVRTC levels are not rows of 4 x 4 blocks: such data goes as it is.
    const int32_t format = GetTextureFormat();
    return !OwnSizeServes() && !IsCrunched() && !(format >= 30 && format <= 33);
}

// Starts the background upload if it is possible; if it is not, or fails to start, the bytes are
// read now and wait in m_TexData until FinishStreamedUpload sends them.
void Texture2D::PostLoadAssetWork()
{
    if (m_StreamData.path.empty())
        return;
    // What needs a CPU copy or a padded copy is read at once; the rest goes
    // to the device in the background.
    if (!CanUploadStreamedDataInBackground() || !BeginStreamedUpload(0, true))
        ReadStreamedData();
}

bool Texture2D::RequestStreamedMip(int32_t mip)
{
    // A mip equal to m_MipCount passes this clamp; for a plain 2D texture ComputeMipsToSkip later
    // makes sure that one level is left.
    return BeginStreamedUpload(std::max(std::min(mip, m_MipCount), 0), false);
}

void Texture2D::FillAsyncUploadDescription(void* description)
{
    // firstMip works both ways: it comes in as the number of mips to leave out and goes back as
    // the number really skipped.
    TextureUploadRequest& r = *static_cast<TextureUploadRequest*>(description);
    const int32_t format = GetTextureFormat();
    const bool cube = GetDimension() == 4;
    int32_t width = m_Width, height = m_Height, mips = std::max(m_MipCount, 1), skipped = 0;
    uint64_t offset = m_StreamData.offset;
    // Skipped levels are not read at all, as the file offset moves past them. One level of 1024 x
    // 1024 at 4 bytes a texel adds 4194304 and leaves 512 x 512. This cannot work for crunched
    // data, whose levels are packed, or for a cube, whose chains follow one another face by face.
    if (r.firstMip > 0 && !cube && !IsCrunched())
    {
        skipped = ComputeMipsToSkip(width, height, mips, r.firstMip, false);
        for (int32_t i = 0; i < skipped; ++i)
        {
            offset += ComputeTextureSize(width, height, format);
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
        }
        mips -= skipped;
    }
    // A 2D texture arrives with its skipped mips already left out; a cube
    // reads every face whole and its job compacts the kept mips.
    r.firstMip = skipped;
    r.mipSkip = cube ? r.mipSkip : 0;
    r.format = format;
    r.path = IsAbsoluteFilePath(m_StreamData.path) ? m_StreamData.path : AppendPathName(GetApplicationDataPath(), m_StreamData.path);
    r.fileOffset = offset;
    r.dataWidth = r.gpuWidth = width;
    r.dataHeight = r.gpuHeight = height;
    const uint64_t imageSize = mips > 1 ? CalculateMipChainSize(width, height, format, mips) : ComputeTextureSize(width, height, format);
    if (IsCrunched())
    {
        r.dataSize = m_StreamData.size;
        r.imageCount = 1;
    }
    else if (cube)
    {
        // The six faces read as one block.
        r.dataSize = imageSize * 6;
        r.faceSize = imageSize;
        r.imageCount = 1;
    }
    else
    {
        r.dataSize = imageSize;
        r.imageCount = std::max(m_ImageCount, 1);
        if (NeedsPaddingJob())
        {
            // As the synchronous upload does: the scaled image goes to the
            // texture's own id and the padded copy to its padded id, both at
            // the device's size (usage 6 takes the padded copy alone).
            const int32_t gpuWidth = std::max(m_GPUWidth >> skipped, 1), gpuHeight = std::max(m_GPUHeight >> skipped, 1);
            const int32_t scaledFormat = IsCompressedTextureFormat(format) ? 4 : format;
            r.flags |= kTextureUploadNeedsConversion;
            r.gpuWidth = gpuWidth;
            r.gpuHeight = gpuHeight;
            r.textureId = m_TexID;
            r.paddedTextureId = m_PaddedTexID;
            if (m_UsageMode != 6)
                r.uploadBlock = TextureUploadImage{nullptr, CalculateMipChainSize(gpuWidth, gpuHeight, scaledFormat, mips) * (uint64_t)r.imageCount,
                                                   gpuWidth, gpuHeight, r.imageCount, scaledFormat, mips};
            r.paddedBlock = TextureUploadImage{nullptr, CalculateMipChainSize(gpuWidth, gpuHeight, format, mips) * (uint64_t)r.imageCount,
                                               gpuWidth, gpuHeight, r.imageCount, format, mips};
            // Set already here so that UnloadFromGPU and CleanupBeforeDestroy also take care of
            // the padded id.
            if (m_UsageMode != 6)
                m_HasPaddedTexture = true;
        }
    }
    if (mips > 1)
        r.flags |= kTextureUploadHasMips;
    r.packedSettings = TextureUploadSettings::WithMipCount(r.packedSettings, mips);
    // Set while the request is only being described, so the id counts as in use before any pixels
    // arrive. CleanupBeforeDestroy therefore detaches a pending upload before it unloads.
    m_Uploaded = true;
}

bool Texture2D::FinishStreamedUpload()
{
    // Comes before the path test, so textures without streamed data join the streaming manager
    // too.
    if (m_TextureFormat != -1)
        if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
            streaming->AddTexture(*this);
    if (m_StreamData.path.empty())
        return false;
    // An upload in flight is what the texture waits for; else the bytes read at once.
    if (m_StreamedUpload.command == nullptr && m_TexData != nullptr && m_TexData->HasData())
    {
        UploadToGPU();
        if (!m_IsReadable)
            DropTextureData();
        return true;
    }
    return Texture::FinishStreamedUpload();
}

void Texture2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // With this mode bit set, the load ends after the base class's part and nothing is sent to the
    // device.
    if (mode & 0x20)
        return;
    // False from FinishStreamedUpload means the stream did not supply the texture, so pixels held
    // in memory are sent here. The HasData test keeps a texture without pixels from logging an
    // upload error.
    if (!FinishStreamedUpload() && m_TexData != nullptr && m_TexData->HasData())
        UploadToGPU();
}

void Texture2D::Reset()
{
    // The texture leaves the streaming manager while m_StreamingIndex still has its old value; it
    // is set to -1 below.
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->RemoveTexture(*this);
    Super::Reset();
    m_TextureSettings.Reset();
    m_StreamingMipmaps = false;
    m_StreamingMipmapsPriority = 0;
    m_StreamingIndex = -1;
}

void Texture2D::CleanupBeforeDestroy()
{
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->RemoveTexture(*this);
    AsyncUploadHandle pending;
    if (DetachStreamedUpload(*this, pending))
    {
        // The read still writes to these ids: they go once it has completed.
        QueueAsyncTextureDelete(m_TexID, m_HasPaddedTexture ? m_PaddedTexID : TextureID(), pending);
        RemoveFromTextureIDTable(m_TexID);
        if (m_HasPaddedTexture)
        {
            RemoveFromTextureIDTable(m_PaddedTexID);
            m_PaddedTexID = TextureID();
        }
        // The ids now belong to the queued delete. Without blanking them and clearing the flags,
        // UnloadFromGPU below would delete them a second time.
        m_Uploaded = false;
        m_HasPaddedTexture = false;
        m_TexID = TextureID();
    }
    UnloadFromGPU();
    // The constructor allocated this id, so it is freed here. That has to follow UnloadFromGPU,
    // which needs the id to delete the padded texture. An id already handed to the queued delete
    // is blank and is passed over.
    RemoveFromTextureIDTable(m_PaddedTexID);
    if (m_PaddedTexID.m_ID != 0)
        if (GfxDevice* device = GetGfxDevicePtr())
            device->FreeTextureID(m_PaddedTexID);
    m_PaddedTexID = TextureID();
    Super::CleanupBeforeDestroy();
}

void RegisterTexture2DType()
{
    RegisterTypeWithModule(Texture2D::s_TypeRecord, "Core", ProduceHelper<Texture2D>);
}

Texture2D* CreateTexture2DFromCode(int awakeMode, MemLabelId label)
{
    Texture2D* texture = CreateObjectOfType<Texture2D>(label);
    if (texture == nullptr)
        return nullptr;
    // An object made in code has no load from a file behind it, so the defaults and the awake step
    // are run here, in that order. It has no pixels until InitTexture or a shared block supplies
    // them.
    texture->Reset();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}
