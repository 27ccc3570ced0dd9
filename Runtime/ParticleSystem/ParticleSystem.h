#pragma once

// The particle system component: four blocks (particles, main settings,
// runtime state, modules), its place in the process-wide list of systems
// that need per-frame work, its play states, its per-frame update as one job
// per root system, emission, ageing and capacity, and the matrices and
// bounds the renderer reads.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Input/FixedTimeStep.h"
#include "Runtime/Math/Color.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRegistration.h"

class Transform;
class ParticleSystem;
class ParticleSystemRenderer;
class JobBatchDispatcher;
struct EmitParams;

// The clocks one frame of particle work reads: the time manager's when
// there is one, else a still clock (fixed step 0.02, particle step 0.03).
struct ParticleSystemTime
{
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double gameTime = 0.0;
    float fixedDeltaTime = kDefaultFixedDeltaTimeSeconds;
    float unscaledFixedDeltaTime = kDefaultFixedDeltaTimeSeconds;
    float maximumParticleTimestep = 0.03f;
};
ParticleSystemTime GetParticleSystemTime();
// Tests drive the clocks without a frame loop; null gives the time manager
// back.
void SetParticleSystemTimeOverride(const ParticleSystemTime* time);

struct ParticleSystemUpdateContext;
struct ParticleUpdateTree;
struct SubEmitterSpawnBatch;

// One child a system spawns into this update, grouped by event kind.
struct SubEmitterRecord
{
    std::int32_t properties;
    float emitProbability;
    ParticleSystem* child;
    // The child's own update of this frame; null when it has none (it
    // then spawns through a context of the spawn's own).
    ParticleSystemUpdateContext* childContext;
    // While the parent's kill loop runs: the open batch its death spawns
    // into this child go through, or null.
    SubEmitterSpawnBatch* deathBatch;
};

// What a parent particle's event asks of a child: where and how fast, what
// the new particles inherit, how many and over which span, and how long
// ago the event happened.
// Where a spawn into final slots puts its particles, in the child's space:
// the event's place, the start direction of the look's z axis, and the
// start velocity's source.
struct SubEmitterSpawnPlacement
{
    Vector3f position;
    Vector3f direction;
    Vector3f velocity;
};

struct SubEmitterSpawnRequest
{
    ParticleSystemEmissionState* emission = nullptr;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    InheritedProperties inherited;
    std::uint64_t count = 0;
    std::uint64_t spread = 0;
    float span = 0.0f;
    float startTime = 0.0f;
    float endTime = 0.0f;
    float catchUpTime = 0.0f;
    // The batch of the parent's kill loop this spawn joins, or null.
    SubEmitterSpawnBatch* batch = nullptr;
};

// What one system's update receives.
struct ParticleSystemUpdateContext
{
    ParticleSystem* system = nullptr;
    ParticleSystemReadOnlyState* settings = nullptr;
    ParticleSystemState* state = nullptr;
    // The update's time before the simulation speed; 0 when not playing.
    float dt = 0.0f;
    // The children of this update, kind after kind (job-temporary memory,
    // freed with the context).
    SubEmitterRecord* subEmitterRecords = nullptr;
    int subEmitterTotal = 0;
    SubEmitterRecord* subEmittersByType[kSubEmitterTypeCount] = {};
    int subEmitterCounts[kSubEmitterTypeCount] = {};
    // The scheduled tree of updates this context belongs to, if any.
    ParticleUpdateTree* tree = nullptr;
    // The external forces gathered for this update.
    ExternalForcesUpdateData externalForces;
};

// One entry of the update hierarchy: a system, its context, the fence its
// job waits for and how deep below its root it sits.
struct ParticleUpdateHierarchyEntry
{
    ParticleSystem* system;
    ParticleSystemUpdateContext* context;
    // Whose job this one waits for (its fence is taken when scheduling:
    // the parent is scheduled first); none for the root.
    ParticleSystem* parent;
    int depth;
};

// Flags of an update.
enum ParticleSystemUpdateFlags : std::uint32_t
{
    kParticleUpdateFixedStep = 1u << 0,
    kParticleUpdateAnalytic = 1u << 1,
};

// The calls the update makes into the modules, in their order; tests watch
// them while the later modules' behaviour is still to come.
enum class ParticleModuleCall
{
    Initial, ExternalForces, Rotation, Velocity, Noise, InheritVelocity, Force, ClampVelocity, RotationBySpeed, CustomData,
    Collision, Trigger, Lights, Trail, Sizes, Sub,
};
using ParticleModuleCallHook = void (*)(const ParticleSystem& system, ParticleModuleCall call);
void SetParticleModuleCallHook(ParticleModuleCallHook hook);

// What the last BeginUpdateAll scheduled.
struct ParticleSystemFrameStats
{
    int jobs = 0;
    int kicks = 0;
};
const ParticleSystemFrameStats& GetParticleSystemFrameStats();

class ParticleSystem : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(ParticleSystem, Vezoz::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit ParticleSystem(MemLabelId label);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    // The lights module lets go of its template and light records.
    void CleanupBeforeDestroy() override;
    void Deactivate(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Every setting and module back to its reset; a fresh random seed.
    void ResetToDefaults();

    ParticleStorage& GetParticles() { return *m_Particles; }
    const ParticleStorage& GetParticles() const { return *m_Particles; }
    ParticleSystemReadOnlyState& GetSettings() { return *m_Settings; }
    const ParticleSystemReadOnlyState& GetSettings() const { return *m_Settings; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    ParticleSystemModules& GetModules() { return *m_Modules; }
    const ParticleSystemModules& GetModules() const { return *m_Modules; }
    std::int32_t GetListIndex() const { return m_ListIndex; }
    bool IsJobPending() const { return m_JobPending; }
    size_t GetParticleCount() const { return m_Particles->GetCount(); }

    // Play states.
    void Play(bool withPrewarm = true);
    // The managed Play: the system and, with withChildren, every system
    // below; sub-emitters of a played system are refreshed, not played.
    static void PlayHierarchy(Transform& transform, bool withChildren);
    void StopEmitting(bool clearIfDone);
    void FinishStop();
    void ClearParticles();
    bool IsPlaying() const;
    bool IsStopped() const;
    bool IsAliveByTime(double now) const;
    void StartForScriptEmit();
    void EvaluateStartDelay();
    // Whether the settings allow the closed-form (analytic) update.
    bool ProceduralCheck() const;
    static bool ProceduralCheck(const ParticleSystemReadOnlyState& settings, const ParticleSystemModules& modules);
    void ResetSeeds();

    void AddToList();
    void RemoveFromList();
    // Culling while the renderer is invisible: off the list from the moment
    // of culling, and on becoming visible again caught up by Simulate of
    // the culled time ("cullingMode" 1) or stopped when its life is over.
    void UpdateCulling();
    void Cull();
    void Uncull();
    // A playing system hears of its transform's moves and hierarchy changes.
    void SetTransformInterests(bool on);
    // The transform data as they would be recomputed now are the ones held:
    // the chain they were taken from has the same local values.
    bool TransformDataAreCurrent() const;
    // Asks ahead for the lines of this system the frame's begin reads: most
    // were written on a worker in the last frame, and asked for a few
    // systems early their misses overlap. Changes nothing.
    void PrefetchForFrameBegin() const;
    // The same for the frame's end: the job's fence, the state and storage
    // lines its results and the finished check read.
    void PrefetchForFrameEnd() const;
    // The transform data were written by other means than a recompute.
    void ForgetTransformInputs() { m_TransformInputs.depth = 0; }
    // The renderer on the system's game object, null when it has none.
    ParticleSystemRenderer* FindRenderer() const;
    // The bit of the particle systems' transform-change system.
    static std::uint64_t GetTRSInterestMask();

    // The frame's two callbacks and what they do.
    static void BeginUpdateAll(float timeFactor = 1.0f);
    static void EndUpdateAll();
    static void BeginUpdateAllCallback();
    static void EndUpdateAllCallback();
    static void SyncAllSystems();
    // Waits for the pending job and applies its results.
    static void SyncJobs(ParticleSystem& system, bool completeFences);
    // "playOnAwake" copied below each changed transform.
    static void HierarchyChanged(Transform* const* transforms, size_t count);

    // One update on the main thread: transforms, preparation, simulation,
    // results.
    static void UpdateImmediate(ParticleSystem& system, std::uint32_t flags, std::int32_t rayBudget, float dt);
    static void PrepareUpdate(ParticleSystemUpdateContext& context);
    static void UpdateWithContext(ParticleSystemUpdateContext& context, std::uint32_t flags, std::int32_t rayBudget);
    static float GetSimulationStep(bool fixedStep, bool unscaled, float dtSim);
    static void UpdateStepped(ParticleSystemUpdateContext& context, ParticleStorage& storage, std::uint32_t flags, float step);
    static void ConsumeStartDelay(float& delay, float& dt);
    static void UpdateStep(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end, float dt);
    static void UpdateModulesEarly(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end,
                                   float dt, bool wholeStep);
    static void UpdateModulesLate(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end,
                                  float dt);
    static bool NeedsLateSizeUpdate(const ParticleSystemModules& modules);
    static void UpdateSizes(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end);

    // Sub-emitters. Every frame before scheduling, the systems a system
    // spawns into are marked: they emit only what their parents ask.
    static void MarkSubEmitters(ParticleSystem& system);
    // The context's records of the children, by kind (main thread).
    static void BuildSubEmitterRecords(ParticleSystemUpdateContext& context);
    static void ReleaseSubEmitterRecords(ParticleSystemUpdateContext& context);
    // A child reached on several paths is updated once, at its deepest
    // place, after all its parents.
    static void CollectSubEmitterContexts(ParticleSystemUpdateContext& parent, dynamic_array<ParticleUpdateHierarchyEntry>& list,
                                          int depth, float dt, float udt);
    // The jobs of one root and its children, each after its parent's.
    // Without a batch (no workers) each system updates in place, in list
    // order. The root's context comes from CreateRootUpdateContext; every
    // context of the tree is freed after its last update.
    static void ScheduleUpdateJobs(dynamic_array<ParticleUpdateHierarchyEntry>& list, dynamic_array<JobFence*>& physicsFences,
                                   JobBatchDispatcher* batch, double now, float dt, float udt, ParticleSystemFrameStats& stats);
    static ParticleSystemUpdateContext* CreateRootUpdateContext(ParticleSystem& system, float dt);
    // One parent particle's request made particles of the child, advanced
    // by the time since the event. Called from inside the parent's update.
    static void SpawnFromSubEmitterEvent(ParticleSystem& child, ParticleSystemUpdateContext* childContext,
                                         const SubEmitterSpawnRequest& request);
    // A death spawn that joins its kill loop's batch for the child; placed:
    // its place worked out already, or null.
    static void SpawnIntoBatch(SubEmitterSpawnBatch& batch, const SubEmitterSpawnRequest& request,
                               const SubEmitterSpawnPlacement* placed = nullptr);
    // The new particles [first, first + count) of one emission: start
    // values, shape, speed, the part of the step each already lived, birth
    // triggers; those already dead are killed and leave emitted.
    static void EmitAndInitialize(ParticleSystemUpdateContext& context, ParticleSystemEmissionState& emission, bool inWorld,
                                  const Vector3f& velocitySource, const Matrix4x4f& emissionMatrix, ParticleStorage& storage,
                                  size_t first, std::uint32_t count, float startTime, float endTime, float stepTime, float passesLeft,
                                  std::uint64_t spread, std::uint32_t& emitted, bool setAxis);
    // EmitAndInitialize's particles for a child with no shape, no module
    // besides the initial one that acts on a new particle, and a storage
    // that needs no per-slot clearing, for a span of 0 (nothing dies): each
    // written straight into the slot the emission's end would move it to,
    // [oldCount, oldCount + count) in all, first being oldCount rounded up
    // to a whole group. position and direction: the emission matrix's
    // position and its z axis's InitialModule::StartDirection (all a spawn
    // without a shape reads of it); gravity: the child's GetGravity;
    // oneColor: as InitialModule::GenerateStartValuesAt takes it.
    static void EmitIntoFinalSlots(ParticleSystemUpdateContext& context, const ParticleSystemEmissionState& emission,
                                   const Vector3f& velocitySource, const Vector3f& position, const Vector3f& direction,
                                   const Vector3f& gravity, const ColorRGBA32* oneColor, const InheritedProperties& inherited,
                                   ParticleStorage& storage, size_t oldCount, size_t first, std::uint32_t count, float startTime,
                                   float endTime, float stepTime, std::uint64_t spread);
    // Kills particle index (its death triggers first when the context has
    // death children), moving the last live particle into its slot.
    static void KillParticle(ParticleSystemUpdateContext* context, ParticleStorage& storage, size_t index, size_t& count);
    // The analytic mode's bookkeeping: one pass's emission kept as a record,
    // and at the end of the update the particles of every record created
    // with their state in closed form.
    void AddPendingEmission(std::uint64_t spread, std::uint64_t count, float cycleTime, float stepTime);
    static void MaterializePendingEmissions(ParticleSystemUpdateContext& context, ParticleStorage& storage);
    size_t GetPendingEmissionCount() const;
    static void ApplyUpdateResults(ParticleSystem& system);
    // The collision and trigger messages of the last update (main thread),
    // then the trigger lists emptied.
    static void DispatchEvents(ParticleSystem& system);
    // The pushes of the world collisions handed to the physics, emptied.
    static void ApplyCollisionForces(dynamic_array<ParticleSystem*>& list);

    // What scripts do; each waits for the update job first. An offset
    // outside [0, count] copies nothing (GetParticles answers 0).
    int GetParticles(Particle* out, int arrayLength, int size, int offset);
    void SetParticles(const Particle* in, int arrayLength, int size, int offset);
    int GetScriptParticleCount();
    void EmitCount(int count);
    void EmitParticleRecord(const Particle& record);
    // count copies of the script's particle; the initial and shape modules
    // fill in what the script did not give.
    void EmitWithParams(const EmitParams& params, int count);
    // A particle's start size and colour through the enabled size and
    // colour modules (the size answers its x component).
    float GetParticleCurrentSize(const Particle& particle) const;
    ColorRGBA32 GetParticleCurrentColor(const Particle& particle) const;
    // Kept in [0, 2]; the system counts as changed by a script.
    void SetScalingMode(int mode);
    // Kept in [0, 100].
    void SetSimulationSpeed(float speed);
    void SetLooping(bool looping);
    // What animated properties read and write.
    float GetDuration() const { return m_Settings->lengthInSec; }
    float GetSimulationSpeed() const { return m_Settings->simulationSpeed; }
    bool GetLooping() const { return m_Settings->looping; }
    float GetStartDelay() const { return m_Settings->startDelay.GetScalar(); }
    const MinMaxCurve& GetStartDelayCurve() const { return m_Settings->startDelay; }
    // Stores the scalar (the curve's polynomial form is rebuilt and its
    // validity recorded) and evaluates this cycle's delay again.
    void SetStartDelay(float delay);

    // Simulate flags.
    enum SimulateFlags : std::uint32_t
    {
        kSimulateFixedStep = 1u << 0,
        kSimulateRestart = 1u << 1,
    };
    // The managed Simulate over the system and, with withChildren, every
    // system below.
    static void SimulateHierarchy(Transform& transform, bool withChildren, std::uint32_t flags, float time);
    // Advances by time at once and leaves the system paused and unlisted.
    void Simulate(std::uint32_t flags, float time);
    // Where a restarted system stands after time: the cycle time, the
    // emission accumulator and the time still to simulate in detail; false
    // when the system would be over or float precision runs out.
    bool ComputeFastForward(float& detailTime, float time);
    // The longest chain of lifetimes through the sub-emitters from time.
    float GetSubEmitterLifetimeChain(float time) const;
    void PrewarmOnPlay();
    // After a Simulate the sub-emitters' bounds follow what was simulated.
    void RefreshSubEmitterBounds();

    // Preparation before particles are touched.
    void UpdateChannels();
    static void UpdateCollisionBudgets();
    void UpdateRigidbodyVelocity();
    std::int32_t GetCollisionRayBudget() const { return m_CollisionRayBudget; }

    // Emission, ageing and capacity.
    static void EmitOverTime(ParticleSystemUpdateContext& context, ParticleStorage& storage, std::uint32_t spread,
                             std::uint32_t count, float cycleTime, float stepTime, float passesLeft);
    // The start speed along the direction each new particle has, and the
    // emitter's velocity handed on at birth in world space.
    static void ApplyStartSpeedAndInheritVelocity(const ParticleSystem& system, ParticleStorage& storage, size_t first, size_t end,
                                                  const float* times, bool inWorld, bool applyStartSpeed,
                                                  const Vector3f& emitterVelocity);
    static size_t ReserveForEmission(const ParticleSystem& system, ParticleStorage& storage, std::uint32_t& n, size_t& oldCount);
    static void FinishEmission(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t oldCount,
                               std::uint32_t n, std::int32_t maxParticles);
    static void AgeAndIntegrate(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, float dt,
                                std::uint32_t* emitted);
    // A whole step's ageing and move in one pass over the particles, with
    // the initial module's gravity (an increment for all, or none) and
    // cleared animated velocity, for steps where no module between them
    // runs; the results are those of the separate passes.
    static bool CanAgeWholeStepInOnePass(const ParticleSystemReadOnlyState& settings, const ParticleSystemModules& modules,
                                         const ParticleStorage& storage);
    static void AgeWholeStepInOnePass(ParticleSystemUpdateContext& context, ParticleStorage& storage, float dt, const Vector3f* gravity);
    // The dead particles of [first, count) removed, then the rotations moved.
    static void KillDeadAndTurn(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, float dt, bool anyDead,
                                std::uint32_t* emitted);
    void EnsureCapacity();
    std::uint64_t EstimateMaxParticles() const;

    // Matrices and bounds.
    void UpdateTransformData();
    void UpdateBounds();
    void GetBoundsCenterExtents(Vector3f& center, Vector3f& extents) const;

    // The systems in the list, in list order.
    static dynamic_array<ParticleSystem*>* GetSystemList();


private:
    void FreeBlocks();
    // The seed and generators of this system alone.
    void ResetOwnSeeds();
    // The chain of lifetimes below this system; systems already on the path
    // are not entered again.
    float LifetimeChainFrom(float time, dynamic_array<const ParticleSystem*>& path) const;
    // steps: one time step per particle index.
    static void UpdateModulesEarlyWithSteps(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first,
                                            size_t end, const float* steps, bool wholeStep);
    // A buffer of at least end (rounded up to 4) steps, one per thread.
    static float* StepBuffer(size_t end);

    ParticleStorage* m_Particles;
    ParticleSystemReadOnlyState* m_Settings;
    ParticleSystemState* m_State;
    ParticleSystemModules* m_Modules;
    std::int32_t m_CollisionQuality = 0;
    std::int32_t m_CollisionSkipPeriod = 0;
    std::int32_t m_CollisionSkipCounter = 0;
    std::int32_t m_CollisionRayBudget = 0;
    // Emissions of analytic passes not yet turned into particles.
    dynamic_array<PendingEmission> m_PendingEmissions{kMemParticles};
    // What the transform data were last taken from: the local values of the
    // system's transform and its parents up to the root (a pure function
    // of which they are), so that a frame's refresh can keep data whose
    // chain did not change. depth 0: not taken from the chain alone (a
    // custom space, a chain too deep) or replaced since.
    static constexpr int kTransformInputDepth = 8;
    struct TransformInputs
    {
        const void* hierarchy = nullptr;
        std::int32_t depth = 0;
        std::int32_t scalingMode = 0;
        std::int32_t space = 0;
        std::int32_t index[kTransformInputDepth];
        float values[kTransformInputDepth][12];
    };
    TransformInputs m_TransformInputs;
    // Written by the frame's begin and end for every system, away from the
    // pointers above that the system's job reads.
    std::int32_t m_ListIndex = -1;
    bool m_JobPending = false;
    JobFence m_UpdateFence;
    // The update tree of this system's frames as a root without
    // sub-emitters: kept from frame to frame (its job has always ended by
    // the next frame's begin); null until the first such frame.
    ParticleUpdateTree* m_LoneUpdateTree = nullptr;
    static void DeleteLoneUpdateTree(ParticleUpdateTree* tree);
    // Fills inputs from the transform chain as it is now; false when the
    // data do not follow from the chain alone.
    bool ReadTransformInputs(TransformInputs& inputs) const;
};

// The size margin of mesh particles in the bounds: size per axis times the
// meshes' extent (twice the largest absolute coordinate of their bounds per
// axis; the largest of the three on every axis without 3D sizes). Bounds
// that are empty or all zero leave the size as it is.
Vector3f ScaleByParticleMeshExtent(const Vector3f& size, const Vector3f& meshMin, const Vector3f& meshMax, bool size3D);
// The sprites mode's factor on the bounds' size margin: the largest width or
// height ratio of the sprite frames, at least 1.
float LargestSpriteSizeRatio(const SpriteFrameRect* frames, size_t count);
