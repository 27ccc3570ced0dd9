#pragma once

// Light-probe proxy volumes give a large renderer a grid of probe samples in
// place of one interpolated probe. The manager brings every registered
// volume's bounds and grid up to date once a frame, refreshes the volumes
// that need it (3D textures of spherical-harmonics coefficients, filled on the
// job workers) and publishes one render record per volume, read by index.
// The component class itself is not part of this system: the volumes are
// records their owner keeps and registers.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class GameObject;
class LightProbes;
class Texture3D;

struct LightProbeProxyVolume
{
    GameObject* gameObject = nullptr;
    bool enabled = true;
    // 0 automatic local, 1 automatic world, 2 custom.
    int32_t boundingBoxMode = 0;
    // 0 automatic (from the probe density), otherwise custom.
    int32_t resolutionMode = 0;
    // 0 automatic, 1 every frame, otherwise only when flagged.
    int32_t refreshMode = 0;
    int32_t qualityMode = 0;
    int32_t customResolution[3] = {4, 4, 4};
    float probeDensity = 1.0f;
    Vector3f customBoxSize = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f customBoxOrigin = Vector3f(0.0f, 0.0f, 0.0f);
    // Set: probes at the cells' centres; clear: the grid spans the box's corners.
    bool probePositionMode = false;
    Vector3f boundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsExtents = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f previousCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f previousExtents = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t resolution[3] = {1, 1, 1};
    int16_t volumeIndex = -1;
    // Two combined and two realtime textures, double-buffered.
    Texture3D* combined[2] = {nullptr, nullptr};
    Texture3D* realtime[2] = {nullptr, nullptr};
    int32_t currentBuffer = 0;
    bool dirty = true;
    // Refreshes so far, for those who watch them.
    int32_t refreshCount = 0;
};

struct ProxyVolumeRenderData
{
    int32_t combinedTexture;
    int32_t realtimeTexture;
    int32_t combinedSampling;
    Vector3f samplingCenter;
    Vector3f samplingSize;
    uint64_t tail;
    bool ownFrame;
    Matrix4x4f worldToVolume;
    bool quality;
};

class LightProbeProxyVolumeManager
{
public:
    ~LightProbeProxyVolumeManager();

    void AddVolume(LightProbeProxyVolume& volume);
    void RemoveVolume(LightProbeProxyVolume& volume);

    // Once a frame on the main thread, before the cameras render.
    void Update();
    // Bounds and resolution, then a refresh when one is due.
    void UpdateVolume(LightProbeProxyVolume& volume, int32_t index);
    // Every volume of refresh mode 0 becomes due.
    void OnLightProbesUpdated();

    bool IsEnabledThisFrame() const { return m_EnabledThisFrame; }
    const std::vector<ProxyVolumeRenderData>& GetRenderData() const { return m_RenderData; }
    const std::vector<LightProbeProxyVolume*>& GetVolumes() const { return m_Volumes; }

    // The frame's switch, for a program that has no probes or tier settings of its own.
    void SetEnabledThisFrameOverride(int32_t value) { m_EnabledOverride = value; }

private:
    void DestroyTextures(LightProbeProxyVolume& volume);
    void Refresh(LightProbeProxyVolume& volume);

    std::vector<LightProbeProxyVolume*> m_Volumes;
    std::vector<ProxyVolumeRenderData> m_RenderData;
    bool m_EnabledThisFrame = false;
    int32_t m_EnabledOverride = -1;
};

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();
void InitializeLightProbeProxyVolumeManager();
void CleanupLightProbeProxyVolumeManager();

// The device's renderer id, its 3D textures and format 52 for sampling.
bool IsLightProbeProxyVolumeSupported();
bool IsLightProbeProxyVolumeSupportedBy(int32_t renderer, bool has3DTextures, bool format52Sampled);

// Each axis 1..32 from the custom values (below 2: 1).
void GetCustomProxyVolumeResolution(const int32_t custom[3], int32_t out[3]);
// From the box size and the probe density (clamped to 0.01..1): the nearer
// power of two of size x density on each axis, ties to the larger.
void GetAutomaticProxyVolumeResolution(const Vector3f& size, float density, int32_t out[3]);
// Centre and extents; unless probes sit at the cells' centres each extent
// grows by n / (n - 1) for its axis resolution n.
void GetProxyVolumeSamplingBounds(const LightProbeProxyVolume& volume, Vector3f& center, Vector3f& extents);
// False and the identity for automatic-world volumes.
bool GetVolumeToWorldMatrix(const LightProbeProxyVolume& volume, Matrix4x4f& out);
Matrix4x4f GetWorldToVolumeMatrix(const LightProbeProxyVolume& volume);
void AppendProxyVolumeRenderData(const LightProbeProxyVolume& volume, std::vector<ProxyVolumeRenderData>& out);

