/*
 * Keeps a light's settings in a reference-counted record that can be shared with other holders,
 * and keeps what depends on them in step. Settings changes first make the record private, so other
 * holders go on reading the old values, then edit it and tell the light manager. Precompute turns
 * the raw settings into the final colour, cone values, area range and shader record; the halo and
 * flare take their colour from that shader record, so they are updated after it. Loading reads the
 * fields with upgrades for old versions, and AwakeAfterLoad then derives the rest. The derived
 * fields are not serialized and must be rebuilt after raw ones change.
 */
#include "Runtime/Camera/Light/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/FlareManager.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeConversions.h"

RUNTIME_TYPE_RECORD(Light, &Behaviour::s_TypeRecord, "Light", "", 108, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(Light)

namespace
{
    bool IsLinearColorSpace() { return GetActiveColorSpace() == 1; }

    // Bit 0 picks the linear-intensity path of ComputeFinalColor. Without graphics settings the
    // answer is 0, the path that applies intensity before the gamma conversion.
    uint32_t CurrentFinalColorFlags()
    {
        const GraphicsSettings* settings = GetGraphicsSettingsOrNull();
        return settings != nullptr && settings->GetLightsUseLinearIntensity() ? 1u : 0u;
    }
}

template<class TransferFunction>
void LightBakingOutput::Transfer(TransferFunction& transfer)
{
    // Version 1 data is converted from its mask and returns early, so the current fields below are
    // not looked for in it.
    transfer.SetVersion(2);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // The old form kept one mask of bake flags.
        isBaked = false;
        probeOcclusionLightIndex = -1;
        occlusionMaskChannel = -1;
        lightmapBakeMode.lightmapBakeType = 4;
        int32_t lightmapBakeMask = 0;
        transfer.Transfer(lightmapBakeMask, "lightmapBakeMask");
        // The tests run from the lowest bit and the first match wins: a mask of 6 (bits 2 and 4)
        // takes the branch for 2. A mask of 1 gives bake type 4, while 1 with bit 17 gives type 1
        // and mixed mode 0. With none of the four bits set the light stays type 4 and not baked.
        if (lightmapBakeMask & 1)
        {
            if (lightmapBakeMask & (1 << 17))
            {
                lightmapBakeMode.lightmapBakeType = 1;
                lightmapBakeMode.mixedLightingMode = 0;
            }
            else
                lightmapBakeMode.lightmapBakeType = 4;
            isBaked = true;
        }
        else if (lightmapBakeMask & 2)
        {
            lightmapBakeMode.lightmapBakeType = 2;
            isBaked = true;
        }
        else if (lightmapBakeMask & 4)
        {
            lightmapBakeMode.lightmapBakeType = 1;
            lightmapBakeMode.mixedLightingMode = 1;
            isBaked = true;
        }
        else if (lightmapBakeMask & 8)
        {
            lightmapBakeMode.lightmapBakeType = 1;
            lightmapBakeMode.mixedLightingMode = 2;
            isBaked = true;
        }
        return;
    }
    TRANSFER(probeOcclusionLightIndex);
    TRANSFER(occlusionMaskChannel);
    TRANSFER(lightmapBakeMode);
    TRANSFER(isBaked);
    // Realigns the stream after the single-byte bool, so that whatever follows starts on an
    // aligned position.
    transfer.Align();
}

// ---------------------------------------------------------------------------
// LightSharedData

LightSharedData::LightSharedData(MemLabelId label) : SharedLightingRecord(label)
{
    // All 32 bits set, so a new light affects every layer until a mask is given.
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
}

LightSharedData::LightSharedData(const LightSharedData& other) : LightSharedData(other, other.GetMemLabel()) {}

// Makes the private copy. The base is built from the label and not from the other record, so base
// state such as the reference count starts fresh. The members are listed by hand: a new field must
// be added here too, or it falls back to its default in the copy.
LightSharedData::LightSharedData(const LightSharedData& other, MemLabelId label)
    : SharedLightingRecord(label),
      m_OwnerID(other.m_OwnerID),
      m_Color(other.m_Color),
      m_CullingMask(other.m_CullingMask),
      m_Type(other.m_Type),
      m_Intensity(other.m_Intensity),
      m_Range(other.m_Range),
      m_AreaSize(other.m_AreaSize),
      m_SpotAngle(other.m_SpotAngle),
      m_CookieSize(other.m_CookieSize),
      m_CotanHalfSpotAngle(other.m_CotanHalfSpotAngle),
      m_InvCosHalfSpotAngle(other.m_InvCosHalfSpotAngle),
      m_RenderMode(other.m_RenderMode),
      m_BakingOutput(other.m_BakingOutput),
      m_Lightmapping(other.m_Lightmapping),
      m_LightShadowCasterMode(other.m_LightShadowCasterMode),
      m_HasCookie(other.m_HasCookie),
      m_DrawHalo(other.m_DrawHalo),
      m_Cookie(other.m_Cookie),
      m_CookieTextureID(other.m_CookieTextureID),
      m_CookieDimension(other.m_CookieDimension),
      m_CookieWidth(other.m_CookieWidth),
      m_CookieHeight(other.m_CookieHeight),
      m_ColorTemperature(other.m_ColorTemperature),
      m_UseColorTemperature(other.m_UseColorTemperature),
      m_Shadows(other.m_Shadows),
      m_ShaderRecord(other.m_ShaderRecord),
      m_FinalColor(other.m_FinalColor),
      m_AreaLightRange(other.m_AreaLightRange),
      m_CommandBuffers(other.m_CommandBuffers),
      m_LocalToWorld(other.m_LocalToWorld),
      m_WorldToLocal(other.m_WorldToLocal),
      m_BounceIntensity(other.m_BounceIntensity)
{
    // The cull distances are an owned array of 32 floats, one per layer, or null when none are
    // set. The copy needs its own array, because each record frees its pointer in the destructor.
    if (other.m_LayerShadowCullDistances != nullptr)
    {
        m_LayerShadowCullDistances =
            static_cast<float*>(AllocateWithLabel(32 * sizeof(float), GetMemLabel()));
        std::copy(other.m_LayerShadowCullDistances, other.m_LayerShadowCullDistances + 32, m_LayerShadowCullDistances);
    }
    // A fresh reference to the same table.
    m_GIFalloff.table = other.m_GIFalloff.table;
    if (m_GIFalloff.table != nullptr)
        m_GIFalloff.table->Retain();
    AttachGIFalloffTable(m_GIFalloff);
}

LightSharedData::~LightSharedData()
{
    ClearCommandBuffers();
    DestroyGIFalloffRecord(m_GIFalloff);
    // Freed under the record's own label, the same one the copy constructor allocates with.
    if (m_LayerShadowCullDistances != nullptr)
        FreeWithLabel(m_LayerShadowCullDistances, GetMemLabel());
}

void LightSharedData::Reset()
{
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_AreaSize = Vector2f(1.0f, 1.0f);
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    // The derived defaults are written out and must agree with the settings above. A spot angle of
    // 30 has a half angle of 15 degrees, whose cotangent is 3.7320508 and whose inverse cosine is
    // 1.0352762. Change the default angle and both have to change.
    m_CotanHalfSpotAngle = 3.7320508f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_RenderMode = 0;
    m_Lightmapping = 4;
    m_LightShadowCasterMode = 0;
    m_HasCookie = false;
    m_DrawHalo = false;
    m_ColorTemperature = 6570.0f;
    m_UseColorTemperature = false;
    m_Shadows = ShadowSettings();
    if (m_LayerShadowCullDistances != nullptr)
    {
        FreeWithLabel(m_LayerShadowCullDistances, GetMemLabel());
        m_LayerShadowCullDistances = nullptr;
    }
    m_FinalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // What Precompute yields for intensity 1 and area size 1 by 1: sqrt(1 / 0.005 - 1) * 1 * 0.5,
    // or sqrt(199) / 2.
    m_AreaLightRange = 7.0533681f;
    m_BounceIntensity = 1.0f;
    AttachGIFalloffTable(m_GIFalloff);
}

// Forces the raw settings into their legal ranges; derived values are left alone, so Precompute
// has to follow for them to match.
void LightSharedData::Validate()
{
    // The cookie's shape has to fit the light type: a cube map for point lights, anything but a
    // cube map for the others, and a square texture for spots. A misfit is dropped, and only the
    // non-square case logs an error.
    if (Texture* cookie = m_Cookie.Resolve())
    {
        const int32_t dimension = cookie->GetDimension();
        if (m_Type == kLightPoint && dimension != kTexDimCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type != kLightPoint && dimension == kTexDimCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringWithInstanceID("Spotlight cookies must be square (width and height must be equal)", m_OwnerID);
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Type = std::clamp(m_Type, 0, 4);
    if (m_Lightmapping != 1 && m_Lightmapping != 2 && m_Lightmapping != 4)
        m_Lightmapping = 4;
    // Area lights accept a single lightmapping value, so this overrides whatever passed the check
    // above.
    if (m_Type == kLightRectangle || m_Type == kLightDisc)
        m_Lightmapping = 2;
    // Runs before the near plane clamp below, whose lower limit is computed from the range and
    // would turn negative with it.
    for (float* value : {&m_Range, &m_Intensity, &m_AreaSize.x, &m_AreaSize.y, &m_CookieSize, &m_BounceIntensity})
        *value = std::max(*value, 0.0f);
    m_SpotAngle = std::clamp(m_SpotAngle, 1.0f, 179.0f);
    m_Shadows.m_Strength = std::clamp(m_Shadows.m_Strength, 0.0f, 1.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // The lower limit shrinks with short ranges: a range of 10 or more gives 0.1, a range of 5
    // gives 0.05.
    m_Shadows.m_NearPlane = std::clamp(m_Shadows.m_NearPlane, std::min(0.01f * m_Range, 0.1f), 10.0f);
}

// The two paths differ in when intensity is applied. With bit 0 set the colour is made linear
// first and then scaled, so a channel of 0.5 at intensity 2 gives about 0.43; otherwise it is
// scaled first and then converted, which gives 1. Colour temperature counts only on the first
// path. Alpha is scaled but never gamma converted.
void LightSharedData::ComputeFinalColor(uint32_t flags)
{
    const float intensity = m_Intensity;
    if (flags & 1u)
    {
        const ColorRGBAf t =
            m_UseColorTemperature ? ColorTemperatureToRGB(m_ColorTemperature) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        m_FinalColor = ColorRGBAf(GammaToLinearSpace(m_Color.r) * intensity * t.r,
                                  GammaToLinearSpace(m_Color.g) * intensity * t.g,
                                  GammaToLinearSpace(m_Color.b) * intensity * t.b, m_Color.a * intensity * t.a);
    }
    else
        m_FinalColor = ColorRGBAf(GammaToLinearSpace(m_Color.r * intensity), GammaToLinearSpace(m_Color.g * intensity),
                                  GammaToLinearSpace(m_Color.b * intensity), m_Color.a * intensity);
}

void LightSharedData::Precompute()
{
    ComputeFinalColor(CurrentFinalColorFlags());
    // Half the cone angle in radians: 30 degrees gives 15, about 0.2618. Angles that passed
    // Validate lie in 1 to 179, so neither the sine nor the cosine used below is zero.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.14159265358979f;
    m_CotanHalfSpotAngle = std::cos(halfAngle) / std::sin(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);
    // Solves size² / (size² + 4d²)-like falloff for its cutoff: the range grows with the square
    // root of intensity and in proportion to the longer side. Intensity 1 with a 2 by 4 area gives
    // sqrt(199) * 4 * 0.5, about 28.2.
    m_AreaLightRange = std::sqrt(m_Intensity / 0.005f - 1.0f) * std::max(m_AreaSize.x, m_AreaSize.y) * 0.5f;
    // Goes last because it is handed the whole record, whose derived fields must be fresh by then.
    ComputeLightShaderRecord(*this, m_ShaderRecord);
}

// Caches the cookie's texture ID, dimension and size in the record, with zeros when there is no
// cookie. The values are a snapshot, so this has to run again after m_Cookie changes.
void LightSharedData::ResolveCookie()
{
    Texture* cookie = m_Cookie.Resolve();
    m_HasCookie = cookie != nullptr;
    m_CookieTextureID = cookie != nullptr ? (int32_t)cookie->GetTextureID().m_ID : 0;
    m_CookieDimension = cookie != nullptr ? cookie->GetDimension() : 0;
    m_CookieWidth = cookie != nullptr ? cookie->GetDataWidth() : 0;
    m_CookieHeight = cookie != nullptr ? cookie->GetDataHeight() : 0;
}

// Both matrices leave scale out, so scaling the game object does not stretch the cached light
// space.
void LightSharedData::UpdateTransformCache(const Transform& transform)
{
    m_LocalToWorld = transform.GetLocalToWorldMatrixNoScale();
    m_WorldToLocal = transform.GetWorldToLocalMatrixNoScale();
}

// ---------------------------------------------------------------------------
// Light

Light::Light(MemLabelId label) : Behaviour(label), m_SharedData(NewSharedRecord<LightSharedData>(label)) {}

Light::~Light()
{
    if (IsInLightList())
        RemoveFromManager();
    ReleaseSharedData();
}

void Light::UnshareData()
{
    m_SharedData = UnshareRecord(m_SharedData);
}

void Light::CleanupBeforeDestroy()
{
    // A light destroyed without being deactivated first must not stay linked.
    if (IsInLightList())
        RemoveFromManager();
    ReleaseSharedData();
    Super::CleanupBeforeDestroy();
}

// Called from both CleanupBeforeDestroy and the destructor; the null check and the reset to null
// make the second call do nothing.
void Light::ReleaseSharedData()
{
    if (m_SharedData == nullptr)
        return;
    m_SharedData->ClearCommandBuffers();
    ReleaseSharedRecord(m_SharedData);
    m_SharedData = nullptr;
}

// Every setter: a private record, the change, the listeners told, then the
// derived values when the change feeds them.
template<class Change>
void Light::ChangeSettings(Change change, bool recalculate)
{
    UnshareData();
    change(*m_SharedData);
    NotifyChanged();
    if (recalculate)
        RecalculateDerivedData();
}

void Light::SetColor(const ColorRGBAf& color)
{
    ChangeSettings([&](LightSharedData& d) { d.m_Color = color; });
}

void Light::SetIntensity(float intensity)
{
    // Negative intensities become 0. No upper limit applies.
    ChangeSettings([&](LightSharedData& d) { d.m_Intensity = std::max(0.0f, intensity); });
}

void Light::SetType(int32_t type)
{
    ChangeSettings([&](LightSharedData& d) { d.m_Type = type; });
}

void Light::SetRange(float range)
{
    ChangeSettings([&](LightSharedData& d) { d.m_Range = range; });
}

void Light::SetSpotAngle(float angle)
{
    ChangeSettings([&](LightSharedData& d) { d.m_SpotAngle = angle; });
}

void Light::SetCookie(PPtr<Texture> cookie)
{
    // The cookie is resolved inside the change, so listeners already see the new texture data. The
    // recalculation that follows refreshes m_HasCookie but not the cached ID, dimension or size.
    ChangeSettings([&](LightSharedData& d) {
        d.m_Cookie = cookie;
        d.ResolveCookie();
    });
}

void Light::SetShadowNearPlane(float nearPlane)
{
    // No recalculation: the colour, cone and area range of Precompute do not read the shadow
    // settings.
    ChangeSettings([&](LightSharedData& d) { d.m_Shadows.m_NearPlane = nearPlane; }, false);
}

void Light::SetColorTemperature(float kelvin, bool use)
{
    ChangeSettings([&](LightSharedData& d) {
        d.m_ColorTemperature = kelvin;
        d.m_UseColorTemperature = use;
    });
}

// Writes one float picked by member pointer, so a single function serves many animated properties.
// Validation, when asked for, runs over the whole record before the listeners are told: a range
// animated to -3 reaches them as 0.
void Light::SetAnimatedSetting(float LightSharedData::*field, float value, bool validate, bool recalculate)
{
    ChangeSettings(
        [&](LightSharedData& d) {
            d.*field = value;
            if (validate)
                d.Validate();
        },
        recalculate);
}

void Light::SetAnimatedShadowSetting(float ShadowSettings::*field, float value)
{
    ChangeSettings([&](LightSharedData& d) { d.m_Shadows.*field = value; }, false);
}

void Light::SetDrawHalo(bool draw)
{
    // Drawing a halo feeds no derived value, so the full recalculation is skipped and only the
    // halo itself is updated.
    ChangeSettings([&](LightSharedData& d) { d.m_DrawHalo = draw; }, false);
    UpdateHalo();
}

void Light::NotifyChanged()
{
    if (LightManager* manager = GetLightManager())
        manager->NotifyLightChanged(*this);
}

// Precompute has to come before the halo and flare updates, since both read the shader record's
// colour that it rebuilds.
void Light::RecalculateDerivedData()
{
    UnshareData();
    m_SharedData->m_HasCookie = m_SharedData->m_Cookie.Resolve() != nullptr;
    m_SharedData->Precompute();
    UpdateHalo();
    UpdateFlare();
}

// The caller supplies the flags here, whereas Precompute reads them from the graphics settings.
void Light::RecalculateFinalColor(uint32_t flags)
{
    UnshareData();
    m_SharedData->ComputeFinalColor(flags);
}

// Writes straight into the record, so callers unshare it first. Without a game object or transform
// the old matrices stay.
void Light::CacheTransformMatrices()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform != nullptr)
        m_SharedData->UpdateTransformCache(*transform);
}

// The matrices are refreshed before Precompute so that the shader record is built with the new
// ones in place.
void Light::OnTransformChanged()
{
    UnshareData();
    CacheTransformMatrices();
    m_SharedData->Precompute();
}

// Has the manager process changed transforms only when this light is listed and its own transform
// has moved; an unlisted light is left as it is.
void Light::EnsureTransformCurrent()
{
    LightManager* manager = GetLightManager();
    if (manager != nullptr && IsInLightList() && !manager->IsLightTransformUnchanged(*this))
        manager->UpdateChangedTransforms();
}

// The matrices are cached before the light is added, so the manager never receives it with stale
// ones. A light already listed is not added twice, but its halo and flare are still brought up to
// date.
void Light::AddToManager()
{
    UnshareData();
    CacheTransformMatrices();
    LightManager* manager = GetLightManager();
    if (manager != nullptr && !IsInLightList())
        manager->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    if (LightManager* manager = GetLightManager(); manager != nullptr && IsInLightList())
        manager->RemoveLight(*this);
    // Done even when the light was not listed or the manager is gone, so no handle outlives the
    // removal.
    ReleaseHalo();
    ReleaseFlare();
}

bool Light::IsDrawnAsActive()
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy() && GetEnabled();
}

void Light::ReleaseHalo()
{
    if (m_HaloHandle != 0)
        if (HaloManager* halos = GetHaloManager())
            halos->RemoveHalo(m_HaloHandle);
    // 0 means no halo. The handle is cleared even without a halo manager, so a stale one is never
    // used later.
    m_HaloHandle = 0;
}

// Brings the halo in line with the current settings: it is removed when it should not show,
// otherwise created on first need and then overwritten in full.
void Light::UpdateHalo()
{
    HaloManager* halos = GetHaloManager();
    if (!m_SharedData->m_DrawHalo || halos == nullptr || !IsDrawnAsActive())
    {
        ReleaseHalo();
        return;
    }
    const RenderSettings* settings = GetRenderSettingsOrNull();
    const float strength = settings != nullptr ? settings->m_HaloStrength : 0.5f;
    if (m_HaloHandle == 0)
        m_HaloHandle = halos->AddHalo(1);
    // A failed AddHalo leaves the handle at 0, and the next update tries again.
    if (m_HaloHandle == 0)
        return;
    const LightSharedData& data = *m_SharedData;
    const Vector4f& c = data.m_ShaderRecord.color;
    ColorRGBAf color(c.x, c.y, c.z, c.w);
    // In linear colour space the shader colour is linear, while the halo is given a gamma colour.
    // Alpha is not converted.
    if (GetActiveColorSpace() == 1)
        color = ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
    // Strength is gamma converted for the colour but used as it is for the size. At 0.5 with a
    // range of 10 the colour is scaled by about 0.73 and the size is 5; an area light uses its
    // longer side in place of the range.
    const float gammaStrength = LinearToGammaSpace(strength);
    color = ColorRGBAf(color.r * gammaStrength, color.g * gammaStrength, color.b * gammaStrength, color.a * gammaStrength);
    const bool area = data.m_Type == kLightRectangle || data.m_Type == kLightDisc;
    const float size = strength * (area ? std::max(data.m_AreaSize.x, data.m_AreaSize.y) : data.m_Range);
    // The game object is known to exist here, because IsDrawnAsActive has checked it.
    GameObject& go = GetGameObject();
    halos->SetHalo(m_HaloHandle, go.QueryTransform(), ToColorRGBA32(color), 1u << go.GetLayer(), size);
}

// The flare reference belongs to the light and not to the shared record, so nothing is unshared
// and the manager is not notified.
void Light::SetFlare(const FlarePPtr& flare)
{
    m_Flare = flare;
    UpdateFlare();
}

void Light::ReleaseFlare()
{
    if (m_FlareHandle != -1)
        if (FlareManager* flares = GetFlareManager())
            flares->RemoveFlare(m_FlareHandle);
    // For flares -1 means none, unlike the halo handle, where it is 0.
    m_FlareHandle = -1;
}

void Light::UpdateFlare()
{
    FlareManager* flares = GetFlareManager();
    const int32_t flareID = m_Flare.GetInstanceID();
    // A nonzero ID is not enough: the flare it names may no longer resolve, so the reference is
    // looked up as well.
    if (flares == nullptr || flareID == 0 || PPtr<Flare>(flareID).Resolve() == nullptr || !IsDrawnAsActive())
    {
        ReleaseFlare();
        return;
    }
    // Comes before the shader record is read, because OnTransformChanged unshares the data and may
    // put a new record behind m_SharedData.
    EnsureTransformCurrent();
    if (m_FlareHandle == -1)
        m_FlareHandle = flares->AddFlare(1);
    const Vector4f& c = m_SharedData->m_ShaderRecord.color;
    ColorRGBAf color(c.x, c.y, c.z, c.w);
    if (GetActiveColorSpace() == 1)
        color = ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
    const RenderSettings* settings = GetRenderSettingsOrNull();
    GameObject& go = GetGameObject();
    // Strength and fade speed are passed separately and not multiplied into the colour as for the
    // halo. Without render settings they are 1 and 3.
    flares->UpdateFlare(m_FlareHandle, flareID, go.QueryTransform(), m_SharedData->m_Type == kLightDirectional, color,
                        1u << go.GetLayer(), 6, settings != nullptr ? settings->m_FlareStrength : 1.0f,
                        settings != nullptr ? settings->m_FlareFadeSpeed : 3.0f);
}

void Light::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UnshareData();
    // Validate reports cookie errors under this ID, as the record has no pointer back to its
    // light.
    m_SharedData->m_OwnerID = GetInstanceID();
    if ((mode & 1) == 0 && GetEnabled())
    {
        GameObject* gameObject = GetGameObjectPtr();
        // An inactive light is skipped here; AddToManager caches its matrices when it is added.
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            CacheTransformMatrices();
    }
    RecalculateDerivedData();
    // RecalculateDerivedData sets only m_HasCookie, so the remaining cookie data is filled in
    // here, before listeners are told.
    m_SharedData->ResolveCookie();
    NotifyChanged();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareData();
    m_SharedData->Validate();
}

void Light::Reset()
{
    Super::Reset();
    UnshareData();
    m_SharedData->Reset();
}

// Reads and writes share this one list, so the order of the calls is the order of the stored
// fields. Version upgrades apply cumulatively: version 2 data passes through every one of the
// conversions below.
template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // A remap pass that does not write back changes nothing, so the record can stay shared.
        if (transfer.IsWriteBack())
            UnshareData();
    }
    else if (transfer.IsReading())
        UnshareData();

    // Taken only after unsharing, which may replace the record; an earlier reference would write
    // into the shared one.
    LightSharedData& d = *m_SharedData;
    transfer.Transfer(d.m_Type, "m_Type");
    transfer.Transfer(d.m_Color, "m_Color");
    transfer.Transfer(d.m_Intensity, "m_Intensity");
    transfer.Transfer(d.m_Range, "m_Range");
    transfer.Transfer(d.m_SpotAngle, "m_SpotAngle");
    // Up to version 2 the cookie size came from the spot angle, so 30 degrees gives 60. The angle
    // must already have been read.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        d.m_CookieSize = 2.0f * d.m_SpotAngle;
    else
        transfer.Transfer(d.m_CookieSize, "m_CookieSize");
    transfer.Transfer(d.m_Shadows, "m_Shadows");
    transfer.Transfer(d.m_Cookie, "m_Cookie");
    transfer.Transfer(d.m_DrawHalo, "m_DrawHalo");
    transfer.Align();
    transfer.Transfer(d.m_BakingOutput, "m_BakingOutput");
    if (transfer.IsReading() && transfer.IsVersionAtMost(6))
    {
        // Starts from the flag just read with m_BakingOutput and is then overwritten by the older
        // field. The outcome fixes the bake type: 2 when lightmapped, otherwise 4 with mixed mode
        // 2.
        bool actuallyLightmapped = d.m_BakingOutput.isBaked;
        transfer.Transfer(actuallyLightmapped, "m_ActuallyLightmapped");
        d.m_BakingOutput.probeOcclusionLightIndex = -1;
        d.m_BakingOutput.occlusionMaskChannel = -1;
        if (actuallyLightmapped)
        {
            d.m_BakingOutput.lightmapBakeMode.lightmapBakeType = 2;
            d.m_BakingOutput.isBaked = true;
        }
        else
        {
            d.m_BakingOutput.lightmapBakeMode.lightmapBakeType = 4;
            d.m_BakingOutput.lightmapBakeMode.mixedLightingMode = 2;
            d.m_BakingOutput.isBaked = false;
        }
    }
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(d.m_RenderMode, "m_RenderMode");
    transfer.Transfer(d.m_CullingMask, "m_CullingMask");
    transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(d.m_LightShadowCasterMode, "m_LightShadowCasterMode");
    transfer.Transfer(d.m_AreaSize, "m_AreaSize", kFieldMetaFlowStyle);
    transfer.Transfer(d.m_BounceIntensity, "m_BounceIntensity");
    AttachGIFalloffTable(d.m_GIFalloff);
    if (transfer.IsReading() && transfer.IsVersionAtMost(7))
    {
        // The same values as in Reset: the temperature is filled in but not used.
        d.m_ColorTemperature = 6570.0f;
        d.m_UseColorTemperature = false;
    }
    else
    {
        transfer.Transfer(d.m_ColorTemperature, "m_ColorTemperature");
        transfer.Transfer(d.m_UseColorTemperature, "m_UseColorTemperature");
        transfer.Align();
    }
    if (transfer.IsReading() && transfer.IsVersionAtMost(5))
    {
        // Up to version 5 intensity is doubled, and in linear colour space it is then gamma
        // converted: 0.25 becomes 0.5 and then about 0.73.
        d.m_Intensity *= 2.0f;
        if (IsLinearColorSpace())
            d.m_Intensity = LinearToGammaSpace(d.m_Intensity);
    }
}

void Light::InitializeClass()
{
    RegisterFieldRename("Light", "m_IndirectIntensity", "m_BounceIntensity");
    RegisterFieldRename("Light", "m_Color", "m_ColorFilter");
    // The animation bindings of the light's properties are made by the
    // animation module's start (RegisterLightAnimationBindings), which the
    // engine's module table runs once that module's interface is up.
}

void Light::CleanupClass() {}

namespace
{
    class LightColors : public ILightColors
    {
    public:
        // Looks lights up by type and not through the light manager's list, and gives them all the
        // same flag, so the result does not depend on the current graphics settings.
        void RecalculateAllLightColors(bool linearIntensity) override
        {
            dynamic_array<Object*> lights(kMemTempAlloc);
            Object::FindObjectsOfType(Light::GetTypeStatic(), lights, false);
            for (Object* object : lights)
                static_cast<Light*>(object)->RecalculateFinalColor(linearIntensity ? 1u : 0u);
        }
    };
    LightColors s_LightColors;
}

void InstallLightColorsModule()
{
    SetLightColorsModule(&s_LightColors);
}

void RemoveLightColorsModule()
{
    // Clears the slot only while it still holds this module, so one installed later by other code
    // stays in place.
    if (GetLightColorsModule() == &s_LightColors)
        SetLightColorsModule(nullptr);
}

void RegisterLightType()
{
    RegisterTypeWithModule(Light::s_TypeRecord, "Core", ProduceHelper<Light>, &Light::InitializeClass, nullptr,
                           &Light::CleanupClass);
}
