/*
 * Samples the scene's light probes on a grid inside each registered volume and stores the results
 * in 3D textures for rendering. Update drives it: it decides whether the feature is on, then for
 * each volume UpdateVolume works out bounds and grid resolution and calls Refresh when the
 * textures are due. Refresh flips the volume's double buffer, splits the grid into jobs run by
 * FillJobBody, waits for them and uploads. AppendProxyVolumeRenderData then turns the volume into
 * one record, so records and volumes share the same order. The volumes belong to their owner,
 * while the manager creates and destroys the textures they point to.
 */
#include "Runtime/Camera/LightProbeProxyVolumeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    LightProbeProxyVolumeManager* s_Manager = nullptr;

    // Limit per axis, which bounds a volume at 32 x 32 x 32 = 32768 samples, or 512 jobs of
    // kSamplesPerJob.
    constexpr int32_t kMaxResolution = 32;
    constexpr int32_t kSHTextureFormat = 20;
    constexpr int32_t kSamplesPerJob = 64;
    constexpr uint32_t kHideFlagsHiddenDontSave = 61;

    // Finds the first power of two not below c, then compares the distances to it and to the one
    // before. For 5 the candidates are 4 and 8 and the result is 4; for 6 both are 2 away and the
    // result is 8. Zero gives 1.
    int32_t NearestPowerOfTwo(int32_t c)
    {
        int32_t p = 1;
        while (p < c)
            p <<= 1;
        // Ties go to the larger.
        return (c - p / 2 < p - c) ? std::max(p / 2, 1) : p;
    }

    // Depth first: the game object's renderers, then its children's.
    template<class F>
    void ForEachRenderer(Transform& transform, F&& visit)
    {
        GameObject* go = transform.GetGameObjectPtr();
        // An inactive object ends the walk for its whole subtree, not just for itself.
        if (go == nullptr || !go->IsActiveInHierarchy())
            return;
        if (Renderer* renderer = go->QueryComponent<Renderer>())
            visit(*renderer);
        // The visitor is passed on as the same object, so state it captured carries through the
        // recursion.
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            if (Transform* child = transform.GetChild(int(i)))
                ForEachRenderer(*child, visit);
    }

    bool UsesProxyVolume(Renderer& renderer)
    {
        return renderer.GetEnabled() && renderer.GetRendererData().GetLightProbeUsage() == 2;
    }

    // The union of the qualifying renderers' bounds, in world space or in the
    // transform's local space; false without one.
    bool RendererBounds(Transform& transform, bool local, Vector3f& center, Vector3f& extents)
    {
        // The limits start inverted, so the first corner replaces both of them.
        Vector3f lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        Vector3f hi = -lo;
        bool any = false;
        const Matrix4x4f toLocal = transform.GetWorldToLocalMatrix();
        ForEachRenderer(transform, [&](Renderer& renderer) {
            if (!UsesProxyVolume(renderer))
                return;
            const AABB& box = renderer.GetWorldAABB();
            // Renderers with practically no size are left out, so an empty box cannot pull the
            // union towards its centre.
            if (SqrMagnitude(box.m_Extent) <= 1.1920929e-07f)
                return;
            // All eight corners are taken because a world box turned into local space is no longer
            // axis aligned there. The bits of the number choose the signs: corner 5 (binary 101)
            // is +x, -y, +z.
            for (int corner = 0; corner < 8; ++corner)
            {
                Vector3f p(box.m_Center.x + ((corner & 1) ? box.m_Extent.x : -box.m_Extent.x),
                           box.m_Center.y + ((corner & 2) ? box.m_Extent.y : -box.m_Extent.y),
                           box.m_Center.z + ((corner & 4) ? box.m_Extent.z : -box.m_Extent.z));
                if (local)
                    p = toLocal.MultiplyPoint3(p);
                lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
            any = true;
        });
        // The outputs are left unwritten in this case, so the caller has to supply its own
        // fallback.
        if (!any)
            return false;
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
        return true;
    }

    bool AreRealtimeProxyTexturesWanted()
    {
        // The level-of-detail manager's group list holds only its reserved
        // first entry in this program, so realtime textures are never wanted.
        return false;
    }

    // One grid point: the world position to sample and the four texel indices that receive its
    // coefficients.
    struct ProbeSample
    {
        Vector3f position;
        int32_t texels[4];
    };

    // A batch of up to kSamplesPerJob samples. The pointers are borrowed from Refresh, which keeps
    // the targets alive until the jobs have finished.
    struct FillJob
    {
        const LightProbes* probes;
        int32_t hint;
        ProbeSample samples[kSamplesPerJob];
        int32_t count;
        float* combined;
        float* realtime;
    };

    // Interpolates and writes one batch. Batches can run in parallel because each grid point has
    // its own four texels and the probes are only read.
    void FillJobBody(void* userData, unsigned index)
    {
        FillJob& job = static_cast<FillJob*>(userData)[index];
        for (int32_t s = 0; s < job.count; ++s)
        {
            SphericalHarmonicsL2 sh;
            // Starting from zero means that a scene without probes, or a point for which no valid
            // cell is found, stores zero coefficients.
            sh.SetZero();
            if (job.probes != nullptr && job.probes->GetTetrahedronCount() > 0)
            {
                float weights[4];
                // The search starts from a fresh copy of the hint for each sample, so the result
                // does not depend on the order in which samples are worked on.
                int32_t cell = job.hint;
                job.probes->m_Data.GetInterpolationWeights(job.samples[s].position, cell, weights);
                const auto& cells = job.probes->m_Data.m_Tetrahedralization.m_Tetrahedra;
                if (cell >= 0 && (size_t)cell < cells.size())
                {
                    const Tetrahedron& t = cells[(size_t)cell];
                    // Corners with a negative index or one beyond the baked coefficients add
                    // nothing; the remaining weights are used as they are, without rescaling.
                    for (int k = 0; k < 4; ++k)
                        if (t.indices[k] >= 0 && (size_t)t.indices[k] < job.probes->m_BakedCoefficients.size())
                            sh.AddWeighted(job.probes->m_BakedCoefficients[(size_t)t.indices[k]], weights[k]);
                }
            }
            Vector4f constants[7];
            sh.GetShaderConstants(constants);
            // Rows: the linear terms with the constant per colour, then the quadratic colour term.
            const Vector4f rows[4] = {constants[0], constants[1], constants[2], constants[6]};
            for (int row = 0; row < 4; ++row)
            {
                // Texel indices count whole texels of four floats, hence the factor 4.
                float* texel = job.combined + (size_t)job.samples[s].texels[row] * 4;
                std::memcpy(texel, &rows[row], sizeof(float) * 4);
                if (job.realtime != nullptr && row < 3)
                    std::memcpy(job.realtime + (size_t)job.samples[s].texels[row] * 4, &rows[row], sizeof(float) * 4);
            }
        }
    }

    Texture3D* NewSHTexture(int32_t width, int32_t height, int32_t depth, const char* name)
    {
        Texture3D* texture = CreateObjectOfType<Texture3D>(kMemTexture);
        texture->SetHideFlags(kHideFlagsHiddenDontSave);
        texture->SetName(name);
        texture->InitTexture(width, height, depth, kSHTextureFormat, false);
        texture->SetFilterMode(1);
        texture->SetWrapMode(1);
        return texture;
    }

    // A null texture never matches, so a volume without textures takes the same path as one whose
    // grid has changed size.
    bool HasSize(const Texture3D* texture, int32_t w, int32_t h, int32_t d)
    {
        return texture != nullptr && texture->GetDataWidth() == w && texture->GetDataHeight() == h && texture->GetDepth() == d;
    }
}

// Takes the device facts as arguments, so the rule can be evaluated without a graphics device. All
// three conditions must hold.
bool IsLightProbeProxyVolumeSupportedBy(int32_t renderer, bool has3DTextures, bool format52Sampled)
{
    static const int32_t kRenderers[] = {2, 18, 17, 14, 13, 21, 16, 23, 22};
    return std::find(std::begin(kRenderers), std::end(kRenderers), renderer) != std::end(kRenderers) && has3DTextures &&
           format52Sampled;
}

bool IsLightProbeProxyVolumeSupported()
{
    // The device and its capabilities are queried only once a device exists.
    if (!IsGfxDeviceCreated())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    return IsLightProbeProxyVolumeSupportedBy((int32_t)GetGfxDevice().GetRenderer(), caps.has3DTexture,
                                              caps.IsFormatSupported(52, 0, 0));
}

// Custom values are only limited, not rounded to a power of two: 0 becomes 1, 5 stays 5 and 40
// becomes 32.
void GetCustomProxyVolumeResolution(const int32_t custom[3], int32_t out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = std::min(custom[i] < 2 ? 1 : custom[i], kMaxResolution);
}

void GetAutomaticProxyVolumeResolution(const Vector3f& size, float density, int32_t out[3])
{
    const float d = std::clamp(density, 0.01f, 1.0f);
    const float axes[3] = {size.x, size.y, size.z};
    for (int i = 0; i < 3; ++i)
    {
        // Adding 0.5 before the cast rounds to the nearest whole count. A size of 10 at density
        // 0.5 gives 5.5, so 5, and then 4 as the nearest power of two.
        const float cells = axes[i] * d + 0.5f;
        // An infinite or NaN size yields 1, and the clamp to 1024 keeps the conversion to an
        // integer defined for huge boxes. The real limit is applied two lines further down.
        const int32_t c = std::isfinite(cells) ? (int32_t)std::clamp(cells, 0.0f, 1024.0f) : 1;
        const int32_t n = NearestPowerOfTwo(c);
        out[i] = std::min(n < 2 ? 1 : n, kMaxResolution);
    }
}

void GetProxyVolumeSamplingBounds(const LightProbeProxyVolume& volume, Vector3f& center, Vector3f& extents)
{
    center = volume.boundsCenter;
    extents = volume.boundsExtents;
    if (volume.probePositionMode)
        return;
    // The axes are reached through pointers so that each can be paired with its entry in the
    // resolution array.
    float* e[3] = {&extents.x, &extents.y, &extents.z};
    for (int i = 0; i < 3; ++i)
    {
        const int32_t n = volume.resolution[i];
        // A single cell has no spacing to stretch, and n - 1 would divide by zero. With n = 4 an
        // extent of 1.5 grows to 2: cells are then 1 wide, and the outer texel centres, half a
        // cell in, fall on the original 1.5.
        if (n > 1)
            *e[i] *= (float)n / (float)(n - 1);
    }
}

bool GetVolumeToWorldMatrix(const LightProbeProxyVolume& volume, Matrix4x4f& out)
{
    out = Matrix4x4f::identity;
    Transform* transform = volume.gameObject != nullptr ? volume.gameObject->QueryTransform() : nullptr;
    // The return value tells Refresh whether points need transforming at all; in mode 1 the bounds
    // are already in world space.
    if (volume.boundingBoxMode == 1 || transform == nullptr)
        return false;
    out = transform->GetLocalToWorldMatrix();
    if (volume.boundingBoxMode == 2)
    {
        Matrix4x4f origin;
        origin.SetTranslate(volume.customBoxOrigin);
        // The offset is applied first, in the object's local space, and the object's transform
        // after it. Custom bounds are centred on zero, so the box's origin enters only through
        // this matrix.
        out = out * origin;
    }
    return true;
}

// The inverse of the custom and local mappings above: world to local first, then the origin is
// subtracted. Without a transform the world-to-local part is the identity.
Matrix4x4f GetWorldToVolumeMatrix(const LightProbeProxyVolume& volume)
{
    Transform* transform = volume.gameObject != nullptr ? volume.gameObject->QueryTransform() : nullptr;
    const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    if (volume.boundingBoxMode != 2)
        return worldToLocal;
    Matrix4x4f origin;
    origin.SetTranslate(-volume.customBoxOrigin);
    return origin * worldToLocal;
}

void AppendProxyVolumeRenderData(const LightProbeProxyVolume& volume, std::vector<ProxyVolumeRenderData>& out)
{
    ProxyVolumeRenderData data;
    const Texture3D* combined = volume.combined[volume.currentBuffer];
    const int32_t defaultID = (int32_t)GetDefaultTextureIDForDimension(3).m_ID;
    // A volume that has no texture yet still gets a record. Skipping it would shift the records of
    // the volumes behind it away from their volumeIndex.
    if (combined == nullptr)
    {
        const float inf = std::numeric_limits<float>::infinity();
        data.combinedTexture = defaultID;
        data.realtimeTexture = defaultID;
        data.combinedSampling = 1;
        data.samplingCenter = Vector3f(0.0f, 0.0f, 0.0f);
        data.samplingSize = Vector3f(inf, inf, inf);
        data.tail = 0;
        data.ownFrame = true;
        data.worldToVolume = Matrix4x4f::identity;
        data.quality = true;
        out.push_back(data);
        return;
    }
    const Texture3D* realtime = volume.realtime[volume.currentBuffer];
    data.combinedTexture = (int32_t)combined->GetTextureID().m_ID;
    data.realtimeTexture = realtime != nullptr ? (int32_t)realtime->GetTextureID().m_ID : defaultID;
    data.combinedSampling = combined->GetFilterMode();
    Vector3f center, extents;
    GetProxyVolumeSamplingBounds(volume, center, extents);
    data.samplingCenter = center;
    // Extents are half sizes, while the record holds the full size.
    data.samplingSize = extents * 2.0f;
    data.tail = 0;
    // True when the volume has its own local frame, false for the world-aligned mode 1.
    data.ownFrame = volume.boundingBoxMode == 0 || volume.boundingBoxMode == 2;
    data.worldToVolume = GetWorldToVolumeMatrix(volume);
    data.quality = volume.qualityMode == 1;
    out.push_back(data);
}

// ---------------------------------------------------------------------------

LightProbeProxyVolumeManager::~LightProbeProxyVolumeManager()
{
    for (LightProbeProxyVolume* volume : m_Volumes)
        DestroyTextures(*volume);
}

void LightProbeProxyVolumeManager::AddVolume(LightProbeProxyVolume& volume)
{
    // A volume is kept once at most; a duplicate would be refreshed twice a frame and flip its
    // buffers twice.
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

void LightProbeProxyVolumeManager::RemoveVolume(LightProbeProxyVolume& volume)
{
    auto found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (found == m_Volumes.end())
        return;
    DestroyTextures(volume);
    // Erasing keeps the order, so later volumes move down by one. Their volumeIndex and the render
    // records catch up at the next Update.
    m_Volumes.erase(found);
}

void LightProbeProxyVolumeManager::OnLightProbesUpdated()
{
    // Volumes refreshed every frame pick up new probes anyway, and those refreshed on request wait
    // for their owner to set dirty.
    for (LightProbeProxyVolume* volume : m_Volumes)
        if (volume->refreshMode == 0)
            volume->dirty = true;
}

void LightProbeProxyVolumeManager::Update()
{
    if (m_Volumes.empty())
        return;
    m_RenderData.clear();
    // A negative override leaves the decision to the scene and device; 0 forces the feature off
    // and a positive value forces it on.
    if (m_EnabledOverride >= 0)
        m_EnabledThisFrame = m_EnabledOverride != 0;
    else
    {
        const LightmapSettings* lightmaps = GetLightmapSettingsOrNull();
        GraphicsSettings* graphics = GetGraphicsSettingsOrNull();
        const LightProbes* probes = GetSceneLightProbes();
        m_EnabledThisFrame = lightmaps != nullptr && probes != nullptr && probes->GetProbeCount() > 0 &&
                             IsLightProbeProxyVolumeSupported() && graphics != nullptr &&
                             graphics->GetTierSettings(0).enableLPPV;
    }
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        UpdateVolume(*m_Volumes[i], (int32_t)i);
        // Appended after UpdateVolume so that the record names the buffer a refresh has just made
        // current.
        AppendProxyVolumeRenderData(*m_Volumes[i], m_RenderData);
    }
}

// Keeps bounds and resolution current even while the feature is off. Only the refresh is skipped
// then, so a dirty flag survives until the feature is on again.
void LightProbeProxyVolumeManager::UpdateVolume(LightProbeProxyVolume& volume, int32_t index)
{
    volume.volumeIndex = (int16_t)index;
    Transform* transform = volume.gameObject != nullptr ? volume.gameObject->QueryTransform() : nullptr;

    // Bounds.
    Vector3f center(0.0f, 0.0f, 0.0f), extents(0.5f, 0.5f, 0.5f);
    if (volume.boundingBoxMode == 2)
    {
        // A non-finite x asks for the box to be fitted to the renderers. The fitted size is
        // written back, so the fit happens once and the box keeps that size afterwards. If no
        // renderer qualifies, the request stays open for the next update.
        if (!std::isfinite(volume.customBoxSize.x) && transform != nullptr)
        {
            Vector3f c, e;
            if (RendererBounds(*transform, true, c, e))
                volume.customBoxSize = e * 2.0f;
        }
        extents = volume.customBoxSize * 0.5f;
    }
    else if (transform != nullptr)
    {
        const bool local = volume.boundingBoxMode == 0;
        // With no qualifying renderer the volume falls back to a box one unit wide, around the
        // local origin or, in world mode, around the object's position.
        if (!RendererBounds(*transform, local, center, extents))
        {
            center = local ? Vector3f(0.0f, 0.0f, 0.0f) : transform->GetPosition();
            extents = Vector3f(0.5f, 0.5f, 0.5f);
        }
    }
    volume.boundsCenter = center;
    volume.boundsExtents = extents;
    // Compared with the previous update before the stored values are overwritten below. Only
    // automatic refresh reacts to a change.
    if (volume.refreshMode == 0 && (!(center == volume.previousCenter) || !(extents == volume.previousExtents)))
        volume.dirty = true;
    volume.previousCenter = center;
    volume.previousExtents = extents;

    // Resolution.
    Vector3f size = extents * 2.0f;
    // Local bounds are scaled so that the density counts probes over the scaled size: a local size
    // of 2 with scale 3 gives 6, which at density 1 yields 8 probes. The absolute value keeps
    // mirrored objects from producing negative sizes.
    if (volume.boundingBoxMode != 1 && transform != nullptr)
    {
        const Vector3f scale = transform->GetLocalScale();
        size = Vector3f(size.x * std::fabs(scale.x), size.y * std::fabs(scale.y), size.z * std::fabs(scale.z));
    }
    int32_t resolution[3];
    if (volume.resolutionMode != 0)
        GetCustomProxyVolumeResolution(volume.customResolution, resolution);
    else
        GetAutomaticProxyVolumeResolution(size, volume.probeDensity, resolution);
    // Must run before the copy below, which would make the two arrays equal.
    if (volume.refreshMode == 0 && std::memcmp(resolution, volume.resolution, sizeof(resolution)) != 0)
        volume.dirty = true;
    std::memcpy(volume.resolution, resolution, sizeof(resolution));

    if (!m_EnabledThisFrame)
        return;
    const bool realtimeMismatch = (volume.realtime[0] != nullptr) != AreRealtimeProxyTexturesWanted();
    if (realtimeMismatch || volume.refreshMode == 1 || volume.dirty)
        Refresh(volume);
}

void LightProbeProxyVolumeManager::DestroyTextures(LightProbeProxyVolume& volume)
{
    for (Texture3D*& texture : volume.combined)
        if (texture != nullptr)
        {
            DestroySingleObject(texture);
            texture = nullptr;
        }
    for (Texture3D*& texture : volume.realtime)
        if (texture != nullptr)
        {
            DestroySingleObject(texture);
            texture = nullptr;
        }
}

void LightProbeProxyVolumeManager::Refresh(LightProbeProxyVolume& volume)
{
    const int32_t rx = volume.resolution[0], ry = volume.resolution[1], rz = volume.resolution[2];
    // Each texture is four grids side by side along x, one per stored row of coefficients. Both
    // buffers are checked, and both are replaced together, so they always agree in size.
    if (!HasSize(volume.combined[0], 4 * rx, ry, rz) || !HasSize(volume.combined[1], 4 * rx, ry, rz))
    {
        DestroyTextures(volume);
        for (Texture3D*& texture : volume.combined)
            texture = NewSHTexture(4 * rx, ry, rz, "LPPV_CombinedSHCoefficients");
    }
    for (Texture3D*& texture : volume.realtime)
        if (texture != nullptr)
        {
            DestroySingleObject(texture);
            texture = nullptr;
        }
    if (AreRealtimeProxyTexturesWanted())
        for (Texture3D*& texture : volume.realtime)
            texture = NewSHTexture(4 * rx, ry, rz, "LPPV_RealtimeSHCoefficients");

    // The buffer that was not current is filled, so the texture published last is left alone until
    // the new one takes its place.
    volume.currentBuffer ^= 1;
    Texture3D* combined = volume.combined[volume.currentBuffer];
    Texture3D* realtime = volume.realtime[volume.currentBuffer];
    // Leaving here keeps a dirty flag set, so the next update tries again.
    if (combined == nullptr || combined->GetPixelData() == nullptr)
        return;

    // The first qualifying renderer's cached cell starts every search.
    int32_t hint = -1;
    if (Transform* transform = volume.gameObject != nullptr ? volume.gameObject->QueryTransform() : nullptr)
        ForEachRenderer(*transform, [&](Renderer& renderer) {
            // A renderer whose cached cell is -1 does not end the search; the next qualifying one
            // can still supply a start.
            if (hint == -1 && UsesProxyVolume(renderer))
                hint = (int32_t)renderer.GetCachedTetrahedron();
        });

    Matrix4x4f volumeToWorld;
    const bool transformed = GetVolumeToWorldMatrix(volume, volumeToWorld);
    const Vector3f size = volume.boundsExtents * 2.0f;
    const Vector3f min = volume.boundsCenter - volume.boundsExtents;
    const int32_t total = rx * ry * rz;
    // Rounds up so that a partial batch gets its own job: 100 samples make (100 + 63) / 64 = 2
    // jobs, the second with 36.
    const int32_t jobCount = (total + kSamplesPerJob - 1) / kSamplesPerJob;
    // The elements are value-initialised, so every count starts at zero, which the loop uses to
    // recognise a job not yet set up.
    std::vector<FillJob> jobs((size_t)jobCount);
    const LightProbes* probes = GetSceneLightProbes();
    int32_t sample = 0;
    for (int32_t z = 0; z < rz; ++z)
        for (int32_t y = 0; y < ry; ++y)
            for (int32_t x = 0; x < rx; ++x, ++sample)
            {
                FillJob& job = jobs[(size_t)(sample / kSamplesPerJob)];
                if (job.count == 0)
                {
                    job.probes = probes;
                    job.hint = hint;
                    job.combined = reinterpret_cast<float*>(combined->GetPixelData());
                    job.realtime = realtime != nullptr ? reinterpret_cast<float*>(realtime->GetPixelData()) : nullptr;
                }
                // Points lie at cell centres: with min -1, size 2 and rx 4, x = 0 gives -1 + 0.125
                // * 2 = -0.75.
                Vector3f p(min.x + (x + 0.5f) / rx * size.x, min.y + (y + 0.5f) / ry * size.y,
                           min.z + (z + 0.5f) / rz * size.z);
                if (transformed)
                    p = volumeToWorld.MultiplyPoint3(p);
                ProbeSample& s = job.samples[job.count++];
                s.position = p;
                // Rows are 4 * rx texels wide, and the four texels of a point lie rx apart. With a
                // 4 x 2 x 2 grid, the point (1, 1, 1) starts at 1 + 16 * 3 = 49 and uses 49, 53,
                // 57 and 61.
                const int32_t e = x + 4 * rx * (y + ry * z);
                for (int k = 0; k < 4; ++k)
                    s.texels[k] = e + k * rx;
            }
    if (GetJobQueue() != nullptr)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &FillJobBody, jobs.data(), jobCount);
        // The wait is required: the workers read the local jobs vector and write the pixel data
        // that is uploaded next.
        SyncFence(fence);
    }
    else
        for (int32_t j = 0; j < jobCount; ++j)
            FillJobBody(jobs.data(), (unsigned)j);

    combined->UploadToGPU();
    if (realtime != nullptr)
        realtime->UploadToGPU();
    // Cleared only after the upload, so just a completed refresh counts.
    volume.dirty = false;
    ++volume.refreshCount;
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager() { return s_Manager; }

void InitializeLightProbeProxyVolumeManager()
{
    if (s_Manager == nullptr)
        s_Manager = new LightProbeProxyVolumeManager();
}

void CleanupLightProbeProxyVolumeManager()
{
    // Deleting the manager also destroys the textures of the volumes still registered.
    delete s_Manager;
    s_Manager = nullptr;
}
