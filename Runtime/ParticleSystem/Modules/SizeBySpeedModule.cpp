#include "Runtime/ParticleSystem/Modules/SizeBySpeedModule.h"

#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"

namespace
{
constexpr std::uint32_t kSizeBySpeedSalt = 0xF3857F6Fu;
}

void SizeBySpeedModule::Update(ParticleStorage& particles, std::size_t first, std::size_t end, bool sizeAlreadySet) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    const SpeedTimes times{SpeedChannels(particles), RangeToScaleOffset(range.x, range.y)};
    ScaleSizesByCurves(particles, curves, separateAxes, kSizeBySpeedSalt, sizeAlreadySet, first, end, times);
}

void SizeBySpeedModule::UpdateSingle(const Particle& record, bool threeAxes, float size[3]) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    const float t = SpeedToCurveTime(RecordSpeed(record), RangeToScaleOffset(range.x, range.y));
    ScaleRecordSize(curves, separateAxes, threeAxes, t, record.randomSeed, kSizeBySpeedSalt, size);
}
