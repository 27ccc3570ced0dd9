/*
 * Manages the lifetime of one system's GI data: the loaded records and five runtime buffers
 * derived from them. The getters build the buffers on demand through CreateBuffers, which needs
 * the input workspace, system core and material data to be in place first. The five are made and
 * dropped as a set, so one non-null buffer implies the others. Ownership moves by emptying the
 * source's pointers, and Release frees what is still held.
 */
#include "Runtime/GI/Enlighten/RadiosityData/RadiosityData.h"

#include <cstring>

#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"

// The kit's names this file uses (declarations, not the whole namespace,
// so that files batched after it see no kit names).
using Enlighten::AlbedoBuffer;
using Enlighten::DynamicMaterialWorkspace;
using Enlighten::EmissiveBuffer;
using Enlighten::kOutputIrradiance;

namespace
{
// Empties the field before its old value is used, so a freed or moved pointer never stays behind
// in the record.
template<class T>
T* Take(T*& p)
{
    T* taken = p;
    p = nullptr;
    return taken;
}

// Takes a member pointer so that one body serves the five getters. The field is read again after
// CreateBuffers because that call fills it. After a failure the field is null again, so the next
// getter call retries the whole build.
template<class T>
T* GetOrCreate(RadiosityData& data, T* RadiosityData::*field)
{
    if (data.*field == nullptr && !data.CreateBuffers())
        return nullptr;
    return data.*field;
}
} // namespace

RadiosityData& RadiosityData::operator=(RadiosityData&& other) noexcept
{
    // Without this test, a self-move would release the very data it is about to take.
    if (this == &other)
        return *this;
    Release();
    m_InputWorkspace = Take(other.m_InputWorkspace);
    m_VisibilityData = Take(other.m_VisibilityData);
    m_SystemCore = Take(other.m_SystemCore);
    m_AlbedoMaterialData = Take(other.m_AlbedoMaterialData);
    m_RGBXTexture = Take(other.m_RGBXTexture);
    m_ChartIndexMap = Take(other.m_ChartIndexMap);
    // The hash is copied, not taken: the source keeps its hash while its pointers become null.
    m_DataHash = other.m_DataHash;
    m_AlbedoTextureData = Take(other.m_AlbedoTextureData);
    m_EmissiveTextureData = Take(other.m_EmissiveTextureData);
    m_DynamicMaterialWorkspace = Take(other.m_DynamicMaterialWorkspace);
    m_AlbedoBuffer = Take(other.m_AlbedoBuffer);
    m_EmissiveBuffer = Take(other.m_EmissiveBuffer);
    return *this;
}

// Forgets the pointers without freeing them, so it suits a record whose data another holder now
// owns; on a record that still owns its data it would leak. Unlike Release, it also resets the
// hash.
void RadiosityData::Clear()
{
    m_InputWorkspace = nullptr;
    m_VisibilityData = nullptr;
    m_SystemCore = nullptr;
    m_AlbedoMaterialData = nullptr;
    m_RGBXTexture = nullptr;
    m_ChartIndexMap = nullptr;
    m_DataHash = Hash128();
    m_AlbedoTextureData = nullptr;
    m_EmissiveTextureData = nullptr;
    m_DynamicMaterialWorkspace = nullptr;
    m_AlbedoBuffer = nullptr;
    m_EmissiveBuffer = nullptr;
}

void RadiosityData::Release()
{
    DestroyInputWorkspace(Take(m_InputWorkspace));
    GEO_ALIGNED_FREE(Take(m_VisibilityData), "visLength 16");
    DestroyRadSystemCore(Take(m_SystemCore));
    DestroyClusterAlbedoWorkspaceMaterialData(Take(m_AlbedoMaterialData));
    Geo::GeoDelete(Take(m_RGBXTexture), "RGBXTexture");
    ChartIndexMap::Destroy(Take(m_ChartIndexMap));
    // The hash survives a release, so the record can still name its files afterwards.
    ReleaseBuffers();
}

void RadiosityData::ReleaseBuffers()
{
    GEO_ALIGNED_FREE(Take(m_DynamicMaterialWorkspace), "dynamicMaterialWorkspaceSize 16");
    GEO_ALIGNED_FREE(Take(m_AlbedoBuffer), "albedoBuffersSize 16");
    GEO_ALIGNED_FREE(Take(m_EmissiveBuffer), "emissiveBuffersSize 16");
    GEO_ALIGNED_FREE(Take(m_AlbedoTextureData), "width * height * sizeA 16");
    GEO_ALIGNED_FREE(Take(m_EmissiveTextureData), "width * height * sizeE 16");
}

// Calling this directly on a record that already has buffers replaces them, which invalidates
// pointers the getters returned earlier. The loaded records are only read from and stay in place
// whether it succeeds or fails.
bool RadiosityData::CreateBuffers()
{
    if (m_SystemCore == nullptr || m_AlbedoMaterialData == nullptr || m_InputWorkspace == nullptr)
        return false;
    GEO_ALIGNED_FREE(Take(m_DynamicMaterialWorkspace), "dynamicMaterialWorkspaceSize 16");
    GEO_ALIGNED_FREE(Take(m_AlbedoBuffer), "albedoBuffersSize 16");
    GEO_ALIGNED_FREE(Take(m_EmissiveBuffer), "emissiveBuffersSize 16");
    // The kit builds the workspace and both buffers inside blocks allocated here, so they are
    // freed as plain aligned blocks under the same tags.
    m_DynamicMaterialWorkspace = CreateDynamicMaterialWorkspace(
        m_AlbedoMaterialData,
        GEO_ALIGNED_MALLOC(CalcDynamicMaterialWorkspaceSize(m_AlbedoMaterialData), 16, "dynamicMaterialWorkspaceSize 16"));
    m_AlbedoBuffer =
        CreateAlbedoBuffer(m_InputWorkspace, GEO_ALIGNED_MALLOC(CalcAlbedoBufferSize(m_InputWorkspace), 16, "albedoBuffersSize 16"));
    m_EmissiveBuffer = CreateEmissiveBuffer(
        m_InputWorkspace, GEO_ALIGNED_MALLOC(CalcEmissiveBufferSize(m_InputWorkspace), 16, "emissiveBuffersSize 16"));

    int32_t width = 0, height = 0;
    Enlighten::GetTextureSize(m_SystemCore, kOutputIrradiance, width, height);
    GEO_ALIGNED_FREE(Take(m_AlbedoTextureData), "width * height * sizeA 16");
    GEO_ALIGNED_FREE(Take(m_EmissiveTextureData), "width * height * sizeE 16");
    // Widened before multiplying, so the product is not computed in 32 bits. A 64 x 32 output has
    // 2048 texels, giving 8192 albedo bytes and 16384 emissive bytes.
    const size_t texels = size_t(width) * size_t(height);
    if (texels == 0)
    {
        // Zero bytes of texture data: a block that stands for "no texels", so
        // that the getters still tell a made buffer from a missing one.
        m_AlbedoTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(16, 16, "width * height * sizeA 16"));
        m_EmissiveTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(16, 16, "width * height * sizeE 16"));
    }
    else
    {
        m_AlbedoTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(texels * 4, 16, "width * height * sizeA 16"));
        m_EmissiveTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(texels * 8, 16, "width * height * sizeE 16"));
        // Zeroed so that a texel reads as black with zero alpha until something is written to it.
        if (m_AlbedoTextureData != nullptr)
            std::memset(m_AlbedoTextureData, 0, texels * 4);
        if (m_EmissiveTextureData != nullptr)
            std::memset(m_EmissiveTextureData, 0, texels * 8);
    }
    if (m_DynamicMaterialWorkspace != nullptr && m_AlbedoBuffer != nullptr && m_EmissiveBuffer != nullptr &&
        m_AlbedoTextureData != nullptr && m_EmissiveTextureData != nullptr)
        return true;
    // All or nothing: a getter never hands out half of a failed set.
    ReleaseBuffers();
    return false;
}

uint8_t* RadiosityData::GetAlbedoTextureData() { return GetOrCreate(*this, &RadiosityData::m_AlbedoTextureData); }
uint8_t* RadiosityData::GetEmissiveTextureData() { return GetOrCreate(*this, &RadiosityData::m_EmissiveTextureData); }
AlbedoBuffer* RadiosityData::GetAlbedoBuffer() { return GetOrCreate(*this, &RadiosityData::m_AlbedoBuffer); }
EmissiveBuffer* RadiosityData::GetEmissiveBuffer() { return GetOrCreate(*this, &RadiosityData::m_EmissiveBuffer); }
DynamicMaterialWorkspace* RadiosityData::GetDynamicMaterialWorkspace()
{
    return GetOrCreate(*this, &RadiosityData::m_DynamicMaterialWorkspace);
}

// Both sizes are set to zero first, so a caller that ignores the result without a core sees 0 x 0
// rather than stale values.
bool RadiosityData::GetTextureSize(int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (m_SystemCore == nullptr)
        return false;
    return Enlighten::GetTextureSize(m_SystemCore, kOutputIrradiance, width, height);
}
