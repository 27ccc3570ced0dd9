#pragma once

// What happens when one parent particle sets off one sub-emitter: the
// probability test, where and how fast in world space, how many the child
// emits and what the new particles inherit; and the death triggers of a
// particle about to be removed.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"

class ParticleStorage;
class ParticleSystem;
class ParticleSystemReadOnlyState;
struct ParticleSystemEmissionState;
struct ParticleSystemState;
struct ParticleSystemUpdateContext;
struct InheritedProperties;

// Salts of the per-particle draws of the sub-emitters.
inline constexpr std::uint32_t kSubEmitterProbabilitySalt = 0x5AA47F98u;
inline constexpr std::uint32_t kSubEmitterStartDelaySalt = 884974490u;

// One event of one particle for entry entryIndex of kind type. a and b
// bound the event's time within the update (child seconds for birth), c and
// d are the child's normalised start and end times, e the child's duration
// for the birth counts. random carries the emission fraction and the
// generator the child's counts draw from.
void TriggerSubEmitter(ParticleSystemEmissionState& random, ParticleSystemUpdateContext& context, ParticleStorage& storage,
                       int type, int entryIndex, size_t particleIndex, float a, float b, float c, float d, float e);
// The death children of the context for one particle.
void TriggerDeathSubEmitters(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t particleIndex);

// The death spawns of one kill loop into the children that take them
// plainly: no catch-up passes, no ring buffer, none of the modules or storage
// parts that read or grow the child's whole storage on a spawn. Each such
// child's storage is sized once when the loop ends rather than twice per
// spawn; every particle comes out as the spawns one by one would make it.
// Other children take the usual spawn.
class DeathSpawnBatches
{
public:
    explicit DeathSpawnBatches(ParticleSystemUpdateContext& context);
    ~DeathSpawnBatches();
    DeathSpawnBatches(const DeathSpawnBatches&) = delete;
    DeathSpawnBatches& operator=(const DeathSpawnBatches&) = delete;
    // Whether every death child spawns plainly: no death of the loop then
    // reaches the parent's own storage.
    bool AllPlain() const { return m_AllPlain; }

private:
    SubEmitterSpawnBatch* m_Batches = nullptr;
    int m_Count = 0;
    bool m_AllPlain = true;
};
// Whether parent's death spawns into child can join a batch: a spawn into
// child then touches nothing beyond its new particles' groups and the gap
// before them, and the batch leaves out only the sizing in between.
bool SubEmitterSpawnsPlainly(const ParticleSystem& child, const ParticleSystem& parent);
// Whether a batched spawn into child (one that spawns plainly) may write its
// particles straight into their final slots: no shape, no size modules and
// none of the modules that size particles late.
bool SubEmitterSpawnsIntoFinalSlots(const ParticleSystem& child);
// The particle's position and velocity (with its animated velocity) in world
// space.
void ComputeSubEmitterOrigin(Vector3f& position, Vector3f& velocity, const ParticleStorage& storage, size_t particleIndex,
                             const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state);
// Overwrites the flagged fields of out from the parent particle.
void ApplyInheritedProperties(InheritedProperties& out, std::int32_t flags, const ParticleStorage& storage, size_t particleIndex,
                              const ParticleSystem& system, float d);
