/*
 * Keeps the list of active reflection probes, runs their queued captures and publishes what they
 * provide in a data block guarded by a mutex. ScheduleOperation fills an immediate and a
 * time-sliced queue; Update rebuilds the data, then drains the queues through Execute, which
 * renders faces, filters and finishes. Finish copies the capture into the probe's texture,
 * refreshes its record and returns the capture context to a pool, where contexts are matched by a
 * hash of their texture settings. The actual rendering goes through replaceable step pointers, and
 * a missing step is skipped.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCapture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/TextureDecodeValues.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Null before Create and after Destroy, so users of GetReflectionProbes have to check it.
    ReflectionProbes* s_Manager = nullptr;
    // Separate from the manager, so steps that were set survive its destruction until Create
    // installs the defaults again.
    ReflectionProbeCaptureSteps s_Steps;

    void ActiveSceneChanged(SceneRecord*, SceneRecord*) { ReflectionProbes::OnActiveSceneChanged(); }

    // The managed static of the probe class, when the managed side has one.
    void InvokeManaged(ScriptingMethodPtr method, Object* argument, const int32_t* enumValue)
    {
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddObject(ScriptingWrapperForObject(argument));
        if (enumValue != nullptr)
            invocation.AddEnum(*enumValue);
        // The exception is collected and logged just below; leaving this on would ask the
        // invocation to log it as well.
        invocation.logException = false;
        ScriptingExceptionPtr exception;
        invocation.Invoke(&exception);
        if (exception.Get() != nullptr)
            LogScriptingException(exception, 0, nullptr);
    }

    // Event 0 is sent when a probe is added and 1 when it is removed. Until the scripting classes
    // are filled the event is dropped, not queued.
    void CallReflectionProbeEvent(ReflectionProbe& probe, int32_t event)
    {
        if (CoreScriptingClasses* classes = GetCoreScriptingClassesIfFilled())
            InvokeManaged(classes->reflectionProbe_CallReflectionProbeEvent, &probe, &event);
    }

    int64_t CurrentFrame()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFrameCount() : 0;
    }

    // An id of 0, an object that can't be resolved and one that isn't a texture all give null.
    Texture* ResolveTexture(int32_t id)
    {
        Object* object = id != 0 ? PPtrResolve(id) : nullptr;
        return object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
    }

    // A missing texture becomes the built-in black cube, so a record still names something to
    // sample; before the built-in textures exist the result is 0.
    int32_t DeviceTextureID(const Texture* texture)
    {
        if (texture != nullptr)
            return (int32_t)texture->GetTextureID().m_ID;
        const Cubemap* black = AreBuiltinTexturesInitialized() ? GetBlackCubeTexture() : nullptr;
        return black != nullptr ? (int32_t)black->GetTextureID().m_ID : 0;
    }


    int32_t DefaultHDRFormat() { return IsGfxDeviceCreated() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : 0; }

    // The probe's wish is not enough: unless the device's default HDR format is floating point,
    // the capture is made as non-HDR.
    bool CapturesHDR(const ReflectionProbe& probe) { return probe.m_HDR && IsFloatingPointTargetFormat(DefaultHDRFormat()); }

    // A target texture dictates the size, and the probe's own resolution counts only without one.
    // The context key and the texture creation both use this value.
    int32_t CaptureResolution(const ReflectionProbe& probe)
    {
        if (Texture* target = probe.ResolveTargetTexture())
            return target->GetDataWidth();
        return probe.m_Resolution;
    }

    int32_t ReflectionBounces()
    {
        const RenderSettings* settings = GetRenderSettingsOrNull();
        return settings != nullptr ? settings->m_ReflectionBounces : 1;
    }

    bool RealtimeProbesEnabled()
    {
        const QualitySettings* quality = GetQualitySettingsOrNull();
        return quality != nullptr && quality->GetCurrent().realtimeReflectionProbes;
    }

    // Without a realtime GI module there is nothing to wait for, so the output counts as ready.
    bool GIOutputReady()
    {
        IRealtimeGI* gi = GetIRealtimeGI();
        return gi == nullptr || gi->IsOutputReady();
    }
}

Vector4f GetReflectionProbeDecodeValues(const Texture* texture, float intensity)
{
    // The intensity plays no part when there is no texture.
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false);
    const bool linear = GetActiveColorSpace() == 1 && texture->GetStoredColorSpace() != 0;
    return GetTextureDecodeValuesForIntensity(texture->GetUsageMode(), linear, GetActiveColorSpace(), intensity);
}

void SetReflectionProbeCaptureSteps(const ReflectionProbeCaptureSteps& steps) { s_Steps = steps; }
const ReflectionProbeCaptureSteps& GetReflectionProbeCaptureSteps() { return s_Steps; }

ReflectionProbes* GetReflectionProbes() { return s_Manager; }

// Fills the default records at once, so they hold usable values before the first UpdateProbeData.
ReflectionProbes::ReflectionProbes()
{
    FillDefaultRecords();
}

ReflectionProbes::~ReflectionProbes()
{
    // The hidden capture camera is the manager's own: it goes with it.
    if (Object* existing = m_ProbeCamera != 0 ? FindObjectInRegistry(m_ProbeCamera) : nullptr)
        if (existing->Is<Camera>())
            DestroyObjectHighLevel(&static_cast<Camera*>(existing)->GetGameObject(), true);
    // Every context goes, with the capture textures it made.
    for (ReflectionProbeCaptureContext* context : m_Contexts)
        context->free = true;
    // The textures are objects, so they are destroyed only while the object registry still exists;
    // the contexts themselves are deleted either way.
    ReleaseFreeContexts(IsObjectRegistryInitialized());
}

void ReflectionProbes::Create()
{
    // A second call changes nothing, so the callbacks are not registered twice.
    if (s_Manager != nullptr)
        return;
    s_Manager = new ReflectionProbes();
    InstallReflectionProbeCaptureSteps();
    RegisterReflectionSystemCallbacks();
    GetGlobalCallbacks().Get<kGlobalCallbackActiveSceneChanged>().Register(&ActiveSceneChanged);
    ReflectionProbeAnchorManager::Initialize();
}

void ReflectionProbes::Destroy()
{
    if (s_Manager == nullptr)
        return;
    // Callbacks go before the manager is deleted, so no scene change can reach it half destroyed.
    GetGlobalCallbacks().Get<kGlobalCallbackActiveSceneChanged>().Unregister(&ActiveSceneChanged);
    UnregisterReflectionSystemCallbacks();
    delete s_Manager;
    s_Manager = nullptr;
    ReflectionProbeAnchorManager::Cleanup();
}

// A scene change is the moment the pool shrinks: idle contexts lose their textures, while those a
// probe still holds are kept.
void ReflectionProbes::OnActiveSceneChanged()
{
    if (s_Manager != nullptr)
        s_Manager->ReleaseFreeContexts(true);
}

// Deletes the contexts marked free and keeps the others in their order. Pointers to a free context
// are invalid afterwards, which is why probes drop theirs when they set the flag.
void ReflectionProbes::ReleaseFreeContexts(bool destroyTextures)
{
    dynamic_array<ReflectionProbeCaptureContext*> kept(kMemRenderer);
    for (ReflectionProbeCaptureContext* context : m_Contexts)
    {
        if (!context->free)
        {
            kept.push_back(context);
            continue;
        }
        if (destroyTextures && context->ownsTextures != 0)
        {
            if (context->textureA != nullptr)
                DestroySingleObject(context->textureA);
            if (context->textureB != nullptr)
                DestroySingleObject(context->textureB);
        }
        delete context;
    }
    m_Contexts = kept;
}

bool ReflectionProbes::IsListed(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

// There is no check for duplicates, and RemoveProbe takes out a single entry, so a probe must be
// added once. It gets its data index at the next UpdateProbeData.
void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    m_Probes.push_back(&probe);
    CallReflectionProbeEvent(probe, 0);
}

void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    // Sent first, while the probe is still listed and its capture context intact.
    CallReflectionProbeEvent(probe, 1);
    // The old record stays in the data block until the next rebuild; -1 keeps UpdateProbeTexture
    // from writing to it on this probe's behalf.
    probe.m_DataIndex = -1;
    auto found = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (found != m_Probes.end())
    {
        *found = m_Probes.back();
        // The last probe takes the vacated place, so order is not kept: removing A from A, B, C
        // leaves C, B.
        m_Probes.pop_back();
    }
    // Queue entries hold plain pointers, so those of this probe must leave both queues before it
    // can be destroyed.
    auto ofProbe = [&probe](const ReflectionProbeOperationEntry& e) { return e.probe == &probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), ofProbe), m_Immediate.end());
    m_TimeSliced.erase(std::remove_if(m_TimeSliced.begin(), m_TimeSliced.end(), ofProbe), m_TimeSliced.end());
    if (probe.m_CaptureContext != nullptr)
    {
        probe.m_CaptureContext->free = true;
        probe.m_CaptureContext = nullptr;
    }
}

// Full refreshes go to the immediate queue, other operations to the time-sliced one. A probe that
// isn't listed is ignored silently.
void ReflectionProbes::ScheduleOperation(ReflectionProbeOperation operation, ReflectionProbe& probe, int32_t faceMask)
{
    if (!IsListed(probe))
        return;
    // Closed while Update works through the queues: a capture that asked for another refresh would
    // recurse, and would grow a queue during its traversal.
    if (!m_SchedulingOpen)
    {
        WarningString(FormatString("Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has been detected.",
                                   probe.GetName()));
        return;
    }
    if (operation == kReflectionProbeFullRefresh)
    {
        // One waiting full refresh per probe is enough; a repeated request is dropped along with
        // its face mask.
        for (const ReflectionProbeOperationEntry& e : m_Immediate)
            if (e.probe == &probe && e.operation == kReflectionProbeFullRefresh)
                return;
        // Stays set until PublishCapture has delivered a texture.
        probe.m_RefreshPending = true;
        m_Immediate.push_back(ReflectionProbeOperationEntry{&probe, faceMask, operation});
        return;
    }
    m_TimeSliced.push_back(ReflectionProbeOperationEntry{&probe, faceMask, operation});
}

// Returns whether a finish entry was met in either queue. A full refresh finishes inside Execute
// and does not count.
bool ReflectionProbes::Update()
{
    // Probes refreshed every frame ask again (a pending refresh ignores it).
    for (size_t i = 0; i < m_Probes.size(); ++i)
    {
        ReflectionProbe& probe = *m_Probes[i];
        if (probe.m_Mode == kReflectionProbeRealtime && probe.m_RefreshMode == 1)
            ReflectionProbe::RequestRefresh(probe, probe.m_TimeSlicingMode, 0, 0);
    }
    // Comes before the check below, so records follow moved or edited probes even when realtime
    // probes are switched off. In that case the queues are left as they are.
    UpdateProbeData();

    const bool enabled = RealtimeProbesEnabled();
    m_RealtimeProbesFlag = enabled ? 1 : 0;
    if (!enabled)
        return false;
    m_SchedulingOpen = false;
    bool finished = false;
    for (size_t i = 0; i < m_Immediate.size();)
    {
        const ReflectionProbeOperationEntry entry = m_Immediate[i];
        finished |= entry.operation == kReflectionProbeFinish;
        // Refresh mode 0 waits until GI output is ready. The entry keeps its place for a later
        // Update while the ones behind it still run.
        if (entry.probe->m_RefreshMode == 0 && !GIOutputReady())
        {
            ++i;
            continue;
        }
        Execute(entry);
        // Erasing moves the next entry to index i, so i advances only past entries that are
        // waiting.
        m_Immediate.erase(m_Immediate.begin() + (ptrdiff_t)i);
        if (IsGfxDeviceCreated())
            GetGfxDevice().Flush();
    }
    // One entry per call spreads the cost over frames: a capture split into eight entries needs at
    // least eight updates.
    if (!m_TimeSliced.empty())
    {
        const ReflectionProbeOperationEntry entry = m_TimeSliced.front();
        finished |= entry.operation == kReflectionProbeFinish;
        Execute(entry);
        m_TimeSliced.pop_front();
    }
    m_SchedulingOpen = true;
    return finished;
}

void ReflectionProbes::Execute(const ReflectionProbeOperationEntry& entry)
{
    ReflectionProbe& probe = *entry.probe;
    switch (entry.operation)
    {
        case kReflectionProbeRenderFaces:
            RenderFaces(probe, entry.faceMask);
            break;
        case kReflectionProbeFilter:
            Filter(probe, 1, 63, 1, 1, 0);
            break;
        case kReflectionProbeFinish:
            Finish(probe);
            break;
        case kReflectionProbeFullRefresh:
            // Each pass publishes its result before the next begins, so with two bounces the
            // second rendering can see the reflections of the first. Finish gives the context up
            // every time, and the next pass takes a matching one from the pool.
            for (int32_t bounce = 0; bounce < ReflectionBounces(); ++bounce)
            {
                RenderFaces(probe, 63);
                Filter(probe, 1, 63, 1, 1, 0);
                Finish(probe);
            }
            break;
    }
}

void ReflectionProbes::RenderFaces(ReflectionProbe& probe, int32_t faceMask)
{
    // With one bounce a capture must not see other probes' reflections.
    const bool oneBounce = ReflectionBounces() == 1;
    // Points the record of each cube probe, this one included, at the black cube. The default
    // records are untouched.
    if (oneBounce)
        for (ReflectionProbe* other : m_Probes)
            UpdateProbeTexture(*other, nullptr);
    // The context stays on the probe between steps, so filter and finish entries in later frames
    // work on the same textures.
    if (probe.m_CaptureContext == nullptr)
        probe.m_CaptureContext = GetCaptureContext(probe);
    if (s_Steps.renderFaces != nullptr && probe.m_CaptureContext != nullptr)
        s_Steps.renderFaces(*probe.m_CaptureContext, probe, faceMask, probe.m_UseOcclusionCulling);
    // Rebuilds the records from the probes, which brings back the textures blanked above.
    if (oneBounce)
        UpdateProbeData();
}

void ReflectionProbes::Filter(ReflectionProbe& probe, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    if (probe.m_CaptureContext == nullptr)
        probe.m_CaptureContext = GetCaptureContext(probe);
    if (s_Steps.filter != nullptr && probe.m_CaptureContext != nullptr)
        s_Steps.filter(*probe.m_CaptureContext, a, b, c, d, e);
}

// The order matters: the last filter pass must precede the copy, the copy must precede the record
// update that reads the probe's texture, and the context may be marked free only at the end,
// because the next taker overwrites its textures.
void ReflectionProbes::Finish(ReflectionProbe& probe)
{
    Filter(probe, 1, 63, 2, -1, 1);
    PublishCapture(probe);
    if (probe.m_DataIndex >= 0)
        UpdateProbeEntry(probe, probe.m_DataIndex);
    probe.m_Dirty = false;
    if (probe.m_CaptureContext != nullptr)
        probe.m_CaptureContext->free = true;
    probe.m_CaptureContext = nullptr;
}

void ReflectionProbes::PublishCapture(ReflectionProbe& probe)
{
    ReflectionProbeCaptureContext* context = probe.m_CaptureContext;
    // Nothing was captured without the capture code: the probe keeps
    // providing what it provided.
    if (s_Steps.blend == nullptr || context == nullptr || context->textureA == nullptr)
        return;
    if (Texture* target = probe.ResolveTargetTexture())
    {
        s_Steps.blend(*context->textureA, *target);
        // With a target texture in place the probe's own texture is no longer needed.
        if (probe.m_RealtimeTexture != nullptr)
        {
            DestroySingleObject(probe.m_RealtimeTexture);
            probe.m_RealtimeTexture = nullptr;
        }
    }
    else
    {
        // Made at the first capture and reused by later ones.
        if (probe.m_RealtimeTexture == nullptr)
            probe.m_RealtimeTexture = CreateCaptureTexture(probe, SupportsMippedCapture());
        if (probe.m_RealtimeTexture == nullptr)
            return;
        s_Steps.blend(*context->textureA, *probe.m_RealtimeTexture);
    }
    probe.m_RealtimeTextureValid = true;
    probe.m_RefreshPending = false;
    probe.m_LastRenderedFrame = CurrentFrame();
}

// Rebuilds the whole data block, because the default records are refilled there under the lock.
// The managed side is told afterwards and receives null if the id does not resolve to a texture.
void ReflectionProbes::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
    UpdateProbeData();
    if (CoreScriptingClasses* classes = GetCoreScriptingClassesIfFilled())
        InvokeManaged(classes->reflectionProbe_CallSetDefaultReflection, ResolveTexture(textureInstanceID), nullptr);
}

// Creates the camera on first use. Holding an instance id instead of a pointer lets a destroyed
// camera be noticed and replaced.
Camera* ReflectionProbes::GetProbeCamera()
{
    if (Object* existing = m_ProbeCamera != 0 ? PPtrResolve(m_ProbeCamera) : nullptr)
        if (existing->Is<Camera>())
            return static_cast<Camera*>(existing);
    GameObject* go = CreateGameObjectWithComponents("Reflection Probes Camera", "Transform", "Camera", nullptr);
    if (go == nullptr)
        return nullptr;
    go->SetHideFlags(61);
    Camera* camera = go->QueryComponent<Camera>();
    if (camera == nullptr)
        return nullptr;
    m_ProbeCamera = camera->GetInstanceID();
    // Disabled, so it renders only when a capture asks it to.
    camera->SetEnabled(false);
    camera->SetCameraKind(16);
    return camera;
}

// Hands out a free context whose textures suit the probe, or makes a new one. The caller holds it
// until it sets the free flag.
ReflectionProbeCaptureContext* ReflectionProbes::GetCaptureContext(ReflectionProbe& probe)
{
    const bool hdr = CapturesHDR(probe);
    const int32_t colorSpace = GetActiveColorSpace();
    // Room for exactly what is packed below: 8 + 4 + 4 + 1 + 4 + 1 = 22 bytes. Another field in
    // the key needs a larger buffer.
    uint8_t bytes[4 * 5 + 2] = {};
    size_t at = 0;
    // Copies fields back to back, so no padding bytes can get into the hash.
    auto put = [&bytes, &at](const void* data, size_t size) {
        std::memcpy(bytes + at, data, size);
        at += size;
    };
    const uint64_t deviceValue = 0;
    const int32_t resolution = CaptureResolution(probe);
    const uint8_t hdrByte = hdr ? 1 : 0, sRGBByte = (colorSpace == 1 && !hdr) ? 1 : 0;
    put(&deviceValue, 8);
    put(&probe.m_Type, 4);
    put(&resolution, 4);
    put(&hdrByte, 1);
    put(&colorSpace, 4);
    put(&sRGBByte, 1);
    const Hash128 key = ComputeHash128(bytes, at);
    // Two probes of equal type, size and format can use one context in turn, but never at once,
    // since a context in use is passed over.
    for (ReflectionProbeCaptureContext* context : m_Contexts)
        if (context->free && context->key == key)
        {
            context->free = false;
            return context;
        }
    ReflectionProbeCaptureContext* context = new ReflectionProbeCaptureContext();
    context->key = key;
    context->free = false;
    // A receives the rendering and B serves the filter. Either may be null if creation failed; the
    // capture steps and PublishCapture check A before using it.
    context->textureA = CreateCaptureTexture(probe, SupportsMippedCapture());
    context->textureB = CreateCaptureTexture(probe, SupportsMippedCapture());
    context->ownsTextures = 1;
    m_Contexts.push_back(context);
    return context;
}

bool ReflectionProbes::SupportsMippedCapture()
{
    // OpenGL ES 2 renders into cube mips only with both capabilities.
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool es2 = IsGfxDeviceCreated() && GetGfxDevice().GetRenderer() == 8;
    return es2 ? caps.gles.hasRenderToMipLevel && caps.hasRenderToCubemap : caps.hasRenderToCubemap;
}

// Makes a texture for a context or for the probe's own result, a cube for type 0 and a flat one
// otherwise. A size outside the allowed range is clamped with a warning, not refused.
RenderTexture* ReflectionProbes::CreateCaptureTexture(ReflectionProbe& probe, bool mipMap)
{
    int32_t size = CaptureResolution(probe);
    const char* name = probe.GetGameObjectPtr() != nullptr ? probe.GetGameObject().GetName() : "";
    if (size < ReflectionProbe::MinResolution())
    {
        WarningString(FormatString("The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.",
                                   ReflectionProbe::MinResolution(), name));
        size = ReflectionProbe::MinResolution();
    }
    else if (size > ReflectionProbe::MaxResolution())
    {
        WarningString(FormatString("The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.",
                                   ReflectionProbe::MaxResolution(), name));
        size = ReflectionProbe::MaxResolution();
    }
    const bool hdr = CapturesHDR(probe);
    RenderTexture* texture = CreateObjectOfType<RenderTexture>(kMemTexture);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(61);
    texture->SetName(name);
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(hdr ? DefaultHDRFormat() : (IsGfxDeviceCreated() ? GetGfxDevice().GetDefaultRenderTextureFormat() : 0));
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.m_Type == 0 ? 4 : 2);
    // Only non-HDR captures in colour space 1 use sRGB conversion, matching the sRGB byte in the
    // context key.
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1 && !hdr);
    Texture* target = probe.ResolveTargetTexture();
    // A target without mips needs none in the capture either; the filter step then finds no mip
    // chain and returns false.
    const bool mips = mipMap && (target == nullptr || target->HasMipMap());
    texture->SetMipMap(mips);
    // The blur pass writes the mips itself; automatic generation could replace its result.
    texture->SetGenerateMips(false);
    if (mips)
        texture->SetFilterMode(2);
    texture->SetAnisoLevel(0);
    texture->Create();
    texture->AwakeAfterLoad(0);
    return texture;
}

// Infinite extents make the default apply everywhere, as no position lies outside its box.
// UpdateProbeData calls this with the lock held.
void ReflectionProbes::FillDefaultRecords()
{
    const Texture* texture = ResolveTexture(m_DefaultTexture);
    ReflectionProbeDefaultRecord record;
    const float inf = std::numeric_limits<float>::infinity();
    record.extents = Vector3f(inf, inf, inf);
    record.textureID = DeviceTextureID(texture);
    record.hdrDecode = GetReflectionProbeDecodeValues(texture, m_DefaultIntensity);
    m_Data.defaults[0] = record;
    m_Data.defaults[1] = record;
}

// Rebuilds boxes and records from nothing, so indices from an earlier rebuild are void. The lock
// covers the whole refill, which keeps readers that take it from seeing half-filled arrays.
void ReflectionProbes::UpdateProbeData()
{
    ScopedMutexLock lock(m_Data.mutex);
    m_Data.boxes.clear();
    m_Data.records.clear();
    m_Data.boxes.reserve(m_Probes.size());
    m_Data.records.reserve(m_Probes.size());
    FillDefaultRecords();
    for (ReflectionProbe* probe : m_Probes)
    {
        // Only cube probes get a slot, at the same index in both arrays. Types 0, 1, 0 receive
        // indices 0, 0, 1; the shared 0 does no harm because other types never write a record.
        int32_t index = 0;
        if (probe->m_Type == 0)
        {
            index = (int32_t)m_Data.boxes.size();
            m_Data.boxes.push_back(ReflectionProbeBox());
            m_Data.records.push_back(ReflectionProbeRecord());
        }
        UpdateProbeEntry(*probe, index);
    }
}

void ReflectionProbes::UpdateProbeEntry(ReflectionProbe& probe, int32_t index)
{
    // Stored even when no record is written, so each listed probe has an index after a rebuild.
    probe.m_DataIndex = index;
    if (probe.m_Type != 0 || index < 0 || (size_t)index >= m_Data.records.size())
        return;
    ScopedMutexLock lock(m_Data.mutex);
    ReflectionProbeBox& box = m_Data.boxes[(size_t)index];
    box.center = probe.GetBoxCenter();
    box.extents = probe.GetBoxExtents();
    ReflectionProbeRecord& record = m_Data.records[(size_t)index];
    const Texture* texture = probe.GetTextureObject();
    record.textureID = DeviceTextureID(texture);
    record.hdrDecode = GetReflectionProbeDecodeValues(texture, probe.m_IntensityMultiplier);
    record.boxOffset = probe.m_BoxOffset;
    record.blendDistance = probe.m_BlendDistance;
    const GameObject* go = probe.GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (transform != nullptr)
        record.localToWorld = transform->GetLocalToWorldMatrix();
    else
        record.localToWorld.SetIdentity();
    record.importance = probe.m_Importance;
    // Stays 0 without a texture, although textureID above then names the black cube.
    record.textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    record.boxProjection = probe.m_BoxProjection;
    const ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get();
    // Sampled when the record is written; an anchor added later shows up at the next update of
    // this entry.
    record.anchored = anchors != nullptr && transform != nullptr && anchors->HasAnchor(*transform);
    record.probeInstanceID = probe.GetInstanceID();
    record.sceneHandle = go != nullptr ? go->GetSceneHandle() : -1;
    record.cullingMask = probe.m_CullingMask.m_Bits;
}

// Swaps just the texture and its decode values, leaving box, matrix and importance as they were.
// RenderFaces uses it to blank probes for a while.
void ReflectionProbes::UpdateProbeTexture(ReflectionProbe& probe, Texture* texture)
{
    if (probe.m_Type != 0 || probe.m_DataIndex < 0)
        return;
    ScopedMutexLock lock(m_Data.mutex);
    // Checked under the lock, since a rebuild may have left fewer records than the probe's index
    // expects.
    if ((size_t)probe.m_DataIndex >= m_Data.records.size())
        return;
    ReflectionProbeRecord& record = m_Data.records[(size_t)probe.m_DataIndex];
    record.textureID = DeviceTextureID(texture);
    record.hdrDecode = GetReflectionProbeDecodeValues(texture, probe.m_IntensityMultiplier);
}
