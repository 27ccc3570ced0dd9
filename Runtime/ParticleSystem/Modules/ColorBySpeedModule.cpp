/*
 * Tints particle colours by a gradient looked up at each particle's speed, in bulk over the
 * storage or for a single record. Both paths map speed through the same scale and offset, built
 * from the range, and share one salt.
 */
#include "Runtime/ParticleSystem/Modules/ColorBySpeedModule.h"

#include "Runtime/ParticleSystem/ColorBySpeedKernels.h"
#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"

namespace
{
// Added to the particle's seed before its random is drawn, so changing it changes the blend that
// existing seeds give.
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
    ModulateRecordByGradient(gradient, t, GenerateRandom01(record.randomSeed + kColorBySpeedSalt), color);
}
