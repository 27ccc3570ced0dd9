#include "Runtime/ParticleSystem/Modules/UVModule.h"

#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/UVModuleKernels.h"

void UVModule::Update(const ParticleStorage& particles, float* sheetPositions) const
{
    using S = ParticleStorage;
    UVFrameParticles p;
    p.count = particles.GetCount();
    p.seeds = particles.Get(S::kRandomSeed);
    p.agePercent = particles.Get(S::kAgePercent);
    p.inverseLifetime = particles.Get(S::kInvStartLifetime);
    for (int c = 0; c < 3; ++c)
    {
        p.velocity[c] = particles.Get(S::FloatChannel(S::kVelocityX + c));
        const auto animated = S::FloatChannel(S::kAnimatedVelocityX + c);
        p.animatedVelocity[c] = particles.IsPresent(animated) ? particles.Get(animated) : nullptr;
    }
    const UVSheetLayout layout = mode == 1 ? UVSheetLayout::Sprites : (animationType == 1 ? UVSheetLayout::SingleRow : UVSheetLayout::WholeSheet);
    UVSheetArgs args;
    args.randomRow = randomRow;
    args.tilesX = tilesX;
    args.tilesY = tilesY;
    args.rowIndex = rowIndex;
    switch (timeMode)
    {
        case 1:
            args.rate = cycles * 0.999999f;
            args.remap = RangeToScaleOffset(speedRange.x, speedRange.y);
            UVFramesBySpeedDispatch(layout, frameOverTime, startFrame, p, args, sheetPositions);
            break;
        case 2:
            // The tile product in 64 bits: two stored counts may overflow 32.
            args.rate = fps / float(std::int64_t(tilesX) * std::int64_t(tilesY));
            UVFramesAtRateDispatch(layout, frameOverTime, startFrame, p, args, sheetPositions);
            break;
        default:
            args.rate = cycles;
            UVFramesOverLifetimeDispatch(layout, frameOverTime, startFrame, p, args, sheetPositions);
            break;
    }
}
