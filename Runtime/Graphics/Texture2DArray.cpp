/*
 * Fills in the parts of the layered texture base that depend on slices: creation is checked
 * against the device's array support and slice limit, then the size is stored and the block
 * allocated. Layout, upload and streaming descriptions are forwarded to shared array helpers,
 * which receive this class's depth or the device's array capability. The layout reads the stored
 * depth, so the members have to be current before any helper runs.
 */
#include "Runtime/Graphics/Texture2DArray.h"

#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Texture2DArray, &Texture::s_TypeRecord, "Texture2DArray", "", 187, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(Texture2DArray)

bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, int32_t format, bool mips)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const LayeredTextureLimits limits{"Texture2DArray", "depth", caps.has2DArrayTexture, depth, 1, caps.maxTextureArraySlices,
                                      caps.maxTextureArraySlices};
    if (!CheckLayeredTextureCreation(*this, limits, width, height, format))
        return false;
    // AllocateArrayBlock is handed only the width, so height and depth must already be in the
    // members here. A refused creation has returned above, before this function changes either
    // one.
    m_Height = height;
    m_Depth = depth;
    return AllocateArrayBlock(width, format, mips, "Texture2DArray");
}

void Texture2DArray::FillAsyncUploadDescription(void* description)
{
    FillArrayUploadDescription(description, 0);
}

bool Texture2DArray::ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const
{
    return ComputeArrayLayoutBytes(m_Depth, 2048, elementBytes, bytes);
}

bool Texture2DArray::DescribeUpload(GfxTextureUpload& upload) const
{
    return DescribeArrayUpload(upload, GetGraphicsCaps().has2DArrayTexture);
}

void RegisterTexture2DArrayType()
{
    RegisterTypeWithModule(Texture2DArray::s_TypeRecord, "Core", ProduceHelper<Texture2DArray>);
}
