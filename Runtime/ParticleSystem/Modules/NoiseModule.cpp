/*
 * Moves the noise field, runs the noise over a range of particles and scales sizes by the result.
 * Update advances the scroll, collects the channel pointers in a NoiseParticleArrays and leaves
 * the noise itself to RunNoiseKernels. ApplySizeAmount reads the kNoiseB channels that Update
 * hands to the kernels as lastNoise, so within a step it comes after Update. Of the module's
 * fields, only scrollOffset changes from step to step.
 */
#include "Runtime/ParticleSystem/Modules/NoiseModule.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"
#include "Runtime/ParticleSystem/NoiseKernels.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

namespace
{
// From −1 at 0 to 1 at 1, straight.
void ResetRemap(MinMaxCurve& curve)
{
    curve.Reset(MinMaxCurveMode::Curve, 1.0f);
    AnimationCurve& keys = curve.GetMaxCurve();
    Keyframe first(0.0f, -1.0f);
    // The slope is the rise over the run, (1 - -1) / (1 - 0) = 2, at both ends, which makes the
    // cubic between the keys a line: 0.25 maps to -0.5.
    first.inSlope = first.outSlope = 2.0f;
    Keyframe second(1.0f, 1.0f);
    second.inSlope = second.outSlope = 2.0f;
    keys.GetArray().clear();
    keys.GetArray().push_back(first);
    keys.GetArray().push_back(second);
    // The keys were changed behind the curve's back through GetArray, so the cache and the
    // polynomial are renewed once both keys are in.
    keys.InvalidateCache();
    curve.RefreshPolynomial();
}
}

void NoiseModule::Reset()
{
    enabled = false;
    for (MinMaxCurve* curve : {&strength, &strengthY, &strengthZ, &positionAmount})
        curve->Reset(MinMaxCurveMode::Constant, 1.0f);
    // With these at 0 and positionAmount at 1, a reset module moves particles but neither turns
    // nor scales them, and its field stands still.
    for (MinMaxCurve* curve : {&scrollSpeed, &rotationAmount, &sizeAmount})
        curve->Reset(MinMaxCurveMode::Constant, 0.0f);
    for (MinMaxCurve* curve : {&remap, &remapY, &remapZ})
        ResetRemap(*curve);
    frequency = 0.5f;
    separateAxes = false;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    remapEnabled = false;
    scrollOffset = 0.0f;
}

namespace
{
// The scroll speed's upper end: the scalar, or the upper curve at t.
float UpperValue(const MinMaxCurve& curve, float t)
{
    const MinMaxCurveMode mode = curve.GetMode();
    if (mode == MinMaxCurveMode::Constant || mode == MinMaxCurveMode::TwoConstants || curve.FindMaxHolder() == nullptr)
        return curve.GetScalar();
    // The polynomial's value is returned as it is while the key curve's is multiplied by the
    // scalar: the polynomial is taken to hold the scalar already.
    if (curve.IsPolynomialValid())
        return curve.FindMaxHolder()->polynomial.Evaluate(t);
    return curve.FindMaxHolder()->curve.Evaluate(t) * curve.GetScalar();
}
}

void NoiseModule::Update(const ParticleSystemReadOnlyState& mainSettings, ParticleStorage& storage, std::size_t first, std::size_t end,
                         const float* deltaTime4, bool advanceScroll, float cycleTime)
{
    typedef ParticleStorage S;
    if (advanceScroll)
    {
        scrollOffset += deltaTime4[first] * UpperValue(scrollSpeed, cycleTime / mainSettings.lengthInSec);
        // Whole lattice periods of the base frequency leave the field alone
        // while the offset keeps its precision.
        if (std::fabs(scrollOffset) > kScrollWrap)
        {
            // At frequency 0.5 a period is 512, so an offset of 65600 loses 128 periods and
            // becomes 64; truncation keeps the sign, and -65600 becomes -64. An offset shorter
            // than one period stays as it is. The floor on the frequency keeps the division finite
            // at 0.
            const float period = 256.0f / std::max(frequency, 1e-6f);
            scrollOffset -= std::trunc(scrollOffset / period) * period;
        }
    }
    // Tested only after the scroll has moved, so the field also advances in a step without
    // particles.
    if (first >= end)
        return;
    if (quality < 0 || quality > 2)
    {
        ErrorString(kUnexpectedDimensions);
        return;
    }
    NoiseParticleArrays arrays = {};
    storage.MarkAnimatedVelocityWritten();
    // Channels the storage lacks keep the null pointers from the zeroed arrays. Without 3D
    // rotation only the z entry of rotation is filled.
    for (int a = 0; a < 3; ++a)
    {
        arrays.position[a] = storage.Get(S::FloatChannel(S::kPositionX + a));
        arrays.animatedVelocity[a] = storage.Get(S::FloatChannel(S::kAnimatedVelocityX + a));
        if (storage.Has(S::kHasNoiseA))
            arrays.accumulatedNoise[a] = storage.Get(S::FloatChannel(S::kNoiseAX + a));
        if (storage.Has(S::kHasNoiseB))
            arrays.lastNoise[a] = storage.Get(S::FloatChannel(S::kNoiseBX + a));
    }
    arrays.rotation3D = storage.Has(S::kHas3DRotation);
    for (int a = arrays.rotation3D ? 0 : 2; a < 3; ++a)
        arrays.rotation[a] = storage.Get(S::FloatChannel(S::kRotationX + a));
    arrays.randomSeed = storage.Get(S::kRandomSeed);
    arrays.agePercent = storage.Get(S::kAgePercent);
    RunNoiseKernels(*this, arrays, std::uint32_t(mainSettings.randomSeed), first, end, deltaTime4);
}

void NoiseModule::ApplySizeAmount(ParticleStorage& storage, bool sizeWritten, std::size_t first, std::size_t end) const
{
    typedef ParticleStorage S;
    if (sizeAmount.GetScalar() == 0.0f || !storage.Has(S::kHasNoiseB) || !storage.Has(S::kHasSize) || first >= end)
        return;
    const int axes = storage.Has(S::kHas3DSize) ? 3 : 1;
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    const float* age = storage.Get(S::kAgePercent);
    const CurveKernelVariant variant = SelectCurveKernelVariant(sizeAmount);
    // Works in whole blocks of four: when end is not a multiple of four past first, the lanes up
    // to the block's end are read and written too.
    for (std::size_t i = first; i < end; i += 4)
    {
        float t[4], r[4], amount[4];
        LifetimeCurveTimes4(age + i, t);
        Draw4(seeds + i, kSizeAmountSalt, r);
        EvaluateCurveBlockWith(variant, sizeAmount, t, r, amount);
        for (int a = 0; a < axes; ++a)
        {
            float* size = storage.Get(S::FloatChannel(S::kSizeX + a));
            // If the size was not written yet, the start size is the input, so the factor does not
            // build up over the steps.
            const float* in = storage.Get(S::FloatChannel((sizeWritten ? S::kSizeX : S::kStartSizeX) + a));
            const float* noise = storage.Get(S::FloatChannel(S::kNoiseBX + a));
            // Amount 1 and noise -0.5 give a factor of 0.75; amount 4 and noise -1 would give -1,
            // which the maximum raises to 0, so the factor never flips a size.
            for (int l = 0; l < 4; ++l)
                size[i + l] = in[i + l] * std::max(0.0f, 0.5f * amount[l] * noise[i + l] + 1.0f);
        }
    }
}
