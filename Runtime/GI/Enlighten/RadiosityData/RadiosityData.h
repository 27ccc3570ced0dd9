#pragma once
// The precomputed GI data of one system, as read from its GI data files, and
// the runtime buffers made from it on first use. Move-only: exactly one
// holder owns the pointers.
#include <cstdint>

#include "Platform/GIKit/EnlightenRecords.h"
#include "Runtime/Utilities/Hash128.h"

struct ChartIndexMap;

struct RadiosityData
{
    Enlighten::InputWorkspace* m_InputWorkspace = nullptr;             // "iws"
    void* m_VisibilityData = nullptr;                                  // "vis"
    Enlighten::RadSystemCore* m_SystemCore = nullptr;                  // "rsc"
    Enlighten::ClusterAlbedoWorkspaceMaterialData* m_AlbedoMaterialData = nullptr; // "caw"
    Enlighten::RGBXTexture* m_RGBXTexture = nullptr;                   // "rgb"
    ChartIndexMap* m_ChartIndexMap = nullptr;                          // "ecm"
    // Names the system's GI data files.
    Hash128 m_DataHash;
    uint8_t* m_AlbedoTextureData = nullptr;   // 4 bytes per output texel
    uint8_t* m_EmissiveTextureData = nullptr; // 8 bytes per output texel
    Enlighten::DynamicMaterialWorkspace* m_DynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* m_AlbedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* m_EmissiveBuffer = nullptr;

    RadiosityData() = default;
    RadiosityData(const RadiosityData&) = delete;
    RadiosityData& operator=(const RadiosityData&) = delete;
    RadiosityData(RadiosityData&& other) noexcept { *this = static_cast<RadiosityData&&>(other); }
    RadiosityData& operator=(RadiosityData&& other) noexcept;
    // Owners release explicitly; a record that still holds data when it goes
    // releases it, so nothing leaks.
    ~RadiosityData() { Release(); }

    void Clear();
    // Frees everything and leaves every pointer null; a second call frees nothing.
    void Release();
    void ReleaseBuffers();
    // Makes the material workspace, the albedo and emissive buffers and the
    // texture data; false without the core, material data and workspace, or
    // when an allocation fails.
    bool CreateBuffers();

    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissiveTextureData();
    Enlighten::AlbedoBuffer* GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();
    // The output size; false without a system core.
    bool GetTextureSize(int32_t& width, int32_t& height) const;
};
