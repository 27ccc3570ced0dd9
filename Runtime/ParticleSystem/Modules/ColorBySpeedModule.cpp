#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"

#include "Runtime/ParticleSystem/ColorBySpeedKernels.h"
#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"

namespace
{
constexpr std::uint32_t kColorBySpeedSalt = 0x40EB95E4u;
}

void ColorBySpeedModule::Update(const ParticleStorage& particles, std::uint32_t* colors) const
{
    const SpeedTimes times{SpeedChannels(particles), RangeToScaleOffset(range.x, range.y)};
    ModulateColorsByGradient(gradient, times, particles.Get(ParticleStorage::kRandomSeed), kColorBySpeedSalt, colors, particles.GetCount());
}

void ColorBySpeedModule::UpdateSingle(const Particle& record, ColorRGBA32& color) const
{
    const float t = SpeedToCurveTime(RecordSpeed(record), RangeToScaleOffset(range.x, range.y));
    const float r = GenerateRandom01(record.randomSeed + kColorBySpeedSalt);
    const float times[4] = {t, t, t, t};
    const float randoms[4] = {r, r, r, r};
    ColorRGBA32 g[4];
    gradient.Evaluate4(times, randoms, g);
    color = ModulateRecordColor(color, g[0]);
}
