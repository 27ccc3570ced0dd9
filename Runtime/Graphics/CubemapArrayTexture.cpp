/*
 * Checks and sizes an array of cube maps and hands its packed block to the upload paths, leaving
 * allocation and the layout walk to helpers shared with the other layered textures. What this code
 * adds is the cube count, which InitTexture stores and which the layout and async upload
 * descriptions are then built from.
 */
#include "Runtime/Graphics/CubemapArrayTexture.h"

#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(CubemapArray, &Texture::s_TypeRecord, "CubemapArray", "", 188, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(CubemapArray)

bool CubemapArray::InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format, bool mips)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The count is compared as cubes: six slices each, so the reported
    // maximum is the whole cubes the slices hold.
    const int32_t maxCubes = caps.maxTextureArraySlices / 6;
    // A device with 2048 slices gives 341 cubes, as 341 * 6 = 2046 and the two slices left over
    // hold no whole cube. The accepted count starts at 1.
    const LayeredTextureLimits limits{"TextureCubeArray", "cubemap count", caps.hasCubeArrayTexture, cubemapCount, 1, maxCubes,
                                      maxCubes};
    if (!CheckLayeredTextureCreation(*this, limits, width, height, format))
        return false;
    // Stored only once the checks have passed, and before the allocation, because GetSliceCount
    // and ComputeLayoutBytes work from it.
    m_CubemapCount = cubemapCount;
    return AllocateArrayBlock(width, format, mips, "TextureCubeArray");
}

void CubemapArray::FillAsyncUploadDescription(void* description)
{
    FillArrayUploadDescription(description, m_CubemapCount);
}

bool CubemapArray::ComputeLayoutBytes(uint64_t& elementBytes, uint64_t& bytes) const
{
    // The division is a whole-number one, so the bound passed is 341 cubes.
    return ComputeArrayLayoutBytes(m_CubemapCount, 2048 / 6, elementBytes, bytes);
}

bool CubemapArray::DescribeUpload(GfxTextureUpload& upload) const
{
    return DescribeArrayUpload(upload, GetGraphicsCaps().hasCubeArrayTexture);
}

void RegisterCubemapArrayType()
{
    RegisterTypeWithModule(CubemapArray::s_TypeRecord, "Core", ProduceHelper<CubemapArray>);
}
