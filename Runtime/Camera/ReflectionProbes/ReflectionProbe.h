#pragma once

// A point whose surroundings reflective materials sample from a cube map:
// baked (the texture comes with the scene), custom (a texture the user
// chose) or realtime (captured at run time on awake, every frame or on
// request, possibly over several frames). The settings live here; the list,
// the scheduling, the capture textures and the renderer data live in the
// manager (ReflectionProbes).

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/serialize/BitField.h"

class RenderTexture;
class Texture;
struct ReflectionProbeCaptureContext;

enum ReflectionProbeMode : int32_t
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2,
};

class ReflectionProbe : public Behaviour
{
    DECLARE_RUNTIME_TYPE(ReflectionProbe, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit ReflectionProbe(MemLabelId label);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void RegisterWithManagers() override { AddToManager(); }
    void UnregisterFromManagers() override { RemoveFromManager(); }
    void AddToManager();
    void RemoveFromManager();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The instance id of the texture the probe provides now; 0 with an
    // error for an unknown mode.
    int32_t GetTexture() const;
    Texture* GetTextureObject() const;
    Vector4f GetTextureHDRDecodeValues() const;
    Vector3f GetBoxCenter() const;
    Vector3f GetBoxExtents() const;
    AABB GetBounds() const { return AABB(GetBoxCenter(), GetBoxExtents()); }

    // Returns the render id (the frame of the request).
    static int32_t RequestRefresh(ReflectionProbe& probe, int32_t timeSlicingMode, int32_t targetTexture, int32_t force);
    static int32_t MinResolution() { return 16; }
    static int32_t MaxResolution() { return 2048; }

    // Destroys the realtime texture and forgets the capture; a probe still
    // indexed in the manager's data gets its current texture there.
    void ReleaseRealtimeTexture();
    Texture* ResolveTargetTexture() const;

    int32_t m_Type = 0;
    int32_t m_Mode = 0;
    int32_t m_RefreshMode = 0;
    int32_t m_TimeSlicingMode = 0;
    int32_t m_Resolution = 128;
    int32_t m_UpdateFrequency = 0;
    int16_t m_Importance = 1;
    Vector3f m_BoxSize{10.0f, 10.0f, 10.0f};
    Vector3f m_BoxOffset{0.0f, 0.0f, 0.0f};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    BitField m_CullingMask;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor;
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomBakedTexture;
    float m_IntensityMultiplier = 1.0f;
    float m_BlendDistance = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_RenderDynamicObjects = false;
    bool m_UseOcclusionCulling = true;

    // Run-time state.
    bool m_RefreshPending = false;
    bool m_RealtimeTextureValid = false;
    bool m_Dirty = true;
    int64_t m_LastRenderedFrame = -9999;
    int32_t m_RenderID = -1;
    int32_t m_DataIndex = -1;
    int32_t m_TargetTexture = 0;
    RenderTexture* m_RealtimeTexture = nullptr;
    ReflectionProbeCaptureContext* m_CaptureContext = nullptr;
};

// The sRGB curve the intensity of stored data of version 1 is moved by.
float ReflectionProbeLinearToGammaIntensity(float value);

void RegisterReflectionProbeType();
