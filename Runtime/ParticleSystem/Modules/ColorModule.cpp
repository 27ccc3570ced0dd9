#include "Runtime/ParticleSystem/Modules/ColorModule.h"

#include "Runtime/ParticleSystem/ColorBySpeedKernels.h"
#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"

namespace
{
constexpr std::uint32_t kColorSalt = 0x591BC05Cu;
}

void ColorModule::Update(const ParticleStorage& particles, std::uint32_t* colors) const
{
    using S = ParticleStorage;
    ModulateColorsByGradient(gradient, LifetimeTimes{particles.Get(S::kAgePercent)}, particles.Get(S::kRandomSeed), kColorSalt, colors,
                             particles.GetCount());
}

void ColorModule::UpdateSingle(const Particle& record, ColorRGBA32& color) const
{
    const float t = RecordAge01(record);
    const float r = GenerateRandom01(record.randomSeed + kColorSalt);
    const float times[4] = {t, t, t, t};
    const float randoms[4] = {r, r, r, r};
    ColorRGBA32 g[4];
    gradient.Evaluate4(times, randoms, g);
    color = ModulateRecordColor(color, g[0]);
}
