#pragma once

// The lights that follow a share of the particles, copied from a template
// light and scaled by each particle's colour, size and age. The module keeps
// its own pool of light records: the latest step's records, those placed
// earlier that a camera's render may still hold, and free ones for reuse.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/DynamicArray.h"

class Light;
class LightSharedData;
class ParticleStorage;
class ParticleSystem;
class SceneCullResults;
class VisibleLightList;
struct ParticleSystemUpdateContext;

class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label = kMemParticles);
    // The records are released by Cleanup; what is left is released here.
    ~LightsModule() override;
    LightsModule(const LightsModule&) = delete;
    LightsModule& operator=(const LightsModule&) = delete;

    static const char* GetTypeString() { return "LightsModule"; }

    // The template light and the selection generator are kept.
    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferFloatClampUnit(ratio, transfer, "ratio");
        transfer.Transfer(light, "light");
        transfer.Transfer(randomDistribution, "randomDistribution");
        transfer.Transfer(useParticleColor, "color");
        transfer.Transfer(sizeAffectsRange, "range");
        transfer.Transfer(alphaAffectsIntensity, "intensity");
        transfer.Align();
        transfer.Transfer(rangeCurve, "rangeCurve");
        transfer.Transfer(intensityCurve, "intensityCurve");
        TransferIntClampNonNegative(maxLights, transfer, "maxLights");
    }

    // The selection generator from the system's seed; the even spread
    // starts again.
    void SeedRandom(std::uint32_t seed);
    // Which of the particles from first to the storage's count carry a
    // light: the first newCount are the new ones of this emission.
    void SelectParticles(ParticleStorage& particles, size_t first, size_t newCount);
    // Main thread, before the system's update: takes the template's current
    // record; a different template drops every record.
    void PrepareLights(const ParticleSystem& system);
    // Once per simulation step: the previous step's records retire, and each
    // lit particle of [first, end) gets a record at its place.
    void UpdateLights(const ParticleSystemUpdateContext& context, ParticleStorage& particles, size_t first, size_t end);
    // Offers at most maxLights of the latest records of the given light type
    // to one camera: each visible one is appended to block (which holds a
    // reference until the camera's render releases it) and counted.
    void AddVisibleLights(SceneCullResults& results, VisibleLightList& block, std::int32_t& count, std::int32_t lightType);
    // How much the particles' size margin of the bounds grows so that the
    // lights reach as far as they shine: the template's range times the
    // range multiplier, at least 1 (1 without a template).
    float GetBoundsSizeFactor() const;
    // Drops the template and every record.
    void Cleanup();
    // Drops every record (the template stays).
    void ReleaseLights();

    // What the module holds, for the system's clean-up and for tests.
    const LightSharedData* GetTemplate() const { return m_Template; }
    InstanceID GetTemplateID() const { return m_TemplateID; }
    // Placed in the latest step, first placed first.
    const dynamic_array<LightSharedData*>& GetActiveRecords() const { return m_Active; }
    size_t GetRetiredCount() const { return m_Retired.size(); }
    size_t GetPoolCount() const { return m_Pool.size(); }
    size_t GetRecordCount() const { return m_Active.size() + m_Retired.size() + m_Pool.size(); }
    float GetEvenAccumulator() const { return m_EvenAccumulator; }
    const std::uint32_t* GetSelectionRandom() const { return m_Random; }

    // Records of every lights module together are limited to this many.
    static constexpr size_t kMaxRecordsPerProcess = 10000;
    static size_t GetProcessRecordCount();

    // Share of the new particles that get a light.
    float ratio;
    PPtr<Light> light;
    bool randomDistribution;
    bool useParticleColor;
    bool sizeAffectsRange;
    bool alphaAffectsIntensity;
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    std::int32_t maxLights;

private:
    void ReleaseList(dynamic_array<LightSharedData*>& list);
    void DropTemplate();
    // A free record, or a new copy of the template within the limits; null
    // when the limits are reached.
    LightSharedData* TakeRecord(size_t systemLimit);

    // xorshift128 words x, y, z, w.
    std::uint32_t m_Random[4];
    float m_EvenAccumulator = 0.0f;
    dynamic_array<LightSharedData*> m_Active;
    dynamic_array<LightSharedData*> m_Pool;
    dynamic_array<LightSharedData*> m_Retired;
    LightSharedData* m_Template = nullptr;
    InstanceID m_TemplateID = 0;
    // Whether the system draws meshes (their size is a volume), taken with
    // the template on the main thread.
    bool m_RendersMeshes = false;
};

// The per-camera light callback that asks each visible particle system's
// lights module for its lights: added once, by the first update that needs
// it, and removed at the particle module's shutdown.
void RegisterParticleLightsCallback();
void UnregisterParticleLightsCallback();
bool IsParticleLightsCallbackRegistered();
