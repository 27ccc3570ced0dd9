/*
 * Adds spin chosen by each particle's speed: Update pairs the speed channels with a scale and
 * offset made from range, and AddRotationCurves evaluates the axis curves at those times.
 */
#include "Runtime/ParticleSystem/Modules/RotationBySpeedModule.h"

#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"

namespace
{
constexpr std::uint32_t kRotationBySpeedSalt = 0xDEC4AEA1u;
}

void RotationBySpeedModule::Update(ParticleStorage& particles, float directionThreshold, std::size_t first, std::size_t end) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    const SpeedTimes times{SpeedChannels(particles), RangeToScaleOffset(range.x, range.y)};
    AddRotationCurves(particles, curves, separateAxes, kRotationBySpeedSalt, directionThreshold, first, end, times);
}
