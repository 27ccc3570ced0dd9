#pragma once

// What the volume and the two array textures share: one packed CPU block of
// every texel, its upload in one device call, its read, its streaming and
// its life around the device. Each class adds its sizes, its checks and its
// part of the upload description. Not a runtime type of its own: the three
// stay direct children of Texture in the type tree and the stored format.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TexturePixelBlock.h"

struct GfxTextureUpload;

class LayeredTexture : public Texture
{
public:
    ~LayeredTexture() override;

    void Apply(bool updateMips);
    void RebuildMipMaps();
    void UploadToGPU();
    void DeleteGPUTexture();

    void ApplySettings() override;
    bool CanReloadData() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    bool IsReadable() const override { return m_IsReadable; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference* image, int32_t blitMode, bool matchMip, int32_t imageIndex) const override;
    bool FinishStreamedUpload() override;

    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void PostLoadAssetWork() override;
    size_t GetExtraMemorySize() const override { return (size_t)m_DataSize; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetFormat() const { return m_Format; }
    uint64_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetPixelData() { return m_Pixels.data; }
    const uint8_t* GetPixelData() const { return m_Pixels.data; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

protected:
    // The error a mip rebuild of compressed texels logs names the class.
    LayeredTexture(MemLabelId label, const char* compressedMipsError);

    // The element size (a slice's or face's mip chain; 0 for a volume) and the
    // bytes the stored sizes describe; false when they describe no texture.
    virtual bool ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const = 0;
    // The dimension, sizes and format of the upload; false when the device
    // cannot take it. The pixels, width and height are filled in by the caller.
    virtual bool DescribeUpload(GfxTextureUpload& upload) const = 0;
    // Bytes the block holds past its texels (a volume keeps one spare pixel).
    virtual uint64_t GetSpareBytes() const { return 0; }
    // The mip chains of the texels held: by default one per slice.
    virtual void BuildMipChains();

    // The array classes' shared parts, over GetDataHeight() and GetSliceCount().
    bool ComputeArrayLayoutBytes(int32_t elementCount, int32_t maxElementCount, uint64_t& elementBytes, uint64_t& bytes) const;
    bool AllocateArrayBlock(int32_t width, int32_t format, bool mips, const char* className);
    bool DescribeArrayUpload(GfxTextureUpload& upload, bool supported) const;
    void FillArrayUploadDescription(void* description, int32_t elementCount);

    uint8_t* PrepareReadBuffer(int32_t byteCount, bool streamable, uint64_t storedDataSize);
    // The block after each class's header fields: its bytes inline, or the
    // resource file range it streams from.
    template<class TransferFunction>
    void TransferPixelBlock(TransferFunction& transfer, uint32_t storedDataSize);
    // The two arrays' fields after their sizes, then the block.
    template<class TransferFunction>
    void TransferArrayFields(TransferFunction& transfer);

    int32_t m_Width = 0;
    int32_t m_Format = 5;
    TexturePixelBlock m_Pixels;
    uint64_t m_DataSize = 0;
    uint64_t m_ElementSize = 0;
    bool m_IsReadable = true;

private:
    const char* m_CompressedMipsError;
};

template<class TransferFunction>
void LayeredTexture::TransferPixelBlock(TransferFunction& transfer, uint32_t storedDataSize)
{
    int32_t byteCount = 0;
    if (!transfer.IsReading() && m_Pixels.data != nullptr && m_StreamData.path.empty())
        byteCount = (int32_t)m_DataSize;
    transfer.TransferTypelessDataHeader(byteCount, "image data");
    if (transfer.IsReading())
    {
        uint8_t* buffer = PrepareReadBuffer(byteCount, CanStreamImageData(transfer), storedDataSize);
        transfer.TransferTypelessData(byteCount, buffer);
    }
    else
        transfer.TransferTypelessData(byteCount, byteCount > 0 ? m_Pixels.data : nullptr);
    transfer.TransferResourceImage("m_StreamData", m_StreamData);
}

template<class TransferFunction>
void LayeredTexture::TransferArrayFields(TransferFunction& transfer)
{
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
    TransferPixelBlock(transfer, dataSize);
}
