// Mesh particles on meshes built in code: the strip conversion, the mesh
// per seed, the instance layout and the vertex budget, the per-particle
// transform, the vertex copy kernels, the index copies and the instanced
// and expanded geometry of a job.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Mesh/VertexChannelAccess.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"

namespace ParticleMeshGeometryTestsFile
{
const float kPi = 3.14159265f;

// Components are compared one by one with an absolute tolerance, so 1e-5 is strict for values near
// 1 and stricter still, relatively, for large ones. A failure is reported at the lines in here,
// not at the caller's.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A mesh's vertices: positions always, the other channels when given.
struct TestMesh
{
    // Entry() hands out raw pointers into these two members, so a TestMesh has to outlive each
    // entry made from it, and its index list must not grow while such an entry is in use.
    VertexData data;
    std::vector<std::uint16_t> indices;
    // uvSets and uvChannels run in parallel: uvSets[k] is written to texture coordinate set
    // uvChannels[k]. Sets {0, 2} therefore leave a gap at set 1, which the UV test relies on.
    explicit TestMesh(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals = {},
                      const std::vector<std::uint32_t>& colors = {}, const std::vector<std::vector<float>>& uvSets = {},
                      const std::vector<int>& uvChannels = {})
    {
        // The mask has to be complete before Resize, because Resize lays out the vertex for
        // exactly these channels and Put then asks for a pointer to each of them.
        std::uint32_t mask = 1u << kVertexChannelPosition;
        if (!normals.empty())
            mask |= 1u << kVertexChannelNormal;
        if (!colors.empty())
            mask |= 1u << kVertexChannelColor;
        for (int set : uvChannels)
            mask |= 1u << (kVertexChannelTexCoord0 + set);
        const std::uint32_t n = std::uint32_t(positions.size());
        data.Resize(n, mask, 0, kVertexStreamsDefault, kDefaultChannelFormats);
        Put(kVertexChannelPosition, kVertexFormatFloat32, 3, positions.data(), 12);
        if (!normals.empty())
            Put(kVertexChannelNormal, kVertexFormatFloat32, 3, normals.data(), 12);
        if (!colors.empty())
            Put(kVertexChannelColor, kVertexFormatColorUNorm8, 4, colors.data(), 4);
        for (size_t k = 0; k < uvChannels.size(); ++k)
            Put(kVertexChannelTexCoord0 + std::uint32_t(uvChannels[k]), kVertexFormatFloat32, 2, uvSets[k].data(), 8);
        // Consecutive vertices form triangles and one or two left over stay without an index: 1000
        // vertices give 999 indices, 5 give 3. Writing t + 2 < n rather than t < n - 2 keeps the
        // unsigned arithmetic from wrapping for meshes of fewer than two vertices.
        for (std::uint32_t t = 0; t + 2 < n; t += 3)
            indices.insert(indices.end(), {std::uint16_t(t), std::uint16_t(t + 1), std::uint16_t(t + 2)});
    }
    // Values come in tightly packed, `bytes` apart, and go out `stride` apart, the distance
    // VertexChannelPointer reports for the channel. The ASSERT needs a void function, which a
    // constructor is not; when it fails it leaves Put only and the constructor carries on.
    void Put(std::uint32_t channel, std::uint32_t format, std::uint32_t dimension, const void* values, std::size_t bytes)
    {
        std::uint32_t stride = 0;
        std::uint8_t* at = VertexChannelPointer(data, channel, format, dimension, stride);
        ASSERT_NE(nullptr, at);
        for (std::uint32_t v = 0; v < data.GetVertexCount(); ++v)
            std::memcpy(at + std::size_t(v) * stride, static_cast<const std::uint8_t*>(values) + v * bytes, bytes);
    }
    MeshListEntry Entry() const
    {
        MeshListEntry e;
        // Format 0 goes with the 16-bit index vector above. The particle count is not set here;
        // the instancing test fills it in itself.
        e.indexFormat = 0;
        e.indexCount = std::int32_t(indices.size());
        e.indexData = indices.data();
        e.vertexData = &data;
        return e;
    }
};

// A grid three points wide: vertex 4 is (1, 1, 0.5). The constant z of 0.5 gives later checks a
// value that differs from the fill of the output buffers.
std::vector<Vector3f> Points(std::uint32_t n)
{
    std::vector<Vector3f> p;
    for (std::uint32_t v = 0; v < n; ++v)
        p.emplace_back(float(v % 3), float(v / 3), 0.5f);
    return p;
}

// Particles at the given positions, size 1, alive, colour 0xFF112233.
struct Particles
{
    // The storage and the snapshot are both owned here through raw pointers and released in the
    // destructor.
    ParticleStorage* storage = ParticleStorage::Create(kMemParticles);
    ParticleGeometrySnapshot* snapshot = nullptr;
    explicit Particles(const std::vector<Vector3f>& positions, std::uint32_t flags = 0, std::uint32_t firstSeed = 0)
    {
        // Optional channels are switched on before the fill below, which writes only to channels
        // that IsPresent reports.
        if ((flags & ParticleStorage::kHas3DRotation) != 0)
            storage->Enable3DRotation();
        if ((flags & ParticleStorage::kHasAxis) != 0)
            storage->EnsureAxis();
        storage->SetSize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            using S = ParticleStorage;
            // Every present channel is zeroed first and the ones that must be 1 are raised
            // afterwards, so this order matters. The age stays 0, which makes the particles alive,
            // and a kept axis becomes (0, 1, 0).
            for (int c = 0; c < S::kFloatChannelCount; ++c)
                if (storage->IsPresent(S::FloatChannel(c)))
                    storage->Get(S::FloatChannel(c))[i] = 0.0f;
            for (auto c : {S::kStartSizeX, S::kStartSizeY, S::kStartSizeZ, S::kSizeX, S::kSizeY, S::kSizeZ, S::kInvStartLifetime, S::kAxisY})
                if (storage->IsPresent(c))
                    storage->Get(c)[i] = 1.0f;
            storage->Get(S::kColor)[i] = 0xFF112233u;
            // Seeds count up from firstSeed, so a test can give a single particle one chosen seed,
            // or repeat the same run of seeds.
            storage->Get(S::kRandomSeed)[i] = firstSeed + std::uint32_t(i);
            storage->Get(S::kPositionX)[i] = positions[i].x;
            storage->Get(S::kPositionY)[i] = positions[i].y;
            storage->Get(S::kPositionZ)[i] = positions[i].z;
        }
        Snap();
    }
    // Tests edit the storage and then call this to get a snapshot with the new values. The
    // previous snapshot is destroyed, so a job that points at it must be given the new pointer,
    // and edits made directly to the old snapshot are lost.
    void Snap()
    {
        if (snapshot != nullptr)
            DestroyParticleGeometrySnapshot(snapshot);
        snapshot = CreateParticleGeometrySnapshot(*storage);
    }
    ~Particles()
    {
        DestroyParticleGeometrySnapshot(snapshot);
        ParticleStorage::Release(storage, kMemParticles);
    }
};

// An identity placement: world[0..2] are the axes, world[3] the translation. Whatever is not set
// here keeps the default of MeshTransformSetup, so each test changes just the fields it is about.
MeshTransformSetup WorldSetup()
{
    MeshTransformSetup s;
    s.world[0] = Vector3f(1, 0, 0), s.world[1] = Vector3f(0, 1, 0), s.world[2] = Vector3f(0, 0, 1), s.world[3] = Vector3f(0, 0, 0);
    s.basis[0] = Vector3f(1, 0, 0), s.basis[1] = Vector3f(0, 1, 0), s.basis[2] = Vector3f(0, 0, 1);
    return s;
}

TEST(ParticleMeshSetup, StripBecomesListWithoutDegenerateTriangles)
{
    // The six indices hold four strip triangles: (0,1,2), (1,2,2), (2,2,3) and (2,3,4). The middle
    // two repeat an index and are dropped. The last sits at an odd place in the strip, so its
    // first two indices are swapped to keep the winding, giving (3,2,4).
    const std::uint32_t strip[] = {0, 1, 2, 2, 3, 4};
    std::vector<std::uint32_t> list;
    ConvertTriangleStripToList(strip, 6, list);
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 3, 2, 4}), list);
    // Two indices make no triangle. The list still holds six entries from the call before, so this
    // also checks that the conversion clears its output.
    ConvertTriangleStripToList(strip, 2, list);
    EXPECT_TRUE(list.empty());
}

TEST(ParticleMeshSetup, MeshChoiceDependsOnTheSeedOnly)
{
    std::int32_t counts[2] = {0, 0};
    for (std::uint32_t seed = 0; seed < 5; ++seed)
    {
        const std::int32_t k = ChooseParticleMesh(2, seed * 7919u + 3u);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 2);
        // Asking twice with the same seed must agree, since a particle has to keep its mesh from
        // frame to frame without the choice being stored.
        EXPECT_EQ(k, ChooseParticleMesh(2, seed * 7919u + 3u));
        ++counts[k];
    }
    EXPECT_EQ(5, counts[0] + counts[1]);
    // The state is seeded from s - 1135456673.
    ParticleRandom r;
    // The subtraction wraps modulo 2^32, which unsigned arithmetic defines. The choice is then the
    // first draw modulo the number of meshes.
    r.Seed(1000u - 1135456673u);
    EXPECT_EQ(std::int32_t(r.Next() % 3u), ChooseParticleMesh(3, 1000u));
    EXPECT_EQ(0, ChooseParticleMesh(1, 77u));
}

TEST(ParticleMeshSetup, InstanceLayoutAndCapacity)
{
    const std::uint8_t builtIn[] = {kParticleStreamPosition3, kParticleStreamColor32, kParticleStreamFrameNumber1, kParticleStreamEnd};
    const MeshInstanceLayout a = ComputeMeshInstanceLayout(builtIn);
    // 48 bytes of transform (four vectors of three floats) plus 4 for the colour and 4 for the
    // frame number. The position stream adds nothing, as the transform already places the mesh.
    EXPECT_EQ(56u, a.stride);
    EXPECT_EQ(4u, a.packedBytes);
    const std::uint8_t custom[] = {kParticleStreamPosition3, kParticleStreamNormal3, kParticleStreamTexCoordA, kParticleStreamCenter3,
                                   kParticleStreamCustomA1 + 3, kParticleStreamEnd};
    const MeshInstanceLayout b = ComputeMeshInstanceLayout(custom);
    // Position, normal and texture coordinates come from the mesh, so only the centre (12 bytes)
    // and the four custom floats (16 bytes) follow the 48 of the transform. Those same two make up
    // the 28 packed bytes.
    EXPECT_EQ(48u + 12u + 16u, b.stride);
    EXPECT_EQ(28u, b.packedBytes);
    {
        GfxLogCapture log;
        // An unknown stream id is reported once and adds no bytes, so what is left is the bare
        // transform of 48.
        const std::uint8_t bad[] = {kParticleStreamPosition3, 60, kParticleStreamEnd};
        EXPECT_EQ(48u, ComputeMeshInstanceLayout(bad).stride);
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ("Unexpected Particle System vertex stream (60)", log.messages[0]);
    }
    // Capacity is rounded up, 40 to 64, while an exact 32 stays as it is and zero stays zero.
    EXPECT_EQ(64u, MeshInstanceCapacity(40));
    EXPECT_EQ(32u, MeshInstanceCapacity(32));
    EXPECT_EQ(0u, MeshInstanceCapacity(0));
}

TEST(ParticleMeshSetup, SixteenBitLimitDropsParticlesWithAWarning)
{
    TestMesh mesh(Points(1000));
    // 70 particles of 1000 vertices ask for 70000. The 65th brings the total to 65000; a 66th
    // would reach 66000 and pass the limit, so counting stops at 65 whole particles. The warning
    // names the full demand, not the amount drawn.
    Particles p(std::vector<Vector3f>(70, Vector3f(0, 0, 0)));
    ParticleMeshBlock block;
    block.count = 1;
    block.meshes[0] = mesh.Entry();
    block.supports32BitIndices = false;
    GfxLogCapture log;
    const MeshVertexBudget budget = CountMeshParticleVertices(block, *p.snapshot);
    EXPECT_EQ(65u, budget.drawnParticles);
    EXPECT_EQ(65000u, budget.vertexCount);
    EXPECT_EQ(65u * 999u, budget.indexCount);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("Mesh particle system has too many vertices - some particles will be ignored (70000 exceeds limit of 65535)", log.messages[0]);

    // With 32-bit indices everything is drawn, silently.
    log.messages.clear();
    block.supports32BitIndices = true;
    EXPECT_EQ(70u, CountMeshParticleVertices(block, *p.snapshot).drawnParticles);
    EXPECT_TRUE(log.messages.empty());

    // A first particle already at the limit: nothing drawn, nothing said.
    TestMesh huge(Points(65535));
    block.meshes[0] = huge.Entry();
    block.supports32BitIndices = false;
    EXPECT_EQ(0u, CountMeshParticleVertices(block, *p.snapshot).drawnParticles);
    EXPECT_TRUE(log.messages.empty());
}

TEST(ParticleMeshTransform, FlipsFollowTheSeedDraws)
{
    std::vector<Vector3f> at(200, Vector3f(0, 0, 0));
    Particles p(at);
    // Probability 1 and 0 test the two ends and 0.5 the dependence on the draw. Zero flips
    // nothing, because the comparison with the draw is strict.
    for (float probability : {1.0f, 0.0f, 0.5f})
    {
        MeshTransformSetup s = WorldSetup();
        s.flip = Vector3f(probability, probability, probability);
        for (std::uint32_t i = 0; i < 200; ++i)
        {
            MeshParticleTransform t, again;
            BuildMeshParticleTransform(s, *p.snapshot, i, t);
            // The second build shows that no random state is carried over between calls: the flips
            // come from the particle's seed alone.
            BuildMeshParticleTransform(s, *p.snapshot, i, again);
            ParticleRandom r;
            // The generator is seeded with the particle seed plus this offset, wrapping at 32
            // bits. It is not the offset used for the mesh choice, so the two draw from different
            // states. One draw each is taken for x, y and z, in that order.
            r.Seed(p.snapshot->seed[i] + 0xEE4F2BC1u);
            for (int k = 0; k < 3; ++k)
            {
                const float draw = r.Get01();
                // With size 1 and identity axes the diagonal of t is exactly the sign of the flip,
                // so it can be compared without a tolerance.
                EXPECT_EQ(probability > draw ? -1.0f : 1.0f, t.t[k][k]) << i << " " << k;
                EXPECT_EQ(t.t[k][k], again.t[k][k]);
            }
        }
    }
    // A seed whose x draw is all ones: exactly 1.0, so probability 1 keeps it.
    ParticleRandom r;
    r.Seed(0u);
    std::uint32_t seed = 0;
    // All of the low 23 bits are ones in about one draw out of 8388608, so the search usually runs
    // through millions of seeds. The assertion ends it after 200 million instead of letting it
    // loop on.
    for (;; ++seed)
    {
        ParticleRandom q;
        q.Seed(seed + 0xEE4F2BC1u);
        if ((q.Next() & 0x7FFFFFu) == 0x7FFFFFu)
            break;
        ASSERT_LT(seed, 200000000u);
    }
    Particles one({Vector3f(0, 0, 0)}, 0, seed);
    MeshTransformSetup s = WorldSetup();
    s.flip = Vector3f(1, 1, 1);
    MeshParticleTransform t;
    BuildMeshParticleTransform(s, *one.snapshot, 0, t);
    // The x draw is exactly 1.0 and 1 > 1.0 is false, so x keeps its sign. The y draw is a later
    // number below 1 and flips as usual.
    EXPECT_EQ(1.0f, t.t[0].x);
    EXPECT_EQ(-1.0f, t.t[1].y);
}

TEST(ParticleMeshTransform, DeadParticleCollapsesAtItsPosition)
{
    Particles p({Vector3f(1, 2, 3)});
    // An age of 100 percent counts as dead. The edit goes to the storage, hence the Snap() that
    // follows.
    p.storage->Get(ParticleStorage::kAgePercent)[0] = 100.0f;
    p.Snap();
    MeshTransformSetup s = WorldSetup();
    s.world[3] = Vector3f(10, 0, 0);
    s.pivot = Vector3f(0, 0, -2);
    MeshParticleTransform t;
    BuildMeshParticleTransform(s, *p.snapshot, 0, t);
    for (int k = 0; k < 3; ++k)
        ExpectVector(Vector3f(0, 0, 0), t.t[k]);
    // The position (1, 2, 3) plus the world translation (10, 0, 0). The pivot of -2 on z leaves no
    // trace, because it is multiplied by axes that are all zero.
    ExpectVector(Vector3f(11, 2, 3), t.t[3]);
}

TEST(ParticleMeshTransform, VelocityBasis)
{
    Particles p({Vector3f(0, 0, 0), Vector3f(0, 0, 0)});
    p.storage->Get(ParticleStorage::kVelocityY)[1] = 5.0f;
    p.Snap();
    MeshTransformSetup s = WorldSetup();
    s.kind = MeshBasisKind::Velocity;
    MeshParticleTransform t;
    // Particle 0 has no velocity and so no direction to follow; its basis falls back to the
    // identity instead of dividing by a zero length.
    BuildMeshParticleTransform(s, *p.snapshot, 0, t);
    ExpectVector(Vector3f(1, 0, 0), t.r[0]);
    ExpectVector(Vector3f(0, 1, 0), t.r[1]);
    ExpectVector(Vector3f(0, 0, 1), t.r[2]);
    // Particle 1 moves along +y, so the z axis of the mesh turns to +y. That is also the usual up
    // direction, the awkward case for building a basis, and the result must still be three
    // perpendicular unit axes.
    BuildMeshParticleTransform(s, *p.snapshot, 1, t);
    ExpectVector(Vector3f(1, 0, 0), t.r[0]);
    ExpectVector(Vector3f(0, 0, -1), t.r[1]);
    ExpectVector(Vector3f(0, 1, 0), t.r[2]);
}

TEST(ParticleMeshTransform, RotationsReverseAndRoll)
{
    // 3D: (90 degrees, 0, 0) reversed turns -90 degrees about x.
    Particles p3({Vector3f(0, 0, 0)}, ParticleStorage::kHas3DRotation);
    p3.storage->Get(ParticleStorage::kRotationX)[0] = kPi / 2;
    p3.Snap();
    MeshTransformSetup s = WorldSetup();
    s.reverse = true;
    MeshParticleTransform t;
    BuildMeshParticleTransform(s, *p3.snapshot, 0, t);
    ExpectVector(Vector3f(0, 0, -1), t.r[1]);
    ExpectVector(Vector3f(0, 1, 0), t.r[2]);
    s.reverse = false;
    BuildMeshParticleTransform(s, *p3.snapshot, 0, t);
    ExpectVector(Vector3f(0, 0, 1), t.r[1]);

    // 3D: a roll r is taken off the z angle.
    p3.storage->Get(ParticleStorage::kRotationX)[0] = 0.3f;
    p3.storage->Get(ParticleStorage::kRotationZ)[0] = 0.0f;
    p3.Snap();
    s.roll = 0.4f;
    MeshParticleTransform rolled, turned;
    BuildMeshParticleTransform(s, *p3.snapshot, 0, rolled);
    p3.storage->Get(ParticleStorage::kRotationZ)[0] = -0.4f;
    p3.Snap();
    s.roll = 0.0f;
    BuildMeshParticleTransform(s, *p3.snapshot, 0, turned);
    for (int k = 0; k < 3; ++k)
        ExpectVector(turned.r[k], rolled.r[k]);

    // 2D with no axis kept (and with a zero axis): the turn is about y.
    for (bool zeroAxis : {false, true})
    {
        Particles p2({Vector3f(0, 0, 0)}, zeroAxis ? ParticleStorage::kHasAxis : 0u);
        // Present axes start as (0, 1, 0), so y has to be cleared to get the zero axis. Both cases
        // must fall back to y: a quarter turn takes x to -z and leaves y alone.
        if (zeroAxis)
            p2.storage->Get(ParticleStorage::kAxisY)[0] = 0.0f;
        p2.storage->Get(ParticleStorage::kRotationZ)[0] = kPi / 2;
        p2.Snap();
        BuildMeshParticleTransform(WorldSetup(), *p2.snapshot, 0, t);
        ExpectVector(Vector3f(0, 0, -1), t.r[0]);
        ExpectVector(Vector3f(0, 1, 0), t.r[1]);
    }
    // 2D: the roll is a turn by -r about z before the turn about the axis.
    Particles p2({Vector3f(0, 0, 0)});
    s = WorldSetup();
    // The particle's own rotation is 0 here, so the turn about the axis does nothing and only the
    // roll shows: x turned by -90 degrees about z is -y.
    s.roll = kPi / 2;
    BuildMeshParticleTransform(s, *p2.snapshot, 0, t);
    ExpectVector(Vector3f(0, -1, 0), t.r[0]);
}

TEST(ParticleMeshTransform, SetupPivotBasisAndRoll)
{
    Particles p({Vector3f(0, 0, 0)});
    ParticleGeometryJob job;
    job.params.systemScale = Vector3f(1, 1, 1);
    job.settings.m_Pivot = Vector3f(0, 0, 1);
    // A camera rolled about its view axis.
    const float a = 0.5f;
    // The same rotation is given twice, as a quaternion here and as matrix columns below. The two
    // must describe one camera, since the basis and the roll angle are checked against different
    // ones of them.
    job.params.cameraRotation = Quaternionf(0, 0, std::sin(a / 2), std::cos(a / 2));
    job.params.cameraToWorld = Matrix4x4f::identity;
    job.params.cameraToWorld.Get(0, 0) = std::cos(a), job.params.cameraToWorld.Get(1, 0) = std::sin(a);
    job.params.cameraToWorld.Get(0, 1) = -std::sin(a), job.params.cameraToWorld.Get(1, 1) = std::cos(a);
    job.settings.m_RenderAlignment = kParticleAlignView;
    job.settings.m_AllowRoll = true;
    MeshTransformSetup s = MakeMeshTransformSetup(job, Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    // The pivot is counted in sizes of the bounds with its sign reversed: 1 on z with a box from
    // -1 to 1, 2 long, gives -2.
    ExpectVector(Vector3f(0, 0, -2), s.pivot);
    EXPECT_EQ(0.0f, s.roll);
    // The camera matrix has +z as its third column; a view aligned mesh gets the opposite
    // direction for its z axis.
    ExpectVector(Vector3f(0, 0, -1), s.basis[2]);
    job.settings.m_AllowRoll = false;
    s = MakeMeshTransformSetup(job, Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    // With roll not allowed, the setup holds the camera's roll angle, which the transform then
    // takes off each particle. With roll allowed, above, the angle was 0 and nothing was taken
    // off.
    EXPECT_NEAR(CameraRollAngle(job.params.cameraRotation, Vector3f(0, 0, 1)), s.roll, 1e-6f);
    EXPECT_NE(0.0f, s.roll);
    // World alignment never cancels the roll.
    job.settings.m_RenderAlignment = kParticleAlignWorld;
    EXPECT_EQ(0.0f, MakeMeshTransformSetup(job, Vector3f(0, 0, 0), Vector3f(0, 0, 0)).roll);

    // The pivot moves the mesh in mesh space: p + T (v + P).
    job.settings.m_RenderAlignment = kParticleAlignWorld;
    s = MakeMeshTransformSetup(job, Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    MeshParticleTransform t;
    BuildMeshParticleTransform(s, *p.snapshot, 0, t);
    // The particle sits at the origin and T is the identity, so the translation is the pivot
    // offset alone.
    ExpectVector(Vector3f(0, 0, -2), t.t[3]);
}

TEST(ParticleMeshTransform, FourAtATimeGivesTheBitsOfOneAtATime)
{
    // 23 particles (whole fours and a rest) with random placements, taken
    // in a shuffled order; among them dead ones, a still one, one moving
    // straight along z (an identity velocity basis in one lane) and one
    // with a zero axis.
    const std::uint32_t n = 23;
    Particles p(std::vector<Vector3f>(n, Vector3f(0, 0, 0)));
    // Values are written straight into the snapshot. Calling Snap() after this point would replace
    // it and the random values would be gone.
    ParticleGeometrySnapshot& snap = *p.snapshot;
    std::uint32_t state = 7u;
    // A small generator with a fixed start, so each run tests the same values. The shift leaves 24
    // bits, which a float holds exactly; dividing by 2^24 gives [0, 1), stretched to [-1, 1).
    const auto next = [&state] { return float((state = state * 1664525u + 1013904223u) >> 8) / 16777216.0f * 2.0f - 1.0f; };
    for (std::uint32_t i = 0; i < n; ++i)
    {
        for (int c = 0; c < 3; ++c)
        {
            snap.position[c][i] = 10.0f * next();
            snap.velocity[c][i] = 4.0f * next();
            snap.rotation[c][i] = 7.0f * next();
            snap.size[c][i] = 1.0f + next();
            snap.axis[c][i] = next();
        }
        // Particles 3, 8, 13 and 18 are dead, the others are between 1 and 99 percent. The special
        // ones set below (4, 6 and 9) are not among the dead, so their cases do reach the basis
        // and axis code.
        snap.agePercent[i] = i % 5 == 3 ? 100.0f : 50.0f + 49.0f * next();
        snap.seed[i] = std::uint32_t(i) * 2654435761u;
    }
    for (int c = 0; c < 3; ++c)
        snap.velocity[c][4] = 0.0f, snap.velocity[c][9] = c == 2 ? 3.0f : 0.0f, snap.axis[c][6] = 0.0f;
    std::vector<std::uint32_t> order(n);
    // 7 and 23 share no factor, so i * 7 + 3 modulo 23 visits each particle once. The first four
    // are 3, 10, 17 and 1: a dead particle shares the four with live ones, and neighbours in the
    // order are not neighbours in memory.
    for (std::uint32_t i = 0; i < n; ++i)
        order[i] = (i * 7u + 3u) % n;

    // Entry 0 stays plain. The others bring in flip, pivot and scale, then a turned basis, then a
    // velocity basis under a turned world, then facing the camera, and last a reversed rotation
    // with a negative roll.
    std::vector<MeshTransformSetup> setups(6, WorldSetup());
    setups[1].flip = Vector3f(0.5f, 0.2f, 0.9f);
    setups[1].pivot = Vector3f(0.3f, -0.2f, 1.0f);
    setups[1].systemScale = Vector3f(2.0f, 0.5f, -1.0f);
    setups[2].basis[0] = Vector3f(0.6f, 0.8f, 0), setups[2].basis[1] = Vector3f(-0.8f, 0.6f, 0);
    setups[2].world[3] = Vector3f(1.5f, -2.0f, 0.25f);
    setups[3].kind = MeshBasisKind::Velocity;
    setups[3].world[0] = Vector3f(0, 0, 1), setups[3].world[2] = Vector3f(-1, 0, 0);
    setups[4].kind = MeshBasisKind::Facing;
    setups[4].cameraPosition = Vector3f(3, 4, -20), setups[4].cameraUp = Vector3f(0.1f, 0.99f, 0);
    setups[4].roll = 0.7f;
    setups[5].reverse = true;
    setups[5].roll = -1.25f;
    for (const bool rotation3D : {false, true})
        for (const bool size3D : {false, true})
            for (std::size_t k = 0; k < setups.size(); ++k)
            {
                // The switches are changed on one snapshot, so each combination of 2D or 3D
                // rotation and size runs on the same random data.
                snap.rotation3D = rotation3D, snap.size3D = size3D;
                std::vector<MeshParticleTransform> wide(n);
                // The output follows the order list: wide[j] belongs to particle order[j], not to
                // particle j.
                BuildMeshParticleTransforms(setups[k], snap, order.data(), n, wide.data());
                for (std::uint32_t j = 0; j < n; ++j)
                {
                    MeshParticleTransform one;
                    BuildMeshParticleTransform(setups[k], snap, order[j], one);
                    // Comparing bytes is stricter than comparing floats: 0 and -0 are equal as
                    // floats but differ here, so both paths have to do the same arithmetic in the
                    // same order.
                    EXPECT_EQ(0, std::memcmp(&one, &wide[j], sizeof one)) << "setup " << k << " particle " << order[j] << " 3D rotation "
                                                                         << rotation3D << " 3D size " << size3D;
                }
            }
}

// A copy of one particle's vertices through the plain or the sheet kernel.
struct Copy
{
    // The context points at slots, params and block0 of this same object, so a Copy is used where
    // it was made and not copied or moved. Since it points at params, a test may still change them
    // after construction.
    StreamSlotTable slots;
    std::uint8_t block0[64] = {};
    GeometryJobParams params;
    MeshCopyContext context;
    std::vector<std::uint8_t> out;
    explicit Copy(const ParticleGeometrySnapshot& p, std::vector<int> listed)
    {
        std::memset(slots.slots, 0, sizeof(slots.slots));
        // A slot that is not null marks its stream as wanted. All listed streams share one block,
        // as only their presence matters to these tests.
        for (int id : listed)
            slots.slots[id] = block0;
        context.params = &params;
        context.particles = &p;
        context.slots = &slots;
    }
    std::vector<float> Run(const MeshListEntry& mesh, const MeshParticleTransform& t, std::uint32_t color, bool sheet = false)
    {
        // The buffer is 4096 bytes, so test meshes have to stay small. The kernel returns the end
        // of what it wrote, and the length of the result therefore tells the number of words per
        // vertex.
        out.assign(4096, 0);
        std::uint8_t* end = sheet ? CopyMeshVerticesSheet(mesh, 0, context, t, color, out.data())
                                  : CopyMeshVertices(mesh, 0, context, t, color, out.data());
        std::vector<float> words(std::size_t(end - out.data()) / 4);
        std::memcpy(words.data(), out.data(), words.size() * 4);
        return words;
    }
};

// The size goes into t only; r holds the bare rotation, here the identity.
MeshParticleTransform Scaled(const Vector3f& size, const Vector3f& at = Vector3f(0, 0, 0))
{
    MeshParticleTransform t;
    t.t[0] = Vector3f(size.x, 0, 0), t.t[1] = Vector3f(0, size.y, 0), t.t[2] = Vector3f(0, 0, size.z), t.t[3] = at;
    t.r[0] = Vector3f(1, 0, 0), t.r[1] = Vector3f(0, 1, 0), t.r[2] = Vector3f(0, 0, 1);
    return t;
}

TEST(ParticleMeshCopy, ColourMixAndNormals)
{
    Particles p({Vector3f(0, 0, 0)});
    const std::vector<Vector3f> at = {Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    {
        // No colours on the mesh: the particle colour exactly.
        TestMesh mesh(at);
        Copy c(*p.snapshot, {kParticleStreamPosition3, kParticleStreamColor32});
        const std::vector<float> w = c.Run(mesh.Entry(), Scaled(Vector3f(2, 2, 2), Vector3f(1, 0, 0)), 0x80FF4020u);
        ASSERT_EQ(12u, w.size());
        // Vertex (1, 2, 3) doubled is (2, 4, 6), moved by 1 on x is (3, 4, 6). Each vertex has
        // four words, three of position and one of colour, hence 12 for three vertices.
        ExpectVector(Vector3f(3, 4, 6), Vector3f(w[0], w[1], w[2]));
        EXPECT_EQ(0x80FF4020u, std::bit_cast<std::uint32_t>(w[3]));
    }
    {
        const std::vector<std::uint32_t> colors = {0xFFFFFFFFu, 0x00000000u, 0xFF808080u};
        TestMesh mesh(at, {}, colors);
        Copy c(*p.snapshot, {kParticleStreamPosition3, kParticleStreamColor32});
        // Red is in the lowest byte. Channels are multiplied as fractions of 255: 128 * 128 / 255
        // is 64.25, stored as 64, and 64 * 128 / 255 is 32.1, stored as 32. White keeps the
        // particle colour and zero clears it, alpha included.
        const std::uint32_t particle = 128u | (64u << 8) | (0u << 16) | (255u << 24);
        const std::vector<float> w = c.Run(mesh.Entry(), Scaled(Vector3f(1, 1, 1)), particle);
        EXPECT_EQ(particle, std::bit_cast<std::uint32_t>(w[3]));
        EXPECT_EQ(0u, std::bit_cast<std::uint32_t>(w[7]));
        EXPECT_EQ(64u | (32u << 8) | (255u << 24), std::bit_cast<std::uint32_t>(w[11]));
    }
    {
        // Position and colour alone take their own loop: the same bits as a
        // mesh whose white colours go through the general one.
        MeshParticleTransform t;
        t.t[0] = Vector3f(0.3f, -1.7f, 0.25f), t.t[1] = Vector3f(2.1f, 0.6f, -0.9f);
        t.t[2] = Vector3f(-0.4f, 0.35f, 1.3f), t.t[3] = Vector3f(10.1f, -3.3f, 7.7f);
        t.r[0] = Vector3f(1, 0, 0), t.r[1] = Vector3f(0, 1, 0), t.r[2] = Vector3f(0, 0, 1);
        std::vector<Vector3f> many = {Vector3f(0.1f, 0.7f, -1.3f), Vector3f(-2.5f, 0.33f, 9.0f), Vector3f(1e-3f, -4.0f, 0.5f),
                                      Vector3f(3.0f, 3.0f, -3.0f)};
        // Five more points make nine, two whole fours and one over, so a loop that works in fours
        // also has a remainder to handle. Nine vertices of four words are the 36 checked below.
        for (int k = 0; k < 5; ++k)
            many.emplace_back(0.37f * float(k) - 1.1f, 5.5f - 1.3f * float(k), 0.01f * float(k * k));
        TestMesh plain(many), white(many, {}, std::vector<std::uint32_t>(many.size(), 0xFFFFFFFFu));
        Copy c(*p.snapshot, {kParticleStreamPosition3, kParticleStreamColor32});
        const std::vector<float> a = c.Run(plain.Entry(), t, 0x80FF4020u);
        const std::vector<float> b = c.Run(white.Entry(), t, 0x80FF4020u);
        ASSERT_EQ(36u, a.size());
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
        const Vector3f v = many[1];
        ExpectVector(t.t[0] * v.x + t.t[1] * v.y + t.t[2] * v.z + t.t[3], Vector3f(a[4], a[5], a[6]));
        // The positions spread over four lanes: the same bits again.
        std::vector<float> spread(12 * many.size());
        for (std::size_t j = 0; j < many.size(); ++j)
            for (std::size_t l = 0; l < 4; ++l)
                spread[12 * j + l] = many[j].x, spread[12 * j + 4 + l] = many[j].y, spread[12 * j + 8 + l] = many[j].z;
        // The entry pairs the spread positions with the vertex data they were made from. The
        // kernel reads through the pointer, so the vector has to live until the copy is done.
        c.context.spread[2] = {&plain.data, spread.data()};
        const std::vector<float> d = c.Run(plain.Entry(), t, 0x80FF4020u);
        ASSERT_EQ(a.size(), d.size());
        EXPECT_EQ(0, std::memcmp(a.data(), d.data(), a.size() * 4));
    }
    {
        const float r = 1.0f / std::sqrt(2.0f);
        TestMesh mesh(at, {Vector3f(0, r, r), Vector3f(0, 0, 0), Vector3f(1, 0, 0)});
        Copy c(*p.snapshot, {kParticleStreamPosition3, kParticleStreamNormal3});
        // Size (1, 2, 1): the inverse transpose, then normalised.
        std::vector<float> w = c.Run(mesh.Entry(), Scaled(Vector3f(1, 2, 1)), 0);
        ASSERT_EQ(18u, w.size());
        ExpectVector(Vector3f(0, 0.4472136f, 0.8944272f), Vector3f(w[3], w[4], w[5]));
        ExpectVector(Vector3f(0, 0, 0), Vector3f(w[9], w[10], w[11]));
        // A flat size on x: the pseudo-inverse keeps normals finite.
        w = c.Run(mesh.Entry(), Scaled(Vector3f(0, 1, 1)), 0);
        for (float v : w)
            EXPECT_TRUE(std::isfinite(v));
        ExpectVector(Vector3f(0, r, r), Vector3f(w[3], w[4], w[5]));
        // Collapsed: zero normals.
        w = c.Run(mesh.Entry(), Scaled(Vector3f(0, 0, 0)), 0);
        ExpectVector(Vector3f(0, 0, 0), Vector3f(w[3], w[4], w[5]));
    }
}

TEST(ParticleMeshCopy, UVSetsAndTheSheet)
{
    Particles p({Vector3f(0, 0, 0)});
    const std::vector<Vector3f> at = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const std::vector<float> uv0 = {0, 0, 1, 0, 0, 1};
    const std::vector<float> uv2 = {0.5f, 0.5f, 0.25f, 0.25f, 0.75f, 0.75f};
    TestMesh mesh(at, {}, {}, {uv0, uv2}, {0, 2});
    {
        // Set 1 missing: it repeats set 0; two zero floats follow set 1.
        Copy c(*p.snapshot, {kParticleStreamPosition3});
        c.context.uvSets = 3;
        const std::vector<float> w = c.Run(mesh.Entry(), Scaled(Vector3f(1, 1, 1)), 0);
        // Eleven words per vertex: the position, sets 0 and 1, the two zeros, then set 2. In
        // vertex 1 that puts set 0 at words 3 and 4, its repeat at 5 and 6, the zeros at 7 and 8
        // and set 2 at 9 and 10.
        ASSERT_EQ(3u * (3 + 6 + 2), w.size());
        const float* v1 = w.data() + 11;
        EXPECT_EQ(1.0f, v1[3]);
        EXPECT_EQ(1.0f, v1[5]);
        EXPECT_EQ(0.0f, v1[6]);
        EXPECT_EQ(0.0f, v1[7]);
        EXPECT_EQ(0.25f, v1[9]);
    }
    {
        // Grid 4 x 2, 8 frames, s 0.6: frame 4 on set 0, frame 5 on set 1.
        Copy c(*p.snapshot, {kParticleStreamPosition3});
        c.context.uvSets = 2;
        float frames[4] = {0.6f, 0, 0, 0};
        c.context.frames = frames;
        c.params.frameCount = 8.0f;
        // The number of columns is in the lowest bits and the number of rows starts at bit 10,
        // here 4 and 2.
        c.params.flags = 4u | (2u << 10) | (3u << 19) | kParticleGeometrySheetInUse;
        const std::vector<float> w = c.Run(mesh.Entry(), Scaled(Vector3f(1, 1, 1)), 0, true);
        ASSERT_EQ(3u * (3 + 4 + 2), w.size());
        // Vertex 1 has uv (1, 0).
        const float* v = w.data() + 9;
        // 0.6 * 8 is 4.8: frame 4, the next frame 5, and a blend of 0.8. Frame 4 is the first tile
        // of the second row, so u = 1 maps to its right edge at 0.25 and v = 0 to the bottom of
        // the sheet. Frame 5 is one column on, with its edge at 0.5. The last two words are the
        // blend and the unrounded frame.
        EXPECT_NEAR(0.25f, v[3], 1e-6f);
        EXPECT_NEAR(0.0f, v[4], 1e-6f);
        EXPECT_NEAR(0.5f, v[5], 1e-6f);
        EXPECT_NEAR(0.0f, v[6], 1e-6f);
        EXPECT_NEAR(0.8f, v[7], 1e-5f);
        EXPECT_NEAR(4.8f, v[8], 1e-5f);
    }
    {
        // Sprites, 3 frames, s 1: both sets clamp to the last frame.
        Particles sp({Vector3f(0, 0, 0)});
        sp.snapshot->sheetMode = 1;
        for (int k = 0; k < 3; ++k)
        {
            SpriteFrameRect r{};
            r.uMin = 0.1f * float(k), r.vMin = 0.5f, r.uMax = 0.1f * float(k) + 0.1f, r.vMax = 1.0f;
            sp.snapshot->spriteFrames.push_back(r);
        }
        Copy c(*sp.snapshot, {kParticleStreamPosition3});
        c.context.uvSets = 2;
        float frames[4] = {1.0f, 0, 0, 0};
        c.context.frames = frames;
        c.params.frameCount = 3.0f;
        c.params.flags = 1u | (1u << 10) | (3u << 19) | kParticleGeometrySheetInUse;
        const std::vector<float> w = c.Run(mesh.Entry(), Scaled(Vector3f(1, 1, 1)), 0, true);
        const float* v = w.data() + 9;
        // 1.0 * 3 is frame 3, one past the end, so both sets use frame 2, whose rectangle spans u
        // 0.2 to 0.3 and v 0.5 to 1. Vertex 1 at (1, 0) lands on (0.3, 0.5). The frame value
        // written last is not clamped and stays 3.
        EXPECT_NEAR(0.3f, v[3], 1e-6f);
        EXPECT_NEAR(0.5f, v[4], 1e-6f);
        EXPECT_NEAR(0.3f, v[5], 1e-6f);
        EXPECT_NEAR(3.0f, v[8], 1e-6f);
    }
}

TEST(ParticleMeshCopy, CustomStreamsCarryTheVertexNumber)
{
    Particles p({Vector3f(5, 0, 0), Vector3f(6, 0, 0)});
    TestMesh mesh(Points(4));
    // Four indices are one triangle and one index too many, replacing the three the constructor
    // made.
    mesh.indices = {0, 1, 2, 3};
    ParticleGeometryJob job;
    job.particles = p.snapshot;
    job.params.particleToWorld = Matrix4x4f::identity;
    job.params.cameraToWorld = Matrix4x4f::identity;
    job.params.worldToCamera = Matrix4x4f::identity;
    job.params.systemScale = Vector3f(1, 1, 1);
    job.settings.m_RenderMode = kParticleRenderMesh;
    job.settings.m_RenderAlignment = kParticleAlignWorld;
    job.settings.m_UseCustomVertexStreams = true;
    const std::uint8_t list[] = {kParticleStreamPosition3, kParticleStreamCornerIndex1, kParticleStreamCenter3, kParticleStreamEnd};
    std::memcpy(job.streams, list, sizeof(list));
    // 4 bytes of corner index and 12 of centre, the streams that do not come from the mesh's own
    // channels. This has to agree with the stream list.
    job.packedBytes = 16;
    job.meshes.count = 1;
    job.meshes.meshes[0] = mesh.Entry();
    // Two particles of four vertices with seven floats each (position, corner index, centre), and
    // eight floats to spare.
    std::vector<float> out(2 * 4 * 7 + 8, -1.0f);
    std::vector<std::uint16_t> indices(16, 0xFFFF);
    GenerateParticleGeometry(job, reinterpret_cast<std::uint8_t*>(out.data()), reinterpret_cast<std::uint8_t*>(indices.data()));
    for (int particle = 0; particle < 2; ++particle)
        for (int k = 0; k < 4; ++k)
        {
            const float* v = out.data() + (particle * 4 + k) * 7;
            EXPECT_EQ(float(k), v[3]) << particle << " " << k;
            ExpectVector(Vector3f(5.0f + float(particle), 0, 0), Vector3f(v[4], v[5], v[6]));
        }
    // Indices of whole triangles with the base; the broken fourth index
    // points at the particle's first vertex.
    const std::uint16_t expected[] = {0, 1, 2, 0, 4, 5, 6, 4};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(expected[k], indices[k]) << k;
    // Two copies of four indices fill eight entries; the ninth must still hold the fill value.
    EXPECT_EQ(0xFFFF, indices[8]);
    // The snapshot belongs to p, which destroys it, so the job lets go of the pointer before it
    // goes out of scope.
    job.particles = nullptr;
}

TEST(ParticleMeshIndices, WholeTrianglesWithTheBase)
{
    const std::uint32_t source[7] = {0, 1, 2, 2, 1, 3, 4};
    const std::uint16_t source16[7] = {0, 1, 2, 2, 1, 3, 4};
    std::uint32_t d32[8];
    std::uint16_t d16[8];
    std::fill(d32, d32 + 8, 0xEEEEEEEEu);
    // Seven indices are two triangles and one over. Entry 5 is 3 + 10 = 13; entry 6 becomes the
    // bare base 10, not 4 + 10, so the odd index refers to a vertex of the same copy. Entry 7
    // guards against writing too far.
    EXPECT_EQ(d32 + 7, CopyIndicesWithOffset(d32, source, 7, 10));
    EXPECT_EQ(13u, d32[5]);
    EXPECT_EQ(10u, d32[6]);
    EXPECT_EQ(0xEEEEEEEEu, d32[7]);
    std::fill(d32, d32 + 8, 0xEEEEEEEEu);
    // The base is above 65535, so the 16-bit source has to be widened before the addition.
    EXPECT_EQ(d32 + 7, CopyIndicesWithOffset(d32, source16, 7, 70000));
    EXPECT_EQ(70003u, d32[5]);
    std::fill(d16, d16 + 8, 0xEEEE);
    // Into 16 bits the sum wraps: 65535 + 3 is stored as 2.
    EXPECT_EQ(d16 + 7, CopyIndicesWithOffset(d16, source, 7, 65535));
    EXPECT_EQ(std::uint16_t(65535 + 3), d16[5]);
    EXPECT_EQ(d16 + 2, CopyIndicesWithOffset(d16, source16, 2, 4));
    EXPECT_EQ(4u, d16[0]);

    // 16 to 16 over several groups of eight, wrapping at 16 bits, with a
    // broken last triangle: every count from 0 to 40 as one at a time.
    std::uint16_t many[40], got[41], want[41];
    // The values themselves pass 65535 from k = 6 on, and adding 100 wraps even the first: 65500 +
    // 100 is stored as 64.
    for (std::uint32_t k = 0; k < 40; ++k)
        many[k] = std::uint16_t(65500u + 7u * k);
    for (std::uint32_t count = 0; count <= 40; ++count)
    {
        std::fill(got, got + 41, 0xEEEE);
        std::fill(want, want + 41, 0xEEEE);
        for (std::uint32_t k = 0; k < count; ++k)
            want[k] = std::uint16_t(k < count - count % 3 ? many[k] + 100u : 100u);
        EXPECT_EQ(got + count, CopyIndicesWithOffset(got, many, count, 100));
        EXPECT_EQ(0, std::memcmp(got, want, sizeof(got))) << count;
    }
}

// A job of mesh particles at the given positions, world aligned.
struct MeshJob
{
    // Declared before the job, so the snapshot exists when the constructor body hands it to the
    // job, and the job is destroyed first.
    Particles particles;
    ParticleGeometryJob job;
    explicit MeshJob(const std::vector<Vector3f>& at, std::uint32_t firstSeed = 0) : particles(at, 0, firstSeed)
    {
        job.particles = particles.snapshot;
        job.params.particleToWorld = Matrix4x4f::identity;
        job.params.cameraToWorld = Matrix4x4f::identity;
        job.params.worldToCamera = Matrix4x4f::identity;
        job.params.systemScale = Vector3f(1, 1, 1);
        job.settings.m_RenderMode = kParticleRenderMesh;
        job.settings.m_RenderAlignment = kParticleAlignWorld;
        const std::uint8_t list[] = {kParticleStreamPosition3, kParticleStreamColor32, kParticleStreamFrameNumber1, kParticleStreamEnd};
        std::memcpy(job.streams, list, sizeof(list));
    }
    // The particles own the snapshot; clearing the job's pointer keeps the job's own destruction
    // away from it.
    ~MeshJob() { job.particles = nullptr; }
};

TEST(ParticleMeshGeometry, InstanceRecordsAndSlotsByMesh)
{
    // Seeds that choose meshes 0, 2 and 3 of four: 3, 0, 5 and 2 particles.
    std::vector<std::uint32_t> seeds;
    int want[4] = {3, 0, 5, 2};
    // Seeds are tried in turn and kept only while their mesh still needs particles. Mesh 1 needs
    // none, so a seed that picks it is skipped; this gives an empty range between two filled ones.
    for (std::uint32_t s = 1; seeds.size() < 10; ++s)
    {
        const std::int32_t k = ChooseParticleMesh(4, s);
        if (want[k] > 0)
            --want[k], seeds.push_back(s);
    }
    std::vector<Vector3f> at;
    for (size_t i = 0; i < seeds.size(); ++i)
        at.emplace_back(float(i) + 1.0f, 0, 0);
    MeshJob m(at);
    for (size_t i = 0; i < seeds.size(); ++i)
        m.particles.storage->Get(ParticleStorage::kRandomSeed)[i] = seeds[i];
    m.particles.Snap();
    // Snap() destroyed the snapshot that the constructor gave to the job, so the pointer is
    // renewed.
    m.job.particles = m.particles.snapshot;
    TestMesh mesh(Points(3));
    ParticleMeshBlock& block = m.job.meshes;
    block.count = 4;
    block.instanced = true;
    block.instanceStride = 56;
    const std::int32_t counts[4] = {3, 0, 5, 2};
    for (int k = 0; k < 4; ++k)
    {
        block.meshes[k] = mesh.Entry();
        // The counts have to match what the seeds choose, since each mesh's range of slots starts
        // where the counts before it end.
        block.meshes[k].particleCount = counts[k];
    }
    // 14 floats are the 56 bytes of a record: 12 for the transform, then the colour and the frame.
    // Word 9 is the x of the translation.
    std::vector<float> out(14 * 10, -7.0f);
    GenerateParticleGeometry(m.job, reinterpret_cast<std::uint8_t*>(out.data()));
    // Each record: the transform, the colour, the frame (0 without a sheet).
    int firstSlot[4] = {-1, -1, -1, -1};
    for (int slot = 0; slot < 10; ++slot)
    {
        const float* r = out.data() + 14 * slot;
        const int particle = int(std::lround(r[9])) - 1;
        ASSERT_GE(particle, 0);
        ASSERT_LT(particle, 10);
        EXPECT_EQ(1.0f, r[0]);
        EXPECT_EQ(1.0f, r[4]);
        EXPECT_EQ(1.0f, r[8]);
        EXPECT_EQ(0xFF112233u, std::bit_cast<std::uint32_t>(r[12]));
        EXPECT_EQ(0.0f, r[13]);
        const std::int32_t k = ChooseParticleMesh(4, seeds[size_t(particle)]);
        if (firstSlot[k] < 0)
            firstSlot[k] = slot;
    }
    // The ranges start at 0, at 3 + 0 = 3 for mesh 2, and at 3 + 0 + 5 = 8 for mesh 3. Mesh 1 has
    // no record, so its entry stays -1.
    EXPECT_EQ(0, firstSlot[0]);
    EXPECT_EQ(-1, firstSlot[1]);
    EXPECT_EQ(3, firstSlot[2]);
    EXPECT_EQ(8, firstSlot[3]);
}

// A job of placed, turned, sized and flipped particles (a few of them
// dead) drawn expanded with position and colour alone.
struct PlacedMeshJob : MeshJob
{
    // Placements is static because it is called for the base class argument, before this object
    // has been built.
    explicit PlacedMeshJob(std::uint32_t n) : MeshJob(Placements(n), 11)
    {
        ParticleStorage& storage = *particles.storage;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            storage.Get(ParticleStorage::kRotationZ)[i] = 0.9f * float(i % 11) - 4.0f;
            storage.Get(ParticleStorage::kStartSizeX)[i] = 0.25f + 0.1f * float(i % 13);
            // The factor is at most 60 and the largest byte is 4, so 4 * 60 = 240 stays within its
            // byte. Each channel varies by particle without carrying into the next.
            storage.Get(ParticleStorage::kColor)[i] = 0x01020304u * (i % 60 + 1);
        }
        particles.Snap();
        job.particles = particles.snapshot;
        // Ages are set on the snapshot, after Snap(), which would otherwise replace them. Every
        // 13th particle from 4 on is dead; among 23 these are 4 and 17.
        for (std::uint32_t i = 4; i < n; i += 13)
            particles.snapshot->agePercent[i] = 100.0f;
        job.settings.m_Flip = Vector3f(0.5f, 0.0f, 0.25f);
        job.settings.m_Pivot = Vector3f(0.1f, -0.2f, 0.3f);
        job.params.systemScale = Vector3f(1.5f, 1.0f, 0.5f);
        job.meshBoundsMin = Vector3f(-1, -1, -1);
        job.meshBoundsMax = Vector3f(1, 2, 1);
        const std::uint8_t list[] = {kParticleStreamPosition3, kParticleStreamColor32, kParticleStreamEnd};
        std::memcpy(job.streams, list, sizeof(list));
    }
    static std::vector<Vector3f> Placements(std::uint32_t n)
    {
        std::vector<Vector3f> at;
        for (std::uint32_t i = 0; i < n; ++i)
            at.emplace_back(0.7f * float(i % 17) - 5.0f, 0.3f * float(i % 5), -0.45f * float(i % 7));
        return at;
    }
    // The job's vertices and indices, and the same built particle by
    // particle from the transform, the copy kernel and the index copy.
    void Compare(const char* name)
    {
        const ParticleGeometrySnapshot& p = *particles.snapshot;
        const ParticleMeshBlock& block = job.meshes;
        const bool wide = block.indexFormat == 1;
        // Room for 24 vertices of 16 bytes and 36 indices of 4 bytes per particle, so meshes given
        // to Compare must not be larger. The few bytes beyond are there to catch writes past the
        // end.
        std::vector<std::uint8_t> vertices(std::size_t(p.count) * 24 * 16 + 16, 0xEE), indices(std::size_t(p.count) * 36 * 4 + 8, 0xEE);
        // Both expected buffers start as copies of the fill, so bytes that neither side writes
        // compare equal and a stray write shows up.
        std::vector<std::uint8_t> want(vertices), wantIndices(indices);
        const MeshTransformSetup setup = MakeMeshTransformSetup(job, job.meshBoundsMin, job.meshBoundsMax);
        Copy copy(p, {kParticleStreamPosition3, kParticleStreamColor32});
        std::uint8_t* out = want.data();
        std::uint8_t* index = wantIndices.data();
        std::uint64_t base = 0;
        for (std::uint32_t i = 0; i < p.count; ++i)
        {
            const std::int32_t k = block.count == 1 ? 0 : ChooseParticleMesh(block.count, p.seed[i]);
            const MeshListEntry& mesh = block.meshes[k];
            const std::uint32_t count = mesh.vertexData->GetVertexCount();
            // The total must stay strictly below the limit. The loop ends at the first particle
            // that does not fit; a later one with a smaller mesh is not tried, which keeps the
            // output a prefix of the particles.
            if (base + count >= (block.supports32BitIndices ? 0xFFFFFFFFull : 0xFFFFull))
                break;
            MeshParticleTransform t;
            BuildMeshParticleTransform(setup, p, i, t);
            out = CopyMeshVertices(mesh, i, copy.context, t, particles.storage->Get(ParticleStorage::kColor)[i], out);
            const auto* source = static_cast<const std::uint16_t*>(mesh.indexData);
            const std::uint32_t indexCount = std::uint32_t(mesh.indexCount), at = std::uint32_t(base);
            // The offset is the number of vertices written so far, not of particles, because
            // meshes may differ in size. The index width follows the block's format, while the
            // source is 16-bit, as TestMesh makes it.
            index = wide ? reinterpret_cast<std::uint8_t*>(CopyIndicesWithOffset(reinterpret_cast<std::uint32_t*>(index), source, indexCount, at))
                         : reinterpret_cast<std::uint8_t*>(CopyIndicesWithOffset(reinterpret_cast<std::uint16_t*>(index), source, indexCount, at));
            base += count;
        }
        GenerateParticleGeometry(job, vertices.data(), indices.data());
        EXPECT_EQ(0, std::memcmp(want.data(), vertices.data(), vertices.size())) << name;
        EXPECT_EQ(0, std::memcmp(wantIndices.data(), indices.data(), indices.size())) << name;
    }
};

TEST(ParticleMeshGeometry, PositionAndColourCopiesOfAJobAreTheKernelsParticleByParticle)
{
    // Whole fours and a rest: with one mesh four are copied side by side,
    // with two one at a time.
    std::vector<Vector3f> cube, five;
    for (std::uint32_t v = 0; v < 24; ++v)
        cube.emplace_back(float(v & 1) - 0.5f, float((v >> 1) & 1) * 0.75f, float((v >> 2) & 3) * 0.3f);
    // Five vertices give a single triangle, so vertices 3 and 4 are copied although no index uses
    // them, and vertex and index counts differ between the two meshes.
    for (std::uint32_t v = 0; v < 5; ++v)
        five.emplace_back(float(v), -0.5f * float(v), 0.125f);
    TestMesh big(cube), small(five);
    {
        // 23 particles are five fours and three over.
        PlacedMeshJob m(23);
        m.job.meshes.count = 1;
        m.job.meshes.meshes[0] = big.Entry();
        m.job.meshes.indexFormat = 1;
        m.Compare("one mesh");
        // The same job runs again with a mesh chosen per seed, so copies of 5 and of 24 vertices
        // can follow each other and the base grows unevenly.
        m.job.meshes.count = 2;
        m.job.meshes.meshes[0] = small.Entry();
        m.job.meshes.meshes[1] = big.Entry();
        m.Compare("two meshes");
    }
    {
        // A 16-bit device holds 2730 copies of 24 vertices: the four from
        // 2728 on is cut after its second particle.
        PlacedMeshJob m(2735);
        m.job.meshes.count = 1;
        m.job.meshes.meshes[0] = big.Entry();
        m.job.meshes.supports32BitIndices = false;
        m.Compare("16-bit limit");
    }
}

TEST(ParticleMeshGeometry, ExpandedCopiesStopBelowTheSixteenBitLimit)
{
    MeshJob m(std::vector<Vector3f>(3000, Vector3f(0, 0, 0)));
    TestMesh mesh(Points(24));
    ParticleMeshBlock& block = m.job.meshes;
    block.count = 1;
    block.meshes[0] = mesh.Entry();
    block.supports32BitIndices = false;
    const std::uint8_t list[] = {kParticleStreamPosition3, kParticleStreamEnd};
    // The shorter list overwrites only the first two entries of the one MeshJob set; the end
    // marker keeps what is left behind it from being read.
    std::memcpy(m.job.streams, list, sizeof(list));
    const MeshVertexBudget budget = CountMeshParticleVertices(block, *m.particles.snapshot);
    EXPECT_EQ(2730u, budget.drawnParticles);
    EXPECT_EQ(65520u, budget.vertexCount);
    std::vector<float> out(3 * 24 * 3000 + 3, -7.0f);
    std::vector<std::uint16_t> indices(24 * 3000, 0xFFFF);
    {
        // The capture starts after the count above, because that is the step that warns about
        // dropped particles. Generating the geometry stops at the same particle but must not
        // report it again.
        GfxLogCapture log;
        GenerateParticleGeometry(m.job, reinterpret_cast<std::uint8_t*>(out.data()), reinterpret_cast<std::uint8_t*>(indices.data()));
        EXPECT_TRUE(log.messages.empty());
    }
    // Vertex 65519 is the last one written and has the z of 0.5 that Points gives; the float after
    // it is still the fill.
    EXPECT_EQ(0.5f, out[3 * 65519 + 2]);
    EXPECT_EQ(-7.0f, out[3 * 65520]);
    // The last copy starts at vertex 2729 * 24 = 65496 and its last index is 23, together 65519.
    // The entry after it is untouched.
    EXPECT_EQ(65519u, indices[2730 * 24 - 1]);
    EXPECT_EQ(0xFFFF, indices[2730 * 24]);
}
} // namespace ParticleMeshGeometryTestsFile
