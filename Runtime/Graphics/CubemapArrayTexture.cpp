#include "Runtime/Graphics/CubemapArrayTexture.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(CubemapArray, &Texture::s_TypeRecord, "CubemapArray", "", 188, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(CubemapArray)

CubemapArray::CubemapArray(MemLabelId label) : Texture(label)
{
}

CubemapArray::~CubemapArray()
{
    m_Pixels.Free();
}

bool CubemapArray::InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mips)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The count is compared as cubes: six slices each, so the reported
    // maximum is the whole cubes the slices hold.
    const int32_t maxCubes = caps.maxTextureArraySlices / 6;
    const LayeredTextureLimits limits{"TextureCubeArray", "cubemap count", caps.hasCubeArrayTexture, cubemapCount, 1, maxCubes,
                                      maxCubes};
    if (!CheckLayeredTextureCreation(*this, limits, width, height, format))
        return false;
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_MipCount = mips ? CalculateMipMapCount3D(width, width, 1) : 1;
    const uint64_t sliceSize = CalculateMipChainSize(width, width, format, m_MipCount);
    const uint64_t total = sliceSize * (uint64_t)cubemapCount * 6ull;
    if (IsLayeredTextureTooLarge(total))
    {
        ReportLayeredTextureTooLarge(*this, "TextureCubeArray");
        return false;
    }
    uint8_t* buffer = TexturePixelBlock::Allocate(total, 0xFF);
    if (buffer == nullptr)
        return false;
    DeleteGPUTexture();
    m_Pixels.Take(buffer);
    m_DataSize = total;
    m_FaceSize = sliceSize;
    m_TexelSize = Vector2f(1.0f / (float)width, 1.0f / (float)width);
    return true;
}

void CubemapArray::Apply(bool updateMips)
{
    if (updateMips)
        RebuildMipMaps();
    UploadToGPU();
}

void CubemapArray::RebuildMipMaps()
{
    if (m_MipCount == 1 || m_Pixels.data == nullptr)
        return;
    // The sizes must describe the pixels held (a damaged read may leave them apart).
    uint64_t face = 0, expected = 0;
    if (!ComputeLayoutBytes(face, expected) || face != m_FaceSize || expected > m_DataSize)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringWithInstanceID("Rebuilding mipmaps of compressed CubemapArray textures is not supported", GetInstanceID());
        return;
    }
    for (int32_t i = 0; i < 6 * m_CubemapCount; ++i)
        CreateMipMaps(m_Pixels.data + (uint64_t)i * m_FaceSize, m_Width, m_Width, 1, m_Format, m_MipCount);
}

void CubemapArray::UploadToGPU()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || !GetGraphicsCaps().hasCubeArrayTexture || m_Pixels.data == nullptr || m_FaceSize == 0)
        return;
    GfxTextureUpload upload;
    upload.dimension = 6;
    upload.data = m_Pixels.data;
    upload.size = m_FaceSize * 6ull * (uint64_t)m_CubemapCount;
    upload.faceSize = m_FaceSize;
    upload.width = m_Width;
    upload.height = m_Width;
    upload.graphicsFormat = GetGraphicsFormat(m_Format, GetActiveTextureColorSpace() == 1);
    upload.mipCount = m_MipCount;
    device->UploadTextureCubeArray(m_TexID, &upload);
    FinishLayeredUpload(*this, *device);
    m_Uploaded = true;
    if (!m_IsReadable)
    {
        m_Pixels.Free();
        m_DataSize = 0;
    }
}

void CubemapArray::DeleteGPUTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void CubemapArray::ApplySettings()
{
    CheckFilterSupport(m_TextureSettings, m_Format);
    Texture::ApplySettings();
}

bool CubemapArray::CanReloadData() const
{
    return m_Pixels.data != nullptr || CanReloadFromOpenFile(*this);
}

void CubemapArray::UnloadFromGfxDevice(bool)
{
    DeleteGPUTexture();
}

void CubemapArray::UploadToGfxDevice()
{
    if (!ReloadTextureFromDisk(*this))
        UploadToGPU();
}

bool CubemapArray::ExtractImage(ImageReference* image, int32_t blitMode, bool, int32_t) const
{
    return ExtractLayeredImage(m_Pixels.data, m_DataSize, m_Width, m_Width, m_Format, image, blitMode);
}

void CubemapArray::FillAsyncUploadDescription(void* description)
{
    const uint64_t element = CalculateMipChainSize(m_Width, m_Width, m_Format, std::max(m_MipCount, 1));
    FillLayeredUploadRequest(*this, description, m_Format, 6 * m_CubemapCount, element * (uint64_t)(6 * m_CubemapCount), element, m_CubemapCount);
    m_Uploaded = true;
}

bool CubemapArray::FinishStreamedUpload()
{
    if (m_StreamData.path.empty() || m_Pixels.data == nullptr || m_StreamedUpload.command != nullptr)
        return Texture::FinishStreamedUpload();
    UploadToGPU();
    return true;
}

bool CubemapArray::ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const
{
    elementBytes = bytes = 0;
    if (m_Width < 0 || m_Width < 0 || m_Width > 16384 || m_Width > 16384 || m_CubemapCount < 0 || m_CubemapCount > 2048 / 6 || !IsValidTextureFormat(m_Format))
        return false;
    if (m_Width == 0 || m_Width == 0 || m_CubemapCount == 0)
        return m_MipCount >= 1;
    if (m_MipCount < 1 || m_MipCount > CalculateMipMapCount3D(m_Width, m_Width, 1))
        return false;
    elementBytes = CalculateMipChainSize(m_Width, m_Width, m_Format, m_MipCount);
    bytes = elementBytes * 6ull * (uint64_t)m_CubemapCount;
    return true;
}

uint8_t* CubemapArray::PrepareReadBuffer(int32_t byteCount, bool streamable, uint64_t storedDataSize)
{
    m_Pixels.Free();
    DeleteGPUTexture();
    m_DataSize = byteCount > 0 ? (uint64_t)byteCount : 0;
    uint64_t expected = 0;
    const bool valid = ComputeLayoutBytes(m_FaceSize, expected);
    if (!AcceptLayeredReadLayout(*this, valid, expected, storedDataSize, byteCount))
    {
        m_DataSize = 0;
        m_FaceSize = 0;
        m_StreamData.path.clear();
        return nullptr;
    }
    m_TexelSize = Vector2f(m_Width > 0 ? 1.0f / (float)m_Width : 1.0f, m_Width > 0 ? 1.0f / (float)m_Width : 1.0f);
    if (byteCount <= 0 && streamable)
        return nullptr;
    m_Pixels.Take(TexturePixelBlock::Allocate((uint64_t)std::max(byteCount, 1), -1));
    if (m_Pixels.data == nullptr)
        m_DataSize = 0;
    return m_Pixels.data;
}

void CubemapArray::PostLoadAssetWork()
{
    uint64_t element = 0, expected = 0;
    if (ComputeLayoutBytes(element, expected) && expected == m_StreamData.size &&
        BeginLayeredBackgroundUpload(*this, m_Pixels.data != nullptr))
        return;
    if (!m_StreamData.path.empty() && m_Pixels.data == nullptr && ComputeLayoutBytes(element, expected) &&
        ReadStreamedPixelBlock(*this, m_Pixels, expected, 0))
        m_DataSize = expected;
}

void CubemapArray::CleanupBeforeDestroy()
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

void CubemapArray::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void CubemapArray::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if ((mode & ~4) == 0 && m_Pixels.data == nullptr)
        return;
    if (FinishStreamedUpload())
        return;
    UploadToGPU();
}

void RegisterCubemapArrayType()
{
    RegisterTypeWithModule(CubemapArray::s_TypeRecord, "Core", ProduceHelper<CubemapArray>);
}
