#include "Runtime/Graphics/Texture2DArray.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Texture2DArray, &Texture::s_TypeRecord, "Texture2DArray", "", 187, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Texture2DArray)

Texture2DArray::Texture2DArray(MemLabelId label) : Texture(label)
{
}

Texture2DArray::~Texture2DArray()
{
    m_Pixels.Free();
}

bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mips)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const LayeredTextureLimits limits{"Texture2DArray", "depth", caps.has2DArrayTexture, depth, 1, caps.maxTextureArraySlices,
                                      caps.maxTextureArraySlices};
    if (!CheckLayeredTextureCreation(*this, limits, width, height, format))
        return false;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mips ? CalculateMipMapCount3D(width, height, 1) : 1;
    const uint64_t sliceSize = CalculateMipChainSize(width, height, format, m_MipCount);
    const uint64_t total = sliceSize * (uint64_t)depth;
    if (IsLayeredTextureTooLarge(total))
    {
        ReportLayeredTextureTooLarge(*this, "Texture2DArray");
        return false;
    }
    uint8_t* buffer = TexturePixelBlock::Allocate(total, 0xFF);
    if (buffer == nullptr)
        return false;
    DeleteGPUTexture();
    m_Pixels.Take(buffer);
    m_DataSize = total;
    m_SliceSize = sliceSize;
    m_TexelSize = Vector2f(1.0f / (float)width, 1.0f / (float)height);
    return true;
}

void Texture2DArray::Apply(bool updateMips)
{
    if (updateMips)
        RebuildMipMaps();
    UploadToGPU();
}

void Texture2DArray::RebuildMipMaps()
{
    if (m_MipCount == 1 || m_Pixels.data == nullptr)
        return;
    // The sizes must describe the pixels held (a damaged read may leave them apart).
    uint64_t slice = 0, expected = 0;
    if (!ComputeLayoutBytes(slice, expected) || slice != m_SliceSize || expected > m_DataSize)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringWithInstanceID("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        return;
    }
    for (int32_t i = 0; i < m_Depth; ++i)
        CreateMipMaps(m_Pixels.data + (uint64_t)i * m_SliceSize, m_Width, m_Height, 1, m_Format, m_MipCount);
}

void Texture2DArray::UploadToGPU()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || !GetGraphicsCaps().has2DArrayTexture || m_Pixels.data == nullptr || m_SliceSize == 0)
        return;
    GfxTextureUpload upload;
    upload.dimension = 5;
    upload.data = m_Pixels.data;
    upload.size = m_SliceSize * (uint64_t)m_Depth;
    upload.faceSize = m_SliceSize;
    upload.width = m_Width;
    upload.height = m_Height;
    upload.graphicsFormat = GetGraphicsFormat(m_Format, GetActiveTextureColorSpace() == 1);
    upload.mipCount = m_MipCount;
    device->UploadTexture2DArray(m_TexID, &upload);
    FinishLayeredUpload(*this, *device);
    m_Uploaded = true;
    if (!m_IsReadable)
    {
        m_Pixels.Free();
        m_DataSize = 0;
    }
}

void Texture2DArray::DeleteGPUTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture2DArray::ApplySettings()
{
    CheckFilterSupport(m_TextureSettings, m_Format);
    Texture::ApplySettings();
}

bool Texture2DArray::CanReloadData() const
{
    return m_Pixels.data != nullptr || CanReloadFromOpenFile(*this);
}

void Texture2DArray::UnloadFromGfxDevice(bool)
{
    DeleteGPUTexture();
}

void Texture2DArray::UploadToGfxDevice()
{
    if (!ReloadTextureFromDisk(*this))
        UploadToGPU();
}

bool Texture2DArray::ExtractImage(ImageReference* image, int32_t blitMode, bool, int32_t) const
{
    return ExtractLayeredImage(m_Pixels.data, m_DataSize, m_Width, m_Height, m_Format, image, blitMode);
}

void Texture2DArray::FillAsyncUploadDescription(void* description)
{
    const uint64_t element = CalculateMipChainSize(m_Width, m_Height, m_Format, std::max(m_MipCount, 1));
    FillLayeredUploadRequest(*this, description, m_Format, m_Depth, element * (uint64_t)(m_Depth), element, 0);
    m_Uploaded = true;
}

bool Texture2DArray::FinishStreamedUpload()
{
    if (m_StreamData.path.empty() || m_Pixels.data == nullptr || m_StreamedUpload.command != nullptr)
        return Texture::FinishStreamedUpload();
    UploadToGPU();
    return true;
}

bool Texture2DArray::ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const
{
    elementBytes = bytes = 0;
    if (m_Width < 0 || m_Height < 0 || m_Width > 16384 || m_Height > 16384 || m_Depth < 0 || m_Depth > 2048 || !IsValidTextureFormat(m_Format))
        return false;
    if (m_Width == 0 || m_Height == 0 || m_Depth == 0)
        return m_MipCount >= 1;
    if (m_MipCount < 1 || m_MipCount > CalculateMipMapCount3D(m_Width, m_Height, 1))
        return false;
    elementBytes = CalculateMipChainSize(m_Width, m_Height, m_Format, m_MipCount);
    bytes = elementBytes * (uint64_t)m_Depth;
    return true;
}

uint8_t* Texture2DArray::PrepareReadBuffer(int32_t byteCount, bool streamable, uint64_t storedDataSize)
{
    m_Pixels.Free();
    DeleteGPUTexture();
    m_DataSize = byteCount > 0 ? (uint64_t)byteCount : 0;
    uint64_t expected = 0;
    const bool valid = ComputeLayoutBytes(m_SliceSize, expected);
    if (!AcceptLayeredReadLayout(*this, valid, expected, storedDataSize, byteCount))
    {
        m_DataSize = 0;
        m_SliceSize = 0;
        m_StreamData.path.clear();
        return nullptr;
    }
    m_TexelSize = Vector2f(m_Width > 0 ? 1.0f / (float)m_Width : 1.0f, m_Height > 0 ? 1.0f / (float)m_Height : 1.0f);
    if (byteCount <= 0 && streamable)
        return nullptr;
    m_Pixels.Take(TexturePixelBlock::Allocate((uint64_t)std::max(byteCount, 1), -1));
    if (m_Pixels.data == nullptr)
        m_DataSize = 0;
    return m_Pixels.data;
}

void Texture2DArray::PostLoadAssetWork()
{
    uint64_t element = 0, expected = 0;
    if (ComputeLayoutBytes(element, expected) && expected == m_StreamData.size &&
        BeginLayeredBackgroundUpload(*this, m_Pixels.data != nullptr))
        return;
    if (!m_StreamData.path.empty() && m_Pixels.data == nullptr && ComputeLayoutBytes(element, expected) &&
        ReadStreamedPixelBlock(*this, m_Pixels, expected, 0))
        m_DataSize = expected;
}

void Texture2DArray::CleanupBeforeDestroy()
{
    AsyncUploadHandle pending;
    if (DetachStreamedUpload(*this, pending))
    {
        // The read still writes to this id: it goes once the read has completed.
        QueueAsyncTextureDelete(m_TexID, TextureID(), pending);
        RemoveFromTextureIDTable(m_TexID);
        m_Uploaded = false;
        m_TexID = TextureID();
    }
    DeleteGPUTexture();
    Super::CleanupBeforeDestroy();
}

void Texture2DArray::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2DArray::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if ((mode & ~4) == 0 && m_Pixels.data == nullptr)
        return;
    if (FinishStreamedUpload())
        return;
    UploadToGPU();
}

void RegisterTexture2DArrayType()
{
    RegisterTypeWithModule(Texture2DArray::s_TypeRecord, "Core", ProduceHelper<Texture2DArray>);
}
