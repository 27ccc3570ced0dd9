#pragma once

// How many particles a system emits over time, over distance and in bursts.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

// The emission bookkeeping a system carries from step to step.
struct ParticleSystemEmissionState
{
    // 1 / the unrounded count of the last rate operation (1 below 0.0001):
    // new particles are spread over their step by it.
    float invCount = 0.0f;
    // The fraction of a particle carried into the next call, in [0, 1).
    float remainder = 0.0f;
    ParticleRandom random;

    void Reset(std::uint32_t seed)
    {
        invCount = 0.0f;
        remainder = 0.0f;
        random.Seed(seed);
    }
};

// A count given as its lowest and highest value: one constant when equal.
inline void SetCountRange(MinMaxCurve& count, float lowest, float highest)
{
    if (lowest == highest)
        count.Reset(MinMaxCurveMode::Constant, lowest);
    else
    {
        count.Reset(MinMaxCurveMode::TwoConstants, highest);
        count.SetMinScalar(lowest);
    }
}

class ParticleSystemEmissionBurst : public IParticleSystemProperties
{
public:
    explicit ParticleSystemEmissionBurst(MemLabelId label = kMemParticles) : countCurve(label) { ParticleSystemEmissionBurst::Reset(); }

    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }

    void Reset() override
    {
        time = 0.0f;
        countCurve.Reset(MinMaxCurveMode::Constant, 30.0f);
        cycleCount = 1;
        repeatInterval = 0.01f;
        probability = 1.0f;
    }
    // The state of a burst out of use.
    void Clear()
    {
        time = 0.0f;
        countCurve.Reset(MinMaxCurveMode::Constant, 1.0f);
        cycleCount = 0;
        repeatInterval = 0.0f;
        probability = 0.0f;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(time, "time");
        time = time <= 0.0f ? 0.0f : time;
        if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        {
            // Older bursts kept their count as two whole numbers.
            std::uint32_t minCount = 0, maxCount = 0;
            transfer.Transfer(minCount, "minCount");
            transfer.Transfer(maxCount, "maxCount");
            SetCountRange(countCurve, float(minCount), float(maxCount));
        }
        else
            transfer.Transfer(countCurve, "countCurve");
        countCurve.ClampScalarsNonNegative();
        TransferIntClampNonNegative(cycleCount, transfer, "cycleCount");
        transfer.Transfer(repeatInterval, "repeatInterval");
        repeatInterval = repeatInterval < 0.0001f ? 0.0001f : repeatInterval;
        transfer.Transfer(probability, "probability");
        probability = probability < 0.0f ? 0.0f : (probability > 1.0f ? 1.0f : probability);
    }

    // Particles of one firing, with the count curve at normalised time t;
    // a probability below 1 costs one draw whether or not the burst fires.
    std::int32_t GetCount(ParticleSystemEmissionState& state, float t) const;

    // Cycle time of the first firing.
    float time;
    MinMaxCurve countCurve;
    // 0: without end.
    std::int32_t cycleCount;
    float repeatInterval;
    float probability;
};

// The error of a read whose burst count is larger than its stored bursts.
void ReportBurstCountBeyondArray(int count, int stored);

class ParticleSystemEmissionData : public IParticleSystemProperties
{
public:
    static constexpr int kMaxBursts = 8;

    explicit ParticleSystemEmissionData(MemLabelId label = kMemParticles)
        : rateOverTime(label), rateOverDistance(label),
          bursts{ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label),
                 ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label),
                 ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label)}
    {
        ParticleSystemEmissionData::Reset();
    }

    void Reset() override
    {
        rateOverTime.Reset(MinMaxCurveMode::Constant, 10.0f);
        rateOverDistance.Reset(MinMaxCurveMode::Constant, 0.0f);
        burstCount = 0;
        for (ParticleSystemEmissionBurst& burst : bursts)
            burst.Reset();
    }
    // The bursts in use are stored as an array of burstCount; the ones out
    // of use are cleared after every pass but a read.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rateOverTime, "rateOverTime");
        rateOverTime.ClampScalarsPositive10000000();
        transfer.Transfer(rateOverDistance, "rateOverDistance");
        rateOverDistance.ClampScalarsPositive10000000();
        transfer.Transfer(burstCount, "m_BurstCount");
        burstCount = std::clamp(burstCount, 0, kMaxBursts);
        transfer.Align();
        std::vector<ParticleSystemEmissionBurst> inUse(bursts, bursts + burstCount);
        transfer.Transfer(inUse, "m_Bursts");
        transfer.Align();
        std::copy_n(inUse.begin(), std::min<size_t>(inUse.size(), kMaxBursts), bursts);
        // A damaged count may name bursts the stored array lacks: those would
        // play whatever the fixed array held before the read.
        if (transfer.IsReading() && size_t(burstCount) > inUse.size())
        {
            ReportBurstCountBeyondArray(burstCount, int(inUse.size()));
            burstCount = int(inUse.size());
        }
        if (!transfer.IsReading())
            for (int i = burstCount; i < kMaxBursts; ++i)
                bursts[i].Clear();
        else if (transfer.IsVersionAtMost(3))
            ConvertOlderTypeTree(transfer);
    }

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    std::int32_t burstCount;
    ParticleSystemEmissionBurst bursts[kMaxBursts];

private:
    // Before version 4: one rate of a chosen kind, and four bursts kept as
    // numbered counts and times.
    template<class TransferFunction>
    void ConvertOlderTypeTree(TransferFunction& transfer)
    {
        static const char* const kCounts[4] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kMaxCounts[4] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
        static const char* const kTimes[4] = {"time0", "time1", "time2", "time3"};
        if (transfer.IsVersionAtMost(2))
        {
            std::int32_t byDistance = 0;
            transfer.Transfer(byDistance, "m_Type");
            MinMaxCurve& rate = byDistance != 0 ? rateOverDistance : rateOverTime;
            transfer.Transfer(rate, "rate");
            rate.ClampScalarsPositive10000000();
            (byDistance != 0 ? rateOverTime : rateOverDistance).Reset(MinMaxCurveMode::Constant, 0.0f);
            if (byDistance != 0)
                burstCount = 0;
        }
        for (int i = 0; i < 4; ++i)
        {
            std::int32_t count = 0, maxCount = 0;
            transfer.Transfer(count, kCounts[i]);
            transfer.Transfer(maxCount, kMaxCounts[i]);
            SetCountRange(bursts[i].countCurve, float(count), float(maxCount));
        }
        for (int i = 0; i < 4; ++i)
        {
            transfer.Transfer(bursts[i].time, kTimes[i]);
            bursts[i].time = bursts[i].time < 0.0f ? 0.0f : bursts[i].time;
        }
        if (transfer.IsVersionAtMost(1))
            for (int i = 0; i < 4; ++i)
            {
                std::int32_t count = 0;
                transfer.Transfer(count, kCounts[i]);
                bursts[i].countCurve.Reset(MinMaxCurveMode::Constant, float(count));
            }
    }
};

class EmissionModule : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId label = kMemParticles) : data(label) { EmissionModule::Reset(); }

    static const char* GetTypeString() { return "EmissionModule"; }

    void Reset() override
    {
        enabled = true;
        data.Reset();
    }
    // Burst times kept inside the cycle, repeat intervals at least 0.01.
    void CheckConsistency(float duration);

    // Particles for the cycle interval [from, to) (to below from: the step
    // wrapped past the cycle's end): the rate over time at the end of each
    // piece plus the bursts due; ratePart gets the rate's share. Always
    // draws one value for the rate.
    static std::uint32_t EmitOverTime(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float from,
                                      float to, float duration, std::uint32_t& ratePart);
    // Particles for a move of |velocity| · dt at cycle time t; no draw when
    // the rate's scalar is 0.
    static std::uint32_t EmitOverDistance(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                                          const Vector3f& velocity, float t, float dt, float duration);
    // At most one firing per burst: its first in [from, to) or, with
    // allowRepeats, a repeat boundary in (from, to].
    static std::int32_t EmitBursts(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, bool allowRepeats,
                                   float duration, float from, float to);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        TransferEnabled(transfer);
        data.Transfer(transfer);
    }

    ParticleSystemEmissionData data;
};
