#pragma once

// A scene light. Its settings live in a counted record (LightSharedData) that
// culling and shadow jobs hold as a consistent snapshot; every change first
// makes the record private, so a held record is never written.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/SharedLightingRecord.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/serialize/BitField.h"
#include "Runtime/serialize/SerializeTraits.h"

class Texture;
class Transform;
struct FlareReferenceType { static const char* GetClassStringStatic() { return "Flare"; } };
typedef PPtr<FlareReferenceType> FlarePPtr;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightRectangle = 3,
    kLightDisc = 4,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1;
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Type);
        TRANSFER(m_Resolution);
        TRANSFER(m_CustomResolution);
        TRANSFER(m_Strength);
        TRANSFER(m_Bias);
        TRANSFER(m_NormalBias);
        TRANSFER(m_NearPlane);
    }
};

struct LightmapBakeMode
{
    int32_t lightmapBakeType = 4;
    int32_t mixedLightingMode = 2;

    static const char* GetTypeString() { return "LightmapBakeMode"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(lightmapBakeType);
        TRANSFER(mixedLightingMode);
    }
};

struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    LightmapBakeMode lightmapBakeMode;
    bool isBaked = false;

    static const char* GetTypeString() { return "LightBakingOutput"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Counted references to the command buffers run at each light event.
struct LightEventCommandBuffers
{
    static constexpr int kEventCount = 6;
    // The command buffers arrive with the render loops; the lists stay empty.
    int32_t counts[kEventCount] = {};
};

class LightSharedData : public SharedLightingRecord
{
public:
    explicit LightSharedData(MemLabelId label);
    LightSharedData(const LightSharedData& other);
    // A copy of other's settings freed with its own label (the particle
    // lights' records).
    LightSharedData(const LightSharedData& other, MemLabelId label);
    ~LightSharedData();
    LightSharedData& operator=(const LightSharedData&) = delete;

    // The settings' defaults (the cookie and the baking output stay).
    void Reset();
    // Clamps every setting into its range; clears a cookie of the wrong kind.
    void Validate();
    // Final colour, cone terms, shader record and area range.
    void Precompute();
    // Final colour from the colour, intensity and temperature; bit 0 of the
    // flags multiplies the intensity in linear space.
    void ComputeFinalColor(uint32_t flags);
    void ResolveCookie();
    void UpdateTransformCache(const Transform& transform);
    void ClearCommandBuffers() { m_CommandBuffers = LightEventCommandBuffers(); }
    // The light range: the area range for area lights, else m_Range.
    float GetLightRange() const { return (m_Type == kLightRectangle || m_Type == kLightDisc) ? m_AreaLightRange : m_Range; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t m_OwnerID = 0;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    BitField m_CullingMask;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    Vector2f m_AreaSize{1.0f, 1.0f};
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_CotanHalfSpotAngle = 3.7320508f;
    float m_InvCosHalfSpotAngle = 1.0352762f;
    int32_t m_RenderMode = 0;
    LightBakingOutput m_BakingOutput;
    int32_t m_Lightmapping = 4;
    int32_t m_LightShadowCasterMode = 0;
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    PPtr<Texture> m_Cookie;
    // The resolved cookie's id, dimension and size.
    int32_t m_CookieTextureID = 0;
    int32_t m_CookieDimension = 0;
    int32_t m_CookieWidth = 0;
    int32_t m_CookieHeight = 0;
    float m_ColorTemperature = 6570.0f;
    bool m_UseColorTemperature = false;
    ShadowSettings m_Shadows;
    float* m_LayerShadowCullDistances = nullptr;
    LightShaderRecord m_ShaderRecord;
    ColorRGBAf m_FinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_AreaLightRange = 7.0533681f;
    LightEventCommandBuffers m_CommandBuffers;
    Matrix4x4f m_LocalToWorld;
    Matrix4x4f m_WorldToLocal;
    float m_BounceIntensity = 1.0f;
    GIFalloffRecord m_GIFalloff;
};

class Light;
struct LightListNode
{
    LightListNode* next = nullptr;
    LightListNode* previous = nullptr;
    Light* light = nullptr;
};

class Light : public Behaviour
{
    DECLARE_RUNTIME_TYPE(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Light(MemLabelId label);
    ~Light() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void RegisterWithManagers() override { AddToManager(); }
    void UnregisterFromManagers() override { RemoveFromManager(); }

    // The record as it is now; holders take a reference of their own.
    const LightSharedData& GetLightData() const { return *m_SharedData; }
    LightSharedData* AcquireLightData() const
    {
        m_SharedData->AddRef();
        return m_SharedData;
    }

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_SharedData->m_Color; }
    void SetIntensity(float intensity);
    float GetIntensity() const { return m_SharedData->m_Intensity; }
    void SetType(int32_t type);
    int32_t GetType() const { return m_SharedData->m_Type; }
    void SetRange(float range);
    void SetSpotAngle(float angle);
    void SetCookie(PPtr<Texture> cookie);
    void SetShadowNearPlane(float nearPlane);
    void SetColorTemperature(float kelvin, bool use);
    // The animated settings: the value is stored in the light's own record,
    // then (as asked) the settings are checked, the light manager told and
    // the derived data recomputed.
    void SetAnimatedSetting(float LightSharedData::*field, float value, bool validate, bool recalculate);
    void SetAnimatedShadowSetting(float ShadowSettings::*field, float value);
    void SetDrawHalo(bool draw);
    const FlarePPtr& GetFlare() const { return m_Flare; }
    // Stores the asset and brings the flare entry up to date.
    void SetFlare(const FlarePPtr& flare);
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }

    void UnshareData();
    void NotifyChanged();
    void RecalculateDerivedData();
    void RecalculateFinalColor(uint32_t flags);
    void OnTransformChanged();
    void EnsureTransformCurrent();
    void AddToManager();
    void RemoveFromManager();
    void ReleaseSharedData();
    void UpdateHalo();
    void UpdateFlare();
    // The light's halo or flare entry goes back; the handle becomes 0 or -1.
    void ReleaseHalo();
    void ReleaseFlare();
    bool IsDrawnAsActive();

    bool IsInLightList() const { return m_ListNode.next != nullptr; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

private:
    friend class LightManager;
    void CacheTransformMatrices();
    template<class Change>
    void ChangeSettings(Change change, bool recalculate = true);

    // The light manager's list links; both null while not listed.
    LightListNode m_ListNode;
    LightSharedData* m_SharedData;
    FlarePPtr m_Flare;
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
};

// Fills the lighting slot that recomputes every live light's colour.
void InstallLightColorsModule();
void RemoveLightColorsModule();

void RegisterLightType();
