/*
 * Gives a particle system's main settings their defaults, moves them through a transfer pass and
 * advances the cycle clock that depends on them. Transfer is one routine for reading, writing and
 * other passes: it clamps values as it goes and, when reading, converts older layouts chosen by
 * version. CheckConsistency settles the conflicts between looping, prewarm and start delay;
 * Transfer does not call it, so that step is left to the caller. AdvanceCycleTime then uses the
 * cycle length and looping flag to move the runtime state.
 */
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

#include <algorithm>

#include "Runtime/ParticleSystem/ParticleTransferInstances.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Below lower gives lower, otherwise at most upper; a NaN passes.
float ClampSetting(float v, float lower, float upper)
{
    // The argument order matters: std::min returns its first argument when the comparison is
    // false, so a NaN in v comes back as NaN rather than as upper.
    return v < lower ? lower : std::min(v, upper);
}

std::int32_t ClampSetting(std::int32_t v, std::int32_t lower, std::int32_t upper)
{
    return std::clamp(v, lower, upper);
}
}

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState(MemLabelId label) : startDelay(label)
{
    startDelay.Reset(MinMaxCurveMode::Constant, 1.0f);
    // The plain fields have no initialisers in the class, so this call gives them their first
    // values.
    ParticleSystemReadOnlyState::Reset();
}

void ParticleSystemReadOnlyState::Reset()
{
    startDelay.Reset(MinMaxCurveMode::Constant, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    useRigidbodyForVelocity = true;
    stopAction = 0;
    cullingMode = 0;
    moveWithTransform = 0;
    scalingMode = 1;
    ringBufferMode = 0;
    ringBufferLoopRange = Vector2f(0.0f, 1.0f);
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    // Looping is tested first, so a non-looping system with prewarm set and a delay of 2 loses
    // prewarm but keeps the delay.
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.Reset(MinMaxCurveMode::Constant, 0.0f);
}

void ParticleSystemReadOnlyState::ClampStartDelay()
{
    // max(v, 0) written as a comparison, so that a NaN passes.
    if (startDelay.GetScalar() <= 0.0f)
        startDelay.SetScalar(0.0f);
    else
        startDelay.RefreshPolynomial();
    if (startDelay.GetMinScalar() <= 0.0f)
        startDelay.SetMinScalar(0.0f);
}

template<class TransferFunction>
void ParticleSystemReadOnlyState::Transfer(TransferFunction& transfer)
{
    const bool reading = transfer.IsReading();
    transfer.Transfer(lengthInSec, "lengthInSec");
    // The lower bound matters to AdvanceCycleTime: with a length of 0, a looping system would
    // count a loop on every step.
    lengthInSec = ClampSetting(lengthInSec, 0.05f, 100000.0f);
    transfer.Transfer(simulationSpeed, "simulationSpeed");
    simulationSpeed = ClampSetting(simulationSpeed, 0.0f, 100.0f);
    transfer.Transfer(stopAction, "stopAction");
    stopAction = ClampSetting(stopAction, 0, 3);
    transfer.Transfer(cullingMode, "cullingMode");
    cullingMode = ClampSetting(cullingMode, 0, 3);
    transfer.Transfer(ringBufferMode, "ringBufferMode");
    ringBufferMode = ClampSetting(ringBufferMode, 0, 2);
    transfer.Transfer(ringBufferLoopRange, "ringBufferLoopRange");
    ringBufferLoopRange.x = ClampSetting(ringBufferLoopRange.x, 0.0f, 1.0f);
    ringBufferLoopRange.y = ClampSetting(ringBufferLoopRange.y, 0.0f, 1.0f);
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(useUnscaledTime, "useUnscaledTime");
    // Has to come before the seed, whose branch below depends on this flag.
    transfer.Transfer(autoRandomSeed, "autoRandomSeed");
    transfer.Transfer(useRigidbodyForVelocity, "useRigidbodyForVelocity");
    transfer.Align();

    if (reading && transfer.IsVersionAtMost(1))
    {
        // Older data keeps the start delay as one number.
        float delay = 0.0f;
        // If the transfer returns false, the current delay stays.
        if (transfer.Transfer(delay, "startDelay"))
            startDelay.Reset(MinMaxCurveMode::Constant, delay);
    }
    else
        transfer.Transfer(startDelay, "startDelay");
    ClampStartDelay();
    transfer.Align();

    if (reading && transfer.IsVersionAtMost(4))
    {
        // Older data: moving with the transform means the local space.
        bool withTransform = true;
        // A stored true becomes 0 (Local) and false becomes 1 (World); Custom cannot come from
        // this older form.
        if (transfer.Transfer(withTransform, "moveWithTransform"))
            moveWithTransform = withTransform ? 0 : 1;
    }
    else
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    moveWithTransform = ClampSetting(moveWithTransform, 0, 2);
    transfer.Align();

    transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");
    if (reading && transfer.IsVersionAtMost(1))
        scalingMode = 2;
    else
        transfer.Transfer(scalingMode, "scalingMode");
    scalingMode = ClampSetting(scalingMode, 0, 2);

    if (reading && transfer.IsVersionAtMost(3))
    {
        // Older data: a stored seed of 0 asked for a fresh seed each time.
        std::int32_t seed = 0;
        transfer.Transfer(seed, "randomSeed");
        // Replaces the flag transferred above: a seed of 42 turns it off and is kept, 0 turns it
        // on.
        autoRandomSeed = seed == 0;
        randomSeed = seed;
    }
    else if (autoRandomSeed && (reading || transfer.IsWriting()))
    {
        // The seed is drawn again at every reset: stored as 0, read and dropped.
        std::int32_t stored = 0;
        // Goes through a local so that randomSeed itself is left unchanged. A pass that neither
        // reads nor writes takes the last branch and gets the real field.
        transfer.Transfer(stored, "randomSeed");
    }
    else
        transfer.Transfer(randomSeed, "randomSeed");
}

void ParticleSystemState::AdvanceCycleTime(const ParticleSystemReadOnlyState& settings, float dt)
{
    cycleTime += dt;
    if (settings.looping)
    {
        if (cycleTime > settings.lengthInSec)
        {
            // Subtracting keeps the overshoot: with a length of 5, a step of 0.5 from 4.75 gives
            // 5.25, then 0.25 and one more loop. A time of exactly 5 does not wrap yet.
            cycleTime -= settings.lengthInSec;
            ++loopCount;
        }
    }
    else if (settings.lengthInSec < cycleTime)
        cycleTime = settings.lengthInSec;
}

VZ_PARTICLE_TRANSFER_INSTANCES(ParticleSystemReadOnlyState)
