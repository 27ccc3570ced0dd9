#pragma once

// A render texture whose contents a material computes: initialised once
// (cleared to a colour, copied from a texture or drawn with a material),
// then updated by drawing its material into it, over the whole texture or
// over update zones, on request or periodically. The per-frame work and the
// draws belong to CustomRenderTextureManager; this class holds the
// per-texture part: the per-frame step, the zone batches, the second buffer
// of double buffering, material change detection and the dependency sets.

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Material;

struct CustomRenderTextureUpdateZone
{
    Vector3f center{0.5f, 0.5f, 0.5f};
    Vector3f size{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;
    // -1: the texture's shader pass.
    int32_t passIndex = -1;
    bool needSwap = false;
};

// One draw of up to 16 zones with one pass.
struct CustomRenderTextureZoneBatch
{
    int32_t pass;
    int32_t zoneCount;
    bool needSwap;
};

class CustomRenderTexture : public RenderTexture
{
    DECLARE_RUNTIME_TYPE(CustomRenderTexture, RenderTexture)
public:
    static const int32_t kMaxZonesPerBatch = 16;

    explicit CustomRenderTexture(MemLabelId label);
    ~CustomRenderTexture() override;
    void CleanupBeforeDestroy() override;

    // The per-frame step the manager calls for every texture.
    void Tick(float deltaTime);
    // The second buffer when double buffered, else the texture itself.
    RenderTexture* GetDrawTarget();
    void CopySecondBufferBack();
    bool IsInitialisedFromMaterial() const;
    void RequestUpdate(int32_t count);
    void RequestInitialise();
    void RefreshMaterialState();
    // The manager's own values on the materials (the zone data, the self
    // texture) are no change of the user's: it stores the hashes again
    // after its draws, or the next tick would update once more.
    void RememberMaterialHashes();
    // Every custom render texture this one reads, directly or through others.
    std::set<InstanceID> CollectDependencies() const;

    // Settings.
    void SetMaterial(Material* material);
    Material* GetMaterial() const;
    void SetShaderPass(int32_t pass) { m_ShaderPass = pass; }
    int32_t GetShaderPass() const { return m_ShaderPass; }
    void SetInitializationSource(int32_t source) { m_InitializationSource = source; }
    void SetInitializationMaterial(Material* material);
    Material* GetInitializationMaterial() const;
    void SetInitializationTexture(Texture* texture);
    Texture* GetInitializationTexture() const;
    void SetInitializationColor(const ColorRGBAf& color) { m_InitializationColor = color; }
    const ColorRGBAf& GetInitializationColor() const { return m_InitializationColor; }
    void SetInitializationMode(int32_t mode) { m_InitializationMode = mode; }
    int32_t GetInitializationMode() const { return m_InitializationMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdatePeriod(float seconds) { m_UpdatePeriod = seconds; }
    float GetUpdatePeriod() const { return m_UpdatePeriod; }
    float GetTimeSinceUpdate() const { return m_TimeSinceUpdate; }
    void ResetTimeSinceUpdate() { m_TimeSinceUpdate = 0.0f; }
    void SetUpdateZoneSpace(int32_t space);
    int32_t GetUpdateZoneSpace() const { return m_UpdateZoneSpace; }
    void SetUpdateZones(const std::vector<CustomRenderTextureUpdateZone>& zones);
    const std::vector<CustomRenderTextureUpdateZone>& GetUpdateZones() const { return m_UpdateZones; }
    void SetWrapUpdateZones(bool wrap);
    void SetDoubleBuffered(bool on) { m_DoubleBuffered = on; }
    bool IsDoubleBuffered() const { return m_DoubleBuffered; }
    void SetCubemapFaceMask(uint32_t mask) { m_CubemapFaceMask = mask; }
    uint32_t GetCubemapFaceMask() const { return m_CubemapFaceMask; }

    // What the manager draws.
    RenderTexture* GetSecondBuffer() const;
    const std::vector<Vector4f>& GetZoneCenters() const { return m_ZoneCenters; }
    const std::vector<Vector4f>& GetZoneSizesAndRotations() const { return m_ZoneSizesAndRotations; }
    const std::vector<int32_t>& GetZonePrimitiveIDs() const { return m_ZonePrimitiveIDs; }
    const std::vector<CustomRenderTextureZoneBatch>& GetZoneBatches() const { return m_Batches; }
    const std::set<InstanceID>& GetReadTextures() const { return m_ReadTextures; }
    const std::set<InstanceID>& GetDependents() const { return m_Dependents; }
    uint32_t GetMaterialHash() const { return m_MaterialHash; }
    // Each update pass counts as one change of the image.
    void NoteImageChanged() { ++m_ImageChangeCount; }

private:
    void RebuildZones();
    void AddZone(const Vector4f& center, const Vector4f& sizeAndRotation, int32_t index, int32_t pass, bool needSwap);
    void BringSecondBufferInLine();
    void ReleaseSecondBuffer();
    void ForgetReadTextures();
    void AddReadTexture(Texture* texture);
    void AddReadTexturesOfMaterial(Material* material);

    PPtr<Material> m_Material;
    int32_t m_ShaderPass = 0;
    uint32_t m_MaterialHash = 0;
    int32_t m_InitializationSource = 0;
    PPtr<Material> m_InitializationMaterial;
    uint32_t m_InitializationMaterialHash = 0;
    int32_t m_InitializationMode = 0;
    PPtr<Texture> m_InitializationTexture;
    ColorRGBAf m_InitializationColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_UpdateMode = 0;
    float m_UpdatePeriod = 0.0f;
    float m_TimeSinceUpdate = 0.0f;
    int32_t m_UpdateZoneSpace = 0;
    std::vector<CustomRenderTextureUpdateZone> m_UpdateZones;
    bool m_ZonesDirty = true;
    bool m_WrapUpdateZones = false;
    bool m_DoubleBuffered = false;
    uint32_t m_CubemapFaceMask = 0x3f;
    PPtr<RenderTexture> m_SecondBuffer;
    std::vector<Vector4f> m_ZoneCenters;
    std::vector<Vector4f> m_ZoneSizesAndRotations;
    std::vector<int32_t> m_ZonePrimitiveIDs;
    std::vector<CustomRenderTextureZoneBatch> m_Batches;
    std::set<InstanceID> m_ReadTextures;
    std::set<InstanceID> m_Dependents;
};

void RegisterCustomRenderTextureType();
