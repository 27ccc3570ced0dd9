#pragma once

// A stack of cube maps of one face size: one packed CPU block (six faces per
// cube, each face with its whole mip chain) uploaded in one device call.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LayeredTexture.h"
#include "Runtime/Graphics/TextureFormat.h"

class CubemapArray : public LayeredTexture
{
    DECLARE_RUNTIME_TYPE(CubemapArray, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CubemapArray(MemLabelId label)
        : LayeredTexture(label, "Rebuilding mipmaps of compressed CubemapArray textures is not supported") {}

    // The height is checked but not kept: faces are width x width.
    bool InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mips);

    int32_t GetDataHeight() const override { return m_Width; }
    int32_t GetSliceCount() const override { return 6 * m_CubemapCount; }
    int32_t GetDimension() const override { return 6; }
    void FillAsyncUploadDescription(void* description) override;

    int32_t GetCubemapCount() const { return m_CubemapCount; }
    uint64_t GetFaceSize() const { return m_ElementSize; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const override;
    bool DescribeUpload(GfxTextureUpload& upload) const override;

    int32_t m_CubemapCount = 0;
};

template<class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Width, "m_Width", kFieldMetaRecordedSize);
    transfer.Transfer(m_CubemapCount, "m_CubemapCount", kFieldMetaRecordedSize);
    TransferArrayFields(transfer);
}

void RegisterCubemapArrayType();
