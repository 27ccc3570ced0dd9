// A batch of 100,000 new particles placed by the shape module, from a cone
// and from a mesh of 1,000 triangles, against the plain loop a user would
// write for the same places: one particle at a time, the cone's formula,
// and the triangle picked with std::upper_bound over the cumulative areas.
// Prints the time per particle and the ratios; the goal is at most 0.5 for
// the cone and 1.0 for the mesh.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "bench/BenchMain.h"

namespace
{
// Sizes the storage, bounds the plain loops and divides the printed times. The label strings in
// main spell out 100,000 and 1,000 as text, so they must be edited by hand if either constant
// changes.
constexpr int kParticles = 100000;
constexpr int kTriangles = 1000;

// One xorshift128 step per draw, as a plain loop would take it.
struct Xorshift
{
    // The state must never be all zero, because xorshift would then return zero for ever. Every
    // plain benchmark starts from these same seeds and therefore draws the same sequence on each
    // run.
    std::uint32_t x = 123456789u, y = 362436069u, z = 521288629u, w = 88675123u;
    float Next()
    {
        // Must be taken before the shift below, which overwrites x, the oldest of the four words.
        const std::uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // Keeps the low 23 bits, 0 to 8388607, so the result covers 0 to 1 with both ends
        // included. BM_PlainMesh has to allow for an exact 1.
        return float(w & 0x7FFFFFu) * (1.0f / 8388607.0f);
    }
};

// Storage for the whole batch and the emission record that describes it. The record holds the
// address of this object's own storage, so the object has to stay where it was built.
struct Particles
{
    ParticleStorage storage{kMemParticles};
    ShapeEmission emission;

    Particles()
    {
        storage.SetSize(kParticles);
        for (ParticleStorage::FloatChannel c :
             {ParticleStorage::kPositionX, ParticleStorage::kPositionY, ParticleStorage::kPositionZ})
            std::fill(storage.Get(c), storage.Get(c) + kParticles, 0.0f);
        std::fill(storage.Get(ParticleStorage::kColor), storage.Get(ParticleStorage::kColor) + kParticles, ~0u);
        emission.particles = &storage;
        emission.count = kParticles;
        emission.n = kParticles;
    }
    // The plain loops add to the positions, so without this they would drift further at each
    // iteration. All four benchmarks call it inside the timed loop, which puts the same cost on
    // both sides of each ratio.
    void Reset()
    {
        for (ParticleStorage::FloatChannel c :
             {ParticleStorage::kPositionX, ParticleStorage::kPositionY, ParticleStorage::kPositionZ})
            std::fill(storage.Get(c), storage.Get(c) + kParticles, 0.0f);
    }
};

// The channels the plain loops write.
struct Outputs
{
    // Raw pointers into the storage of one Particles object, usable only while that object lives
    // and its channels are not moved.
    float *px, *py, *pz, *vx, *vy, *vz;
    explicit Outputs(Particles& p)
        : px(p.storage.Get(ParticleStorage::kPositionX)), py(p.storage.Get(ParticleStorage::kPositionY)),
          pz(p.storage.Get(ParticleStorage::kPositionZ)), vx(p.storage.Get(ParticleStorage::kVelocityX)),
          vy(p.storage.Get(ParticleStorage::kVelocityY)), vz(p.storage.Get(ParticleStorage::kVelocityZ))
    {
    }
};

// A grid of triangles of growing size, so the areas differ.
struct Grid
{
    std::vector<Vector3f> positions;
    std::vector<std::uint32_t> indices;
    std::vector<float> cumulative;

    Grid()
    {
        for (int i = 0; i < kTriangles; ++i)
        {
            // Forty triangles to a row, 25 rows. The leg s runs from 0.2 to about 0.71, below the
            // spacing of 1, so neighbours do not overlap. Triangle 45 sits at column 5, row 1, and
            // 45 % 7 = 3 gives s of about 0.457.
            const float x = float(i % 40), y = float(i / 40), s = 0.2f + 0.6f * float(i % 7) / 7.0f;
            // Read before the three corners are appended, so that it is the index of the first of
            // them.
            const std::uint32_t base = std::uint32_t(positions.size());
            positions.push_back(Vector3f(x, y, 0.0f));
            positions.push_back(Vector3f(x + s, y, 0.0f));
            positions.push_back(Vector3f(x, y + s, 0.1f * s));
            indices.insert(indices.end(), {base, base + 1, base + 2});
        }
        float sum = 0.0f;
        for (int i = 0; i < kTriangles; ++i)
        {
            const Vector3f& a = positions[size_t(i) * 3];
            // Half the length of the cross product of two edges is the area. Triangle 0 has s =
            // 0.2 and edges (0.2, 0, 0) and (0, 0.2, 0.02), which give about 0.0201.
            sum += 0.5f * Magnitude(Cross(positions[size_t(i) * 3 + 1] - a, positions[size_t(i) * 3 + 2] - a));
            // Entry i is the upper end of triangle i's share of the total area. No area is zero,
            // so the list rises, as the binary search in BM_PlainMesh requires.
            cumulative.push_back(sum);
        }
    }
};

// Built on the first call and kept for the whole run. Both mesh benchmarks call it before their
// timed loops, so the building is not measured.
Grid& GetGrid()
{
    static Grid* s_Grid = new Grid();
    return *s_Grid;
}

void BM_ShapeCone(benchmark::State& state)
{
    Particles p;
    ShapeModule shape;
    // Only the type is chosen here; radius and angle stay at the module's own defaults, while
    // BM_PlainCone writes its values out.
    shape.type = kShapeCone;
    for (auto _ : state)
    {
        p.Reset();
        shape.GenerateParticles(p.emission);
        // Makes the compiler treat memory as read here, so it cannot drop stores that nothing else
        // looks at.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShapeCone)->Unit(benchmark::kMicrosecond);

void BM_PlainCone(benchmark::State& state)
{
    Particles p;
    const Outputs out(p);
    float* const px = out.px;
    float* const py = out.py;
    float* const pz = out.pz;
    Xorshift random;
    const float radius = 1.0f, angle = 25.0f * 3.14159265f / 180.0f;
    for (auto _ : state)
    {
        p.Reset();
        for (int i = 0; i < kParticles; ++i)
        {
            const float theta = 6.2831855f * random.Next();
            const float u = random.Next();
            // The square root spreads the points evenly over the disc's area instead of crowding
            // them at the centre. u = 0 gives the rim, 1, and u = 1 gives about 0.032, so the
            // radius never reaches zero.
            const float rho = std::sqrt(0.001f * u + (1.0f - u));
            const float bx = rho * std::cos(theta), by = rho * std::sin(theta);
            px[i] += radius * bx;
            py[i] += radius * by;
            pz[i] += 0.0f;
            // The tilt grows with the distance from the axis. At the rim the vector leans the full
            // 25 degrees and already has length 1; at rho = 0.5 it is 0.211 sideways against 0.906
            // forward, about 13 degrees, and needs the normalizing.
            Vector3f d(std::sin(angle) * bx, std::sin(angle) * by, std::cos(angle));
            d = Normalize(d);
            out.vx[i] = d.x;
            out.vy[i] = d.y;
            out.vz[i] = d.z;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCone)->Unit(benchmark::kMicrosecond);

void BM_ShapeMesh(benchmark::State& state)
{
    Grid& grid = GetGrid();
    Mesh* mesh = CreateObjectOfType<Mesh>();
    mesh->SetVertices(grid.positions.data(), std::uint32_t(grid.positions.size()));
    mesh->SetIndices(grid.indices.data(), std::uint32_t(grid.indices.size()), 0, kMeshTopologyTriangles, 0, 0);
    mesh->SetIsReadable(true);
    Particles p;
    ShapeModule shape;
    shape.type = kShapeMesh;
    shape.placementMode = 2;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    shape.PrepareMeshSource(nullptr, Matrix4x4f::identity);
    // After SkipWithError the timed loop below does not run, but the release and the destruction
    // after it still do.
    if (shape.primitiveTable.size() != size_t(kTriangles))
        state.SkipWithError("the mesh did not give its triangles");
    for (auto _ : state)
    {
        p.Reset();
        shape.GenerateParticles(p.emission);
        benchmark::ClobberMemory();
    }
    // The module lets go of its mesh source before the mesh itself is destroyed.
    shape.ReleaseMeshSource();
    DestroySingleObject(mesh);
}
BENCHMARK(BM_ShapeMesh)->Unit(benchmark::kMicrosecond);

void BM_PlainMesh(benchmark::State& state)
{
    Grid& grid = GetGrid();
    Particles p;
    const Outputs out(p);
    float* const px = out.px;
    float* const py = out.py;
    float* const pz = out.pz;
    Xorshift random;
    const float total = grid.cumulative.back();
    for (auto _ : state)
    {
        p.Reset();
        for (int i = 0; i < kParticles; ++i)
        {
            const float target = random.Next() * total;
            // Finds the first cumulative area above the target, so a triangle is picked in
            // proportion to its area. A draw of exactly 1 makes the target equal the total, the
            // search returns the end, 1000, and the clamp turns that into 999.
            const size_t t = std::min(size_t(std::upper_bound(grid.cumulative.begin(), grid.cumulative.end(), target) -
                                             grid.cumulative.begin()),
                                      size_t(kTriangles - 1));
            float a = random.Next(), b = random.Next();
            // Folds the unit square of draws onto the triangle. 0.8 and 0.7 become 0.2 and 0.3,
            // leaving 0.5 for the third corner; unfolded, that weight would be -0.5 and the point
            // would lie outside.
            if (a + b > 1.0f)
                a = 1.0f - a, b = 1.0f - b;
            // No index is read: Grid stores three corners of its own for each triangle, in order.
            const Vector3f& p0 = grid.positions[t * 3];
            const Vector3f& p1 = grid.positions[t * 3 + 1];
            const Vector3f& p2 = grid.positions[t * 3 + 2];
            const Vector3f at = p0 * a + p1 * b + p2 * (1.0f - a - b);
            px[i] += at.x;
            py[i] += at.y;
            pz[i] += at.z;
            // The mesh has no normals: the shape's forward.
            out.vx[i] = 0.0f;
            out.vy[i] = 0.0f;
            out.vz[i] = 1.0f;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMesh)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        // These strings must match the registered function names, so renaming a benchmark means
        // changing it here and in the ratios below.
        const char* const names[4] = {"BM_ShapeCone", "BM_PlainCone", "BM_ShapeMesh", "BM_PlainMesh"};
        for (const char* name : names)
        {
            const double seconds = reporter.Seconds(name);
            // Names without a positive time are passed over. A time of 0.001 seconds would print
            // as 10.00 ns per particle.
            if (seconds > 0)
                std::printf("%s: %.2f ns per particle\n", name, seconds * 1e9 / kParticles);
        }
        reporter.PrintRatio("BM_ShapeCone", "BM_PlainCone", "(100,000 particles; goal at most 0.5)");
        reporter.PrintRatio("BM_ShapeMesh", "BM_PlainMesh", "(100,000 particles, 1,000 triangles; goal at most 1.0)");
    });
}
