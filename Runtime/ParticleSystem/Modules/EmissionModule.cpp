/*
 * Turns a system's rates and bursts into whole particle counts. EmitOverTime and EmitOverDistance
 * compute a fractional amount, and TakeWholeParticles passes it through the state's remainder, so
 * small amounts add up across calls. Bursts are whole numbers from GetCount and bypass that
 * remainder. The random draws come from the same state, so adding, dropping or reordering one
 * changes the later results.
 */
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

#include <cmath>
#include <limits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

void ReportBurstCountBeyondArray(int count, int stored)
{
    ErrorString(FormatString("The emission module's burst count %d is larger than its %d stored bursts; only the stored "
                             "bursts are used.",
                             count, stored));
}

namespace
{
// Repeat intervals are kept at this or above wherever they are divided by:
// animation writes them without the transfer's clamp.
constexpr float kSmallestRepeatInterval = 0.0001f;

// Adds h to the carried fraction and takes the whole particles out of it.
std::uint32_t TakeWholeParticles(ParticleSystemEmissionState& state, float h)
{
    // With 0.4 carried and h 2.9 the sum is 3.3: 3 particles are returned and 0.3 stays. invCount
    // becomes 1 / 2.9, from h alone and not from the sum.
    state.remainder += h;
    const float whole = std::floor(state.remainder);
    const std::uint32_t count =
        whole >= 4294967295.0f ? std::numeric_limits<std::uint32_t>::max() : std::uint32_t(whole > 0.0f ? whole : 0.0f);
    state.remainder -= float(count);
    state.invCount = h < 0.0001f ? 1.0f : 1.0f / h;
    return count;
}

// Converting a float outside the integer's range is undefined in C++, so both ends are capped
// first. The negated comparison also catches NaN, which gives 0.
std::int32_t TruncateCount(float value)
{
    if (!(value > -2147483648.0f))
        return value != value ? 0 : std::numeric_limits<std::int32_t>::min();
    if (value >= 2147483647.0f)
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}
}

std::int32_t ParticleSystemEmissionBurst::GetCount(ParticleSystemEmissionState& state, float t) const
{
    // A probability of 0 returns before any draw, and 1 skips the draw below.
    if (probability == 0.0f)
        return 0;
    // The burst fires only when the draw is below the probability: 0.25 fires on 0.1 but not on
    // 0.25.
    if (probability < 1.0f && probability <= state.random.Get01())
        return 0;
    switch (countCurve.GetMode())
    {
        case MinMaxCurveMode::TwoConstants:
        {
            // The two constants may be stored in either order. A range of 3 to 5 is passed on as 3
            // and 6; at the integer maximum the one is not added, since it would overflow.
            const std::int32_t lo = TruncateCount(std::min(countCurve.GetMinScalar(), countCurve.GetScalar()));
            const std::int32_t top = TruncateCount(std::max(countCurve.GetMinScalar(), countCurve.GetScalar()));
            const std::int32_t hi = top == std::numeric_limits<std::int32_t>::max() ? top : top + 1;
            return state.random.RangeInt(lo, hi);
        }
        case MinMaxCurveMode::Constant:
            return TruncateCount(countCurve.GetScalar());
        default:
        {
            const float r = state.random.Get01();
            return TruncateCount(countCurve.Evaluate(t, r));
        }
    }
}

void EmissionModule::CheckConsistency(float duration)
{
    for (ParticleSystemEmissionBurst& burst : data.bursts)
    {
        // A time equal to the duration is allowed; EmitOverTime reaches it when the step wraps.
        burst.time = burst.time < 0.0f ? 0.0f : (burst.time > duration ? duration : burst.time);
        burst.repeatInterval = std::max(burst.repeatInterval, 0.01f);
    }
}

std::int32_t EmissionModule::EmitBursts(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                                        bool allowRepeats, float duration, float from, float to)
{
    // The count curves are read at the end of the interval, so duration must not be 0.
    const float tau = to / duration;
    std::int64_t total = 0;
    const int count = std::clamp(data.burstCount, 0, ParticleSystemEmissionData::kMaxBursts);
    for (int i = 0; i < count; ++i)
    {
        const ParticleSystemEmissionBurst& burst = data.bursts[i];
        bool due = burst.time < to && burst.time >= from;
        if (!due && allowRepeats && burst.cycleCount != 1 && burst.time < from)
        {
            const float interval = std::max(burst.repeatInterval, kSmallestRepeatInterval);
            // With time 1, interval 0.5 and 3 cycles, the firings are at 1, 1.5 and 2. A step from
            // 1.4 to 1.6 gives k0 0.8 and k1 1.2, so a boundary was crossed. From 2 on, k0 is at
            // least 2 and the burst is finished.
            const float k0 = (from - burst.time) / interval;
            if (burst.cycleCount != 0 && k0 >= float(burst.cycleCount - 1))
                continue;
            const float k1 = (to - burst.time) / interval;
            due = TruncateCount(k1) > TruncateCount(k0);
        }
        if (due)
            total += burst.GetCount(state, tau);
    }
    // The sum is kept in 64 bits, so eight large counts cannot overflow before this clamp.
    return std::int32_t(std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t EmissionModule::EmitOverTime(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                                           float from, float to, float duration, std::uint32_t& ratePart)
{
    const float r = state.random.Get01();
    const float a = std::max(from, 0.0f);
    const float b = std::max(to, 0.0f);
    float h = 0.0f;
    if (data.rateOverTime.GetScalar() > 0.0f)
    {
        float e = b;
        // A wrapped step has two pieces. With duration 5, from 4.9 and to 0.1, a constant rate of
        // 10 gives 1 for the new cycle and 1 for the old one's tail.
        if (b < a)
        {
            h = b * std::max(0.0f, data.rateOverTime.Evaluate(b / duration, r));
            e = duration;
        }
        h += (e - a) * std::max(0.0f, data.rateOverTime.Evaluate(e / duration, r));
    }
    std::int64_t bursts = 0;
    if (b < a)
    {
        bursts = EmitBursts(state, data, true, duration, 0.0f, b);
        // The end lies slightly past the duration because the interval is half open; a burst
        // placed exactly at the duration would otherwise be missed.
        bursts += EmitBursts(state, data, false, duration, a, duration + 0.0001f);
    }
    else
        bursts = EmitBursts(state, data, true, duration, a, b);
    // This runs even when h is 0, which sets invCount to 1 and keeps the carried fraction.
    ratePart = TakeWholeParticles(state, h);
    const std::int64_t total = std::int64_t(ratePart) + bursts;
    // Burst counts can be negative, so the total is held at 0 or above before it becomes unsigned.
    return std::uint32_t(std::clamp<std::int64_t>(total, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t EmissionModule::EmitOverDistance(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                                               const Vector3f& velocity, float t, float dt, float duration)
{
    // Leaving here keeps the remainder, invCount and the random sequence as they were.
    if (data.rateOverDistance.GetScalar() == 0.0f)
        return 0;
    const float r = state.random.Get01();
    const float rate = data.rateOverDistance.Evaluate(t / duration, r);
    // The distance moved is speed times dt: rate 2, speed 3 and dt 0.1 add 0.6 to the remainder
    // shared with the rate over time.
    return TakeWholeParticles(state, std::max(rate, 0.0f) * dt * Magnitude(velocity));
}
