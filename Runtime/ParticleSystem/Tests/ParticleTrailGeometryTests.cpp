/*
 * Builds small particle scenes and checks the vertex counts, positions, texture coordinates and
 * colors that come out of the trail generator. A scene owns the storage and module and wires them
 * into a job; a test changes the module, records past points or sets the job's matrices, asks
 * CountTrailVertices for the size and then has GenerateTrailGeometry fill a buffer. Trails of
 * single particles need recorded points, while the tests that set mode to 1 join the particles
 * themselves. The buffer starts out filled with 9, so written, cleared (0) and untouched (9)
 * vertices can be told apart. A strip of n points takes 2n + 2 vertices, since its first and last
 * vertex are doubled.
 */
#include "Runtime/ParticleSystem/ParticleTrailGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/TrailLineGeometry.h"
#include "Runtime/ParticleSystem/Modules/TrailModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

// This file's own names: its test program compiles as one unit.
namespace ParticleTrailGeometryTestsFile
{

using S = ParticleStorage;

// Particles at (x[i], 0, -5) in front of an identity camera, size 1, white,
// ages falling with the index (so that the oldest comes first).
struct Scene
{
    // The job ends up holding the addresses of this object's own storage and module, so a copy of
    // a Scene would still draw from the one it was copied from. Build it in place and keep it
    // alive while its job is used.
    explicit Scene(std::vector<float> xs) : storage(kMemParticles)
    {
        storage.Reserve(32);
        storage.SetSize(xs.size());
        for (size_t i = 0; i < xs.size(); ++i)
        {
            storage.Get(S::kPositionX)[i] = xs[i];
            storage.Get(S::kPositionY)[i] = 0.0f;
            storage.Get(S::kPositionZ)[i] = -5.0f;
            storage.Get(S::kStartSizeX)[i] = 1.0f;
            // Index 0 gets 90, index 1 gets 89 and so on, so age order equals index order and a
            // ribbon visits the particles in the order of the constructor's list.
            storage.Get(S::kAgePercent)[i] = 90.0f - float(i);
            // An inverse of 1 means a lifetime of one second. Tests that need points to live
            // longer overwrite it, for example 0.1 for ten seconds.
            storage.Get(S::kInvStartLifetime)[i] = 1.0f;
            storage.Get(S::kRandomSeed)[i] = std::uint32_t(i);
            storage.Get(S::kColor)[i] = 0xFFFFFFFFu;
        }
        module.enabled = true;
        job.particles = &storage;
        job.module = &module;
    }
    // Recorded points of particle 0, oldest first.
    void Record(const std::vector<ParticleTrailEntry>& entries)
    {
        // The history has to exist before its entries are written. Particle 0's points start at
        // entry 0, so plain indices are enough here, but nothing checks the list against the room
        // per particle.
        storage.EnsureTrailHistory();
        ParticleTrailHistory& h = storage.trailHistory;
        for (size_t j = 0; j < entries.size(); ++j)
            h.entries[j] = entries[j];
        h.offsets[0] = 0;
        h.numbers[0] = std::int64_t(entries.size());
        // The head is the index of the newest point, so three points give number 3 and head 2.
        h.heads[0] = std::int64_t(entries.size()) - 1;
    }
    // Generates into a buffer that is one vertex longer than the reservation. That last vertex is
    // a guard: it must still read 9 afterwards, or the generator wrote past what it was given.
    std::vector<TrailVertex> Plain(std::uint32_t reserve)
    {
        std::vector<TrailVertex> out(reserve + 1, TrailVertex{9, 9, 9, 9, 9, 9});
        GenerateTrailGeometry(job, reinterpret_cast<std::uint8_t*>(out.data()), reserve);
        return out;
    }

    ParticleStorage storage;
    TrailModule module;
    ParticleTrailJob job;
};

TEST(ParticleTrailGeometry, APerParticleTrailOfThreePointsIsAStripOfTenVertices)
{
    Scene scene({3.0f});
    // The trail's clock stands at 2 s and the points were recorded at 0, 1 and 2 s, so their ages
    // are 2, 1 and 0 s, far below the 10 s they live. All three stay in full.
    scene.module.trailTime = 2.0f;
    scene.module.lifetime.Reset(MinMaxCurveMode::Constant, 1.0f);
    scene.storage.Get(S::kInvStartLifetime)[0] = 0.1f;  // points live 10 s
    scene.Record({{0, 0, -5, 0}, {1, 0, -5, 1}, {2, 0, -5, 2}});
    // Three recorded points plus the particle's own position make four points, so 2 * 4 + 2 = 10
    // vertices.
    ASSERT_EQ(CountTrailVertices(scene.job), 10u);
    // Reserves one vertex more than the strip needs. Index 10 then shows the clearing of the
    // unused rest, and index 11 is the guard.
    const std::vector<TrailVertex> v = scene.Plain(11);
    // Width 1 across a line along x: the side direction is (0, -1), the
    // straight joins offset by half the width.
    const struct { float x, y, u, v; } expected[10] = {
        {3, -0.5f, 0, 1}, {3, -0.5f, 0, 1}, {3, 0.5f, 0, 0},
        {2, -0.5f, 1.0f / 3, 1}, {2, 0.5f, 1.0f / 3, 0},
        {1, -0.5f, 2.0f / 3, 1}, {1, 0.5f, 2.0f / 3, 0},
        {0, -0.5f, 1, 1}, {0, 0.5f, 1, 0}, {0, 0.5f, 1, 0},
    };
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(v[i].z, -5.0f) << i;
        EXPECT_NEAR(v[i].u, expected[i].u, 1e-6f) << i;
        EXPECT_EQ(v[i].v, expected[i].v) << i;
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(v[10].x, 0.0f) << "the rest of the reservation is cleared";
    EXPECT_EQ(v[11].x, 9.0f) << "nothing past it";
}

// Guards against results that depend on a trail's place in a batch, or on what its neighbours
// hold.
TEST(ParticleTrailGeometry, TrailsBuiltSideBySideMatchEachBuiltAlone)
{
    // Eleven particles with 0 to 10 recorded points along wavy lines
    // shorter than the width (a whole batch of eight trails, then three):
    // each strip has the bits of the particle drawn alone.
    const int n = 11;
    // With a negative argument every particle gets its points; otherwise only the named one does.
    // All eleven particles exist either way, so a particle keeps its index, position and seed in
    // both drawings.
    const auto draw = [&](int only) {
        std::vector<float> xs;
        for (int i = 0; i < n; ++i)
            xs.push_back(float(i));
        Scene scene(xs);
        scene.module.trailTime = 10.0f;
        scene.storage.EnsureTrailHistory();
        ParticleTrailHistory& h = scene.storage.trailHistory;
        // Sets 16 points per particle, which is why particle i's entries start at i * 16 below.
        // The longest trail here has 10 points, so none wraps round.
        h.Resize(h.particleCapacity, 16);
        for (int i = 0; i < n; ++i)
        {
            scene.storage.Get(S::kInvStartLifetime)[i] = 0.01f;
            const int k = only < 0 || only == i ? i % 11 : 0;
            for (int j = 0; j < k; ++j)
                h.entries[size_t(i) * 16 + size_t(j)] = {float(i) + 0.3f * float(j), 0.2f * std::sin(float(i + j)), -5.0f - 0.1f * float(j),
                                                         float(j)};
            h.offsets[size_t(i)] = 0;
            h.numbers[size_t(i)] = k;
            // A particle without points gets number 0 and head -1.
            h.heads[size_t(i)] = k - 1;
        }
        const std::uint32_t count = CountTrailVertices(scene.job);
        std::vector<TrailVertex> v = scene.Plain(count);
        // Drops the guard vertex, so that the size is exactly the counted one.
        v.resize(count);
        return v;
    };
    const std::vector<TrailVertex> all = draw(-1);
    size_t at = 0;
    // Starts at 1 because particle 0 has no recorded points and so adds no vertices to the
    // combined drawing.
    for (int i = 1; i < n; ++i)
    {
        const std::vector<TrailVertex> alone = draw(i);
        // Particle i has i recorded points and its own position: 2 * (i + 1) + 2, so 6 vertices
        // for i = 1 and 24 for i = 10.
        ASSERT_EQ(alone.size(), size_t(2 * (i + 1) + 2)) << i;
        ASSERT_LE(at + alone.size(), all.size()) << i;
        // Compares bytes, not values within a tolerance, so even a difference in the last bit of a
        // float fails.
        EXPECT_EQ(std::memcmp(&all[at], alone.data(), alone.size() * sizeof(TrailVertex)), 0) << "particle " << i;
        at += alone.size();
    }
    // The strips must fill the combined drawing to the end, with no vertices left over that belong
    // to no particle.
    EXPECT_EQ(at, all.size());
}

TEST(ParticleTrailGeometry, TheOldestPointIsPulledTowardsItsSuccessorAsItExpires)
{
    // now 2 s, the oldest two points recorded at t0 and t1.
    const struct { float t0, t1, lifetime, x; } cases[] = {
        {0.0f, 1.0f, 10.0f, 0.0f},   // far from expiry
        {0.0f, 1.0f, 1.5f, 0.5f},    // half-way
        {0.0f, 1.0f, 0.5f, 1.0f},    // all the way
        {1.0f, 1.0f, 0.5f, 0.0f},    // equal times: not pulled, no NaN
    };
    for (const auto& c : cases)
    {
        Scene scene({3.0f});
        scene.module.trailTime = 2.0f;
        scene.storage.Get(S::kInvStartLifetime)[0] = 1.0f / c.lifetime;
        scene.Record({{0, 0, -5, c.t0}, {1, 0, -5, c.t1}, {2, 0, -5, 2}});
        const std::vector<TrailVertex> v = scene.Plain(10);
        // In the ten-vertex strip, 7 and 8 are the pair of the oldest point. The line runs along x
        // and the width along y, so the vertex has the same x as the point.
        EXPECT_NEAR(v[8].x, c.x, 1e-5f) << c.t0 << " " << c.lifetime;
    }

    // No recorded point: no trail at all.
    Scene none({1.0f});
    // A history that was made but never filled counts as having no points, so not even the
    // particle's own position is drawn.
    none.storage.EnsureTrailHistory();
    EXPECT_EQ(CountTrailVertices(none.job), 0u);
}

TEST(ParticleTrailGeometry, TextureModesSpreadUAlongARibbon)
{
    // Ribbon points 0, 1, 3, 6, 10 apart by 1, 2, 3, 4 (total 10).
    const struct { std::int32_t mode; float u[5]; } cases[] = {
        {0, {0.0f, 0.1f, 0.3f, 0.6f, 1.0f}},
        {1, {0.0f, 1.0f, 3.0f, 6.0f, 10.0f}},
        {2, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {3, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
    };
    for (const auto& c : cases)
    {
        Scene scene({0, 1, 3, 6, 10});
        scene.module.mode = 1;
        scene.module.textureMode = c.mode;
        ASSERT_EQ(CountTrailVertices(scene.job), 12u);
        const std::vector<TrailVertex> v = scene.Plain(12);
        // The doubled start puts the first point at vertices 0 to 2, and from then on point k
        // begins at 1 + 2k. Both sides of a point share its u, so one vertex per point is enough.
        const int vertexOfPoint[5] = {2, 3, 5, 7, 9};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(v[vertexOfPoint[i]].u, c.u[i], 1e-5f) << c.mode << " " << i;
    }
}

TEST(ParticleTrailGeometry, RibbonsTakeEveryRthParticleInAgeOrder)
{
    Scene scene({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    scene.module.mode = 1;
    scene.module.ribbonCount = 3;
    scene.module.minVertexDistance = 0.0f;
    // Particle i at x = 10 i, so each strip's points tell their particles.
    for (int i = 0; i < 10; ++i)
        scene.storage.Get(S::kPositionX)[i] = 10.0f * float(i);
    // Ten particles dealt out to three ribbons give 4, 3 and 3 points, hence strips of 10, 8 and 8
    // vertices that begin at 0, 10 and 18.
    ASSERT_EQ(CountTrailVertices(scene.job), 10u + 8u + 8u);
    const std::vector<TrailVertex> v = scene.Plain(26);
    const struct { int first; std::vector<int> particles; } ribbons[] = {{0, {0, 3, 6, 9}}, {10, {1, 4, 7}}, {18, {2, 5, 8}}};
    for (const auto& r : ribbons)
    {
        const int n = int(r.particles.size());
        for (int k = 0; k < n; ++k)
        {
            const int vertex = r.first + (k == 0 ? 2 : 1 + 2 * k);
            EXPECT_NEAR(v[size_t(vertex)].x, 10.0f * float(r.particles[size_t(k)]), 1e-4f) << r.first << " " << k;
        }
    }
}

TEST(ParticleTrailGeometry, SubEmitterGroupsSplitRibbons)
{
    // Two groups of three along x; the higher group key comes first.
    Scene scene({0, 1, 2, 3, 4, 5});
    scene.module.mode = 1;
    scene.module.splitSubEmitterRibbons = true;
    scene.storage.EnsureRibbonId();
    // Group 1 holds the older particles, yet group 2 is expected first, so the group key outranks
    // age in the ordering.
    const std::uint32_t groups[6] = {1, 1, 1, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        scene.storage.Get(S::kRibbonId)[i] = groups[i];
    ASSERT_EQ(CountTrailVertices(scene.job), 16u);
    // Two strips of 2 * 3 + 2 = 8 vertices use 16 of the 20 reserved, which leaves four that must
    // be cleared.
    const std::vector<TrailVertex> v = scene.Plain(20);
    EXPECT_NEAR(v[2].x, 3.0f, 1e-5f);
    EXPECT_NEAR(v[6].x, 5.0f, 1e-5f) << "the first ribbon ends with its group";
    EXPECT_NEAR(v[10].x, 0.0f, 1e-5f);
    EXPECT_EQ(v[16].x, 0.0f) << "the rest of the reservation is cleared";
    EXPECT_EQ(v[19].color, 0u);

    // Without the split the groups are one ribbon.
    scene.module.splitSubEmitterRibbons = false;
    // One ribbon of six points: 2 * 6 + 2.
    EXPECT_EQ(CountTrailVertices(scene.job), 14u);
}

TEST(ParticleTrailGeometry, AttachedRibbonsEndAtTheSystemsPosition)
{
    Matrix4x4f placed = Matrix4x4f::identity;
    placed.Get(0, 3) = 4.0f, placed.Get(1, 3) = 1.0f, placed.Get(2, 3) = -5.0f;
    // A world simulation attaches at the system's world position, a local
    // one at its own origin.
    for (const std::int32_t space : {0, 1})
    {
        Scene scene({-2.0f, -3.0f});
        scene.module.mode = 1;
        scene.module.ribbonCount = 2;
        scene.module.attachRibbonsToTransform = true;
        // The attach point is worked out apart from the generator and handed over in the job, so a
        // caller has to set it whenever the system has moved.
        scene.job.ribbonAttachPoint = ComputeRibbonAttachPoint(space, placed);
        // Two particles in two ribbons leave one particle each. The attach point adds a second, so
        // each strip has 2 * 2 + 2 = 6 vertices.
        ASSERT_EQ(CountTrailVertices(scene.job), 12u);
        const std::vector<TrailVertex> v = scene.Plain(12);
        for (int ribbon = 0; ribbon < 2; ++ribbon)
        {
            const TrailVertex& end = v[size_t(6 * ribbon + 3)];
            const TrailVertex& other = v[size_t(6 * ribbon + 4)];
            // The mean of the two sides is the centre line, which does not depend on the width or
            // on the direction the strip faces.
            EXPECT_NEAR(0.5f * (end.x + other.x), space == 1 ? 4.0f : 0.0f, 1e-4f) << space;
            EXPECT_NEAR(0.5f * (end.y + other.y), space == 1 ? 1.0f : 0.0f, 1e-4f) << space;
        }
    }
}

TEST(ParticleTrailGeometry, ShortRibbonsAreDegenerateAndMissingDataWritesNothing)
{
    Matrix4x4f camera = Matrix4x4f::identity;
    camera.Get(0, 3) = 7.0f;
    Scene one({1.0f});
    one.module.mode = 1;
    one.job.cameraToWorld = camera;
    one.job.trailToCamera = Matrix4x4f::identity;
    // A single point still takes its 2 * 1 + 2 = 4 vertices. They all fall on the camera's
    // position, so their triangles have no area and the count stays true to what is written.
    ASSERT_EQ(CountTrailVertices(one.job), 4u);
    const std::vector<TrailVertex> v = one.Plain(4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i].x, 7.0f) << "at the camera";
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
        EXPECT_EQ(v[i].u, 0.0f);
        EXPECT_EQ(v[i].v, 0.0f);
    }

    // A reservation too small for the strips is cleared, not overrun.
    Scene tight({1.0f, 2.0f});
    tight.module.mode = 1;
    // Two points need 6 vertices but only 4 are reserved. The generator draws no part of the
    // strip, clears the four and leaves the guard alone.
    const std::vector<TrailVertex> cleared = tight.Plain(4);
    EXPECT_EQ(cleared[0].x, 0.0f);
    EXPECT_EQ(cleared[3].color, 0u);
    EXPECT_EQ(cleared[4].x, 9.0f);

    Scene empty({1.0f});
    empty.job.particles = nullptr;
    EXPECT_EQ(CountTrailVertices(empty.job), 0u);
    // Without particles the buffer is not even cleared, unlike the case of the reservation that is
    // too small.
    const std::vector<TrailVertex> untouched = empty.Plain(4);
    EXPECT_EQ(untouched[0].x, 9.0f);
}

TEST(ParticleTrailGeometry, LightingDataGivesOneNormalPerView)
{
    Scene scene({0.0f, 1.0f, 3.0f});
    scene.module.mode = 1;
    scene.module.generateLightingData = true;
    Matrix4x4f camera = Matrix4x4f::identity;
    // Looking down: the camera's z axis is (0, -1, 0).
    camera.Get(1, 1) = 0.0f, camera.Get(2, 1) = 1.0f, camera.Get(1, 2) = -1.0f, camera.Get(2, 2) = 0.0f;
    scene.job.cameraToWorld = camera;
    // The generator writes raw bytes, so this stride has to match the size of TrailVertexLit, or
    // the vertices read back below would be shifted.
    EXPECT_EQ(GetTrailVertexStride(scene.module), 52u);
    const std::uint32_t n = CountTrailVertices(scene.job);
    ASSERT_EQ(n, 8u);
    std::vector<TrailVertexLit> v(n);
    GenerateTrailGeometry(scene.job, reinterpret_cast<std::uint8_t*>(v.data()), n);
    // The normal is the camera's z axis, the third column of its matrix, and is the same for each
    // vertex whatever the ribbon's course.
    for (const TrailVertexLit& vertex : v)
    {
        EXPECT_FLOAT_EQ(vertex.nx, 0.0f);
        EXPECT_FLOAT_EQ(vertex.ny, -1.0f);
        EXPECT_FLOAT_EQ(vertex.nz, 0.0f);
        EXPECT_FLOAT_EQ(vertex.tw, 1.0f);
    }
}

} // namespace ParticleTrailGeometryTestsFile
