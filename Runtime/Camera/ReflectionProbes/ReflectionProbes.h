#pragma once

// The manager of every enabled reflection probe: the list, the managed
// events, the scheduling of capture steps (immediate ones at the next
// update, time-sliced ones one per update), the pool of capture textures and
// the compact per-probe data the culling code reads, with the two records of
// the scene's default reflection. Main thread, apart from the data block,
// which culling jobs read under its mutex.

#include <cstdint>
#include <deque>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

class Camera;
class ReflectionProbe;
class RenderTexture;
class Texture;

enum ReflectionProbeOperation : int32_t
{
    kReflectionProbeRenderFaces = 0,
    kReflectionProbeFilter = 1,
    kReflectionProbeFinish = 2,
    kReflectionProbeFullRefresh = 3,
};

struct ReflectionProbeOperationEntry
{
    ReflectionProbe* probe;
    int32_t faceMask;
    ReflectionProbeOperation operation;
};

// A pair of capture textures; probes with equal keys share the pool's free
// ones. Texture A takes the rendered faces, B the filtered chain.
struct ReflectionProbeCaptureContext
{
    Hash128 key;
    bool free = true;
    RenderTexture* textureA = nullptr;
    RenderTexture* textureB = nullptr;
    int32_t ownsTextures = 0;
};

struct ReflectionProbeBox
{
    Vector3f center;
    Vector3f extents;
};

struct ReflectionProbeRecord
{
    int32_t textureID = 0;
    Vector4f hdrDecode{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3f boxOffset{0.0f, 0.0f, 0.0f};
    float blendDistance = 0.0f;
    Matrix4x4f localToWorld;
    int32_t importance = 0;
    int32_t textureInstanceID = 0;
    bool boxProjection = false;
    bool anchored = false;
    int32_t probeInstanceID = 0;
    int64_t sceneHandle = -1;
    uint32_t cullingMask = 0;
};

struct ReflectionProbeDefaultRecord
{
    Vector3f center{0.0f, 0.0f, 0.0f};
    Vector3f extents;
    int32_t textureID = 0;
    Vector4f hdrDecode{0.0f, 0.0f, 0.0f, 0.0f};
    float reserved[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct ReflectionProbeDataBlock
{
    dynamic_array<ReflectionProbeBox> boxes{kMemRenderer};
    dynamic_array<ReflectionProbeRecord> records{kMemRenderer};
    ReflectionProbeDefaultRecord defaults[2];
    mutable Mutex mutex;
};

// The capture work the steps run (rendering the faces, filtering, blending
// the result into the probe's texture), installed by the capture code. Until
// it is, steps do their bookkeeping and publish nothing, so a probe keeps
// providing its baked texture.
struct ReflectionProbeCaptureSteps
{
    void (*renderFaces)(ReflectionProbeCaptureContext& context, ReflectionProbe& probe, int32_t faceMask, bool occlusionCulling) = nullptr;
    bool (*filter)(ReflectionProbeCaptureContext& context, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = nullptr;
    // Copies texture A into the destination cube at factor 1.
    bool (*blend)(RenderTexture& source, Texture& destination) = nullptr;
};
void SetReflectionProbeCaptureSteps(const ReflectionProbeCaptureSteps& steps);
const ReflectionProbeCaptureSteps& GetReflectionProbeCaptureSteps();

class ReflectionProbes
{
public:
    ReflectionProbes();
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    static void Create();
    static void Destroy();
    static void OnActiveSceneChanged();

    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(ReflectionProbe& probe);
    bool IsListed(const ReflectionProbe& probe) const;
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    void ScheduleOperation(ReflectionProbeOperation operation, ReflectionProbe& probe, int32_t faceMask);
    // True when a finish step ran or waited in the immediate list.
    bool Update();

    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    int32_t GetDefaultReflectionTexture() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }
    Camera* GetProbeCamera();
    ReflectionProbeCaptureContext* GetCaptureContext(ReflectionProbe& probe);
    RenderTexture* CreateCaptureTexture(ReflectionProbe& probe, bool mipMap);
    static bool SupportsMippedCapture();

    void UpdateProbeData();
    void UpdateProbeEntry(ReflectionProbe& probe, int32_t index);
    void UpdateProbeTexture(ReflectionProbe& probe, Texture* texture);
    const ReflectionProbeDataBlock& GetProbeData() const { return m_Data; }

    const dynamic_array<ReflectionProbeOperationEntry>& GetImmediateOperations() const { return m_Immediate; }
    const std::deque<ReflectionProbeOperationEntry>& GetTimeSlicedOperations() const { return m_TimeSliced; }
    const dynamic_array<ReflectionProbeCaptureContext*>& GetCaptureContexts() const { return m_Contexts; }
    int32_t GetRealtimeProbesFlag() const { return m_RealtimeProbesFlag; }

private:
    void Execute(const ReflectionProbeOperationEntry& entry);
    void RenderFaces(ReflectionProbe& probe, int32_t faceMask);
    void Filter(ReflectionProbe& probe, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
    void Finish(ReflectionProbe& probe);
    void PublishCapture(ReflectionProbe& probe);
    void FillDefaultRecords();
    void ReleaseFreeContexts(bool destroyTextures);

    int32_t m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    int32_t m_ProbeCamera = 0;
    dynamic_array<ReflectionProbe*> m_Probes{kMemRenderer};
    int32_t m_RealtimeProbesFlag = -1;
    bool m_SchedulingOpen = true;
    dynamic_array<ReflectionProbeCaptureContext*> m_Contexts{kMemRenderer};
    dynamic_array<ReflectionProbeOperationEntry> m_Immediate{kMemRenderer};
    std::deque<ReflectionProbeOperationEntry> m_TimeSliced;
    ReflectionProbeDataBlock m_Data;
};

ReflectionProbes* GetReflectionProbes();

// The decode vector of a probe texture with an intensity; without a texture
// the plain values of usage 0.
Vector4f GetReflectionProbeDecodeValues(const Texture* texture, float intensity);
