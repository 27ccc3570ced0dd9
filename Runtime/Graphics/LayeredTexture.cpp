/*
 * Keeps the pixels of a sliced texture in one memory block and moves them to the GPU. Each slice
 * is a full mip chain of m_ElementSize bytes, and the slices follow one another. On loading,
 * PrepareReadBuffer checks the layout and provides the block, PostLoadAssetWork fetches streamed
 * data, and AwakeAfterLoad finishes a streamed upload or uploads from memory. m_Uploaded records
 * that the texture id has GPU data to delete, and all deletion here depends on it.
 */
#include "Runtime/Graphics/LayeredTexture.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "Runtime/Logging/LogAssert.h"

LayeredTexture::LayeredTexture(MemLabelId label, const char* compressedMipsError)
    : Texture(label), m_CompressedMipsError(compressedMipsError)
{
}

LayeredTexture::~LayeredTexture()
{
    m_Pixels.Free();
}

void LayeredTexture::Apply(bool updateMips)
{
    // Mips have to be rebuilt before the upload, which frees the pixels of a texture that is not
    // readable.
    if (updateMips)
        RebuildMipMaps();
    UploadToGPU();
}

void LayeredTexture::RebuildMipMaps()
{
    if (m_MipCount == 1 || m_Pixels.data == nullptr)
        return;
    // The sizes must describe the pixels held (a damaged read may leave them apart).
    uint64_t element = 0, expected = 0;
    if (!ComputeLayoutBytes(element, expected) || element != m_ElementSize || expected > m_DataSize)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        // Only the rebuild is given up; Apply still uploads the mips as they are.
        ErrorStringWithInstanceID(m_CompressedMipsError, GetInstanceID());
        return;
    }
    BuildMipChains();
}

void LayeredTexture::BuildMipChains()
{
    // With 1000 bytes per slice, slice 3 starts at byte 3000.
    for (int32_t i = 0; i < GetSliceCount(); ++i)
        CreateMipMaps(m_Pixels.data + (uint64_t)i * m_ElementSize, m_Width, GetDataHeight(), 1, m_Format, m_MipCount);
}

void LayeredTexture::UploadToGPU()
{
    GfxDevice* device = GetGfxDevicePtr();
    GfxTextureUpload upload;
    // Without a device or a valid description nothing changes, and the pixels are kept even when
    // the texture is not readable.
    if (device == nullptr || !DescribeUpload(upload))
        return;
    upload.data = m_Pixels.data;
    upload.width = m_Width;
    upload.height = GetDataHeight();
    if (upload.dimension == 3)
        device->UploadTexture3D(m_TexID, &upload);
    else if (upload.dimension == 5)
        device->UploadTexture2DArray(m_TexID, &upload);
    else
        device->UploadTextureCubeArray(m_TexID, &upload);
    FinishLayeredUpload(*this, *device);
    m_Uploaded = true;
    // The size goes to 0 together with the block, so the layout check in RebuildMipMaps cannot
    // pass on freed pixels.
    if (!m_IsReadable)
    {
        m_Pixels.Free();
        m_DataSize = 0;
    }
}

void LayeredTexture::DeleteGPUTexture()
{
    // The flag makes repeated calls harmless, so the unload, reload and cleanup paths can all call
    // this freely.
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void LayeredTexture::ApplySettings()
{
    CheckFilterSupport(m_TextureSettings, m_Format);
    Texture::ApplySettings();
}

bool LayeredTexture::CanReloadData() const
{
    return m_Pixels.data != nullptr || CanReloadFromOpenFile(*this);
}

void LayeredTexture::UnloadFromGfxDevice(bool)
{
    DeleteGPUTexture();
}

void LayeredTexture::UploadToGfxDevice()
{
    // Pixels in memory are used only when the reload from disk declines.
    if (!ReloadTextureFromDisk(*this))
        UploadToGPU();
}

bool LayeredTexture::ExtractImage(ImageReference* image, int32_t blitMode, bool, int32_t) const
{
    return ExtractLayeredImage(m_Pixels.data, m_DataSize, m_Width, GetDataHeight(), m_Format, image, blitMode);
}

bool LayeredTexture::FinishStreamedUpload()
{
    // Only streamed data that PostLoadAssetWork has read into memory, with no upload command
    // pending, is uploaded here; the base class handles the rest.
    if (m_StreamData.path.empty() || m_Pixels.data == nullptr || m_StreamedUpload.command != nullptr)
        return Texture::FinishStreamedUpload();
    UploadToGPU();
    return true;
}

uint8_t* LayeredTexture::PrepareReadBuffer(int32_t byteCount, bool streamable, uint64_t storedDataSize)
{
    m_Pixels.Free();
    DeleteGPUTexture();
    m_DataSize = byteCount > 0 ? (uint64_t)byteCount : 0;
    uint64_t expected = 0;
    const bool valid = ComputeLayoutBytes(m_ElementSize, expected);
    if (!AcceptLayeredReadLayout(*this, valid, expected, storedDataSize, byteCount))
    {
        // With sizes and stream path cleared, the later loading steps find nothing to fetch for a
        // rejected layout.
        m_DataSize = 0;
        m_ElementSize = 0;
        m_StreamData.path.clear();
        return nullptr;
    }
    const int32_t height = GetDataHeight();
    // An empty side counts as 1, which avoids a division by zero.
    m_TexelSize = Vector2f(m_Width > 0 ? 1.0f / (float)m_Width : 1.0f, height > 0 ? 1.0f / (float)height : 1.0f);
    // Null here is no failure: the file holds no inline bytes, and PostLoadAssetWork gets the
    // pixels from the stream.
    if (byteCount <= 0 && streamable)
        return nullptr;
    // At least one byte, so that an empty texture still holds a block.
    const uint64_t size = std::max<uint64_t>((uint64_t)std::max(byteCount, 0) + GetSpareBytes(), 1);
    m_Pixels.Take(TexturePixelBlock::Allocate(size, -1));
    if (m_Pixels.data == nullptr)
        m_DataSize = 0;
    return m_Pixels.data;
}

void LayeredTexture::PostLoadAssetWork()
{
    uint64_t element = 0, expected = 0;
    // The background upload is tried first, and only if the stream holds exactly the bytes the
    // layout needs. Otherwise the data is read into memory below, and m_DataSize is set only if
    // that succeeds.
    if (ComputeLayoutBytes(element, expected) && expected == m_StreamData.size &&
        BeginLayeredBackgroundUpload(*this, m_Pixels.data != nullptr))
        return;
    if (!m_StreamData.path.empty() && m_Pixels.data == nullptr && ComputeLayoutBytes(element, expected) &&
        ReadStreamedPixelBlock(*this, m_Pixels, expected, GetSpareBytes()))
        m_DataSize = expected;
}

void LayeredTexture::CleanupBeforeDestroy()
{
    AsyncUploadHandle pending;
    if (DetachStreamedUpload(*this, pending))
    {
        // The read still writes to this id: it goes once the read has completed.
        QueueAsyncTextureDelete(m_TexID, TextureID(), pending);
        RemoveFromTextureIDTable(m_TexID);
        // The queued deletion now owns the id. Clearing the flag and the id keeps DeleteGPUTexture
        // below from deleting it a second time.
        m_Uploaded = false;
        m_TexID = TextureID();
    }
    DeleteGPUTexture();
    Texture::CleanupBeforeDestroy();
}

void LayeredTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void LayeredTexture::AwakeAfterLoad(int mode)
{
    Texture::AwakeAfterLoad(mode);
    // Modes 0 and 4 have nothing to do without pixels in memory; any other mode goes on
    // regardless.
    if ((mode & ~4) == 0 && m_Pixels.data == nullptr)
        return;
    if (FinishStreamedUpload())
        return;
    UploadToGPU();
}

bool LayeredTexture::ComputeArrayLayoutBytes(int32_t elementCount, int32_t maxElementCount, uint64_t& elementBytes,
                                             uint64_t& bytes) const
{
    elementBytes = bytes = 0;
    const int32_t height = GetDataHeight();
    if (m_Width < 0 || height < 0 || m_Width > 16384 || height > 16384 || elementCount < 0 || elementCount > maxElementCount ||
        !IsValidTextureFormat(m_Format))
        return false;
    // An empty texture is valid with 0 bytes, as long as it claims at least one mip.
    if (m_Width == 0 || height == 0 || elementCount == 0)
        return m_MipCount >= 1;
    if (m_MipCount < 1 || m_MipCount > CalculateMipMapCount3D(m_Width, height, 1))
        return false;
    elementBytes = CalculateMipChainSize(m_Width, height, m_Format, m_MipCount);
    // elementCount is only checked against its limit; the total comes from the slice count.
    bytes = elementBytes * (uint64_t)GetSliceCount();
    return true;
}

bool LayeredTexture::AllocateArrayBlock(int32_t width, int32_t format, bool mips, const char* className)
{
    m_Width = width;
    m_Format = format;
    const int32_t height = GetDataHeight();
    m_MipCount = mips ? CalculateMipMapCount3D(width, height, 1) : 1;
    const uint64_t sliceSize = CalculateMipChainSize(width, height, format, m_MipCount);
    const uint64_t total = sliceSize * (uint64_t)GetSliceCount();
    if (IsLayeredTextureTooLarge(total))
    {
        ReportLayeredTextureTooLarge(*this, className);
        return false;
    }
    // The new block is obtained before the old texture is touched, so a failed allocation leaves
    // the previous pixels and GPU copy in place.
    uint8_t* buffer = TexturePixelBlock::Allocate(total, 0xFF);
    if (buffer == nullptr)
        return false;
    DeleteGPUTexture();
    m_Pixels.Take(buffer);
    m_DataSize = total;
    m_ElementSize = sliceSize;
    m_TexelSize = Vector2f(1.0f / (float)width, 1.0f / (float)height);
    return true;
}

bool LayeredTexture::DescribeArrayUpload(GfxTextureUpload& upload, bool supported) const
{
    // An element size of 0 marks an empty or rejected layout, which has nothing to upload.
    if (!supported || m_Pixels.data == nullptr || m_ElementSize == 0)
        return false;
    upload.dimension = GetDimension();
    upload.size = m_ElementSize * (uint64_t)GetSliceCount();
    // A face is one slice with all its mips: six slices of 1000 bytes give a size of 6000 and a
    // face size of 1000.
    upload.faceSize = m_ElementSize;
    upload.graphicsFormat = GetGraphicsFormat(m_Format, GetActiveTextureColorSpace() == 1);
    upload.mipCount = m_MipCount;
    return true;
}

void LayeredTexture::FillArrayUploadDescription(void* description, int32_t elementCount)
{
    // The size is computed afresh from the format and dimensions instead of read from
    // m_ElementSize, with at least one mip assumed.
    const uint64_t element = CalculateMipChainSize(m_Width, GetDataHeight(), m_Format, std::max(m_MipCount, 1));
    const int32_t slices = GetSliceCount();
    FillLayeredUploadRequest(*this, description, m_Format, slices, element * (uint64_t)slices, element, elementCount);
    // Set as soon as the request is filled in, so that a later cleanup knows the id has to be
    // released.
    m_Uploaded = true;
}
