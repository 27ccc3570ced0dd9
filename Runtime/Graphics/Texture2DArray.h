/*
 * Declares the slice-stack texture: height and slice count are kept here, while the width, the
 * element size and the array fields' transfer are inherited. The private overrides give the base
 * this class's layout and upload description, and the public getters report the same two members
 * that creation and Transfer fill.
 */
#pragma once

// A stack of 2D slices of one size sampled by slice index: one packed CPU
// block (each slice with its whole mip chain) uploaded in one device call.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LayeredTexture.h"
#include "Runtime/Graphics/TextureFormat.h"

class Texture2DArray : public LayeredTexture
{
    // Texture is named as the parent type, matching the type record in the source file, although
    // the C++ base is LayeredTexture.
    DECLARE_RUNTIME_TYPE(Texture2DArray, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Texture2DArray(MemLabelId label)
        : LayeredTexture(label, "Rebuilding mipmaps of compressed 2DArray textures is not supported") {}

    bool InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mips);

    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetSliceCount() const override { return m_Depth; }
    int32_t GetDimension() const override { return 5; }
    void FillAsyncUploadDescription(void* description) override;

    int32_t GetHeight() const { return m_Height; }
    int32_t GetDepth() const { return m_Depth; }
    uint64_t GetSliceSize() const { return m_ElementSize; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const override;
    bool DescribeUpload(GfxTextureUpload& upload) const override;

    int32_t m_Height = 0;
    int32_t m_Depth = 0;
};

template<class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // The three sizes go ahead of the shared array fields. This order is part of the stored form,
    // so existing data depends on it staying as it is.
    transfer.Transfer(m_Width, "m_Width", kFieldMetaRecordedSize);
    transfer.Transfer(m_Height, "m_Height", kFieldMetaRecordedSize);
    transfer.Transfer(m_Depth, "m_Depth", kFieldMetaRecordedSize);
    TransferArrayFields(transfer);
}

void RegisterTexture2DArrayType();
