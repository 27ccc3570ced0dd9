#pragma once

// The main settings of a particle system: the settings that belong to no
// module (cycle length, looping, prewarm, start delay, speed, seed, spaces,
// stop and culling behaviour, the ring buffer). Stored inline in the system's
// own object ahead of the modules; every transfer pass clamps each field
// into its range right after it, the writer included.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class Transform;

class ParticleSystemReadOnlyState : public IParticleSystemProperties
{
public:
    explicit ParticleSystemReadOnlyState(MemLabelId label = kMemParticles);
    ~ParticleSystemReadOnlyState() override = default;
    ParticleSystemReadOnlyState(const ParticleSystemReadOnlyState&) = delete;
    ParticleSystemReadOnlyState& operator=(const ParticleSystemReadOnlyState&) = delete;

    // Every field to its default; the custom transform is kept.
    void Reset() override;
    // A system that does not loop is not prewarmed; a prewarmed one has no
    // start delay.
    void CheckConsistency();

    // Called by the system's transfer, whose version (6) the version tests
    // read, before anything else of the system.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve startDelay;
    float lengthInSec;
    float simulationSpeed;
    std::int32_t randomSeed;
    bool autoRandomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    bool useUnscaledTime;
    bool useRigidbodyForVelocity;
    std::int32_t stopAction;
    std::int32_t cullingMode;
    // 0 Local, 1 World, 2 Custom.
    std::int32_t moveWithTransform;
    // 0 hierarchy, 1 local, 2 shape.
    std::int32_t scalingMode;
    PPtr<Transform> moveWithCustomTransform;
    std::int32_t ringBufferMode;
    Vector2f ringBufferLoopRange;

private:
    void ClampStartDelay();
};

// A system's runtime state, never stored: the play state, the cycle clock,
// where the emitter is and how it moves, and the bounds of its particles.
// What the update job writes every frame comes last, on lines of its own:
// the frame's begin and end read and write the fields before it, and would
// otherwise wait for lines a worker wrote in the last frame.
// The shape's share of the procedural bounds as last computed, and the bits
// of every value it was computed from: the sines and the two box transforms
// run again only when one of them differs.
struct ShapeBoundsCache
{
    static constexpr int kInputWords = 32;
    bool valid = false;
    std::uint32_t inputs[kInputWords] = {};
    Vector3f boxMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boxMax = Vector3f(0.0f, 0.0f, 0.0f);
};

struct ParticleSystemState
{
    // 0 stopped, 1 playing, 2 paused.
    std::uint32_t playState = 0;
    // The next Play starts a fresh cycle.
    bool needsRestart = true;
    // Nothing new is emitted; the living particles go on.
    bool emissionStopped = false;
    bool isSubEmitter = false;
    // Particles or settings changed by a script.
    bool scriptModified = false;
    bool script3DRotation = false;
    bool script3DSize = false;
    // Off the list while invisible.
    bool culled = false;
    // The next update takes the current emitter position as the previous one.
    bool firstUpdate = true;
    // Set by a read of the stored system: the closed-form update is used,
    // the settings changed, the transforms are refreshed before the next
    // update.
    bool proceduralUpdate = false;
    bool settingsChanged = false;
    bool transformRefreshPending = false;
    // Game time of the last Play (or of culling), of the stop of emission.
    double startTime = 0.0;
    double stopTime = 0.0;
    // The simulation frame's matrix, and the emitter within it.
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Quaternionf emitterRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix4x4f emitterMatrix = Matrix4x4f::identity;
    Matrix3x3f localRotation;
    Vector3f previousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    bool rigidbodyValid = false;
    Vector3f rigidbodyPreviousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rigidbodyPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rigidbodyVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Largest size a script gave any particle.
    float maxScriptSize = 0.0f;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;

    // Simulated time not yet stepped.
    alignas(64) float pendingTime = 0.0f;
    // Start delay still to elapse in this cycle.
    float startDelayLeft = 0.0f;
    std::uint64_t collisionRayBudget = 0;
    std::uint64_t collisionRayCursor = 0;
    float cycleTime = 0.0f;
    std::int32_t loopCount = 0;
    // Next slot a full ring buffer overwrites.
    std::int32_t ringIndex = 0;
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
    ShapeBoundsCache shapeBounds;
    ParticleSystemEmissionState emissionState;

    // Looping wraps once (a step longer than a cycle stays above its length
    // until the next call); otherwise the time stops at the cycle's end.
    void AdvanceCycleTime(const ParticleSystemReadOnlyState& settings, float dt);
};
