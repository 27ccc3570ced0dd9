/*
 * Tints particle colours by a gradient looked up at each particle's age, in bulk over the storage
 * or for a single record. Both paths use the particle's seed with one shared salt.
 */
#include "Runtime/ParticleSystem/Modules/ColorModule.h"

#include "Runtime/ParticleSystem/ColorBySpeedKernels.h"
#include "Runtime/ParticleSystem/Modules/ModuleCurveKernels.h"

namespace
{
// Changing this changes the random that every existing seed draws for its colour.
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
    ModulateRecordByGradient(gradient, t, GenerateRandom01(record.randomSeed + kColorSalt), color);
}
