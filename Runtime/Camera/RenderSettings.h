#pragma once

// A scene's lighting look: fog, ambient light and probe, skybox material,
// halo and flare strengths, the default spot cookie, the default reflection
// and the sun. A level manager (slot 21); only the instance in the slot ever
// pushes its values into the shared shader state. Main thread only.

#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Camera/SphericalHarmonicsTransfer.h"
#include "Runtime/serialize/SerializeTraits.h"

class Light;
class Texture;
class Texture2D;
class Cubemap;
class GfxDevice;
struct MaterialReferenceType;

class RenderSettings : public LevelGameManager
{
    DECLARE_RUNTIME_TYPE(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit RenderSettings(MemLabelId label);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // Everything into the shared state; nothing unless this is slot 21's.
    void ApplyAllSettings();
    void ApplyFog();
    void ApplyHaloTexture();
    // 0 halos and flares, 1 halos only, 2 flares only.
    void RefreshLightHalosAndFlares(int mode);
    void UpdateAmbientProbe();
    void UpdateIndirectSpecularColor();
    // The per-camera ambient values of the device's built-in block.
    void SetupAmbientShaderGlobals(GfxDevice& device);

    void SetFogEnabled(bool enabled);
    bool GetFogEnabled() const { return m_Fog; }
    bool IsActiveManager() const;

    // The explicit sun, else the main directional light of the scenes in the mask.
    Light* GetSun(uint64_t sceneMask = ~uint64_t(0)) const;
    // Hands the default reflection cubemap and its intensity to the
    // reflection-probe manager (the active scene's settings only).
    void ApplyDefaultReflection();
    Texture* GetDefaultSpotCookie() const;
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    ColorRGBAf GetLegacyAmbientColor() const;
    const SphericalHarmonicsL2& GetRenderingAmbientProbe() const { return m_RenderingAmbientProbe; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    ColorRGBAf m_SubtractiveShadowColor;
    SphericalHarmonicsL2 m_RenderingAmbientProbe;
    bool m_UseRadianceAmbientProbe;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    int32_t m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<MaterialReferenceType> m_SkyboxMaterial;
    float m_ReflectionIntensity;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;

private:
    bool HasSkyboxMaterial() const;
};

// The manager of slot 21 (null while none is loaded).
RenderSettings* GetRenderSettingsOrNull();
RenderSettings& GetRenderSettings();

// (1 - e^-(density * distance)^2, 1).
std::pair<float, float> CalculateFogAmountExp2(float density, float distance);

// The lighting module's start: the light manager and the active-scene hook.
void InitializeRenderSettingsModule();
void CleanupRenderSettingsModule();

void RegisterRenderSettingsType();
