#include "Runtime/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"

namespace
{
constexpr std::uint32_t kSizeSalt = 0x8D2C8431u;
}

void SizeModule::Update(ParticleStorage& particles, std::size_t first, std::size_t end) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    ScaleSizesByCurves(particles, curves, separateAxes, kSizeSalt, false, first, end, LifetimeTimes{particles.Get(ParticleStorage::kAgePercent)});
}

void SizeModule::UpdateSingle(const Particle& record, bool threeAxes, float size[3]) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &z};
    ScaleRecordSize(curves, separateAxes, threeAxes, RecordAge01(record), record.randomSeed, kSizeSalt, size);
}
