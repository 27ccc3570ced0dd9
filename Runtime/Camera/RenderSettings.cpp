/*
 * Turns a scene's stored lighting values into what shaders, lights and the reflection-probe
 * manager read. Loading runs Transfer, which also converts older stored forms, and AwakeAfterLoad
 * then calls ApplyAllSettings if this object holds the manager slot; a change of active scene
 * calls it again for whichever object is in the slot by then. From there the ambient probe, fog,
 * halo texture, lights, default reflection and indirect specular colour are each rebuilt from the
 * member fields. Colours are kept in gamma space and converted on the way out, so the fields
 * themselves do not change with the project's colour space. A direct write to a public field shows
 * up only after the matching Apply or Update method has run.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeConversions.h"

RUNTIME_TYPE_RECORD(RenderSettings, &LevelGameManager::s_TypeRecord, "RenderSettings", "", 104, kRuntimeTypeConcrete,
                    kRuntimeTypeSealed);

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

namespace
{
    bool IsLinearColorSpace() { return GetActiveColorSpace() == 1; }

    // Alpha passes through unconverted, since only the three colour channels are gamma encoded.
    ColorRGBAf GammaToLinearRGB(const ColorRGBAf& c)
    {
        return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
    }
    // The colour as the shaders see it: linear channels in a linear project.
    Vector4f ShaderColor(const ColorRGBAf& c)
    {
        const ColorRGBAf converted = IsLinearColorSpace() ? GammaToLinearRGB(c) : c;
        return Vector4f(converted.r, converted.g, converted.b, converted.a);
    }

    // A built-in texture resource's device id; 0 while the resource file
    // does not hold it (asked quietly: the settings fall back on nothing).
    // The id of one of the textures the engine makes at graphics start; 0
    // before they are made.
    int32_t GeneratedTextureID(const Texture* texture)
    {
        // Id 0 stands for no texture, so callers can pass a texture that has not been made yet.
        return texture != nullptr ? (int32_t)texture->GetTextureID().m_ID : 0;
    }

    void SetGlobalTexture(GlobalShaderState& state, const char* name, int32_t textureId, int32_t dimension = kTexDim2D)
    {
        SheetTextureSource source;
        source.textureId = textureId;
        source.samplingTextureId = textureId;
        source.dimension = dimension;
        state.properties.SetTexture(ShaderTexturePropertyName(GetPropertyNameId(name)), &source);
    }

    // Built-in keyword bits of the fog modes 1 to 3.
    const int32_t kFogKeywords[3] = {17, 18, 19};

    // Both scene records are ignored: the slot is asked again, and nothing happens while it holds
    // no render settings.
    void OnActiveSceneChanged(SceneRecord*, SceneRecord*)
    {
        if (RenderSettings* settings = GetRenderSettingsOrNull())
            settings->ApplyAllSettings();
    }
}

// The ambient probe is zeroed here because Reset does not assign it. The spot cookie that Reset
// has just looked up is cleared again, which leaves the lookup to ApplyAllSettings.
RenderSettings::RenderSettings(MemLabelId label) : LevelGameManager(label)
{
    m_AmbientProbe.SetZero();
    Reset();
    m_SpotCookie = PPtr<Texture2D>();
}

// Restores the fields only; nothing reaches the shader state until an Apply method runs. The
// ambient probe, skybox material, custom and generated reflections and the sun are not assigned
// here and keep their values.
void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = 0;
    m_UseRadianceAmbientProbe = false;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_SpotCookie = PPtr<Texture2D>(GetBuiltinResourceInstanceID(Texture2D::GetTypeStatic(), "Soft.psd"));
    m_HaloTexture = PPtr<Texture2D>();
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);

    // The nearest power of two (ties go up), within the cubemap sizes.
    const int32_t value = m_DefaultReflectionResolution;
    // 0 and negative sizes keep this 16. For 90 the loop stops at p = 128, and 90 - 64 = 26 is
    // less than 128 - 90 = 38, so the result is 64. For 96 both distances are 32, the strict
    // comparison fails and the result is 128.
    int32_t rounded = 16;
    if (value > 1)
    {
        int64_t p = 1;
        while (p < value)
            p <<= 1;
        rounded = (int32_t)((value - p / 2) < (p - value) ? p / 2 : p);
    }
    else if (value == 1)
        rounded = 1;
    m_DefaultReflectionResolution = std::clamp(rounded, 16, 2048);

    // Keeps the linear range at least 0.01 long, so that ApplyFog has a usable length to divide
    // by. A start of 50 with an end of 20 becomes an end of 50.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    // The result lies in 1 to 5: 0 and below become 1, 6 and above become 5.
    if (m_ReflectionBounces <= 0)
        m_ReflectionBounces = 1;
    else if (m_ReflectionBounces >= 6)
        m_ReflectionBounces = 5;
}

bool RenderSettings::IsActiveManager() const
{
    return GetManagerFromSlotOrNull(kRenderSettingsSlot) == this;
}

void RenderSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Other modes leave the shared state as it was, and so does an object that is loaded but not
    // in the slot.
    if (mode == 0 && IsActiveManager())
        ApplyAllSettings();
}

bool RenderSettings::HasSkyboxMaterial() const
{
    // The id test comes first, so an unset reference is never resolved. A set reference whose
    // material cannot be resolved counts as no skybox, which moves ambient mode 0 on to the flat
    // sky colour.
    return m_SkyboxMaterial.GetInstanceID() != 0 && PPtrResolve(m_SkyboxMaterial.GetInstanceID()) != nullptr;
}

// Each step below fetches the manager or device it needs and skips its part when that is absent,
// so this can run early in start-up and again later.
void RenderSettings::ApplyAllSettings()
{
    if (!IsActiveManager())
        return;
    if (GlobalShaderState* state = GlobalShaderState::Get())
    {
        // White leaves a product unchanged, so a shader that multiplies by these textures gets a
        // neutral factor while no light has set its own.
        const int32_t white = GeneratedTextureID(GetWhiteTexture());
        SetGlobalTexture(*state, "_LightTextureB0", GeneratedTextureID(GetAttenuationTexture()));
        SetGlobalTexture(*state, "_LightTexture0", white);
        SetGlobalTexture(*state, "_ShadowMapTexture", white);
        state->properties.SetFloat(GetPropertyNameId("_LightAsQuad"), 0, 0.0f);
        state->properties.SetVector(GetPropertyNameId("_LightPos"), Vector4f(0.0f, 0.0f, 0.0f, 1.0f), 0);
        state->properties.SetVector(GetPropertyNameId("_LightDir"), Vector4f(0.0f, 0.0f, 1.0f, 0.0f), 0);
        state->properties.SetVector(GetPropertyNameId("_LightColor"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
        state->properties.SetVector(GetPropertyNameId("vezoz_Lightmap_HDR"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
        state->properties.SetVector(GetPropertyNameId("vezoz_DynamicLightmap_HDR"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    }
    // Covers the empty reference left by the constructor as well as a stored cookie that no longer
    // resolves. It stands outside the shader state test, so the cookie is found even without that
    // state.
    if (m_SpotCookie.Resolve() == nullptr)
        m_SpotCookie = PPtr<Texture2D>(GetBuiltinResourceInstanceID(Texture2D::GetTypeStatic(), "Soft.psd"));
    UpdateAmbientProbe();
    ApplyFog();
    ApplyHaloTexture();
    RefreshLightHalosAndFlares(0);
    ApplyDefaultReflection();
    UpdateIndirectSpecularColor();
}

void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    ApplyFog();
}

// With fog off, mode is 0 and the neutral values below are sent instead of the fields, so turning
// fog off overwrites what an earlier call left in the device.
void RenderSettings::ApplyFog()
{
    const int32_t mode = m_Fog ? m_FogMode : 0;
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    Vector4f params(0.0f, 0.0f, 0.0f, 0.0f);
    if (mode != 0)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        // Only mode 1 uses the range. The last two parameters describe a line that is 1 at the
        // start distance and 0 at the end: for start 100 and end 300, inv is 0.005, giving -0.005
        // and 1.5, so distance 100 yields 1 and distance 300 yields 0. A range of nearly zero
        // length gives inv 0 rather than a division by zero.
        const float d = mode == 1 ? end - start : 0.0f;
        const float inv = std::fabs(d) > 0.0001f ? 1.0f / d : 0.0f;
        params = Vector4f(density * 1.2011224f, density * 1.442695f, mode == 1 ? -inv : 0.0f,
                          mode == 1 ? end * inv : 0.0f);
    }
    if (IsGfxDeviceCreated())
    {
        GfxDevice& device = GetGfxDevice();
        SetBuiltinVector(device, "vezoz_FogStart", Vector4f(start, start, start, start));
        SetBuiltinVector(device, "vezoz_FogEnd", Vector4f(end, end, end, end));
        SetBuiltinVector(device, "vezoz_FogDensity", Vector4f(density, density, density, density));
        SetBuiltinVector(device, "vezoz_FogParams", params);
        SetBuiltinVector(device, "vezoz_FogColor", ShaderColor(m_FogColor));
    }
    if (GlobalShaderState* state = GlobalShaderState::Get())
    {
        // All three are switched off first so that at most one fog keyword stays on after a mode
        // change. A mode outside 1 to 3 leaves them all off.
        for (int32_t keyword : kFogKeywords)
            state->keywords.Disable(keyword);
        if (mode >= 1 && mode <= 3)
            state->keywords.Enable(kFogKeywords[mode - 1]);
    }
}

void RenderSettings::ApplyHaloTexture()
{
    GlobalShaderState* state = GlobalShaderState::Get();
    if (state == nullptr)
        return;
    // An unset or unresolvable halo texture falls back on the generated one.
    Texture2D* halo = m_HaloTexture.Resolve();
    SetGlobalTexture(*state, "_HaloFalloff",
                     halo != nullptr ? (int32_t)halo->GetTextureID().m_ID : GeneratedTextureID(GetHaloTexture()));
}

// The mode is tested by exclusion, so a value other than 1 or 2 refreshes both.
void RenderSettings::RefreshLightHalosAndFlares(int mode)
{
    LightManager* manager = GetLightManager();
    if (manager == nullptr)
        return;
    manager->ForEachLight([mode](Light& light) {
        if (mode != 2)
            light.UpdateHalo();
        if (mode != 1)
            light.UpdateFlare();
    });
}

// Rebuilds the probe used for rendering from the stored probe or the ambient colours, leaving the
// stored one untouched so that repeated calls do not accumulate. The colours are made linear
// whatever the project's colour space.
void RenderSettings::UpdateAmbientProbe()
{
    SphericalHarmonicsL2& probe = m_RenderingAmbientProbe;
    const bool skybox = HasSkyboxMaterial();
    // The only branch that applies the ambient intensity. It is kept in gamma space, hence the
    // conversion before it scales the stored probe.
    if (m_AmbientMode == 0 && skybox)
    {
        probe.SetZero();
        probe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    // The stored probe is taken as it is, without the intensity.
    if (m_AmbientMode == 4)
    {
        probe = m_AmbientProbe;
        return;
    }
    const ColorRGBAf sky = GammaToLinearRGB(m_AmbientSkyColor);
    const ColorRGBAf equator = GammaToLinearRGB(m_AmbientEquatorColor);
    const ColorRGBAf ground = GammaToLinearRGB(m_AmbientGroundColor);
    probe.SetZero();
    // Mode 0 arrives here only when there is no skybox material, and then behaves like the flat
    // mode 3.
    if (m_AmbientMode == 3 || m_AmbientMode == 0)
    {
        probe.AddAmbient(Vector3f(sky.r, sky.g, sky.b));
        return;
    }
    if (m_UseRadianceAmbientProbe)
    {
        probe.AddAmbient(Vector3f(equator.r, equator.g, equator.b));
        // The equator colour is the base, and sky and ground enter as differences from it along +Y
        // and -Y. Three equal colours give zero differences, leaving a flat ambient; a ground
        // darker than the equator gives negative values that take light away from below.
        const float up[4] = {sky.r - equator.r, sky.g - equator.g, sky.b - equator.b, sky.a - equator.a};
        const float down[4] = {ground.r - equator.r, ground.g - equator.g, ground.b - equator.b, ground.a - equator.a};
        probe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), up);
        probe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), down);
        return;
    }
    // A small cube of 2x2 8-bit texels per face: +X, -X, +Y, -Y, +Z, -Z.
    const ColorRGBAf* faces[6] = {&equator, &equator, &sky, &ground, &equator, &equator};
    // Each of the 24 texels covers the same solid angle, 4 pi / 24.
    const float solidAngle = 4.0f * 3.14159265f / 24.0f;
    for (int face = 0; face < 6; ++face)
    {
        Vector3f color;
        for (int c = 0; c < 3; ++c)
        {
            // Mimics storage in an 8-bit texel: values above 1 are cut to 1, and 0.5 becomes 128 /
            // 255, about 0.502.
            const float v = std::clamp((&faces[face]->r)[c], 0.0f, 1.0f);
            color[c] = std::round(v * 255.0f) / 255.0f;
        }
        // Faces come in pairs per axis, the odd one negative: face 3 gives axis 1 and sign -1, the
        // -Y face holding the ground colour.
        const int axis = face / 2;
        const float sign = (face & 1) ? -1.0f : 1.0f;
        for (int t = 0; t < 4; ++t)
        {
            // Texel centres of a 2x2 face spanning -1 to 1. Before normalising, a direction has
            // one component of size 1 and two of size 0.5, so its length is the square root of
            // 1.5.
            const float u = (t & 1) ? 0.5f : -0.5f;
            const float v = (t & 2) ? 0.5f : -0.5f;
            Vector3f direction;
            direction[axis] = sign;
            direction[(axis + 1) % 3] = u;
            direction[(axis + 2) % 3] = v;
            const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
            direction = Vector3f(direction.x / length, direction.y / length, direction.z / length);
            probe.AddRadianceSample(direction, color, solidAngle);
        }
    }
}

void RenderSettings::UpdateIndirectSpecularColor()
{
    // Without a skybox there is nothing to reflect, so the colour is black, with alpha 1 instead
    // of the reflection intensity.
    if (!HasSkyboxMaterial())
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    float rgb[3];
    for (int c = 0; c < 3; ++c)
    {
        // Takes the first coefficient of each channel, the constant term; the channels lie one
        // after another, kCoeffCount apart. It reads the stored probe, not the rendering one, so
        // the ambient mode and ambient intensity have no effect here.
        rgb[c] = m_AmbientProbe.sh[c * SphericalHarmonicsL2::kCoeffCount] * m_ReflectionIntensity;
        // A gamma project gets the value already encoded, which is why SetupAmbientShaderGlobals
        // passes this colour on without converting it.
        if (GetActiveColorSpace() == 0)
            rgb[c] = LinearToGammaSpace(rgb[c]);
    }
    m_IndirectSpecularColor = ColorRGBAf(rgb[0], rgb[1], rgb[2], m_ReflectionIntensity);
}

// The sky colour at half strength, alpha included, halved after the colour space conversion: in a
// gamma project a red of 0.212 gives 0.106.
ColorRGBAf RenderSettings::GetLegacyAmbientColor() const
{
    const ColorRGBAf c = IsLinearColorSpace() ? GammaToLinearRGB(m_AmbientSkyColor) : m_AmbientSkyColor;
    return ColorRGBAf(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f);
}

void RenderSettings::SetupAmbientShaderGlobals(GfxDevice& device)
{
    const ColorRGBAf legacy = GetLegacyAmbientColor();
    SetBuiltinVector(device, "glstate_lightmodel_ambient", Vector4f(legacy.r, legacy.g, legacy.b, legacy.a));
    SetBuiltinVector(device, "vezoz_AmbientSky", ShaderColor(m_AmbientSkyColor));
    SetBuiltinVector(device, "vezoz_AmbientEquator", ShaderColor(m_AmbientEquatorColor));
    SetBuiltinVector(device, "vezoz_AmbientGround", ShaderColor(m_AmbientGroundColor));
    const ColorRGBAf& s = m_IndirectSpecularColor;
    SetBuiltinVector(device, "vezoz_IndirectSpecColor", Vector4f(s.r, s.g, s.b, s.a));
    SetBuiltinVector(device, "vezoz_ShadowColor", ShaderColor(m_SubtractiveShadowColor));
}

Light* RenderSettings::GetSun(uint64_t sceneMask) const
{
    // An explicit sun is returned whatever the scene mask says; the mask only narrows the fallback
    // search.
    if (Light* sun = m_Sun.Resolve())
        return sun;
    return FindMainDirectionalLight(true, sceneMask);
}

void RenderSettings::ApplyDefaultReflection()
{
    // Checked here as well because this method is public and can be called without going through
    // ApplyAllSettings.
    if (!IsActiveManager())
        return;
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return;
    // Mode 0 selects the generated skybox cubemap, any other value the custom one. Only the
    // instance id is handed over; the cubemap is not resolved here.
    const PPtr<Cubemap>& cubemap = m_DefaultReflectionMode != 0 ? m_CustomReflection : m_GeneratedSkyboxReflection;
    probes->SetDefaultReflection(cubemap.GetInstanceID(), m_ReflectionIntensity);
}

Texture* RenderSettings::GetDefaultSpotCookie() const
{
    return m_SpotCookie.Resolve();
}

// The order of the transfers and alignments is the stored layout, so moving one changes the
// format. The rendering probe is not stored, as UpdateAmbientProbe can rebuild it from the other
// fields.
template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(9);
    TRANSFER(m_Fog);
    transfer.Align();
    TRANSFER(m_FogColor);
    TRANSFER(m_FogMode);
    TRANSFER(m_FogDensity);
    TRANSFER(m_LinearFogStart);
    TRANSFER(m_LinearFogEnd);
    TRANSFER(m_AmbientSkyColor);
    TRANSFER(m_AmbientEquatorColor);
    TRANSFER(m_AmbientGroundColor);
    TRANSFER(m_AmbientIntensity);
    TRANSFER(m_AmbientMode);
    transfer.Align();
    TRANSFER(m_SubtractiveShadowColor);
    TRANSFER(m_SkyboxMaterial);
    TRANSFER(m_HaloStrength);
    TRANSFER(m_FlareStrength);
    TRANSFER(m_FlareFadeSpeed);
    TRANSFER(m_HaloTexture);
    TRANSFER(m_SpotCookie);
    TRANSFER(m_DefaultReflectionMode);
    TRANSFER(m_DefaultReflectionResolution);
    TRANSFER(m_ReflectionBounces);
    TRANSFER(m_ReflectionIntensity);
    TRANSFER(m_CustomReflection);
    TRANSFER(m_AmbientProbe);
    TRANSFER(m_GeneratedSkyboxReflection);
    TRANSFER(m_Sun);
    TRANSFER(m_IndirectSpecularColor);
    TRANSFER(m_UseRadianceAmbientProbe);

    // Writing, and reading data of the current version, end here. The steps below build on one
    // another: data of version 1 passes through all of them, data of version 8 only through the
    // last.
    if (!transfer.IsReading() || transfer.IsCurrentVersion())
        return;
    // Older stored forms, oldest change first.
    if (transfer.IsVersionAtMost(1))
    {
        // The oldest form has a single ambient colour. It fills all three fields, and mode 3
        // selects flat lighting; starting from the current sky colour gives the transfer a defined
        // value to overwrite.
        ColorRGBAf ambient = m_AmbientSkyColor;
        transfer.Transfer(ambient, "m_AmbientLight");
        m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
        m_AmbientMode = 3;
    }
    // Flat lighting reads only the sky colour, so the colour these versions kept in the equator
    // field is moved there.
    if (transfer.IsVersionAtMost(4) && m_AmbientMode == 3)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    // Intensities of these versions are linear, while the current fields hold gamma values. A
    // stored 0.5 becomes about 0.735, which UpdateAmbientProbe turns back into 0.5.
    if (transfer.IsVersionAtMost(5))
    {
        if (m_AmbientMode != 1 && IsLinearColorSpace())
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
    // Outside the skybox case the intensity is no longer applied when the probe is built, so it is
    // multiplied into the colours here. This must follow the step above, because it uses the
    // intensity after that conversion.
    if (transfer.IsVersionAtMost(6))
    {
        for (ColorRGBAf* c : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
            *c = ColorRGBAf(c->r * m_AmbientIntensity, c->g * m_AmbientIntensity, c->b * m_AmbientIntensity,
                            c->a * m_AmbientIntensity);
    }
    if (transfer.IsVersionAtMost(7))
        transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
    // Keeps older scenes on the small-cube projection in UpdateAmbientProbe.
    if (transfer.IsVersionAtMost(8))
        m_UseRadianceAmbientProbe = false;
}

// Density 0.01 at distance 100 gives x = 1 and an amount of about 0.632; a density or distance of
// 0 gives 0.
std::pair<float, float> CalculateFogAmountExp2(float density, float distance)
{
    const float x = density * distance;
    return {1.0f - std::exp(-(x * x)), 1.0f};
}

// The type test guards the cast: an object of another type in the slot also yields null.
RenderSettings* GetRenderSettingsOrNull()
{
    Object* manager = GetManagerFromSlotOrNull(kRenderSettingsSlot);
    return manager != nullptr && manager->Is<RenderSettings>() ? static_cast<RenderSettings*>(manager) : nullptr;
}

// Requires a loaded settings object, as the pointer is dereferenced unchecked; callers that may
// run earlier use GetRenderSettingsOrNull.
RenderSettings& GetRenderSettings()
{
    return *GetRenderSettingsOrNull();
}

// The scene hook is registered last, so the light manager and reflection probes that
// ApplyAllSettings reaches are set up before it can fire.
void InitializeRenderSettingsModule()
{
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterFieldRename("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    InitializeLightManager();
    InstallLightColorsModule();
    ReflectionProbes::Create();
    // The proxy-volume and custom render texture managers join here when
    // they exist.
    GetGlobalCallbacks().Get<kGlobalCallbackActiveSceneChanged>().Register(&OnActiveSceneChanged);
}

// The hook goes first, so a scene change cannot start ApplyAllSettings while the managers are
// being taken down; the rest follows in reverse order of creation.
void CleanupRenderSettingsModule()
{
    GetGlobalCallbacks().Get<kGlobalCallbackActiveSceneChanged>().Unregister(&OnActiveSceneChanged);
    ReflectionProbes::Destroy();
    CleanupCubemapFilterMaterials();
    RemoveLightColorsModule();
    CleanupLightManager();
}

void RegisterRenderSettingsType()
{
    // Ties the start and cleanup functions above to the type's module, so they need no separate
    // call from here.
    RegisterTypeWithModule(RenderSettings::s_TypeRecord, "Core", ProduceHelper<RenderSettings>,
                           &InitializeRenderSettingsModule, nullptr, &CleanupRenderSettingsModule);
}
