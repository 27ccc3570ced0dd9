// Expanded mesh particles: 1,000 particles each written as a transformed
// copy of a 24-vertex cube (positions and colours, indices with their base)
// by the renderer's job, against a plain single-thread loop that transforms
// the same vertices with each particle's 4 x 4 matrix. Prints the time per
// vertex and the ratio (goal: at most 0.6).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Mesh/VertexChannelAccess.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "bench/BenchMain.h"

namespace
{
// Together with the cube size this gives 24,000 output vertices per iteration, the figure used for
// the item counts and the time per vertex.
constexpr std::uint32_t kCopyParticles = 1000;
constexpr std::uint32_t kCubeVertices = 24;

// Input and output of both benchmarks. The job points into cube and indices of the same object, so
// a set must not be copied or moved after setup, and indices must not grow.
struct CopySet
{
    VertexData cube;
    std::vector<std::uint16_t> indices;
    ParticleStorage* storage = nullptr;
    ParticleGeometryJob job;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint16_t> out;
    std::vector<Matrix4x4f> matrices;
    std::vector<Vector3f> plain;
};

CopySet& CopyData()
{
    // Created on first use and never freed, so both benchmarks work from the same particles and
    // the job's pointers stay valid.
    static CopySet* s_Set = [] {
        CopySet* set = new CopySet();
        // Only the position bit is set in the channel mask, so the source mesh carries no colours
        // and the colour written to the output has to come from elsewhere.
        set->cube.Resize(kCubeVertices, 1u << kVertexChannelPosition, 0, kVertexStreamsDefault, kDefaultChannelFormats);
        std::uint32_t stride = 0;
        // Returns the address of the first position and sets stride to the distance between
        // vertices, which the loop uses instead of assuming packed data.
        std::uint8_t* at = VertexChannelPointer(set->cube, kVertexChannelPosition, kVertexFormatFloat32, 3, stride);
        for (std::uint32_t v = 0; v < kCubeVertices; ++v)
        {
            // The low three bits of v pick the corner: v = 5 is binary 101 and gives (0.5, -0.5,
            // 0.5). Over 24 vertices the eight corners repeat three times.
            const Vector3f p(float(v & 1) - 0.5f, float((v >> 1) & 1) - 0.5f, float((v >> 2) & 1) - 0.5f);
            std::memcpy(at + std::size_t(v) * stride, &p.x, 12);
        }
        // Twelve triangles make 36 indices. The modulo matters for the last one, where t = 11
        // gives 22, 23 and 24, and 24 wraps to 0.
        for (std::uint32_t t = 0; t < 12; ++t)
            set->indices.insert(set->indices.end(), {std::uint16_t(2 * t), std::uint16_t(2 * t + 1), std::uint16_t((2 * t + 2) % kCubeVertices)});
        ParticleStorage* s = ParticleStorage::Create(kMemParticles);
        s->SetSize(kCopyParticles);
        // Clears each float channel that exists, so those not assigned below hold zero rather than
        // leftover memory.
        for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
            if (s->IsPresent(ParticleStorage::FloatChannel(c)))
                std::memset(s->Get(ParticleStorage::FloatChannel(c)), 0, std::size_t(kCopyParticles) * 4);
        // A fixed starting value makes the particles the same on every run.
        std::uint32_t state = 11u;
        // The unsigned arithmetic wraps by design. Dropping 8 bits leaves 24, which a float holds
        // exactly, and dividing by 2 to the 24th gives a value from 0 up to but not including 1.
        const auto next = [&state] { return float((state = state * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
        for (std::uint32_t i = 0; i < kCopyParticles; ++i)
        {
            // Maps the random value to the range from -10 up to 10.
            s->Get(ParticleStorage::kPositionX)[i] = next() * 20.0f - 10.0f;
            s->Get(ParticleStorage::kPositionY)[i] = next() * 20.0f - 10.0f;
            s->Get(ParticleStorage::kPositionZ)[i] = next() * 20.0f - 10.0f;
            s->Get(ParticleStorage::kRotationZ)[i] = next() * 6.0f;
            s->Get(ParticleStorage::kStartSizeX)[i] = 0.5f + next();
            s->Get(ParticleStorage::kColor)[i] = 0xFF8040C0u;
            // Multiplying by an odd number modulo 2 to the 32nd maps different indices to
            // different seeds.
            s->Get(ParticleStorage::kRandomSeed)[i] = i * 2654435761u;
        }
        set->storage = s;
        ParticleGeometryJob& job = set->job;
        // Taken after the channels have been filled, so the snapshot describes the finished
        // particles.
        job.particles = CreateParticleGeometrySnapshot(*s);
        // With identity matrices and unit scale, particle, world and camera space coincide, and
        // the placements depend only on the particles themselves.
        job.params.worldToCamera = job.params.cameraToWorld = job.params.particleToWorld = Matrix4x4f::identity;
        job.params.systemScale = Vector3f(1, 1, 1);
        job.settings.m_RenderMode = kParticleRenderMesh;
        job.settings.m_RenderAlignment = kParticleAlignWorld;
        // The end marker is part of the list and is copied with it. Position and colour make 12 +
        // 4 = 16 bytes per output vertex, so a change here also changes the buffer size needed
        // below.
        const std::uint8_t list[] = {kParticleStreamPosition3, kParticleStreamColor32, kParticleStreamEnd};
        std::memcpy(job.streams, list, sizeof(list));
        job.meshes.count = 1;
        job.meshes.meshes[0].vertexData = &set->cube;
        job.meshes.meshes[0].indexCount = std::int32_t(set->indices.size());
        job.meshes.meshes[0].indexData = set->indices.data();
        job.meshes.supports32BitIndices = true;
        job.meshes.indexFormat = 0;
        // Matches the cube's corners at plus and minus 0.5. The same bounds go into the transform
        // setup for the reference matrices.
        job.meshBoundsMin = Vector3f(-0.5f, -0.5f, -0.5f);
        job.meshBoundsMax = Vector3f(0.5f, 0.5f, 0.5f);
        set->vertices.resize(std::size_t(kCopyParticles) * kCubeVertices * 16);
        // 36,000 indices in all. With each particle's base added they reach at most 23,999, which
        // fits the 16-bit elements.
        set->out.resize(std::size_t(kCopyParticles) * set->indices.size());
        // The reference's matrices: the same placements as 4 x 4 matrices.
        const MeshTransformSetup setup = MakeMeshTransformSetup(job, job.meshBoundsMin, job.meshBoundsMax);
        for (std::uint32_t i = 0; i < kCopyParticles; ++i)
        {
            MeshParticleTransform t;
            BuildMeshParticleTransform(setup, *job.particles, i, t);
            Matrix4x4f m = Matrix4x4f::identity;
            // The transform is stored as four columns of three rows. The bottom row keeps 0, 0, 0,
            // 1 from the identity, which makes it a complete affine matrix.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r)
                    m.Get(r, c) = t.t[c][r];
            set->matrices.push_back(m);
        }
        set->plain.resize(std::size_t(kCopyParticles) * kCubeVertices);
        return set;
    }();
    return *s_Set;
}
}

static void BM_MeshParticleExpandedCopy(benchmark::State& state)
{
    CopySet& set = CopyData();
    for (auto _ : state)
    {
        // Runs the whole job on the calling line, overwriting the same two output buffers in each
        // iteration. They were sized during setup, so no allocation is timed.
        GenerateParticleGeometry(set.job, set.vertices.data(), reinterpret_cast<std::uint8_t*>(set.out.data()));
        benchmark::DoNotOptimize(set.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * kCopyParticles * kCubeVertices);
}

// Writes transformed positions only, without colours or indices, so the job does more per vertex
// than this reference.
static void BM_PlainMatrixLoop(benchmark::State& state)
{
    CopySet& set = CopyData();
    std::uint32_t stride = 0;
    const std::uint8_t* at = VertexChannelPointer(set.cube, kVertexChannelPosition, kVertexFormatFloat32, 3, stride);
    for (auto _ : state)
    {
        // Starts again at the front for each iteration. The inner loops advance it exactly 24,000
        // times, the size of the array.
        Vector3f* out = set.plain.data();
        for (std::uint32_t i = 0; i < kCopyParticles; ++i)
            for (std::uint32_t v = 0; v < kCubeVertices; ++v)
            {
                Vector3f p;
                // Copies the three floats out of a byte array at whatever stride the mesh uses,
                // without relying on its alignment as a Vector3f.
                std::memcpy(&p.x, at + std::size_t(v) * stride, 12);
                *out++ = set.matrices[i].MultiplyPoint3(p);
            }
        benchmark::DoNotOptimize(set.plain.data());
    }
    state.SetItemsProcessed(state.iterations() * kCopyParticles * kCubeVertices);
}

BENCHMARK(BM_MeshParticleExpandedCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMatrixLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_MeshParticleExpandedCopy", "BM_PlainMatrixLoop", "(1,000 particles x 24 vertices; goal at most 0.6)");
        const double seconds = reporter.Seconds("BM_MeshParticleExpandedCopy");
        // Converts the time of one iteration to a time per vertex: 240 microseconds over 24,000
        // vertices prints as 10.00 ns.
        if (seconds > 0)
            std::printf("mesh particle copy: %.2f ns per vertex\n", seconds * 1e9 / (kCopyParticles * kCubeVertices));
    });
}
