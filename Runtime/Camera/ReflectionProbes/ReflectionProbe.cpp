#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/TextureDecodeValues.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(ReflectionProbe, &Behaviour::s_TypeRecord, "ReflectionProbe", "", 215, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(ReflectionProbe)

namespace
{
    const ColorRGBAf kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);

    bool IsListed(const ReflectionProbe& probe)
    {
        const ReflectionProbes* manager = GetReflectionProbes();
        return manager != nullptr && manager->IsListed(probe);
    }
}

ReflectionProbe::ReflectionProbe(MemLabelId label) : Behaviour(label)
{
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_BackGroundColor = kDefaultBackground;
}

void ReflectionProbe::Reset()
{
    Behaviour::Reset();
    m_Type = 0;
    m_Mode = 0;
    m_RefreshMode = 0;
    m_TimeSlicingMode = 0;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_ClearFlags = 1;
    m_BackGroundColor = kDefaultBackground;
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_RenderID = -1;
}

void ReflectionProbe::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_Resolution = std::max(m_Resolution, 2);
    m_UpdateFrequency = std::max(0, m_UpdateFrequency);
    m_NearClip = m_NearClip > 0.01f ? m_NearClip : 0.01f;
    m_ShadowDistance = m_ShadowDistance > 0.0f ? m_ShadowDistance : 0.0f;
    m_FarClip = m_FarClip > m_NearClip + 0.00001f ? m_FarClip : m_NearClip + 0.00001f;
    m_IntensityMultiplier = std::max(m_IntensityMultiplier, 0.0f);
    m_BlendDistance = std::max(m_BlendDistance, 0.0f);
    m_Importance = std::max<int16_t>(m_Importance, 0);
}

float ReflectionProbeLinearToGammaIntensity(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

template<class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Type);
    TRANSFER(m_Mode);
    TRANSFER(m_RefreshMode);
    TRANSFER_WITH_FLAGS(m_TimeSlicingMode, kFieldMetaNotBindable);
    TRANSFER(m_Resolution);
    TRANSFER_WITH_FLAGS(m_UpdateFrequency, kFieldMetaNotBindable);
    TRANSFER_WITH_FLAGS(m_BoxSize, kFieldMetaFlowStyle);
    TRANSFER_WITH_FLAGS(m_BoxOffset, kFieldMetaFlowStyle);
    TRANSFER(m_NearClip);
    TRANSFER(m_FarClip);
    TRANSFER(m_ShadowDistance);
    TRANSFER(m_ClearFlags);
    TRANSFER(m_BackGroundColor);
    TRANSFER(m_CullingMask);
    TRANSFER(m_IntensityMultiplier);
    TRANSFER(m_BlendDistance);
    TRANSFER(m_HDR);
    TRANSFER(m_BoxProjection);
    TRANSFER(m_RenderDynamicObjects);
    TRANSFER(m_UseOcclusionCulling);
    TRANSFER(m_Importance);
    transfer.Align();
    TRANSFER(m_CustomBakedTexture);
    TRANSFER(m_BakedTexture);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        m_IntensityMultiplier = ReflectionProbeLinearToGammaIntensity(m_IntensityMultiplier);
}

void ReflectionProbe::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    m_Dirty = true;
    ReflectionProbes* manager = GetReflectionProbes();
    if (m_Mode == kReflectionProbeRealtime)
    {
        if (!IsPlayMode())
        {
            ReleaseRealtimeTexture();
            if (manager != nullptr)
                manager->ScheduleOperation(kReflectionProbeFullRefresh, *this, 63);
        }
        else if (m_RefreshMode == 0 && manager != nullptr)
            manager->ScheduleOperation(kReflectionProbeFullRefresh, *this, 63);
        if (m_HDR && IsGfxDeviceCreated())
        {
            const int32_t hdrFormat = GetRenderTextureGraphicsFormat(GetGfxDevice().GetDefaultHDRRenderTextureFormat(), false);
            if (!GetGraphicsCaps().IsFormatSupported(hdrFormat, 3, 0))
            {
                WarningString("HDR Render Texture not supported, disabling HDR on reflection probe.");
                m_HDR = false;
            }
        }
    }
}

void ReflectionProbe::AddToManager()
{
    ReflectionProbes* manager = GetReflectionProbes();
    if (manager == nullptr)
        return;
    manager->AddProbe(*this);
    m_Dirty = true;
    if (m_Mode == kReflectionProbeRealtime && m_RefreshMode == 1 && manager->IsListed(*this))
        manager->ScheduleOperation(kReflectionProbeFullRefresh, *this, 63);
}

void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbes* manager = GetReflectionProbes())
        manager->RemoveProbe(*this);
    ReleaseRealtimeTexture();
}

void ReflectionProbe::ReleaseRealtimeTexture()
{
    if (m_RealtimeTexture != nullptr)
        DestroySingleObject(m_RealtimeTexture);
    m_RealtimeTexture = nullptr;
    m_RealtimeTextureValid = false;
    m_CaptureContext = nullptr;
    if (m_DataIndex != -1)
        if (ReflectionProbes* manager = GetReflectionProbes())
            manager->UpdateProbeTexture(*this, GetTextureObject());
}

Texture* ReflectionProbe::ResolveTargetTexture() const
{
    if (m_TargetTexture == 0)
        return nullptr;
    Object* target = PPtrResolve(m_TargetTexture);
    return target != nullptr && target->Is<Texture>() ? static_cast<Texture*>(target) : nullptr;
}

int32_t ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
        case kReflectionProbeCustom:
            return m_CustomBakedTexture.GetInstanceID();
        case kReflectionProbeRealtime:
            if (Texture* target = ResolveTargetTexture())
                return target->GetInstanceID();
            if (m_RealtimeTexture != nullptr && m_RealtimeTextureValid)
                return m_RealtimeTexture->GetInstanceID();
            return m_BakedTexture.GetInstanceID();
        case kReflectionProbeBaked:
            return m_BakedTexture.GetInstanceID();
        default:
            ErrorString(FormatString("Unknown probe mode: %d", m_Mode));
            return 0;
    }
}

Texture* ReflectionProbe::GetTextureObject() const
{
    const int32_t id = GetTexture();
    if (id == 0)
        return nullptr;
    Object* texture = PPtrResolve(id);
    return texture != nullptr && texture->Is<Texture>() ? static_cast<Texture*>(texture) : nullptr;
}

Vector4f ReflectionProbe::GetTextureHDRDecodeValues() const
{
    return GetReflectionProbeDecodeValues(GetTextureObject(), m_IntensityMultiplier);
}

Vector3f ReflectionProbe::GetBoxCenter() const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return position + m_BoxOffset;
}

Vector3f ReflectionProbe::GetBoxExtents() const
{
    return Vector3f(std::fabs(m_BoxSize.x) * 0.5f, std::fabs(m_BoxSize.y) * 0.5f, std::fabs(m_BoxSize.z) * 0.5f);
}

int32_t ReflectionProbe::RequestRefresh(ReflectionProbe& probe, int32_t timeSlicingMode, int32_t targetTexture, int32_t force)
{
    ReflectionProbes* manager = GetReflectionProbes();
    if (!IsListed(probe))
        WarningStringWithInstanceID("Attempting to update a disabled Reflection Probe. Action will be ignored.", probe.GetInstanceID());
    if (probe.m_RefreshPending && (force & 1) == 0)
        return probe.m_RenderID;
    probe.m_RefreshPending = false;
    // A refresh that replaces a pending one gives its capture context back
    // to the pool; dropping only the pointer would strand the context and
    // its two textures as used for good.
    if (probe.m_CaptureContext != nullptr)
        probe.m_CaptureContext->free = true;
    probe.m_CaptureContext = nullptr;
    probe.m_TargetTexture = targetTexture;
    probe.m_Dirty = true;
    if (manager != nullptr)
    {
        if (timeSlicingMode == 1)
        {
            for (int32_t face = 0; face < 6; ++face)
                manager->ScheduleOperation(kReflectionProbeRenderFaces, probe, 1 << face);
            manager->ScheduleOperation(kReflectionProbeFilter, probe, 63);
            manager->ScheduleOperation(kReflectionProbeFinish, probe, 63);
            probe.m_RefreshPending = true;
        }
        else if (timeSlicingMode == 2)
            manager->ScheduleOperation(kReflectionProbeFullRefresh, probe, 63);
        else
        {
            manager->ScheduleOperation(kReflectionProbeRenderFaces, probe, 63);
            manager->ScheduleOperation(kReflectionProbeFilter, probe, 63);
            manager->ScheduleOperation(kReflectionProbeFinish, probe, 63);
            probe.m_RefreshPending = true;
        }
    }
    const TimeManager* time = GetTimeManagerPtr();
    probe.m_RenderID = time != nullptr ? (int32_t)time->GetFrameCount() : 0;
    return probe.m_RenderID;
}

void RegisterReflectionProbeType()
{
    RegisterTypeWithModule(ReflectionProbe::s_TypeRecord, "Core", ProduceHelper<ReflectionProbe>);
}
