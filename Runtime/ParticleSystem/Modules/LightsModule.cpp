/*
 * Gives chosen particles a light of their own, copied from a template light, and offers those
 * lights to the culling of each camera. SelectParticles marks particles with a bit, PrepareLights
 * takes hold of the template's current data, UpdateLights fills one record for each marked
 * particle, and AddVisibleLights passes visible records on through a registered callback. Records
 * are reference counted and move between an active, a retired and a pool list, so that one a
 * camera still holds is not overwritten. The template must be prepared before the records are
 * updated, and a process-wide count limits how many records exist.
 */
#include "Runtime/ParticleSystem/Modules/LightsModule.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <new>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// Records every lights module holds, so that scripts and data cannot make
// the process hold light copies without end.
std::atomic<size_t> s_LightRecordCount{0};
// Makes registering and unregistering the callback safe to repeat.
bool s_LightsCallbackRegistered = false;

// Separate salts give the range and intensity curves different random numbers from the same
// particle seed.
constexpr std::uint32_t kLightRangeSalt = std::uint32_t(-1432315862);
constexpr std::uint32_t kLightIntensitySalt = 0x5B5B290Au;

// Each word is the one before times 1812433253 plus 1, with the third written out directly from s.
// The state cannot be all zero, in which the generator would stay stuck: a seed of 0 still makes
// the second word 1.
void SeedLightSelection(std::uint32_t words[4], std::uint32_t s)
{
    words[0] = s;
    words[1] = s * 1812433253u + 1u;
    words[2] = s * 88293849u + 1812433254u;
    words[3] = words[2] * 1812433253u + 1u;
}

// One step of a four-word xorshift generator: the words move down by one and the new last word
// supplies the result. Values run from 0 to 1 inclusive, so with a ratio of 1 the <= test in
// SelectParticles selects every particle.
float NextLightSelection(std::uint32_t words[4])
{
    const std::uint32_t t = words[0] ^ (words[0] << 11);
    words[0] = words[1];
    words[1] = words[2];
    words[2] = words[3];
    words[3] = words[3] ^ (words[3] >> 19) ^ t ^ (t >> 8);
    return float(words[3] & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
}

// For these types UpdateLights takes the base range from m_AreaLightRange instead of m_Range.
bool IsAreaLightType(std::int32_t type)
{
    return type == kLightRectangle || type == kLightDisc;
}

// The settings a record takes from the template at every step, with what is
// derived from the cookie beside them.
void CopyTemplateSettings(const LightSharedData& from, LightSharedData& to)
{
    // Pooled records keep their old contents, so these fields are copied again on every update.
    // Colour, intensity, range and transform are left out because UpdateLights computes them for
    // each particle.
    to.m_Type = from.m_Type;
    to.m_CullingMask = from.m_CullingMask;
    to.m_SpotAngle = from.m_SpotAngle;
    to.m_Shadows = from.m_Shadows;
    to.m_Cookie = from.m_Cookie;
    to.m_HasCookie = from.m_HasCookie;
    to.m_CookieSize = from.m_CookieSize;
    to.m_CookieTextureID = from.m_CookieTextureID;
    to.m_CookieDimension = from.m_CookieDimension;
    to.m_CookieWidth = from.m_CookieWidth;
    to.m_CookieHeight = from.m_CookieHeight;
    to.m_DrawHalo = from.m_DrawHalo;
    to.m_ColorTemperature = from.m_ColorTemperature;
    to.m_UseColorTemperature = from.m_UseColorTemperature;
    to.m_BounceIntensity = from.m_BounceIntensity;
}

// Called during culling for one light type at a time. It goes through the visible particle
// renderers, so a system whose renderer is not in that list adds no lights.
void ParticleLightsCallback(const CameraCullingParameters&, SceneCullResults& results, VisibleLightList& block, std::int32_t& count,
                            std::int32_t lightType)
{
    for (BaseRenderer* base : results.visibleByType[kRendererParticleSystem])
    {
        if (base == nullptr)
            continue;
        const Renderer* renderer = static_cast<const Renderer*>(base);
        // The renderer may have no game object and the object no particle system, and either case
        // is skipped.
        GameObject* go = renderer->GetGameObjectPtr();
        ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
        if (system != nullptr && system->GetModules().lights.enabled)
            system->GetModules().lights.AddVisibleLights(results, block, count, lightType);
    }
}
}

LightsModule::LightsModule(MemLabelId label)
    : ratio(0.0f), rangeCurve(label), intensityCurve(label), m_Active(kMemParticles), m_Pool(kMemParticles),
      m_Retired(kMemParticles)
{
    enabled = false;
    SeedLightSelection(m_Random, 0);
    LightsModule::Reset();
}

LightsModule::~LightsModule()
{
    Cleanup();
}

// Restores the default settings and gives up the template and all records. The random state is not
// reseeded here; SeedRandom does that.
void LightsModule::Reset()
{
    enabled = false;
    ratio = 0.0f;
    randomDistribution = true;
    useParticleColor = true;
    sizeAffectsRange = true;
    alphaAffectsIntensity = true;
    rangeCurve.Reset(MinMaxCurveMode::Constant, 1.0f);
    intensityCurve.Reset(MinMaxCurveMode::Constant, 1.0f);
    maxLights = 20;
    m_EvenAccumulator = 0.0f;
    DropTemplate();
    // With the identity cleared, the next template found by PrepareLights counts as a new one.
    m_TemplateID = 0;
    ReleaseLights();
}

// Restarts both ways of selecting, so the same seed and the same emissions mark the same
// particles.
void LightsModule::SeedRandom(std::uint32_t seed)
{
    SeedLightSelection(m_Random, seed);
    m_EvenAccumulator = 0.0f;
}

// Decides for particles from first on whether they carry a light; earlier ones keep their bits. In
// the even distribution only the first newCount of them take part, and the rest are left dark.
void LightsModule::SelectParticles(ParticleStorage& particles, size_t first, size_t newCount)
{
    particles.EnsureLightBits();
    const size_t count = particles.GetCount();
    particles.lightBits.Grow(count);
    ParticleBitSet& bits = particles.lightBits;
    for (size_t i = first; i < count; ++i)
    {
        if (randomDistribution)
        {
            // A ratio of 0 draws nothing, so the sequence stays as it was.
            if (ratio == 0.0f)
                bits.Set(i, false);
            else
                bits.Set(i, NextLightSelection(m_Random) <= ratio);
        }
        else if (i - first < newCount)
        {
            // With a ratio of 0.3 the sum goes 0.3, 0.6, 0.9, 1.2, so the fourth particle is lit
            // and 0.2 is carried on. As a member it also carries over between calls, which keeps
            // the share right when particles arrive one at a time.
            m_EvenAccumulator += ratio;
            const bool lit = m_EvenAccumulator >= 1.0f;
            if (lit)
                m_EvenAccumulator -= 1.0f;
            bits.Set(i, lit);
        }
        else
            bits.Set(i, false);
    }
}

// Replaces the held template data with the light's current data. It must run before UpdateLights,
// which places nothing while m_Template is null.
void LightsModule::PrepareLights(const ParticleSystem& system)
{
    DropTemplate();
    const ParticleSystemRenderer* renderer = system.FindRenderer();
    // Remembered for UpdateLights, which measures particle size differently for meshes.
    m_RendersMeshes = renderer != nullptr && renderer->GetSettings().m_RenderMode == kParticleRenderMesh;
    // A template that does not resolve places nothing; what was placed stays.
    Light* source = light.ResolveChecked();
    if (source == nullptr)
        return;
    m_Template = source->AcquireLightData();
    // Records start as full copies of the template, and CopyTemplateSettings refreshes only some
    // fields. Another light therefore needs new records.
    if (source->GetInstanceID() != m_TemplateID)
    {
        ReleaseLights();
        m_TemplateID = source->GetInstanceID();
    }
}

// Returns a record to fill, or null when the system's or the process's limit is reached. Pooled
// records are already counted, so they are reused without checking the limits.
LightSharedData* LightsModule::TakeRecord(size_t systemLimit)
{
    if (!m_Pool.empty())
    {
        LightSharedData* record = m_Pool.back();
        m_Pool.pop_back();
        return record;
    }
    if (GetRecordCount() >= systemLimit)
        return nullptr;
    // Reserves a place in the process count before allocating. A failed exchange reloads held and
    // the limit is tested again, so threads competing for the last place cannot push the count
    // past the maximum.
    size_t held = s_LightRecordCount.load(std::memory_order_relaxed);
    do
    {
        if (held >= kMaxRecordsPerProcess)
            return nullptr;
    } while (!s_LightRecordCount.compare_exchange_weak(held, held + 1, std::memory_order_relaxed));
    void* memory = AllocateWithLabel(sizeof(LightSharedData), kMemParticles, 16);
    LightSharedData* record = new (memory) LightSharedData(*m_Template, kMemParticles);
    // Each record gets an identity of its own instead of sharing the template's.
    record->m_OwnerID = GenerateRuntimeInstanceID();
    return record;
}

// Rebuilds the active list for marked particles in the range. Earlier records are retired first,
// even when nothing can be placed afterwards.
void LightsModule::UpdateLights(const ParticleSystemUpdateContext& context, ParticleStorage& particles, size_t first, size_t end)
{
    using S = ParticleStorage;
    // The latest records retire; those no camera holds any more are free.
    m_Retired.insert(m_Retired.end(), m_Active.begin(), m_Active.end());
    // The pointers now belong to m_Retired, so the list is emptied without releasing anything.
    m_Active.resize_uninitialized(0);
    size_t kept = 0;
    for (LightSharedData* record : m_Retired)
    {
        // A count of 1 means that only this module holds the record, so it can be refilled. The
        // others may still be read by a render and stay retired, moved to the front of the list in
        // place.
        if (record->GetRefCount() == 1)
            m_Pool.push_back(record);
        else
            m_Retired[kept++] = record;
    }
    m_Retired.resize_uninitialized(kept);
    if (m_Template == nullptr || !particles.Has(S::kHasLightBits))
        return;

    const ParticleSystemModules& modules = context.system->GetModules();
    const ParticleSystemState& state = *context.state;
    // In world space the positions need no transform; otherwise the system's matrix takes them
    // there.
    const bool worldSpace = context.settings->moveWithTransform == 1;
    const Matrix4x4f& simToWorld = worldSpace ? Matrix4x4f::identity : state.localToWorld;
    const Vector3f& scale = state.emitterScale;
    // The cube root of the scale's volume gives one factor for uneven scales: (1, 1, 8) gives 2.
    // Mirrored axes count as positive, and the floor avoids a zero factor.
    const float systemScale = std::max(std::cbrt(std::fabs(scale.x * scale.y * scale.z)), 1e-5f);
    const bool size3D = particles.Has(S::kHas3DSize);
    const bool meshSizing = size3D && m_RendersMeshes;
    const bool hasSize = particles.Has(S::kHasSize);
    const size_t limit = size_t(std::max(modules.initial.maxNumParticles, 0));
    const LightSharedData& templ = *m_Template;
    const float baseRange = IsAreaLightType(templ.m_Type) ? templ.m_AreaLightRange : templ.m_Range;

    // Keeps the loop within living particles, and growing the bits makes every index valid for
    // Test.
    end = std::min(end, particles.GetCount());
    particles.lightBits.Grow(end);
    for (size_t i = first; i < end; ++i)
    {
        if (!particles.lightBits.Test(i))
            continue;
        // Lights go to the lowest indices first. Once no record can be had, later particles would
        // fail too, so the loop ends.
        LightSharedData* record = TakeRecord(limit);
        if (record == nullptr)
            break;
        m_Active.push_back(record);

        Particle p;
        particles.GetParticleRecords(&p, 1, i);
        const Vector3f worldPos = simToWorld.MultiplyPoint3(Vector3f(p.position[0], p.position[1], p.position[2]));
        // A point light shines equally in all directions, so only its position matters.
        if (templ.m_Type == kLightPoint)
            record->m_LocalToWorld.SetTranslate(worldPos);
        else
        {
            Vector3f dir(p.velocity[0] + p.animatedVelocity[0], p.velocity[1] + p.animatedVelocity[1],
                         p.velocity[2] + p.animatedVelocity[2]);
            const float length = Magnitude(dir);
            // A particle that barely moves has no usable direction, so its light points along the
            // x axis of the simulation space.
            dir = length > 1e-5f ? dir / length : Vector3f(1.0f, 0.0f, 0.0f);
            dir = simToWorld.MultiplyVector3(dir);
            Matrix3x3f rotation;
            // Looking along y leaves the y axis useless as the up direction, so x is tried when
            // the first attempt fails.
            if (!LookRotationMatrix(dir, Vector3f(0.0f, 1.0f, 0.0f), rotation))
                LookRotationMatrix(dir, Vector3f(1.0f, 0.0f, 0.0f), rotation);
            record->m_LocalToWorld.SetPositionAndAxes(worldPos, Vector3f(rotation.Get(0, 0), rotation.Get(1, 0), rotation.Get(2, 0)),
                                                      Vector3f(rotation.Get(0, 1), rotation.Get(1, 1), rotation.Get(2, 1)),
                                                      Vector3f(rotation.Get(0, 2), rotation.Get(1, 2), rotation.Get(2, 2)));
        }
        if (!InvertMatrix4x4Affine(record->m_LocalToWorld, record->m_WorldToLocal))
            record->m_WorldToLocal = Matrix4x4f::identity;

        const float age = RecordAge01(p);
        const float rangeFactor = EvaluateCurveForParticle(rangeCurve, age, p.randomSeed, kLightRangeSalt);
        const float intensityFactor = EvaluateCurveForParticle(intensityCurve, age, p.randomSeed, kLightIntensitySalt);

        record->m_Color = templ.m_Color;
        record->m_Intensity = intensityFactor * templ.m_Intensity;
        // The colour is worked out only if something uses it. Colour over lifetime is applied
        // before colour by speed, since the second works on the result of the first.
        if (useParticleColor || alphaAffectsIntensity)
        {
            ColorRGBA32 color(p.color);
            if (modules.color.enabled)
                modules.color.UpdateSingle(p, color);
            if (modules.colorBySpeed.enabled)
                modules.colorBySpeed.UpdateSingle(p, color);
            if (useParticleColor)
                record->m_Color = ColorRGBAf(float(color.r) / 255.0f, float(color.g) / 255.0f, float(color.b) / 255.0f,
                                             float(color.a) / 255.0f);
            // An alpha of 128 scales the intensity by about 0.5, after the curve has been applied.
            if (alphaAffectsIntensity)
                record->m_Intensity *= float(color.a) / 255.0f;
        }

        float range = systemScale * rangeFactor * baseRange;
        if (sizeAffectsRange)
        {
            // The current size is used if the storage keeps one, otherwise the start size.
            const float* sx = particles.Get(hasSize ? S::kSizeX : S::kStartSizeX);
            float size = sx[i];
            if (size3D)
            {
                const float sy = particles.Get(hasSize ? S::kSizeY : S::kStartSizeY)[i];
                const float sz = particles.Get(hasSize ? S::kSizeZ : S::kStartSizeZ)[i];
                // Meshes use the cube root of the volume, other particles the square root of the
                // area: sizes 1, 4 and 16 give 4 for a mesh and 2 otherwise.
                size = meshSizing ? std::cbrt(size * sy * sz) : std::sqrt(size * sy);
            }
            range = systemScale * rangeFactor * size * baseRange;
        }
        record->m_Range = range;
        CopyTemplateSettings(templ, *record);
    }
}

// Adds this system's visible lights of one type to the camera's list and raises count for each.
void LightsModule::AddVisibleLights(SceneCullResults& results, VisibleLightList& block, std::int32_t& count, std::int32_t lightType)
{
    if (m_Template == nullptr || m_Template->m_Type != lightType)
        return;
    const std::uint32_t cullingMask = results.parameters.cullingMask;
    // Baked-only templates, a mask that misses the camera and dim lights
    // offer nothing.
    if (!IsLightValidForCulling(*m_Template, cullingMask))
        return;
    const std::int32_t most = std::max(maxLights, 0);
    std::int32_t visited = 0;
    // The records placed first belong to the lowest particle indices.
    for (LightSharedData* record : m_Active)
    {
        if (visited >= most)
            break;
        // Counted before the tests below, so a dim or hidden record uses up part of maxLights too.
        // With 20, only the first 20 records are ever considered.
        ++visited;
        if (record->GetLightRange() < 1e-6f || record->m_Intensity < 1e-6f)
            continue;
        record->Precompute();
        float radius = record->m_Range;
        // A spot's cone reaches further at its rim than along its axis, so the sphere is widened:
        // a range of 10 with a half angle of 60 degrees gives 20.
        if (record->m_Type == kLightSpot)
            radius *= record->m_InvCosHalfSpotAngle;
        const Sphere sphere(record->m_LocalToWorld.GetPosition(), radius);
        // Written as a negated less-than so that a NaN distance or radius also rejects the light.
        if (!(DistanceBehindNearestPlane(sphere.center, results.parameters.cullingPlanes, 6) < sphere.radius))
            continue;
        Rectf rects[2] = {Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0)};
        std::int32_t eyeMask = 0;
        const int eyes = results.stereo ? 2 : 1;
        // Each eye that sees the light sets its bit, so both eyes give 3. A light that no eye sees
        // is dropped below.
        for (int eye = 0; eye < eyes; ++eye)
        {
            const Matrix4x4f& worldToClip = results.stereo ? results.parameters.stereoWorldToClip[eye] : results.parameters.cullingWorldToClip;
            if (results.fullScreenLights)
            {
                rects[eye] = Rectf(0, 0, 1, 1);
                eyeMask |= 1 << eye;
            }
            else if (ComputeLightScissorRect(*record, worldToClip, rects[eye]))
                eyeMask |= 1 << eye;
        }
        if (eyeMask == 0)
            continue;
        VisibleLightEntry entry;
        FillSpotPointEntry(results, entry, record, sphere, true, 1.0f, rects, eyeMask);
        // The list takes the reference the camera's render drops.
        block.AppendEntry(entry);
        ++count;
    }
}

// How far the lights may widen the bounds, never less than 1: a range of 10 and a curve scalar of
// 0.5 give 5.
float LightsModule::GetBoundsSizeFactor() const
{
    if (m_Template == nullptr)
        return 1.0f;
    return std::max(m_Template->m_Range * rangeCurve.GetScalar(), 1.0f);
}

// Drops the module's reference to each record and gives its place in the process count back at
// once, even if a camera still holds the record.
void LightsModule::ReleaseList(dynamic_array<LightSharedData*>& list)
{
    for (LightSharedData* record : list)
    {
        ReleaseSharedRecord(record);
        s_LightRecordCount.fetch_sub(1, std::memory_order_relaxed);
    }
    list.resize_uninitialized(0);
}

void LightsModule::ReleaseLights()
{
    ReleaseList(m_Active);
    ReleaseList(m_Pool);
    ReleaseList(m_Retired);
}

// The pointer is cleared because other methods test it to tell whether a template is held.
void LightsModule::DropTemplate()
{
    ReleaseSharedRecord(m_Template);
    m_Template = nullptr;
}

void LightsModule::Cleanup()
{
    DropTemplate();
    ReleaseLights();
}

size_t LightsModule::GetProcessRecordCount()
{
    // Relaxed order is enough for a count that guards no other data; the value may be out of date
    // as soon as it is read.
    return s_LightRecordCount.load(std::memory_order_relaxed);
}

// A second call does nothing, so the lights are not offered twice to the same camera.
void RegisterParticleLightsCallback()
{
    if (s_LightsCallbackRegistered)
        return;
    s_LightsCallbackRegistered = true;
    GetLightCullingCallbacks().Register(&ParticleLightsCallback);
}

void UnregisterParticleLightsCallback()
{
    if (!s_LightsCallbackRegistered)
        return;
    s_LightsCallbackRegistered = false;
    GetLightCullingCallbacks().Unregister(&ParticleLightsCallback);
}

bool IsParticleLightsCallbackRegistered()
{
    return s_LightsCallbackRegistered;
}
