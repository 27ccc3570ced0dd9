/*
 * Turns particles by curves over their lifetime, in two ways. Update adds a step's turn speed
 * through the shared AddRotationCurves, while UpdateProcedural adds the whole turn since birth in
 * closed form, using one TurnIntegral per axis.
 */
#include "Runtime/ParticleSystem/Modules/RotationModule.h"

#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"

namespace
{
// Shared by Update and UpdateProcedural, so that a particle's random value belongs to the same
// stream in both.
constexpr std::uint32_t kRotationSalt = 0x6AED452Eu;

// x (c3 + x (c2/2 + x (c1/3 + x c0/4))) on integral coefficients.
float RotationSegmentIntegral(const float c[4], float x)
{
    return x * EvaluateCubicSegment(c, x);
}

float RotationTwoSegmentIntegral(const TwoSegmentPolynomial& poly, float t)
{
    // The second segment runs on time counted from the split. With s = 0.4, t = 0.7 integrates 0.4
    // of the first and 0.3 of the second; t = 0.3 leaves the second at x = 0, where its integral
    // is 0.
    const float s = poly.splitTime;
    return RotationSegmentIntegral(poly.segments[0], std::fmin(t, s)) + RotationSegmentIntegral(poly.segments[1], std::fmax(0.0f, t - s));
}

// The turn from birth to age t, per unit of lifetime, of one particle with
// random value r: the value's integral over [0, t].
class TurnIntegral
{
public:
    // Prepares the integral once for all particles. The curve is kept by reference and must
    // outlive this object.
    explicit TurnIntegral(const MinMaxCurve& curve) : m_Curve(curve), m_Mode(curve.GetMode())
    {
        if (m_Mode == MinMaxCurveMode::Constant || m_Mode == MinMaxCurveMode::TwoConstants)
            return;
        m_Polynomial = curve.IsPolynomialValid() && curve.FindMaxHolder() != nullptr;
        if (m_Polynomial)
        {
            m_Pair = TwoSegmentPolynomialPair::FromMinMaxCurve(curve);
            // Turns the value coefficients into integral ones, which RotationTwoSegmentIntegral
            // expects; without it the sums would be wrong.
            m_Pair.PrepareIntegral();
        }
        else
        {
            MultiSegmentPolynomialPair::FromMinMaxCurve(curve, m_Multi);
            m_Multi.Integrate();
        }
    }

    void Evaluate4(const float t[4], const float r[4], float out[4]) const
    {
        switch (m_Mode)
        {
            case MinMaxCurveMode::Constant:
                for (int l = 0; l < 4; ++l)
                    out[l] = t[l] * m_Curve.GetScalar();
                return;
            case MinMaxCurveMode::TwoConstants:
            {
                const float lo = m_Curve.GetMinScalar();
                const float hi = m_Curve.GetScalar();
                for (int l = 0; l < 4; ++l)
                    out[l] = t[l] * (lo + r[l] * (hi - lo));
                return;
            }
            default:
                break;
        }
        float lo[4], hi[4];
        if (m_Polynomial)
        {
            for (int l = 0; l < 4; ++l)
            {
                lo[l] = RotationTwoSegmentIntegral(m_Pair.min.poly, t[l]);
                hi[l] = RotationTwoSegmentIntegral(m_Pair.max.poly, t[l]);
            }
        }
        else
        {
            m_Multi.min.EvaluateIntegral4(t, lo);
            m_Multi.max.EvaluateIntegral4(t, hi);
        }
        // r is fixed for a particle's life, so blending the two integrals equals integrating the
        // blended curve.
        for (int l = 0; l < 4; ++l)
            out[l] = lo[l] + r[l] * (hi[l] - lo[l]);
    }

private:
    const MinMaxCurve& m_Curve;
    MinMaxCurveMode m_Mode;
    bool m_Polynomial = false;
    TwoSegmentPolynomialPair m_Pair = {};
    MultiSegmentPolynomialPair m_Multi = {};
};
}

void RotationModule::Update(ParticleStorage& particles, float directionThreshold, std::size_t first, std::size_t end) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    AddRotationCurves(particles, curves, separateAxes, kRotationSalt, directionThreshold, first, end,
                      LifetimeTimes{particles.Get(ParticleStorage::kAgePercent)});
}

// The turn is counted from birth and added, so the rotation channels must hold the rotation at
// birth on entry; a second call would add the turn twice.
void RotationModule::UpdateProcedural(ParticleStorage& particles, float directionThreshold) const
{
    using S = ParticleStorage;
    const std::size_t count = particles.GetCount();
    if (count == 0)
        return;
    const std::uint32_t* seeds = particles.Get(S::kRandomSeed);
    const float* agePercent = particles.Get(S::kAgePercent);
    const float* inverseLifetime = particles.Get(S::kInvStartLifetime);
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    const int firstAxis = separateAxes && particles.Has(S::kHas3DRotation) ? 0 : 2;
    for (int a = firstAxis; a < 3; ++a)
    {
        const TurnIntegral integral(*curves[a]);
        float* rotation = particles.Get(S::FloatChannel(S::kRotationX + a));
        for (std::size_t i = 0; i < count; i += 4)
        {
            // The last block may be partly filled; its spare lanes keep t = 0 and r = 0 and are
            // not stored.
            const int lanes = LanesBefore(i, count);
            float t[4] = {}, r[4] = {}, turn[4];
            for (int l = 0; l < lanes; ++l)
            {
                t[l] = agePercent[i + l] * 0.01f;
                r[l] = GenerateRandom01(seeds[i + l] + kRotationSalt);
            }
            integral.Evaluate4(t, r, turn);
            for (int l = 0; l < lanes; ++l)
            {
                // The refined reciprocal keeps its raw estimate at 0.
                const float lifetime = ReciprocalRefined(inverseLifetime[i + l]);
                // The integral is over normalised age, so the lifetime brings it to radians: at 2
                // radians a second, 25 percent of a 4 second life gives 0.5 * 4 = 2 radians.
                rotation[i + l] += lifetime * RotationDirection(seeds[i + l], directionThreshold) * turn[l];
            }
        }
    }
}
