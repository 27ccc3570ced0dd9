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
#include "Runtime/ParticleSystem/MinMaxCurve.h"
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

// What the main settings and the initial module use of a system's runtime
// state: the cycle clock and the world-to-local matrix; the rest of the
// runtime state belongs to the component.
struct ParticleSystemState
{
    float cycleTime = 0.0f;
    std::int32_t loopCount = 0;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    // Set by a read of the stored system: the closed-form update is used,
    // the settings changed, the transforms are refreshed before the next
    // update.
    bool proceduralUpdate = false;
    bool settingsChanged = false;
    bool transformRefreshPending = false;

    // Looping wraps once (a step longer than a cycle stays above its length
    // until the next call); otherwise the time stops at the cycle's end.
    void AdvanceCycleTime(const ParticleSystemReadOnlyState& settings, float dt);
};
