#pragma once

// The volume texture: width x height x depth texels with mip levels that
// shrink in all three directions, one packed CPU block (one spare pixel at
// its end) uploaded in one device call.

#include "Runtime/Graphics/LayeredTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Image.h"

struct ColorRGBAf;

enum
{
    kMaxVolumeTextureSize = 2048,
};

// Bytes of the first levelCount levels of a volume.
uint64_t CalculateVolumeMipChainSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t levelCount);

class Texture3D : public LayeredTexture
{
    DECLARE_RUNTIME_TYPE(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Texture3D(MemLabelId label)
        : LayeredTexture(label, "Rebuilding mipmaps of compressed textures is not supported") {}

    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mips);
    bool GetPixels(ColorRGBAf* output, int32_t mipLevel) const;

    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetSliceCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return 3; }
    void FillAsyncUploadDescription(void* description) override;

    int32_t GetHeight() const { return m_Height; }
    int32_t GetDepth() const { return m_Depth; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // A volume has no elements: its element size is 0.
    bool ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const override;
    bool DescribeUpload(GfxTextureUpload& upload) const override;
    // The buffer the reader fills: the byte count and one pixel more.
    uint64_t GetSpareBytes() const override;
    void BuildMipChains() override;

    int32_t m_Height = 0;
    int32_t m_Depth = 0;
};

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Width, "m_Width", kFieldMetaRecordedSize);
    transfer.Transfer(m_Height, "m_Height", kFieldMetaRecordedSize);
    transfer.Transfer(m_Depth, "m_Depth", kFieldMetaRecordedSize);
    int32_t format = m_Format;
    transfer.Transfer(format, "m_Format");
    m_Format = format;
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        bool mipMap = false;
        transfer.Transfer(mipMap, "m_MipMap");
        m_MipCount = mipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
    }
    else
        transfer.Transfer(m_MipCount, "m_MipCount", kFieldMetaRecordedSize);
    transfer.Align();
    uint32_t dataSize = (uint32_t)m_DataSize;
    transfer.Transfer(dataSize, "m_DataSize", kFieldMetaRecordedSize);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    // A volume's texel size follows its stored sizes even when the reader refuses them.
    if (transfer.IsReading())
        m_TexelSize = Vector2f(m_Width > 0 ? 1.0f / (float)m_Width : 1.0f, m_Height > 0 ? 1.0f / (float)m_Height : 1.0f);
    TransferPixelBlock(transfer, dataSize);
}

void RegisterTexture3DType();
