/*
 * Forwards to the block loop compiled for the curve's state; the explicit template argument makes
 * the inner call the template, not this function again.
 */
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"

void EvaluateLifetimeCurve(const MinMaxCurve& curve, const std::uint32_t* seeds, const float* agePercent, std::uint64_t first,
                           std::uint64_t end, std::uint32_t salt, float* out, CurveEvaluationCaches caches)
{
    WithCurveVariant(SelectCurveKernelVariant(curve), [&](auto tag) {
        EvaluateLifetimeCurve<decltype(tag)::value>(curve, seeds, agePercent, first, end, salt, out, caches);
    });
}
