/*
 * Creates, uploads and rebuilds the mips of cube textures held as six images in the 2D texture's
 * CPU data. InitTexture enforces square faces and a count of six, and the later steps check that
 * count again before they touch the data. UploadToGPU takes a reference on the CPU data, sends it
 * through UploadCubeData, which unpacks crunched input first, and then applies the settings and
 * may drop the CPU copy.
 */
#include "Runtime/Graphics/CubemapTexture.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Cubemap, &Texture2D::s_TypeRecord, "Cubemap", "", 89, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

namespace
{
// A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4. Zero and
// negative sizes are refused by the first test.
bool IsPow2(int32_t v)
{
    return v > 0 && (v & (v - 1)) == 0;
}
}

bool UploadCubeData(TextureID id, const uint8_t* data, uint64_t size, uint64_t faceSize, int32_t width, int32_t height,
                    int32_t mipCount, int32_t graphicsFormat, uint32_t uploadFlags, int32_t textureFormat, GfxDevice& device)
{
    uint8_t* decompressed = nullptr;
    if (uploadFlags & 4)
    {
        // Size and format go in describing the crunched data and come back describing the unpacked
        // block, so both are local copies.
        uint32_t crunchedSize = (uint32_t)size;
        int32_t format = textureFormat;
        decompressed = DecompressCrunchData(data, crunchedSize, format, mipCount, width, height, 6, kMemTexture, 0);
        if (decompressed == nullptr)
            return false;
        data = decompressed;
        size = crunchedSize;
        // The unpacked block holds six equal faces one after another, so a face is a sixth of it.
        faceSize = size / 6;
        // UploadToGPU sets bit 0 for data it holds by an extra reference. The pointer now leads to
        // a temporary block which this function frees itself.
        uploadFlags &= ~1u;
        // The pixel format is the one the decompressor reported, but whether it is read as sRGB
        // still follows the caller's format.
        graphicsFormat = GetGraphicsFormat(format, IsSRGBFormat(graphicsFormat));
    }
    GfxTextureUpload upload;
    upload.dimension = 4;
    upload.data = data;
    upload.size = size;
    upload.faceSize = faceSize;
    upload.width = width;
    upload.height = height;
    upload.graphicsFormat = graphicsFormat;
    upload.mipCount = mipCount;
    upload.uploadFlags = uploadFlags;
    device.UploadTextureCube(id, &upload);
    // The block goes away as soon as the device call returns, so nothing may keep the data pointer
    // beyond that.
    if (decompressed != nullptr)
        FreeWithLabel(decompressed, kMemTexture);
    return true;
}

Cubemap::Cubemap(MemLabelId label) : Texture2D(label)
{
    // One source texture slot per face.
    m_SourceTextures.resize(6);
}

// The image count argument is ignored: a cube is created with six images whatever the caller
// passes.
bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t, int32_t mipCount,
                          intptr_t nativeTexture)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!IsPow2(width) || !IsPow2(height))
    {
        // A size such as 100 x 100 needs the full support level 2 when more than one mip is asked
        // for, and any level above 0 otherwise.
        const bool supported = mipCount > 1 ? caps.npotSupport == 2 : caps.npotSupport > 0;
        if (!supported)
        {
            ErrorStringWithInstanceID("NPOT Cubemaps are not supported", GetInstanceID());
            return false;
        }
    }
    if (height != width)
    {
        ErrorStringWithInstanceID("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, 6, mipCount, nativeTexture);
}

void Cubemap::UploadToGPU()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (m_TexData == nullptr || !m_TexData->HasData())
    {
        ErrorStringWithInstanceID("No texture data available to upload", GetInstanceID());
        return;
    }
    if (device == nullptr || m_Width == 0 || m_Height == 0)
        return;
    if (GetGPUWidth() != GetGPUHeight() || m_TexData->m_ImageCount != 6)
    {
        // Six faces of the image size are sent: never from fewer.
        ErrorStringWithInstanceID("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6", GetInstanceID());
        return;
    }
    UnshareTextureData(m_TexData);
    // Taken after unsharing, so that the reference counts on the very data object being uploaded.
    // It is given back by ReleaseSharedTextureData on success and by the Release below on failure.
    m_TexData->AddRef();
    const bool crunched = IsCrunched();
    const uint64_t faceSize = m_TexData->m_ImageSize;
    // For crunched data the image size already covers the whole stream with all six faces, so it
    // is not multiplied.
    const uint64_t size = crunched ? faceSize : faceSize * 6;
    const int32_t graphicsFormat = GetGraphicsFormat(m_TexData->m_Format, GetActiveTextureColorSpace() == 1);
    // Flag value 5 is bit 0 plus bit 2, the bit that makes UploadCubeData decompress.
    const bool ok = UploadCubeData(m_TexID, m_TexData->GetData(), size, faceSize, GetGPUWidth(), GetGPUHeight(), m_MipCount,
                                   graphicsFormat, crunched ? 5u : 1u, m_TexData->m_Format, *device);
    // On failure m_Uploaded is left as it was and the CPU data is kept.
    if (!ok)
    {
        m_TexData->Release();
        ErrorStringWithInstanceID("Decrunching failed.", GetInstanceID());
        return;
    }
    device->ReleaseSharedTextureData(m_TexData);
    RegisterTextureID(m_TexID, this);
    // Clamp on all three axes, written over whatever was set before; it has to precede
    // ApplySettings to reach the device.
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
    ApplySettings();
    m_Uploaded = true;
    device->SetTextureName(m_TexID, GetName());
    // Comes last, since the steps above still need the CPU data.
    if (!m_IsReadable)
        DropTextureData();
}

void Cubemap::RebuildMipMaps()
{
    if (!HasMipMap())
        return;
    if (m_TexData == nullptr || !m_TexData->HasData())
        return;
    if (IsCompressedTextureFormat(m_TexData->m_Format))
    {
        ErrorStringWithInstanceID("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData->m_ImageCount != 6)
    {
        ErrorStringWithInstanceID("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // The mips are written in place, so the data must not be shared with another holder at this
    // point.
    UnshareTextureData(m_TexData);
    // Each face is an image with its own chain and is filtered alone, so no texel of a
    // neighbouring face enters its mips.
    for (int32_t face = 0; face < 6; ++face)
        CreateMipMaps(m_TexData->GetImage(face), m_Width, m_Width, 1, m_TexData->m_Format, m_TexData->m_MipCount);
}

void RegisterCubemapType()
{
    RegisterTypeWithModule(Cubemap::s_TypeRecord, "Core", ProduceHelper<Cubemap>);
}
