#include "Runtime/ParticleSystem/Modules/TrailModule.h"

#include <cmath>

#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"

namespace
{
constexpr std::uint32_t kLifetimeSalt = 884714267u;
constexpr std::uint32_t kRatioSalt = std::uint32_t(-1967131808);

float CurrentSize(const ParticleStorage& storage, size_t p)
{
    using S = ParticleStorage;
    const bool current = storage.Has(S::kHasSize);
    const float* x = storage.Get(current ? S::kSizeX : S::kStartSizeX);
    float size = x[p];
    if (storage.Has(S::kHas3DSize))
    {
        size = std::max(size, storage.Get(current ? S::kSizeY : S::kStartSizeY)[p]);
        size = std::max(size, storage.Get(current ? S::kSizeZ : S::kStartSizeZ)[p]);
    }
    return size;
}

void DropOldest(ParticleTrailHistory& history, size_t p)
{
    history.offsets[p] = (history.offsets[p] + 1) % history.maxPerParticle;
    --history.numbers[p];
}
} // namespace

float TrailModule::GetPointLifetime(float agePercent, float invStartLifetime, std::uint32_t seed, float size) const
{
    const float r = GenerateRandom01(seed + kLifetimeSalt);
    float lifetimeShare = lifetime.Evaluate(agePercent * 0.01f, r);
    if (sizeAffectsLifetime)
        lifetimeShare *= size;
    return lifetimeShare / invStartLifetime;
}

float TrailModule::GetPointLifetime(const ParticleStorage& storage, size_t p) const
{
    using S = ParticleStorage;
    return GetPointLifetime(storage.Get(S::kAgePercent)[p], storage.Get(S::kInvStartLifetime)[p], storage.Get(S::kRandomSeed)[p],
                            sizeAffectsLifetime ? CurrentSize(storage, p) : 1.0f);
}

void TrailModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleStorage& storage,
                         size_t first, size_t end, float dt)
{
    using S = ParticleStorage;
    if (!enabled || mode != 0 || !storage.Has(S::kHasTrailHistory))
        return;
    ParticleTrailHistory& history = storage.trailHistory;
    end = std::min({end, storage.GetCount(), history.particleCapacity});
    if (clearRequested)
    {
        for (size_t i = 0; i < std::min(storage.GetCount(), history.particleCapacity); ++i)
            history.ResetParticle(i);
        clearRequested = false;
    }
    trailTime += dt;
    if (trailTime > kClockRebase)
    {
        // A whole power of two: the times near the clock move exactly and
        // every expiry keeps its distance.
        trailTime -= kClockRebase;
        for (ParticleTrailEntry& entry : history.entries)
            entry.time -= kClockRebase;
    }

    const float* px = storage.Get(S::kPositionX);
    const float* py = storage.Get(S::kPositionY);
    const float* pz = storage.Get(S::kPositionZ);
    const float* age = storage.Get(S::kAgePercent);
    const std::uint32_t* seed = storage.Get(S::kRandomSeed);
    const bool toWorld = worldSpace && settings.moveWithTransform != 1;
    const float minSquared = minVertexDistance * minVertexDistance;
    for (size_t p = first; p < end; ++p)
    {
        if (history.numbers[p] > 0)
        {
            const float t = GetPointLifetime(storage, p);
            while (history.numbers[p] >= 2 && trailTime > t + history.GetEntry(p, 1).time)
                DropOldest(history, p);
            if (history.numbers[p] == 1 && trailTime > t + history.GetEntry(p, 0).time)
                DropOldest(history, p);
        }
        if (!(ratio >= GenerateRandom01(seed[p] + kRatioSalt)) || !(age[p] < 100.0f))
            continue;
        Vector3f q(px[p], py[p], pz[p]);
        if (toWorld)
            q = state.localToWorld.MultiplyPoint3(q);
        if (history.numbers[p] > 0)
        {
            const ParticleTrailEntry& newest = history.GetEntry(p, history.numbers[p] - 1);
            const float dx = q.x - newest.x, dy = q.y - newest.y, dz = q.z - newest.z;
            if (!(dx * dx + dy * dy + dz * dz > minSquared))
                continue;
        }
        if (history.numbers[p] == history.maxPerParticle)
        {
            if (history.maxPerParticle >= kMaxPointsPerParticle)
                DropOldest(history, p);
            else
                history.Resize(history.particleCapacity, history.maxPerParticle * 2);
        }
        const std::int64_t ring = history.maxPerParticle;
        history.heads[p] = (history.heads[p] + 1) % ring;
        history.entries[p * size_t(ring) + size_t(history.heads[p])] = {q.x, q.y, q.z, trailTime};
        ++history.numbers[p];
    }
}
