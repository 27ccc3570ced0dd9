#include "Runtime/ParticleSystem/ParticleCurveVariants.h"

void EvaluateLifetimeCurve(const MinMaxCurve& curve, const std::uint32_t* seeds, const float* agePercent, std::uint64_t first,
                           std::uint64_t end, std::uint32_t salt, float* out, CurveEvaluationCaches caches)
{
    switch (SelectCurveKernelVariant(curve))
    {
        case CurveKernelVariant::ScalarBroadcast:
            return EvaluateLifetimeCurve<CurveKernelVariant::ScalarBroadcast>(curve, seeds, agePercent, first, end, salt, out, caches);
        case CurveKernelVariant::RandomBetweenScalars:
            return EvaluateLifetimeCurve<CurveKernelVariant::RandomBetweenScalars>(curve, seeds, agePercent, first, end, salt, out,
                                                                                   caches);
        case CurveKernelVariant::SinglePolynomial:
            return EvaluateLifetimeCurve<CurveKernelVariant::SinglePolynomial>(curve, seeds, agePercent, first, end, salt, out, caches);
        case CurveKernelVariant::RandomBetweenPolynomials:
            return EvaluateLifetimeCurve<CurveKernelVariant::RandomBetweenPolynomials>(curve, seeds, agePercent, first, end, salt, out,
                                                                                       caches);
        case CurveKernelVariant::SampledCurve:
            return EvaluateLifetimeCurve<CurveKernelVariant::SampledCurve>(curve, seeds, agePercent, first, end, salt, out, caches);
    }
}
