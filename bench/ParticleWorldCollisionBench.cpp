// World collisions of 10,000 falling particles at quality Medium: the
// collision module's update (the frame's ray budget swept through the 3D
// query, every other particle answered from the voxel cache, the response)
// against a plain single-thread loop doing one sphere-plane test per
// particle with no cache. Prints ns per particle and the ratio (goal at most
// 3). Then the cache alone: 100,000 lookups against
// std::unordered_map<uint64_t, Value>::find on the same keys (goal at most
// 1).
//
// Beside the update its floor: for every particle what the cached answer
// cannot do without, written plainly: the inputs read, the segment of the
// frame's step, the cache's key of its voxel and direction and one probe of
// the cache, a random step, the crossing test against the found plane and
// the response (reflection and the position pushed back out). Every
// particle's answer is in the cache, as after the warm-up every particle
// that reaches the floor finds one. Its ratio to the plain loop and the
// update's to it are printed too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Utilities/ParticleCollisionCache.h"
#include "bench/BenchMain.h"

namespace
{
// The count must stay even and a multiple of 100: the scene lays the particles out in rows of 100
// and puts every odd one through the floor, and the checks after the runs expect exactly half,
// 5,000, to have bounced.
constexpr int kParticles = 10000;
// This also sets the length of the warm-up: 10,000 / 256 + 1 is 40 frames, which together allow
// 10,240 rays, enough for one per particle.
constexpr int kRayBudget = 256;
constexpr int kLookups = 100000;
constexpr float kFrame = 1.0f / 60.0f;

// The floor y = 0 as the 3D query would answer it: one sphere-plane test
// per lane.
class BenchFloorWorld : public IRaycast
{
public:
    // Walks the blocks lane by lane and appends at most one hit per lane, answering with the plane
    // y = 0 and its upward normal. The collision update reaches this through the interface the
    // scene registers.
    void ParticleWorldCollision(int, const float[4], const ParticleWorldCollisionBlock* blocks, int blockCount, int particleLimit,
                                const ParticleCollisionParams&, dynamic_array<ParticleCollisionHit>& hits,
                                dynamic_array<ParticleCollisionForce>&) override
    {
        for (int b = 0; b < blockCount; ++b)
            for (int lane = 0; lane < 4; ++lane)
            {
                const ParticleWorldCollisionBlock& k = blocks[b];
                // A lane hits when the bottom of its sphere ends at or below the floor and its
                // centre started above it. Lanes whose index reaches particleLimit give nothing,
                // and the negated comparison also turns away a previousY that is not a number.
                if (k.indices[lane] >= particleLimit || k.currentY[lane] - k.radii[lane] > 0.0f || !(k.previousY[lane] > 0.0f))
                    continue;
                const float dy = k.currentY[lane] - k.previousY[lane];
                // The fraction of the segment at which the centre reaches y = 0. From 0.04 to
                // -0.01, dy is -0.05 and s is 0.8. When the sphere touches while its centre is
                // still above the floor, s passes 1 and the point lies beyond the segment's end:
                // from 0.04 to 0.005 it is about 1.14.
                const float s = k.previousY[lane] / -dy;
                const float dx = k.currentX[lane] - k.previousX[lane], dz = k.currentZ[lane] - k.previousZ[lane];
                hits.push_back(ParticleCollisionHit{k.indices[lane],
                                                    {k.previousX[lane], k.previousY[lane], k.previousZ[lane]},
                                                    {dx, dy, dz},
                                                    {0.0f, 1.0f, 0.0f},
                                                    {k.previousX[lane] + dx * s, 0.0f, k.previousZ[lane] + dz * s},
                                                    1,
                                                    1});
            }
    }
};

// The one particle system and floor that the update is measured on. The x, y and z arrays hold the
// starting sheet and stay as built, since Refill copies from them and the other loops take their
// positions from them too.
struct Scene
{
    ParticleSystem* system;
    BenchFloorWorld world;
    std::vector<float> x, y, z;

    Scene()
    {
        // The address of a member is registered, so the scene has to outlive every query. It comes
        // before the warm-up, whose updates need the floor to answer them.
        SetIRaycast(&world);
        GameObject* go = CreateGameObjectWithComponents("Rain", "Transform", nullptr);
        system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetTypeStatic(), nullptr, nullptr));
        ParticleSystemModules& m = system->GetModules();
        m.shape.enabled = false;
        m.collision.enabled = true;
        m.collision.type = 1;
        m.collision.quality = 1;
        // The floor's cache below is stored and probed with the same 0.5, so a change here has to
        // be made there as well.
        m.collision.voxelSize = 0.5f;
        system->GetSettings().moveWithTransform = 1;
        for (int i = 0; i < kParticles; ++i)
        {
            // A 100 x 100 sheet of 2 m, half of it just through the floor.
            x.push_back(float(i % 100) * 0.02f);
            z.push_back(float(i / 100) * 0.02f);
            // A frame's step at -3 is 0.05 down. Even particles go from 0.3 to 0.25 at most and
            // stay clear of the floor, while odd ones already lie below it and must bounce.
            y.push_back((i & 1) != 0 ? -0.01f : 0.3f);
        }
        // Warm the cache as a running system would have.
        for (int frame = 0; frame < kParticles / kRayBudget + 1; ++frame)
            Update();
    }
    // Puts back every channel the benchmark relies on. Without it the bounced particles would
    // still be moving up at the next update, and there would be no collisions left to measure.
    void Refill()
    {
        typedef ParticleStorage S;
        ParticleStorage& s = system->GetParticles();
        s.Reserve(kParticles);
        s.SetSize(kParticles);
        for (size_t i = 0; i < size_t(kParticles); ++i)
        {
            s.Get(S::kPositionX)[i] = x[i];
            s.Get(S::kPositionY)[i] = y[i];
            s.Get(S::kPositionZ)[i] = z[i];
            s.Get(S::kVelocityX)[i] = 0.0f;
            s.Get(S::kVelocityY)[i] = -3.0f;
            s.Get(S::kVelocityZ)[i] = 0.0f;
            s.Get(S::kAnimatedVelocityX)[i] = s.Get(S::kAnimatedVelocityY)[i] = s.Get(S::kAnimatedVelocityZ)[i] = 0.0f;
            // The radius of 0.01 in the two plain loops is half of this size.
            s.Get(S::kStartSizeX)[i] = 0.02f;
            s.Get(S::kAgePercent)[i] = 10.0f;
            s.Get(S::kInvStartLifetime)[i] = 1.0f;
        }
    }
    void Update()
    {
        Refill();
        ParticleSystemUpdateContext context;
        context.system = system;
        context.settings = &system->GetSettings();
        context.state = &system->GetState();
        system->GetModules().collision.PrepareUpdate(system->GetSettings(), system->GetState());
        // The budget is written again before each update, so each one starts with 256 rays
        // whatever the previous one left.
        system->GetState().collisionRayBudget = kRayBudget;
        system->GetModules().collision.Update(context, system->GetParticles(), 0, kParticles, kFrame);
    }
};

// Built on the first call and never deleted, which keeps the registered floor valid to the end of
// the program. The benchmarks call it ahead of their loops, so the warm-up is not timed.
Scene& GetScene()
{
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

// Repeats the steps of the scene's Update inline, so that the refill can be left out of the time
// while the preparation and the collision update are counted.
void BM_WorldCollisionMediumWithCache(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.Refill();
        state.ResumeTiming();
        ParticleSystemUpdateContext context;
        context.system = scene.system;
        context.settings = &scene.system->GetSettings();
        context.state = &scene.system->GetState();
        scene.system->GetModules().collision.PrepareUpdate(scene.system->GetSettings(), scene.system->GetState());
        scene.system->GetState().collisionRayBudget = kRayBudget;
        scene.system->GetModules().collision.Update(context, scene.system->GetParticles(), 0, kParticles, kFrame);
    }
    // Every particle through the floor bounced, queried or cached.
    const float* vy = scene.system->GetParticles().Get(ParticleStorage::kVelocityY);
    // The velocities are those of the last iteration. Odd particles must have turned from falling
    // to rising, while even ones still fall at -3, so the expected count is 5,000.
    int bounced = 0;
    for (int i = 0; i < kParticles; ++i)
        bounced += vy[i] > 0.0f ? 1 : 0;
    if (bounced != kParticles / 2)
        state.SkipWithError("not every particle through the floor bounced");
}
BENCHMARK(BM_WorldCollisionMediumWithCache)->Unit(benchmark::kMicrosecond);

// One sphere-plane test and reflection per particle.
void BM_SpherePlanePlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<float> py = scene.y;
    std::vector<float> vy(size_t(kParticles), -3.0f);
    const float r = 0.01f;
    for (auto _ : state)
    {
        state.PauseTiming();
        py = scene.y;
        std::fill(vy.begin(), vy.end(), -3.0f);
        state.ResumeTiming();
        for (size_t i = 0; i < size_t(kParticles); ++i)
        {
            const float dist = py[i];
            if (dist > r || vy[i] == 0.0f)
                continue;
            // Mirrors the centre about the height at which the sphere rests on the floor: -0.01
            // becomes 0.02 + 0.01 = 0.03.
            py[i] = 2.0f * r - dist;
            vy[i] = -vy[i];
        }
        benchmark::DoNotOptimize(py.data());
        benchmark::DoNotOptimize(vy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpherePlanePlainLoop)->Unit(benchmark::kMicrosecond);

// The floor's particles and a cache holding the floor's plane under each one's key.
struct FloorSheet
{
    std::vector<float> px, py, pz, vx, vy, vz;
    ParticleCollisionCache cache;

    FloorSheet()
    {
        Scene& scene = GetScene();
        const float n[3] = {0.0f, 1.0f, 0.0f};
        for (size_t i = 0; i < size_t(kParticles); ++i)
        {
            const float p[3] = {scene.x[i], scene.y[i], scene.z[i]};
            // Has to equal the step the timed loop computes from velocity and frame time, (0,
            // -0.05, 0), because the key is made from the direction as well as the position.
            const float d[3] = {0.0f, -3.0f * kFrame, 0.0f};
            const float c[3] = {scene.x[i], 0.0f, scene.z[i]};
            // Many particles of the 2 m sheet share a 0.5 voxel and so a key. Whichever point is
            // kept, the answer is the same: with the normal straight up only the point's height
            // counts, and that is 0 for all of them.
            cache.Store(p, d, n, c, 0, 0, 0.5f);
        }
    }
    // Restores the particles but leaves the cache alone. The same positions and velocities return
    // each time, so the stored keys keep matching.
    void Refill()
    {
        Scene& scene = GetScene();
        px = scene.x;
        py = scene.y;
        pz = scene.z;
        vx.assign(size_t(kParticles), 0.0f);
        vy.assign(size_t(kParticles), -3.0f);
        vz.assign(size_t(kParticles), 0.0f);
    }
};

void BM_WorldCollisionFloor(benchmark::State& state)
{
    static FloorSheet* s_Sheet = new FloorSheet();
    FloorSheet& f = *s_Sheet;
    const float radius = 0.01f;
    // The xorshift state must not be zero, since the three shifts would then give zero for ever.
    std::uint32_t random = 2463534242u;
    float scatter = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        f.Refill();
        state.ResumeTiming();
        for (size_t i = 0; i < size_t(kParticles); ++i)
        {
            const float p[3] = {f.px[i], f.py[i], f.pz[i]};
            const float d[3] = {f.vx[i] * kFrame, f.vy[i] * kFrame, f.vz[i] * kFrame};
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
            // Dropping 8 bits leaves 24, which a float holds exactly. The sum is handed to
            // DoNotOptimize after the loop so the random step cannot be removed.
            scatter += float(random >> 8);
            const ParticleCollisionCacheValue* hit = f.cache.FindValue(ParticleCollisionCache::ComputeKey(p, d, 0.5f));
            if (hit == nullptr)
                continue;
            const float* n = hit->first;
            const float* c = hit->second;
            // Signed distances of the sphere's surface from the plane at both ends of the step. An
            // odd particle has -0.01 - 0.01 = -0.02 before and -0.07 after, so it goes on; an even
            // one has 0.29 and 0.24 and is left.
            const float before = (p[0] - c[0]) * n[0] + (p[1] - c[1]) * n[1] + (p[2] - c[2]) * n[2] - radius;
            const float after = before + d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
            if (after >= 0.0f && before >= 0.0f)
                continue;
            const float along = f.vx[i] * n[0] + f.vy[i] * n[1] + f.vz[i] * n[2];
            // A particle already moving away from the plane or along it keeps its velocity;
            // reflecting it would send it back into the floor.
            if (along >= 0.0f)
                continue;
            // Takes the part along the normal away twice: along is -3, so the vertical velocity
            // becomes -3 + 6 = 3.
            f.vx[i] -= 2.0f * along * n[0];
            f.vy[i] -= 2.0f * along * n[1];
            f.vz[i] -= 2.0f * along * n[2];
            const float out = std::min(after, 0.0f);
            // Moves the particle out by twice its depth: with out at -0.07, the height goes from
            // -0.01 to 0.13.
            f.px[i] -= 2.0f * out * n[0];
            f.py[i] -= 2.0f * out * n[1];
            f.pz[i] -= 2.0f * out * n[2];
        }
        benchmark::DoNotOptimize(f.vy.data());
        benchmark::DoNotOptimize(scatter);
        benchmark::ClobberMemory();
    }
    int bounced = 0;
    for (size_t i = 0; i < size_t(kParticles); ++i)
        bounced += f.vy[i] > 0.0f ? 1 : 0;
    if (bounced != kParticles / 2)
        state.SkipWithError("not every particle of the floor through the plane bounced");
}
BENCHMARK(BM_WorldCollisionFloor)->Unit(benchmark::kMicrosecond);

struct Keys
{
    std::vector<float> positions;
    std::vector<float> directions;
    ParticleCollisionCache cache;
    std::unordered_map<std::uint64_t, ParticleCollisionCacheValue> map;

    Keys()
    {
        for (int i = 0; i < kLookups; ++i)
        {
            // 37 times 23 is 851, so the three counters together give each index its own position.
            // Index 1,000 gives 1, 4 and 1, which is the point (0.5, 8, 0.5).
            const float p[3] = {float(i % 37) * 0.5f, float((i / 37) % 23) * 2.0f, float(i / 851) * 0.5f};
            const float d[3] = {0.0f, (i & 1) != 0 ? 1.0f : -1.0f, 0.0f};
            positions.insert(positions.end(), p, p + 3);
            directions.insert(directions.end(), d, d + 3);
            const float n[3] = {0.0f, 1.0f, 0.0f};
            // Only the even entries go in, the same ones to both tables, while the lookups run
            // over all 100,000. Half of the searches are therefore for positions that were never
            // stored.
            if (i % 2 == 0)
            {
                cache.Store(p, d, n, p, i, i, 0.5f);
                map[ParticleCollisionCache::ComputeKey(p, d, 0.5f)] = ParticleCollisionCacheValue{{0.0f, 1.0f, 0.0f}, {p[0], p[1], p[2]}, i, i};
            }
        }
    }
};

Keys& GetKeys()
{
    static Keys* s_Keys = new Keys();
    return *s_Keys;
}

void BM_CacheLookup(benchmark::State& state)
{
    Keys& k = GetKeys();
    for (auto _ : state)
    {
        int found = 0;
        float n[3], c[3];
        std::int32_t a = 0, b = 0;
        for (size_t i = 0; i < size_t(kLookups); ++i)
            found += k.cache.Lookup(&k.positions[i * 3], &k.directions[i * 3], n, c, a, b, 0.5f) ? 1 : 0;
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_CacheLookup)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapFind(benchmark::State& state)
{
    Keys& k = GetKeys();
    for (auto _ : state)
    {
        int found = 0;
        std::int32_t a = 0;
        for (size_t i = 0; i < size_t(kLookups); ++i)
        {
            // The key is computed inside the timed loop because the cache's Lookup is also given
            // the raw position and direction; a ready-made key would favour the map.
            const auto it = k.map.find(ParticleCollisionCache::ComputeKey(&k.positions[i * 3], &k.directions[i * 3], 0.5f));
            if (it != k.map.end())
            {
                ++found;
                // Reading the value makes a hit touch the entry itself and not just find it, as
                // Lookup does when it hands its results back.
                a = it->second.firstInteger;
            }
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_WorldCollisionMediumWithCache", "BM_SpherePlanePlainLoop", "BM_WorldCollisionFloor"})
            if (reporter.Seconds(name) > 0)
                std::printf("%s: %.2f ns per particle\n", name, reporter.Seconds(name) * 1e9 / double(kParticles));
        reporter.PrintRatio("BM_WorldCollisionMediumWithCache", "BM_SpherePlanePlainLoop",
                            "(10,000 particles at Medium with the cache; goal at most 3)");
        const double update = reporter.Seconds("BM_WorldCollisionMediumWithCache"), floor = reporter.Seconds("BM_WorldCollisionFloor"),
                     reference = reporter.Seconds("BM_SpherePlanePlainLoop");
        // All three times must be positive, as two of them are divisors and the third would give a
        // meaningless ratio.
        if (update > 0 && floor > 0 && reference > 0)
            std::printf("floor (key, one probe, a random step, the crossing and the response a particle) / plain loop time ratio: %.3f; the "
                        "update is %.2fx its floor (goal: within 1.25x)\n",
                        floor / reference, update / floor);
        reporter.PrintRatio("BM_CacheLookup", "BM_UnorderedMapFind", "(100,000 cache lookups; goal at most 1)");
    });
}
