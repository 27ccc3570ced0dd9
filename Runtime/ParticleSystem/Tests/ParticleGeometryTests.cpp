// The worker side of particle drawing on hand-made particles: the stream
// values and the vertex writer, the scratch, the shared quad indices, the
// kernel choice and the billboard corners.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

namespace ParticleGeometryTestsFile
{
// Particles at the given positions, size 1, alive at age 0, white.
struct Particles
{
    // Created and released under the same label. This object is the storage's one owner, so it
    // must not be copied: both copies would release it.
    ParticleStorage* storage = ParticleStorage::Create(kMemParticles);
    explicit Particles(std::vector<Vector3f> positions)
    {
        // The size is set before any column is asked for, since the loop writes through the column
        // pointers up to the last index.
        storage->SetSize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            storage->Get(ParticleStorage::kPositionX)[i] = positions[i].x;
            storage->Get(ParticleStorage::kPositionY)[i] = positions[i].y;
            storage->Get(ParticleStorage::kPositionZ)[i] = positions[i].z;
            // Some columns exist only on demand, rotation and 3D size among them, so presence is
            // asked before each write.
            for (auto c : {ParticleStorage::kVelocityX, ParticleStorage::kVelocityY, ParticleStorage::kVelocityZ,
                           ParticleStorage::kAnimatedVelocityX, ParticleStorage::kAnimatedVelocityY, ParticleStorage::kAnimatedVelocityZ,
                           ParticleStorage::kRotationZ, ParticleStorage::kAgePercent})
                if (storage->IsPresent(c))
                    storage->Get(c)[i] = 0.0f;
            for (auto c : {ParticleStorage::kStartSizeX, ParticleStorage::kStartSizeY, ParticleStorage::kStartSizeZ,
                           ParticleStorage::kInvStartLifetime})
                if (storage->IsPresent(c))
                    storage->Get(c)[i] = 1.0f;
            storage->Get(ParticleStorage::kColor)[i] = 0xFF112233u;
            // The index as seed makes the seed-driven streams predictable: particle 0 has seed 0.
            storage->Get(ParticleStorage::kRandomSeed)[i] = std::uint32_t(i);
        }
    }
    ~Particles() { ParticleStorage::Release(storage, kMemParticles); }
};

// A job of the default settings for a camera at the origin looking down -z.
struct Job
{
    ParticleGeometryJob job;
    std::vector<std::uint8_t> out;
    explicit Job(const ParticleStorage& storage)
    {
        // The job works on a copy of the particles. A test must therefore set the storage's
        // columns before it makes its Job; sheet data is set on job.particles afterwards.
        job.particles = CreateParticleGeometrySnapshot(storage);
        // One user, this job: the release in the destructor brings the count to 0 and frees the
        // copy.
        job.particles->pendingUsers = 1;
        job.params.worldToCamera = Matrix4x4f::identity;
        job.params.cameraToWorld = Matrix4x4f::identity;
        job.params.particleToWorld = Matrix4x4f::identity;
        job.params.systemScale = Vector3f(1, 1, 1);
        job.params.depthPlane = Vector4f(0, 0, 1, 0);
        // No limits: the minimum at 0, the maximum far away.
        job.params.maxSizeConstant = 1000.0f;
        // The sheet's tile counts sit at bit 0 and bit 10, here 1 by 1. The sheet test below puts
        // 4 in both places for its 4 x 4 grid.
        job.params.flags = 1u | (1u << 10) | (1u << 19);
        SetStreams({kParticleStreamPosition3, kParticleStreamNormal3, kParticleStreamColor32, kParticleStreamTexCoordA}, false);
    }
    ~Job() { ReleaseGeometryJobInputs(job); }
    void SetStreams(std::vector<std::uint8_t> ids, bool custom)
    {
        // The id list ends with an end mark directly after the last id, which is how the layout
        // walk and the vertex writer know its length. At most 45 ids are copied.
        std::memset(job.streams, 0, sizeof(job.streams));
        std::memcpy(job.streams, ids.data(), std::min<size_t>(ids.size(), 45));
        if (ids.size() < 46)
            job.streams[ids.size()] = kParticleStreamEnd;
        job.settings.m_UseCustomVertexStreams = custom;
        ParticleVertexLayoutResult layout;
        // Stride and packed size follow from the stream list, so they are worked out again at each
        // change. Run sizes the output by the stride, and F finds its words with it.
        WalkParticleVertexLayout(job.streams, custom, false, 0, layout);
        job.stride = layout.stride;
        job.packedBytes = layout.packedBytes;
    }
    void Run()
    {
        // The room is for the padded particle count, because the kernels work in groups of four,
        // plus 64 bytes as a guard. The 0xCD fill lets a test find bytes that were not written.
        out.assign(size_t(job.stride) * 4 * job.particles->padded + 64, 0xCD);
        GenerateParticleGeometry(job, out.data());
    }
    // Reads the 32-bit word at the given place of a vertex as a float, copied out because the
    // buffer holds plain bytes. With the default streams words 0 to 2 are the position, 3 to 5 the
    // normal, 6 the colour and 7 and 8 the UV.
    float F(size_t vertex, size_t word) const
    {
        float v;
        std::memcpy(&v, out.data() + vertex * job.stride + word * 4, 4);
        return v;
    }
    // Reads words 0 to 2, so it works only for stream lists that begin with the position.
    Vector3f Corner(size_t vertex) const { return Vector3f(F(vertex, 0), F(vertex, 1), F(vertex, 2)); }
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(ParticleGeometry, HashRandomIsTheFixedMix)
{
    // r = 0x7FFFFF multiplies to exactly 1.
    EXPECT_LE(HashRandom01(12345u), 1.0f);
    EXPECT_GE(HashRandom01(12345u), 0.0f);
    // The same mix as the particle curves' random number, with the sum of seed and salt already in
    // x. The constants are those of ParticleRandom01 written in hexadecimal.
    const std::uint32_t x = 0x3FB09A55u;
    const std::uint32_t w = x * 0x6AB51B9Du + 0x714ACB3Fu;
    const std::uint32_t s = x ^ (x << 11);
    // Masking before the last xor changes nothing: w >> 19 has at most 13 bits and so lies wholly
    // within the 23 that are kept.
    const std::uint32_t r = ((w ^ s ^ (s >> 8)) & 0x7FFFFFu) ^ (w >> 19);
    EXPECT_EQ(float(r) * 1.1920930e-7f, HashRandom01(x));
}

TEST(ParticleGeometry, QuadIndexFillWritesWholeQuadsOnly)
{
    std::uint16_t indices[16];
    std::fill(indices, indices + 16, 0xFFFF);
    // The count is in indices: 12 are two quads, each two triangles that share the diagonal from
    // its corner 0 to its corner 2. The second quad's indices are the first's plus 4.
    FillQuadIndices(indices, 12);
    const std::uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(expected[i], indices[i]) << i;
    EXPECT_EQ(0xFFFF, indices[12]);
    std::fill(indices, indices + 16, 0xFFFF);
    // Five indices are less than one quad's six, so nothing at all is written, not even the first
    // triangle.
    FillQuadIndices(indices, 5);
    EXPECT_EQ(0xFFFF, indices[0]);
}

TEST(ParticleGeometry, ScratchLayout)
{
    // Five particles are rounded up to eight. Colours and frames take 8 * 4 = 32 bytes each, which
    // puts the sort records at offset 64.
    GeometryScratch scratch = AllocateGeometryScratch(5, true, true);
    EXPECT_EQ(160u, scratch.bytes);
    auto at = [&](const void* p) { return static_cast<const std::uint8_t*>(p) - static_cast<const std::uint8_t*>(scratch.block); };
    EXPECT_EQ(0, at(scratch.colors));
    EXPECT_EQ(32, at(scratch.frames));
    EXPECT_EQ(64, at(scratch.sort));
    FreeGeometryScratch(scratch);
    // No particles means no block, and the part pointers are null as well, so there is nothing to
    // free.
    GeometryScratch none = AllocateGeometryScratch(0, true, true);
    EXPECT_EQ(nullptr, none.block);
    EXPECT_EQ(nullptr, none.colors);
    EXPECT_EQ(nullptr, none.sort);
}

TEST(ParticleGeometry, KernelChoice)
{
    Particles p({Vector3f(0, 0, -5)});
    struct Case
    {
        Vector3f pivot;
        std::int32_t alignment;
        bool shadow;
        std::uint16_t mode;
        QuadKernelKind kind;
        bool full;
    } cases[] = {
        {Vector3f(0.002f, 0.002f, 0.002f), 0, false, 0, QuadKernelKind::General, true},
        {Vector3f(0.001f, 0.001f, 0.001f), 0, false, 0, QuadKernelKind::General, false},
        {Vector3f(0, 0, 0), 3, false, 0, QuadKernelKind::Facing, false},
        {Vector3f(0, 0, 0), 3, true, 0, QuadKernelKind::General, false},
        {Vector3f(0, 0, 0), 4, false, 0, QuadKernelKind::Velocity, false},
        {Vector3f(0, 0, 0), 7, false, 0, QuadKernelKind::General, false},
        {Vector3f(0, 0, 0), 0, false, 1, QuadKernelKind::Stretched, false},
        {Vector3f(0, 0, 0), 0, false, 4, QuadKernelKind::None, false},
    };
    // A pivot of 0.002 on each axis asks for the full kernel, while 0.001 still counts as no
    // pivot. An alignment without a kernel of its own, such as 7, falls back to General; render
    // mode 4 gets no quad kernel.
    for (const Case& c : cases)
    {
        Job j(*p.storage);
        j.job.settings.m_Pivot = c.pivot;
        j.job.settings.m_RenderAlignment = c.alignment;
        j.job.settings.m_RenderMode = c.mode;
        // A shadow pass turns the Facing choice into General, as the third and fourth cases show
        // with the same alignment.
        if (c.shadow)
            j.job.params.flags |= kParticleGeometryShadowCaster;
        const QuadKernelChoice choice = ChooseQuadKernel(j.job);
        EXPECT_EQ(int(c.kind), int(choice.kind)) << c.alignment << " " << c.mode;
        EXPECT_EQ(c.full, choice.full) << c.pivot.x;
    }
}

TEST(ParticleGeometry, ViewAlignedQuadOfSizeOne)
{
    Particles p({Vector3f(1, 2, -5)});
    Job j(*p.storage);
    j.Run();
    // 12 bytes of position, 12 of normal, 4 of colour and 8 of UV.
    ASSERT_EQ(36, j.job.stride);
    // Corners run left top, right top, right bottom, left bottom as seen by the camera, each half
    // a size from the centre: 1 - 0.5 and 2 + 0.5 for corner 0.
    ExpectNear(Vector3f(0.5f, 2.5f, -5), j.Corner(0));
    ExpectNear(Vector3f(1.5f, 2.5f, -5), j.Corner(1));
    ExpectNear(Vector3f(1.5f, 1.5f, -5), j.Corner(2));
    ExpectNear(Vector3f(0.5f, 1.5f, -5), j.Corner(3));
    // Corner 0 takes (0, 1); the colour word follows the normal.
    EXPECT_EQ(0.0f, j.F(0, 7));
    EXPECT_EQ(1.0f, j.F(0, 8));
    std::uint32_t color;
    std::memcpy(&color, j.out.data() + 24, 4);
    EXPECT_EQ(0xFF112233u, color);
}

TEST(ParticleGeometry, FourParticlesAtATimeGiveEachParticleItsOwnQuad)
{
    // Seven particles of different sizes, turns and ages, one of them dead:
    // in one job (one whole group and a part group) each particle gets the
    // vertices it gets alone, nothing is written past the last one, and a
    // sorted job writes the same quads in its order. A system scaled down
    // to almost nothing with large particles keeps each quad's own normals.
    const std::vector<Vector3f> positions = {Vector3f(0, 0, -5), Vector3f(1, 2, -6), Vector3f(-2, 1, -4), Vector3f(3, -1, -9),
                                             Vector3f(0.5f, 0.5f, -3), Vector3f(-1, -2, -7), Vector3f(2, 2, -8)};
    const float sizes[7] = {1.0f, 0.5f, 2.0f, 1.5f, 0.25f, 3.0f, 1.0f};
    // The first group is square and unturned (its quads share their
    // normals); the second has two turned particles and a dead one.
    const float turns[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.7f, -2.0f, 0.0f};
    // Multiplies the sizes in fill, which captures it by reference, so each run sets it before its
    // particles are filled.
    float grow = 1.0f;
    // Copies n entries of the tables, from the given one on, into the particles from index 0. With
    // n = 1 a lone particle gets exactly the values it has in the group.
    const auto fill = [&](Particles& p, size_t from, size_t n) {
        for (size_t k = 0; k < n; ++k)
        {
            p.storage->Get(ParticleStorage::kStartSizeX)[k] = sizes[from + k] * grow;
            p.storage->Get(ParticleStorage::kRotationZ)[k] = turns[from + k];
            // Particle 6 is dead at 100 percent; the others have ages of 0 to 50 in steps of 10.
            p.storage->Get(ParticleStorage::kAgePercent)[k] = from + k == 6 ? 100.0f : 10.0f * float(from + k);
            // The low byte of the colour carries the particle's index, by which a quad is
            // recognized after sorting.
            p.storage->Get(ParticleStorage::kColor)[k] = 0xFF000000u | std::uint32_t(from + k);
        }
    };
    struct Run
    {
        std::int32_t alignment;
        std::uint16_t sortMode;
        float scale;
    };
    // Each alignment runs unsorted and sorted, then the view alignment once more in a system
    // scaled to 1e-16.
    const Run runs[] = {{kParticleAlignView, 0, 1.0f},     {kParticleAlignView, 1, 1.0f},     {kParticleAlignFacing, 0, 1.0f},
                        {kParticleAlignFacing, 1, 1.0f},   {kParticleAlignVelocity, 0, 1.0f}, {kParticleAlignVelocity, 1, 1.0f},
                        {kParticleAlignView, 0, 1e-16f}};
    for (const Run& run : runs)
    {
        const std::int32_t alignment = run.alignment;
        const std::uint16_t sortMode = run.sortMode;
        // Sizes up to 3000 against a scale of 1e-16 leave quads about 1e-13 wide, small enough for
        // a fixed threshold on edge lengths to mistake them for collapsed ones.
        grow = run.scale < 1.0f ? 1e3f : 1.0f;
        SCOPED_TRACE(testing::Message() << "alignment " << alignment << ", sort " << sortMode << ", scale " << run.scale);
        Particles all(positions);
        fill(all, 0, 7);
        Job j(*all.storage);
        j.job.params.systemScale = Vector3f(run.scale, run.scale, run.scale);
        j.job.settings.m_RenderAlignment = alignment;
        j.job.settings.m_SortMode = sortMode;
        j.job.settings.m_NormalDirection = 0.5f;
        j.Run();
        // Past the 28 vertices of the seven particles, the bytes are as they were.
        for (size_t b = size_t(j.job.stride) * 28; b < j.out.size(); ++b)
            ASSERT_EQ(0xCD, j.out[b]) << b;
        // Works slot by slot through the output rather than by particle, since in a sorted job a
        // slot can hold any of the seven.
        for (size_t slot = 0; slot < 7; ++slot)
        {
            // The particle drawn in this slot, by its colour.
            std::uint32_t color;
            std::memcpy(&color, j.out.data() + slot * 4 * j.job.stride + 24, 4);
            const size_t i = color & 0xFFu;
            ASSERT_LT(i, 7u);
            // Without sorting the particles keep their storage order, so the slot is the index.
            if (sortMode == 0)
            {
                EXPECT_EQ(slot, i);
            }
            Particles one({positions[i]});
            fill(one, i, 1);
            // The lone job is built from the same settings but never sorted, as one particle has
            // no order.
            Job alone(*one.storage);
            alone.job.params.systemScale = j.job.params.systemScale;
            alone.job.settings.m_RenderAlignment = alignment;
            alone.job.settings.m_NormalDirection = 0.5f;
            alone.Run();
            for (size_t corner = 0; corner < 4; ++corner)
            {
                const size_t v = slot * 4 + corner;
                // Position and UV must be equal to the last bit between the group and the lone
                // particle. Normals get a small tolerance, and the colour in word 6 was already
                // used to find the particle.
                for (size_t word : {0, 1, 2, 7, 8})
                    EXPECT_EQ(alone.F(corner, word), j.F(v, word)) << "particle " << i << " corner " << corner << " word " << word;
                for (size_t word : {3, 4, 5})
                    EXPECT_NEAR(alone.F(corner, word), j.F(v, word), 1e-6f) << "particle " << i << " corner " << corner << " normal";
            }
        }
    }
}

TEST(ParticleGeometry, SizeLimitsPivotAndDeadParticles)
{
    // One particle 5 units ahead of the camera, varied in one respect per case. Corners 0 and 1
    // are the top edge, enough to show width, height and shift: size (2, 1) gives x from -1 to 1
    // at y = 0.5.
    struct Case
    {
        const char* what;
        float sizeX, sizeY;
        float maxConstant, minConstant;
        Vector3f pivot;
        float age;
        Vector3f corner0, corner1;
    } cases[] = {
        {"maximum halves a size-2 particle", 2, 2, 1.0f, 0.0f, Vector3f(0, 0, 0), 0, Vector3f(-0.5f, 0.5f, -5), Vector3f(0.5f, 0.5f, -5)},
        {"size (2, 1)", 2, 1, 1000.0f, 0.0f, Vector3f(0, 0, 0), 0, Vector3f(-1, 0.5f, -5), Vector3f(1, 0.5f, -5)},
        {"pivot along the right axis", 1, 1, 1000.0f, 0.0f, Vector3f(1, 0, 0), 0, Vector3f(0.5f, 0.5f, -5), Vector3f(1.5f, 0.5f, -5)},
        {"dead at its pivot point", 1, 1, 1000.0f, 0.0f, Vector3f(0, 0, 0), 100, Vector3f(0, 0, -5), Vector3f(0, 0, -5)},
        {"negative minimum collapses", 1, 1, 1000.0f, -1.0f, Vector3f(0, 0, 0), 0, Vector3f(0, 0, -5), Vector3f(0, 0, -5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Particles p({Vector3f(0, 0, -5)});
        p.storage->Get(ParticleStorage::kStartSizeX)[0] = c.sizeX;
        p.storage->Get(ParticleStorage::kAgePercent)[0] = c.age;
        // The Y size column has to be enabled before it is written. With equal sizes it stays off,
        // so those cases cover the path where X stands for both.
        if (c.sizeX != c.sizeY)
        {
            p.storage->Enable3DSize();
            p.storage->Get(ParticleStorage::kStartSizeY)[0] = c.sizeY;
        }
        Job j(*p.storage);
        j.job.params.maxSizeConstant = c.maxConstant;
        j.job.params.minSizeConstant = c.minConstant;
        // The pivot is in units of the size: (1, 0, 0) moves a particle of size 1 a whole unit to
        // the right, so corner 0 goes from -0.5 to 0.5.
        j.job.settings.m_Pivot = c.pivot;
        j.Run();
        ExpectNear(c.corner0, j.Corner(0));
        ExpectNear(c.corner1, j.Corner(1));
    }
}

TEST(ParticleGeometry, FacingVelocityAndRoll)
{
    Particles p({Vector3f(0, 0, -5)});
    Job view(*p.storage);
    view.Run();
    Job facing(*p.storage);
    facing.job.settings.m_RenderAlignment = kParticleAlignFacing;
    facing.Run();
    // The particle lies straight ahead, where facing the camera's position and facing its plane
    // give the same quad.
    for (int k = 0; k < 4; ++k)
        ExpectNear(view.Corner(k), facing.Corner(k));

    // At zero velocity the quad faces M (0, 0, 1): here the world z axis.
    Job velocity(*p.storage);
    velocity.job.settings.m_RenderAlignment = kParticleAlignVelocity;
    velocity.Run();
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(-5.0f, velocity.Corner(k).z, 1e-5f);

    // A camera rolled by 30 degrees about its view axis.
    const float half = 15.0f * 3.14159265f / 180.0f;
    // A quaternion holds the sine and cosine of half the angle, hence 15 degrees for a roll of 30.
    const Quaternionf rolled(0, 0, std::sin(half), std::cos(half));
    EXPECT_NEAR(30.0f * 3.14159265f / 180.0f, std::fabs(CameraRollAngle(rolled, Vector3f(0, 0, 1))), 1e-4f);
    // With roll not allowed the quad stays upright in the world, so in the rolled camera its top
    // edge is tilted by the 30 degrees. Only the size of the angle is checked, not its sign.
    Job fixed(*p.storage);
    fixed.job.params.cameraRotation = rolled;
    fixed.job.settings.m_AllowRoll = false;
    fixed.Run();
    const Vector3f edge = fixed.Corner(1) - fixed.Corner(0);
    EXPECT_NEAR(30.0f, std::fabs(std::atan2(edge.y, edge.x)) * 180.0f / 3.14159265f, 1e-2f);
    // Keeps the default setting, which allows roll: the quad turns with the camera, and the
    // rotation given here changes nothing.
    Job allowed(*p.storage);
    allowed.job.params.cameraRotation = rolled;
    allowed.Run();
    ExpectNear(view.Corner(0), allowed.Corner(0));
    // Straight up: no unrolled up direction, no roll.
    EXPECT_EQ(0.0f, CameraRollAngle(Quaternionf::identity(), Vector3f(0, 1, 0)));
}

TEST(ParticleGeometry, FlipsAndSheetUVs)
{
    Particles p({Vector3f(0, 0, -5)});
    struct Case
    {
        Vector3f flip;
        float u[4], v[4];
        float sign;
    } cases[] = {
        // Map 1, 0, 3, 2: corner 0 takes the UV of corner 1.
        {Vector3f(1, 0, 0), {1, 0, 0, 1}, {1, 1, 0, 0}, 1.0f},
        // Map 2, 3, 0, 1.
        {Vector3f(1, 1, 0), {1, 0, 0, 1}, {0, 0, 1, 1}, -1.0f},
    };
    for (const Case& c : cases)
    {
        Job j(*p.storage);
        j.job.settings.m_Flip = c.flip;
        // The flip is applied only with this flag, so both the setting and the flag are given.
        j.job.params.flags |= kParticleGeometryFlip;
        j.SetStreams({kParticleStreamPosition3, kParticleStreamTangent4, kParticleStreamTexCoordA}, true);
        j.Run();
        ASSERT_EQ(36, j.job.stride);
        for (int k = 0; k < 4; ++k)
        {
            // Without a flip the corners have u 0, 1, 1, 0 and v 1, 1, 0, 0. The expected rows are
            // these read through the map: for 2, 3, 0, 1 corner 0 gets (1, 0), that of corner 2.
            EXPECT_EQ(c.u[k], j.F(k, 7)) << k;
            EXPECT_EQ(c.v[k], j.F(k, 8)) << k;
        }
        // Word 6 is the tangent's fourth component, after three words of position and three of
        // direction. Its sign is 1 with x flipped and -1 with both axes flipped.
        EXPECT_EQ(c.sign, j.F(0, 6));
    }

    // Grid 4 x 4 at frame 5.7: row 1, left 0.25, bottom 0.5; next frame 6.
    p.storage->Get(ParticleStorage::kAgePercent)[0] = 0.0f;
    Job sheet(*p.storage);
    sheet.job.particles->sheetEnabled = true;
    sheet.job.particles->tilesX = sheet.job.particles->tilesY = 4;
    // The position in the sheet is a fraction of all frames; times the frame count of 16 it gives
    // back 5.7.
    sheet.job.particles->sheetPosition[0] = 5.7f / 16.0f;
    sheet.job.params.frameCount = 16.0f;
    sheet.job.params.flags = 4u | (4u << 10) | (3u << 19) | kParticleGeometrySheetInUse;
    sheet.SetStreams({kParticleStreamPosition3, kParticleStreamTexCoordA, kParticleStreamTexCoordB}, true);
    sheet.Run();
    // Frame 5 is column 1 of row 1. Vertex 3 is the left bottom corner, so its u is 1/4, and its v
    // is 1 - 2/4, as rows count from the top and v from the bottom.
    EXPECT_FLOAT_EQ(0.25f, sheet.F(3, 3));
    EXPECT_FLOAT_EQ(0.5f, sheet.F(3, 4));
    // Words 5 and 6 hold the UV of the next frame, 6, whose column 2 begins at 2/4.
    EXPECT_FLOAT_EQ(0.5f, sheet.F(3, 5));
}

TEST(ParticleGeometry, SpritesModeTakesEachSpritesRectangleSizeAndPivot)
{
    // Two sprites of different rectangles; the second twice as wide and
    // three times as high as the first, its pivot a quarter to the left.
    const SpriteFrameRect frames[2] = {{0.0f, 0.0f, 0.5f, 0.25f, 0.0f, 0.0f, 1.0f, 1.0f},
                                       {0.5f, 0.25f, 1.0f, 1.0f, 0.25f, 0.0f, 2.0f, 3.0f}};
    // Three particles 3 units apart, one for each sheet position below, so that each quad can be
    // checked against its own centre.
    Particles p({Vector3f(0, 0, -5), Vector3f(3, 0, -5), Vector3f(6, 0, -5)});
    Job j(*p.storage);
    j.job.particles->sheetEnabled = true;
    j.job.particles->sheetMode = 1;
    j.job.particles->spriteFrames.assign(frames, frames + 2);
    // Sprite 0, sprite 1, and a position of exactly 1 that names no sprite.
    const float positions[3] = {0.25f, 0.75f, 1.0f};
    // Times the two frames these become 0.5, 1.5 and 2, which is sprite 0, sprite 1 and one past
    // the end. The last is held at sprite 1 instead of reading beyond the rectangles.
    std::copy(positions, positions + 3, j.job.particles->sheetPosition);
    j.job.params.frameCount = 2.0f;
    j.job.params.flags = 1u | (1u << 10) | (3u << 19) | kParticleGeometrySheetInUse;
    // Grid settings of a larger sheet change nothing in sprites mode.
    j.job.particles->tilesX = j.job.particles->tilesY = 4;
    j.SetStreams({kParticleStreamPosition3, kParticleStreamTexCoordA, kParticleStreamTexCoordB}, true);
    j.Run();
    struct Case
    {
        int sprite, next;
        // Edges relative to the particle. The second sprite is 2 wide and its pivot shifts it by a
        // quarter of that, 0.5, so it spans -1 + 0.5 to 1 + 0.5; its height of 3 puts the top at
        // 1.5. The frame after the last one is the first again.
        float left, right, top;
    } cases[3] = {{0, 1, -0.5f, 0.5f, 0.5f}, {1, 0, -0.5f, 1.5f, 1.5f}, {1, 0, -0.5f, 1.5f, 1.5f}};
    for (int k = 0; k < 3; ++k)
    {
        const Case& c = cases[k];
        const SpriteFrameRect& r = frames[c.sprite];
        const SpriteFrameRect& n = frames[c.next];
        // The rectangle's sides in the order of the corners: left top, right top, right bottom,
        // left bottom.
        const float u[4] = {r.uMin, r.uMax, r.uMax, r.uMin}, v[4] = {r.vMax, r.vMax, r.vMin, r.vMin};
        const float nu[4] = {n.uMin, n.uMax, n.uMax, n.uMin}, nv[4] = {n.vMax, n.vMax, n.vMin, n.vMin};
        for (int corner = 0; corner < 4; ++corner)
        {
            const size_t vertex = size_t(4 * k + corner);
            EXPECT_EQ(u[corner], j.F(vertex, 3)) << k << " " << corner;
            EXPECT_EQ(v[corner], j.F(vertex, 4)) << k << " " << corner;
            EXPECT_EQ(nu[corner], j.F(vertex, 5)) << k << " " << corner;
            EXPECT_EQ(nv[corner], j.F(vertex, 6)) << k << " " << corner;
        }
        const float x = 3.0f * float(k);
        ExpectNear(Vector3f(x + c.left, c.top, -5), j.Corner(size_t(4 * k)));
        // Vertex 2 of the quad lies opposite vertex 0, so the two together fix all four edges.
        ExpectNear(Vector3f(x + c.right, -c.top, -5), j.Corner(size_t(4 * k + 2)));
    }
}

TEST(ParticleGeometry, PerParticleStreams)
{
    Particles p({Vector3f(0, 0, -5), Vector3f(1, 0, -5)});
    p.storage->Get(ParticleStorage::kAgePercent)[0] = 50.0f;
    p.storage->Get(ParticleStorage::kRandomSeed)[0] = 0;
    p.storage->Get(ParticleStorage::kRotationZ)[0] = 0.25f;
    {
        Job j(*p.storage);
        j.SetStreams({kParticleStreamPosition3, kParticleStreamColor32, kParticleStreamCornerIndex1}, true);
        j.Run();
        ASSERT_EQ(20, j.job.stride);
        // Position takes words 0 to 2 and the colour word 3, so the corner's number is word 4, as
        // a float.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(float(k), j.F(k, 4));
    }
    {
        Job j(*p.storage);
        // The id 24 takes 8 bytes, two random values per particle. They fill words 4 and 5,
        // between the age fraction in word 3 and the rotation in words 6 to 8.
        j.SetStreams({kParticleStreamPosition3, kParticleStreamAgeFraction1, 24, kParticleStreamRotation3}, true);
        j.Run();
        ASSERT_EQ(12 + 4 + 8 + 12, j.job.stride);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(0.5f, j.F(k, 3));
            // The particle's seed is 0, so the hash input is the bare constant, and one more for
            // the second value. All four corners carry the same values.
            EXPECT_EQ(HashRandom01(0x3FB09A55u), j.F(k, 4));
            EXPECT_EQ(HashRandom01(0x3FB09A56u), j.F(k, 5));
            // The storage has a rotation about z only, so x and y are written as 0.
            EXPECT_EQ(0.0f, j.F(k, 6));
            EXPECT_EQ(0.0f, j.F(k, 7));
            EXPECT_FLOAT_EQ(0.25f, j.F(k, 8));
        }
    }
    {
        // Without a frame array the frame streams are 0; an unknown id is
        // reported once per run and the rest is still written.
        GfxLogCapture log;
        Job j(*p.storage);
        j.SetStreams({kParticleStreamPosition3, 60, kParticleStreamFrameBlend1, kParticleStreamFrameNumber1}, true);
        // Setting the streams walks the layout, which may report the unknown id too. Clearing here
        // leaves only what the run itself logs.
        log.messages.clear();
        j.Run();
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ("Unexpected Particle System vertex stream (60)", log.messages[0]);
        // The unknown id takes no room in the vertex: the two frame streams follow the position
        // directly, in words 3 and 4.
        EXPECT_EQ(0.0f, j.F(0, 3));
        EXPECT_EQ(0.0f, j.F(0, 4));
        // Vertex 4 is corner 0 of the second particle, at x = 1 - 0.5. It shows that the stride
        // was right and the writing went on past the unknown id.
        ExpectNear(Vector3f(0.5f, 0.5f, -5), j.Corner(4));
    }
}

TEST(ParticleGeometry, TheLastUserFreesTheCopy)
{
    Particles p({Vector3f(0, 0, -5)});
    ParticleGeometrySnapshot* copy = CreateParticleGeometrySnapshot(*p.storage);
    // The count is set to the number of jobs before any of them releases; each release takes one
    // off.
    copy->pendingUsers = 2;
    ParticleGeometryJob a, b;
    a.particles = b.particles = copy;
    ReleaseGeometryJobInputs(a);
    EXPECT_EQ(nullptr, a.particles);
    // The copy may be read here only because b still holds it. After the next release it is gone.
    EXPECT_EQ(1, copy->pendingUsers.load());
    ReleaseGeometryJobInputs(b);
    EXPECT_EQ(nullptr, b.particles);
    // Releasing cleared the job's pointer, so a second release has nothing to count down and does
    // no harm.
    ReleaseGeometryJobInputs(b);

    // Two renderers' jobs of one system ending at once on two threads: one
    // of them frees the copy, after both read it.
    for (int round = 0; round < 200; ++round)
    {
        ParticleGeometrySnapshot* shared = CreateParticleGeometrySnapshot(*p.storage);
        // Set before the threads start, so that neither job can free the copy while the other
        // still needs it.
        shared->pendingUsers = 2;
        ParticleGeometryJob jobs[2];
        std::vector<std::uint8_t> out[2];
        std::thread threads[2];
        for (int t = 0; t < 2; ++t)
        {
            jobs[t].particles = shared;
            jobs[t].params.worldToCamera = jobs[t].params.cameraToWorld = jobs[t].params.particleToWorld = Matrix4x4f::identity;
            jobs[t].params.systemScale = Vector3f(1, 1, 1);
            // These jobs have no layout walk, so the stride of the default streams is given by
            // hand.
            jobs[t].stride = 36;
            // One particle is padded to a group of four: 4 particles of 4 vertices of 36 bytes.
            out[t].resize(4 * 4 * 36);
            // t is captured by value, since the loop changes it while the thread runs. The jobs
            // and outputs are captured by reference and outlive the threads, which are joined
            // below.
            threads[t] = std::thread([&, t] {
                GenerateParticleGeometry(jobs[t], out[t].data());
                ReleaseGeometryJobInputs(jobs[t]);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(nullptr, jobs[0].particles);
        EXPECT_EQ(nullptr, jobs[1].particles);
    }
}

// Records of the given keys (as floats) in index order.
std::vector<std::uint64_t> SortRecordsOf(const std::vector<float>& keys)
{
    std::vector<std::uint64_t> records;
    // The key's bits fill the upper half and the index the lower, so comparing the upper halves as
    // integers sorts by key. Key 1.0 at index 2 gives 0x3F80000000000002.
    for (size_t i = 0; i < keys.size(); ++i)
        records.push_back(std::uint64_t(std::bit_cast<std::uint32_t>(keys[i])) << 32 | i);
    return records;
}

TEST(ParticleGeometry, TheSortOrdersKeysLikeAPlainSortAtEverySize)
{
    std::uint32_t state = 12345u;
    // A small generator that wraps at 32 bits, so the keys are the same in each run and with each
    // standard library.
    const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    // The sizes lie closely around 32 and 64 and reach from an empty range to several thousand
    // records.
    for (int size : {0, 1, 2, 5, 31, 32, 33, 64, 65, 66, 67, 100, 257, 1000, 4099})
        for (int pattern = 0; pattern < 5; ++pattern)
        {
            std::vector<float> keys((size_t)size);
            // Random keys with repeats, rising, falling, all equal, and rising then falling:
            // orders that are hard on a sort that divides its range around a pivot.
            for (int i = 0; i < size; ++i)
                keys[(size_t)i] = pattern == 0   ? float(next() % 1000)
                                  : pattern == 1 ? float(i)
                                  : pattern == 2 ? float(size - i)
                                  : pattern == 3 ? 7.0f
                                                 : float(std::min(i, size - i)); // organ pipe
            for (bool descending : {true, false})
            {
                std::vector<std::uint64_t> records = SortRecordsOf(keys);
                if (descending)
                    SortRecordsDescending(records.data(), records.data() + records.size(), size);
                else
                    SortRecordsAscending(records.data(), records.data() + records.size(), size);
                // Only the keys are compared with the plain sort, as equal keys may come out in
                // any order of their indices.
                std::vector<float> expected = keys;
                if (descending)
                    std::sort(expected.begin(), expected.end(), std::greater<float>());
                else
                    std::sort(expected.begin(), expected.end());
                std::vector<float> got;
                std::vector<bool> seen((size_t)size, false);
                for (std::uint64_t r : records)
                {
                    got.push_back(std::bit_cast<float>(ParticleSortKeyBits(r)));
                    // The low half of a record is its index. Marking it shows that each record
                    // came through once, which for the pattern of equal keys is the one thing that
                    // can go wrong unseen.
                    seen[std::uint32_t(r)] = true;
                }
                EXPECT_EQ(expected, got) << size << " pattern " << pattern << (descending ? " descending" : " ascending");
                EXPECT_EQ(size_t(std::count(seen.begin(), seen.end(), true)), size_t(size)) << "every record once";
            }
        }
    // Keys all at or below zero compare by magnitude: the largest comes first.
    std::vector<std::uint64_t> negative = SortRecordsOf({-1.0f, -9.0f, -4.0f});
    // The keys are compared as bit patterns, where the sign bit is the same for all and a larger
    // magnitude is a larger number. Descending order is thus -9, -4, -1, the indices 1, 2, 0. It
    // suits keys made from negated distances.
    SortRecordsDescending(negative.data(), negative.data() + 3, 3);
    EXPECT_EQ(1u, std::uint32_t(negative[0]));
    EXPECT_EQ(0u, std::uint32_t(negative[2]));
    // A budget of 0 goes straight to the heap for a long range.
    std::vector<std::uint64_t> heap = SortRecordsOf({5, 3, 9, 1, 7, 2, 8, 6, 4, 0, 11, 15, 13, 12, 14, 10, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                                     25, 26, 27, 28, 29, 30, 31, 32, 33, 34});
    SortRecordsAscending(heap.data(), heap.data() + heap.size(), 0);
    // The keys were 0 to 34 in mixed order, so sorted place i must hold the key i.
    for (size_t i = 0; i < heap.size(); ++i)
        EXPECT_EQ(float(i), std::bit_cast<float>(ParticleSortKeyBits(heap[i])));
}

TEST(ParticleGeometry, SortKeysByDistanceAndByLifetime)
{
    // Distances 1, 3 and 2 from the camera at the origin: farthest first.
    Particles near({Vector3f(0, 0, -1), Vector3f(0, 0, -3), Vector3f(0, 0, -2)});
    Job j(*near.storage);
    j.job.settings.m_SortMode = 1;
    // Room for four: the records are padded to a whole group by repeating the last one, so the
    // buffer must be rounded up to a multiple of four.
    std::uint64_t records[4];
    ComputeParticleSortKeys(j.job.params, *j.job.particles, 1, records);
    // The distances 3, 2 and 1 belong to the particles 1, 2 and 0; the fourth record repeats index
    // 0.
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 0, 0}),
              (std::vector<std::uint32_t>{std::uint32_t(records[0]), std::uint32_t(records[1]), std::uint32_t(records[2]), std::uint32_t(records[3])}));
    // The emitted quads follow the sorted order.
    j.Run();
    EXPECT_NEAR(-3.0f, j.Corner(0).z, 1e-5f);
    EXPECT_NEAR(-2.0f, j.Corner(4).z, 1e-5f);
    EXPECT_NEAR(-1.0f, j.Corner(8).z, 1e-5f);

    // Orthographic: before the near plane everything shares the smallest key.
    j.job.params.flags |= kParticleGeometryOrthographic;
    // The near plane at 10 lies beyond all three particles, whose depths are 1 to 3.
    j.job.params.nearClip = 10.0f;
    ComputeParticleSortKeys(j.job.params, *j.job.particles, 1, records);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(-0.000001f, std::bit_cast<float>(ParticleSortKeyBits(records[i])));

    // Remaining lifetimes 0.5, 2 and 1 s: keys 50, 200, 100.
    Particles ages({Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)});
    // The storage holds inverse lifetimes and the ages are 0, so the whole lifetime remains. The
    // keys are the seconds times 100.
    const float lifetimes[5] = {0.5f, 2.0f, 1.0f, 3.0f, 0.25f};
    for (int i = 0; i < 5; ++i)
        ages.storage->Get(ParticleStorage::kInvStartLifetime)[i] = 1.0f / lifetimes[i];
    Job a(*ages.storage);
    std::uint64_t byAge[8];
    ComputeParticleSortKeys(a.job.params, *a.job.particles, 2, byAge);
    // Sorted from longest to shortest remaining lifetime, particle 1 with its 2 seconds is second,
    // after the 3 seconds of particle 3.
    EXPECT_EQ(200.0f, std::bit_cast<float>(ParticleSortKeyBits(byAge[1])));
    EXPECT_EQ((std::vector<std::uint32_t>{3, 1, 2, 0, 4, 4, 4, 4}),
              (std::vector<std::uint32_t>{std::uint32_t(byAge[0]), std::uint32_t(byAge[1]), std::uint32_t(byAge[2]), std::uint32_t(byAge[3]),
                                          std::uint32_t(byAge[4]), std::uint32_t(byAge[5]), std::uint32_t(byAge[6]), std::uint32_t(byAge[7])}))
        << "five records padded to eight with the last";
    ComputeParticleSortKeys(a.job.params, *a.job.particles, 3, byAge);
    // Sort mode 3 is the reverse of mode 2: the shortest lifetime, 0.25 s, comes first and the
    // longest is the fifth and last real record.
    EXPECT_EQ(4u, std::uint32_t(byAge[0]));
    EXPECT_EQ(3u, std::uint32_t(byAge[4]));
}

TEST(ParticleGeometry, HorizontalAndVerticalQuads)
{
    // 0.5 times the sine of 45 degrees. Corners at (k, k) lie 0.5 from the centre, so these quads
    // of size 1 have edges of 0.707, unlike the view-aligned ones. Turned by 45 degrees the
    // corners fall on the axes, at 0.5.
    const float k = 0.35355339f;
    struct Case
    {
        const char* what;
        std::uint16_t mode;
        float rotation;
        Vector3f corners[4];
    } cases[] = {
        {"horizontal", kParticleRenderHorizontal, 0.0f, {Vector3f(-k, 0, k), Vector3f(k, 0, k), Vector3f(k, 0, -k), Vector3f(-k, 0, -k)}},
        {"horizontal turned", kParticleRenderHorizontal, 0.78539819f, {Vector3f(0, 0, 0.5f), Vector3f(0.5f, 0, 0), Vector3f(0, 0, -0.5f), Vector3f(-0.5f, 0, 0)}},
        {"vertical facing the camera", kParticleRenderVertical, 0.0f, {Vector3f(k, k, 0), Vector3f(-k, k, 0), Vector3f(-k, -k, 0), Vector3f(k, -k, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Particles p({Vector3f(1, 2, -5)});
        p.storage->Get(ParticleStorage::kRotationZ)[0] = c.rotation;
        Job j(*p.storage);
        j.job.settings.m_RenderMode = c.mode;
        j.Run();
        // The table holds offsets from the centre, so the particle's position is added.
        for (int v = 0; v < 4; ++v)
            ExpectNear(Vector3f(1, 2, -5) + c.corners[v], j.Corner(size_t(v)));
    }
    // A camera turned by psi about world up and pitched by 45 degrees: the
    // quad spans world up and the horizontal direction (-cos psi cos 45, 0,
    // sin psi) normalized, not the camera's own right.
    for (float psi : {0.0f, 0.5f, 1.2f})
    {
        SCOPED_TRACE(psi);
        const float cp = std::cos(psi), sp = std::sin(psi), c45 = std::cos(0.78539819f), s45 = std::sin(0.78539819f);
        // The camera's turn: yaw about y after a pitch about x. Its view
        // matrix is the transpose with z flipped, as the engine's cameras
        // look down their -z.
        const float r[3][3] = {{cp, sp * s45, sp * c45}, {0, c45, -s45}, {-sp, cp * s45, cp * c45}};
        Particles upright({Vector3f(0, 0, -5)});
        Job v(*upright.storage);
        v.job.settings.m_RenderMode = kParticleRenderVertical;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
            {
                // The camera sits at the origin, so the inverse of its matrix is the transpose:
                // the same elements are written with row and column exchanged.
                v.job.params.cameraToWorld.Get(row, col) = col == 2 ? -r[row][col] : r[row][col];
                v.job.params.worldToCamera.Get(col, row) = col == 2 ? -r[row][col] : r[row][col];
            }
        v.Run();
        // At psi = 0 this is (-cos 45, 0, 0), normalized to (-1, 0, 0), and corner 0 is expected
        // at (-k, k, -5). The normalization keeps the quad's width the same under any pitch.
        const Vector3f eRaw(-cp * c45, 0, sp);
        const Vector3f e = eRaw * (1.0f / Magnitude(eRaw));
        const Vector3f d1 = v.Corner(0) - Vector3f(0, 0, -5);
        ExpectNear(Vector3f(0, 0, -5) + e * k + Vector3f(0, k, 0), v.Corner(0), 1e-4f);
        // Corner 2 mirrors corner 0 through the centre, which checks the quad's middle without
        // repeating the formula.
        ExpectNear(Vector3f(0, 0, -5) - d1, v.Corner(2), 1e-4f);
        // Corners 0 and 3 form a side edge. With no difference in x or z it runs along world up,
        // however far the camera is pitched.
        EXPECT_NEAR(0.0f, (v.Corner(0) - v.Corner(3)).x, 1e-4f) << "upright";
        EXPECT_NEAR(0.0f, (v.Corner(0) - v.Corner(3)).z, 1e-4f) << "upright";
    }

    // A dead particle collapses onto its centre.
    Particles dead({Vector3f(1, 2, -5)});
    dead.storage->Get(ParticleStorage::kAgePercent)[0] = 100.0f;
    Job d(*dead.storage);
    d.job.settings.m_RenderMode = kParticleRenderHorizontal;
    d.Run();
    for (int v = 0; v < 4; ++v)
        ExpectNear(Vector3f(1, 2, -5), d.Corner(size_t(v)));

    // The system's scale stretches the offsets.
    Particles p({Vector3f(0, 0, -5)});
    Job j(*p.storage);
    j.job.settings.m_RenderMode = kParticleRenderHorizontal;
    j.job.params.systemScale = Vector3f(2, 1, 1);
    j.Run();
    // The scale acts on the offset from the centre: -k becomes -2k in x, while z keeps its k.
    ExpectNear(Vector3f(-2 * k, 0, -5 + k), j.Corner(0));
}

// A job's camera velocity stays in world space: the same job run again for
// its view (a second pass of the frame) draws the same quads.
TEST(ParticleGeometry, ARunAgainForTheSameViewDrawsTheSameStretchedQuads)
{
    Particles p({Vector3f(1, 0, -5)});
    p.storage->Get(ParticleStorage::kVelocityZ)[0] = -10.0f;
    Job j(*p.storage);
    j.job.settings.m_RenderMode = kParticleRenderStretched;
    j.job.settings.m_VelocityScale = 0.1f;
    j.job.settings.m_LengthScale = 2.0f;
    // Must not be 0, or the camera's velocity would not enter the quads and a changed one would go
    // unnoticed.
    j.job.settings.m_CameraVelocityScale = 0.5f;
    // A camera turned a quarter about y, moving along x.
    const Quaternionf turn(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    // Both directions of the camera's transform are set from the same turn, since the job keeps
    // them apart and does not derive one from the other.
    j.job.params.cameraToWorld.SetTR(Vector3f(0, 0, 0), turn);
    j.job.params.worldToCamera.SetTRInverse(Vector3f(0, 0, 0), turn);
    j.job.params.cameraVelocity = Vector3f(4, 0, 0);
    j.Run();
    // Copied, because the second run fills the same buffer anew.
    const std::vector<std::uint8_t> first = j.out;
    j.Run();
    // Had the run turned this vector into view space in place, the quarter turn would have moved
    // it off the x axis and the next run would have turned it once more.
    EXPECT_EQ(j.job.params.cameraVelocity, Vector3f(4, 0, 0));
    EXPECT_EQ(j.out, first);
}

TEST(ParticleGeometry, StretchedQuadsFollowTheVelocity)
{
    struct Case
    {
        const char* what;
        Vector3f cameraVelocity;
        float cameraScale;
        Vector3f pivot;
        // The length is speed times velocity scale plus size times length scale: 10 * 0.1 + 1 * 2
        // = 3. headShift is how far the pivot moves the head along the flight, toward -z.
        float length, width, headShift;
    } cases[] = {
        {"speed 10 away from a still camera", Vector3f(0, 0, 0), 0.0f, Vector3f(0, 0, 0), 3.0f, 1.0f, 0.0f},
        {"the camera moving along", Vector3f(0, 0, -10), 1.0f, Vector3f(0, 0, 0), 0.0f, 0.0f, 0.0f},
        {"pivot half a size forward", Vector3f(0, 0, 0), 0.0f, Vector3f(0, 0.5f, 0), 3.0f, 1.0f, 1.0f},
        {"dead: its length without width", Vector3f(0, 0, 0), 0.0f, Vector3f(0, 0, 0), 3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Particles p({Vector3f(1, 0, -5)});
        p.storage->Get(ParticleStorage::kVelocityZ)[0] = -10.0f;
        if (c.width == 0.0f)
            p.storage->Get(ParticleStorage::kAgePercent)[0] = 100.0f;
        Job j(*p.storage);
        j.job.settings.m_RenderMode = kParticleRenderStretched;
        j.job.settings.m_VelocityScale = 0.1f;
        j.job.settings.m_LengthScale = 2.0f;
        j.job.settings.m_CameraVelocityScale = c.cameraScale;
        j.job.settings.m_Pivot = c.pivot;
        j.job.params.cameraVelocity = c.cameraVelocity;
        j.Run();
        // Corners 0 and 3 are the leading end and corners 1 and 2 the trailing one. Their
        // midpoints give the length independently of the width.
        const Vector3f head = (j.Corner(0) + j.Corner(3)) * 0.5f;
        const Vector3f tail = (j.Corner(1) + j.Corner(2)) * 0.5f;
        EXPECT_NEAR(c.length, Magnitude(tail - head), 1e-4f);
        EXPECT_NEAR(c.width, Magnitude(j.Corner(0) - j.Corner(3)), 1e-4f);
        // The head sits at the particle itself, z = -5, unless a pivot moves it on; the stretch
        // goes backward from there.
        EXPECT_NEAR(-5.0f - c.headShift, head.z, 1e-4f);
        // At length 0 head and tail coincide, and there is no direction to check. Otherwise the
        // particle flies toward -z, so the tail has the larger z: -2 against -5 in the first case.
        if (c.length > 0)
        {
            EXPECT_GT(tail.z, head.z) << "the tail trails behind the head";
        }
    }
}
}
