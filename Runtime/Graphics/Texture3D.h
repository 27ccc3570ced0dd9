#pragma once

// The volume texture: width x height x depth texels with mip levels that
// shrink in all three directions, one packed CPU block (one spare pixel at
// its end) uploaded in one device call.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TexturePixelBlock.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Image.h"

struct ColorRGBAf;

enum
{
    kMaxVolumeTextureSize = 2048,
};

// Bytes of the first levelCount levels of a volume.
uint64_t CalculateVolumeMipChainSize(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t levelCount);

class Texture3D : public Texture
{
    DECLARE_RUNTIME_TYPE(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Texture3D(MemLabelId label);
    ~Texture3D() override;

    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mips);
    void Apply(bool updateMips);
    void RebuildMipMaps();
    void UploadToGPU();
    void DeleteGPUTexture();
    bool GetPixels(ColorRGBAf* output, int32_t mipLevel) const;

    void ApplySettings() override;
    bool CanReloadData() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetSliceCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return 3; }
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference* image, int32_t blitMode, bool matchMip, int32_t imageIndex) const override;
    void FillAsyncUploadDescription(void* description) override;
    bool FinishStreamedUpload() override;

    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void PostLoadAssetWork() override;
    size_t GetExtraMemorySize() const override { return (size_t)m_DataSize; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetDepth() const { return m_Depth; }
    int32_t GetFormat() const { return m_Format; }
    uint64_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetPixelData() { return m_Pixels.data; }
    const uint8_t* GetPixelData() const { return m_Pixels.data; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The buffer the reader fills: the byte count and one pixel more.
    uint8_t* PrepareReadBuffer(int32_t byteCount, bool streamable, uint64_t storedDataSize);
    // The bytes the stored sizes describe; false when they describe no volume.
    bool ComputeLayoutBytes(uint64_t& bytes) const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    TexturePixelBlock m_Pixels;
    uint64_t m_DataSize = 0;
    bool m_IsReadable = true;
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

    int32_t byteCount = 0;
    if (!transfer.IsReading() && m_Pixels.data != nullptr && m_StreamData.path.empty())
        byteCount = (int32_t)m_DataSize;
    transfer.TransferTypelessDataHeader(byteCount, "image data");
    if (transfer.IsReading())
    {
        uint8_t* buffer = PrepareReadBuffer(byteCount, CanStreamImageData(transfer), dataSize);
        transfer.TransferTypelessData(byteCount, buffer);
    }
    else
        transfer.TransferTypelessData(byteCount, byteCount > 0 ? m_Pixels.data : nullptr);
    transfer.TransferResourceImage("m_StreamData", m_StreamData);
}

void RegisterTexture3DType();
