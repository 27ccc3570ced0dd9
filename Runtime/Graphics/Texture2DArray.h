#pragma once

// A stack of 2D slices of one size sampled by slice index: one packed CPU
// block (each slice with its whole mip chain) uploaded in one device call.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TexturePixelBlock.h"
#include "Runtime/Graphics/TextureFormat.h"

class Texture2DArray : public Texture
{
    DECLARE_RUNTIME_TYPE(Texture2DArray, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Texture2DArray(MemLabelId label);
    ~Texture2DArray() override;

    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mips);
    void Apply(bool updateMips);
    void RebuildMipMaps();
    void UploadToGPU();
    void DeleteGPUTexture();

    void ApplySettings() override;
    bool CanReloadData() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetSliceCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return 5; }
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference* image, int32_t blitMode, bool matchMip, int32_t imageIndex) const override;
    bool FinishStreamedUpload() override;
    void FillAsyncUploadDescription(void* description) override;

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
    uint64_t GetSliceSize() const { return m_SliceSize; }
    uint8_t* GetPixelData() { return m_Pixels.data; }
    const uint8_t* GetPixelData() const { return m_Pixels.data; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    uint8_t* PrepareReadBuffer(int32_t byteCount, bool streamable, uint64_t storedDataSize);
    // The element size and the bytes the stored sizes describe; false when they describe no texture.
    bool ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    TexturePixelBlock m_Pixels;
    uint64_t m_DataSize = 0;
    uint64_t m_SliceSize = 0;
    bool m_IsReadable = true;
};

template<class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Width, "m_Width", kFieldMetaRecordedSize);
    transfer.Transfer(m_Height, "m_Height", kFieldMetaRecordedSize);
    transfer.Transfer(m_Depth, "m_Depth", kFieldMetaRecordedSize);
    int32_t format = m_Format;
    transfer.Transfer(format, "m_Format");
    m_Format = format;
    transfer.Transfer(m_MipCount, "m_MipCount", kFieldMetaRecordedSize);
    uint32_t dataSize = (uint32_t)m_DataSize;
    transfer.Transfer(dataSize, "m_DataSize", kFieldMetaRecordedSize);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    m_ColorSpace = m_ColorSpace > 0 ? 1 : 0;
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

void RegisterTexture2DArrayType();
