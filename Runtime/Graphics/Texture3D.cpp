/*
 * Keeps a volume texture's mip chain in one packed CPU block and hands that block to the device,
 * either directly or through the streamed upload path. InitTexture validates sizes and format,
 * then allocates the block; ComputeLayoutBytes applies similar limits to the fields as they stand.
 * Both take byte counts from CalculateVolumeMipChainSize, which GetPixels also uses to find where
 * a level starts, so the level order and clamping there define the memory layout.
 */
#include "Runtime/Graphics/Texture3D.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Texture3D, &Texture::s_TypeRecord, "Texture3D", "", 117, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

namespace
{
// Zero counts as a power of two here: the size checks let it through.
bool IsPow2OrZero(int32_t v)
{
    // Clearing the lowest set bit leaves nothing for a power of two: 16 & 15 is 0, while 12 & 11
    // is 8.
    return (v & (v - 1)) == 0;
}
}

// Sums the levels from largest to smallest, clamping each side to 1. At 4 bytes per texel, 4x4x2
// with 3 levels takes 128 + 16 + 4 = 148 bytes. Passing n levels also gives the byte offset of
// level n. A zero side counts as 1, so callers wanting zero bytes for an empty volume must test
// for it first.
uint64_t CalculateVolumeMipChainSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t levelCount)
{
    const uint64_t bpp = (uint64_t)GetBytesFromTextureFormat(format);
    uint64_t size = 0;
    for (int32_t k = 0; k < levelCount; ++k)
        size += bpp * (uint64_t)std::max(1, width >> k) * (uint64_t)std::max(1, height >> k) * (uint64_t)std::max(1, depth >> k);
    return size;
}

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mips)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!IsPow2OrZero(width) || !IsPow2OrZero(height) || !IsPow2OrZero(depth))
    {
        // Non-power-of-two sizes with mips need support level 2; without mips any level above 0
        // will do.
        const bool supported = mips ? caps.npotSupport == 2 : caps.npotSupport > 0;
        if (!supported)
        {
            ErrorStringWithInstanceID(FormatString("NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth),
                                      GetInstanceID());
            return false;
        }
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringWithInstanceID(FormatString("Invalid texture format (%d) for Texture3D", format), GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringWithInstanceID(FormatString("Texture3D does not support compressed formats (format %d)", format),
                                  GetInstanceID());
        return false;
    }
    // The unsigned cast lets one comparison reject negative sizes too: -1 becomes 4294967295, far
    // above 2048.
    if ((uint32_t)width > kMaxVolumeTextureSize || (uint32_t)height > kMaxVolumeTextureSize ||
        (uint32_t)depth > kMaxVolumeTextureSize)
    {
        ErrorStringWithInstanceID(FormatString("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)",
                                               width, height, depth, (int)kMaxVolumeTextureSize),
                                  GetInstanceID());
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mips ? CalculateMipMapCount3D(width, height, depth) : 1;
    const uint64_t size = CalculateVolumeMipChainSize(width, height, depth, format, m_MipCount);
    if (IsLayeredTextureTooLarge(size))
    {
        ErrorStringWithInstanceID(FormatString("Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width,
                                               height, depth),
                                  GetInstanceID());
        return false;
    }
    // The extra pixel is the spare that GetSpareBytes reports; m_DataSize leaves it out.
    uint8_t* buffer = TexturePixelBlock::Allocate(size + (uint64_t)GetBytesFromTextureFormat(format), 0xCD);
    if (buffer == nullptr)
        return false;
    // The old GPU texture is dropped only once the new buffer exists, so a failed allocation
    // leaves it in place.
    DeleteGPUTexture();
    m_Pixels.Take(buffer);
    m_DataSize = size;
    m_TexelSize = Vector2f(width > 0 ? 1.0f / (float)width : 1.0f, height > 0 ? 1.0f / (float)height : 1.0f);
    return true;
}

void Texture3D::BuildMipChains()
{
    CreateMipMaps(m_Pixels.data, m_Width, m_Height, m_Depth, m_Format, m_MipCount);
}

bool Texture3D::DescribeUpload(GfxTextureUpload& upload) const
{
    if (!GetGraphicsCaps().has3DTexture)
        return false;
    upload.dimension = 3;
    upload.size = m_DataSize;
    // The device takes a volume's depth in the face size's place.
    upload.faceSize = (uint64_t)m_Depth;
    upload.graphicsFormat = GetGraphicsFormat(m_Format, false);
    upload.mipCount = GetMipmapCount();
    return true;
}

// The caller provides room for the whole level: level 1 of an 8x8x4 volume is 4x4x2, so output
// must hold 32 colors.
bool Texture3D::GetPixels(ColorRGBAf* output, int32_t mipLevel) const
{
    if (output == nullptr)
        return false;
    if (m_Pixels.data == nullptr)
    {
        ErrorStringWithInstanceID("Texture has no data", GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
    {
        ErrorStringWithInstanceID("Invalid mip level", GetInstanceID());
        return false;
    }
    // The bytes of the levels before mipLevel are its offset; for level 0 the sum is empty and
    // gives 0.
    const uint64_t offset = CalculateVolumeMipChainSize(m_Width, m_Height, m_Depth, m_Format, mipLevel);
    const int32_t w = std::max(1, m_Width >> mipLevel), h = std::max(1, m_Height >> mipLevel),
                  d = std::max(1, m_Depth >> mipLevel);
    // The slices of the level read as one image, stacked.
    ImageReference source(w, h * d, GetRowBytesFromWidthAndFormat(w, m_Format), m_Format,
                          const_cast<uint8_t*>(m_Pixels.data + offset));
    ImageReference destination(w, h * d, w * (int32_t)sizeof(ColorRGBAf), 20, output);
    destination.BlitImage(source, 0);
    return true;
}

void Texture3D::FillAsyncUploadDescription(void* description)
{
    // Clamping the count to 1 keeps a mip count of zero from describing an upload of no bytes.
    FillLayeredUploadRequest(*this, description, m_Format, m_Depth,
                             CalculateVolumeMipChainSize(m_Width, m_Height, m_Depth, m_Format, std::max(m_MipCount, 1)), 0, 0);
    // Marked before the data has arrived; if the streamed upload fails, Unlink takes the mark
    // back.
    m_Uploaded = true;
}

bool Texture3D::ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const
{
    elementBytes = bytes = 0;
    if ((uint32_t)m_Width > kMaxVolumeTextureSize || (uint32_t)m_Height > kMaxVolumeTextureSize ||
        (uint32_t)m_Depth > kMaxVolumeTextureSize || !IsValidTextureFormat(m_Format) || IsCompressedTextureFormat(m_Format))
        return false;
    // An empty volume is valid with zero bytes. It must return before the size sum, which would
    // count its zero sides as 1.
    if (m_Width == 0 || m_Height == 0 || m_Depth == 0)
        return m_MipCount >= 1;
    if (m_MipCount < 1 || m_MipCount > CalculateMipMapCount3D(m_Width, m_Height, m_Depth))
        return false;
    bytes = CalculateVolumeMipChainSize(m_Width, m_Height, m_Depth, m_Format, m_MipCount);
    return true;
}

uint64_t Texture3D::GetSpareBytes() const
{
    // The clamp keeps a negative pixel size from turning into a huge unsigned count.
    return (uint64_t)std::max(GetBytesFromTextureFormat(m_Format), 0);
}

void RegisterTexture3DType()
{
    RegisterTypeWithModule(Texture3D::s_TypeRecord, "Core", ProduceHelper<Texture3D>);
}
