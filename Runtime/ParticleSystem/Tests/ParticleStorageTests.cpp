/*
 * Checks the storage behind particle systems, which keeps one array per particle property, along
 * with its trail rings, bit sets and reference count, and also the shared force field record.
 * Tests typically build a storage on the stack, switch on optional channels, and fill it so that a
 * value read back tells which channel and particle it came from. Records go in and out through
 * SetParticleRecords and GetParticleRecords, which take a count and then the first index. Heap
 * instances come from Create and need one Release for each reference held.
 */
#include "Runtime/ParticleSystem/ParticleStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/ParticleSystem/ParticleSystemForceFieldParameters.h"

// This file's own names: its test program compiles as one unit.
namespace ParticleStorageTestsFile
{

namespace
{
typedef ParticleStorage S;

// n particles whose every present float channel holds 100 * channel + i.
void Fill(ParticleStorage& s, size_t n)
{
    // The capacity is rounded up to a multiple of 32: 5 particles reserve 32, 40 reserve 64.
    // Growing from 8 to 12 later therefore fits, while going from 2 to 40 does not.
    s.Reserve((n + 31) / 32 * 32);
    s.SetSize(n);
    // Channels sit 100 apart, so values stay unique while n is at most 100. Optional channels get
    // the pattern only if they were made before this call.
    for (int c = 0; c < S::kFloatChannelCount; ++c)
        if (s.IsPresent(S::FloatChannel(c)))
            for (size_t i = 0; i < n; ++i)
                s.Get(S::FloatChannel(c))[i] = float(100 * c) + float(i);
    for (size_t i = 0; i < n; ++i)
    {
        s.Get(S::kColor)[i] = 0xFF000000u + std::uint32_t(i);
        s.Get(S::kRandomSeed)[i] = std::uint32_t(i * 7);
        // These two are float channels as well, so they are set after the loop to replace its
        // pattern. An inverse lifetime of 0.5 at age 50 describes a particle halfway through a
        // life of 2.
        s.Get(S::kInvStartLifetime)[i] = 0.5f;
        s.Get(S::kAgePercent)[i] = 50.0f;
    }
}

Particle MakeRecord(float start, float remaining)
{
    Particle p;
    // Fields not assigned below, flags and angular velocity among them, go in as zero, and the
    // round trip test relies on that.
    std::memset(&p, 0, sizeof(p));
    p.startLifetime = start;
    p.remainingLifetime = remaining;
    for (int i = 0; i < 3; ++i)
    {
        p.position[i] = 1.0f + float(i);
        p.rotation[i] = 0.5f * float(i + 1);
        p.startSize[i] = 2.0f + float(i);
        p.axis[i] = 9.0f;
    }
    p.color = 0x11223344u;
    p.randomSeed = 99;
    return p;
}
}

TEST(ParticleStorage, NewStorageIsEmpty)
{
    ParticleStorage s(kMemParticles);
    EXPECT_EQ(0u, s.GetCount());
    EXPECT_EQ(1, s.GetReferenceCount());
    EXPECT_EQ(0, s.GetEmitAccumulatorCount());
    // This depends on the order of the channel enum: everything up to kAnimatedVelocityZ exists
    // from the start, and after it just the four channels named.
    for (int c = 0; c < S::kFloatChannelCount; ++c)
        EXPECT_TRUE(s.IsPresent(S::FloatChannel(c)) ==
                    (c <= S::kAnimatedVelocityZ || c == S::kRotationZ || c == S::kStartSizeX || c == S::kAgePercent ||
                     c == S::kInvStartLifetime))
            << c;
    EXPECT_FALSE(s.IsPresent(S::kRibbonId));
}

TEST(ParticleStorage, ReserveGivesEveryPresentArrayExactCapacity)
{
    ParticleStorage s(kMemParticles);
    s.EnsureAxis();
    s.EnsureNoiseA();
    s.EnsureRibbonId();
    s.EnsureCustomData(1);
    s.Reserve(64);
    // Asking for the capacity already held must leave the arrays in place, since a move would
    // invalidate pointers taken earlier.
    const float* before = s.Get(S::kPositionX);
    s.Reserve(64);
    EXPECT_EQ(before, s.Get(S::kPositionX));
    // One past 64 shows that the capacity is exact, with no rounding up to a block size.
    s.Reserve(65);
    for (int c = 0; c < S::kFloatChannelCount; ++c)
        if (s.IsPresent(S::FloatChannel(c)))
        {
            EXPECT_EQ(65u, s.GetArray(S::FloatChannel(c)).capacity()) << c;
            EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(s.Get(S::FloatChannel(c))) % 16) << c;
        }
    EXPECT_EQ(65u, s.GetArray(S::kRibbonId).capacity());
    // Reserve changes capacity only, so the array size is still 0.
    EXPECT_EQ(0u, s.GetArray(S::FloatChannel(S::kAxisX)).size());
}

TEST(ParticleStorage, ChannelsMadeLaterAreFilled)
{
    ParticleStorage s(kMemParticles);
    Fill(s, 8);
    // Eight particles exist already, so new arrays must come at full size with neutral values. The
    // stored default axis is (0, 1, 0), not the (0, 0, 1) that GetParticleRecords reports when the
    // axis channels are absent.
    s.EnsureAxis();
    s.EnsureSpeedModifier();
    s.EnsureAngularVelocity();
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(0.0f, s.Get(S::kAxisX)[i]);
        EXPECT_EQ(1.0f, s.Get(S::kAxisY)[i]);
        EXPECT_EQ(0.0f, s.Get(S::kAxisZ)[i]);
        EXPECT_EQ(1.0f, s.Get(S::kSpeedModifier)[i]);
        // The 5 is planted to show that Enable3DRotation resets the existing z channel besides
        // adding x.
        s.Get(S::kAngularVelocityZ)[i] = 5.0f;
    }
    EXPECT_FALSE(s.IsPresent(S::kAngularVelocityX));
    s.Enable3DRotation();
    EXPECT_TRUE(s.IsPresent(S::kAngularVelocityX));
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(0.0f, s.Get(S::kAngularVelocityZ)[i]);
        EXPECT_EQ(0.0f, s.Get(S::kRotationX)[i]);
    }
    s.EnsureSize();
    // Enable3DSize seeds the new axes from x, so particle 3 keeps its size of 4 in y too.
    s.Get(S::kSizeX)[3] = 4.0f;
    s.Enable3DSize();
    EXPECT_EQ(s.Get(S::kStartSizeX)[5], s.Get(S::kStartSizeZ)[5]);
    EXPECT_EQ(4.0f, s.Get(S::kSizeY)[3]);
    s.EnsureEmitAccumulators(2);
    s.EnsureEmitAccumulators(1);
    EXPECT_EQ(1, s.GetEmitAccumulatorCount());
    // Growing keeps every channel at the count; custom data starts at 0.
    s.EnsureCustomData(0);
    s.SetSize(12);
    for (int c = 0; c < S::kFloatChannelCount; ++c)
    {
        if (s.IsPresent(S::FloatChannel(c)))
        {
            EXPECT_EQ(12u, s.GetArray(S::FloatChannel(c)).size()) << c;
        }
    }
    // Index 11 appeared when the size grew from 8 to 12, so this zero comes from SetSize and not
    // from making the channel.
    EXPECT_EQ(0.0f, s.GetCustomData(0, 3)[11]);
}

TEST(ParticleStorage, KillMovesTheLastParticleIn)
{
    ParticleStorage s(kMemParticles);
    s.EnsureLightBits();
    s.EnsureTrailHistory();
    Fill(s, 5);
    // Particle 4 is last and will be the one to move, so it carries the marks. Its trail ring
    // starts at entry 16, as each particle owns four consecutive entries.
    s.lightBits.Set(4, true);
    s.trailHistory.numbers[4] = 1;
    s.trailHistory.entries[4 * 4] = ParticleTrailEntry{1, 2, 3, 4};
    size_t count = 5;
    // The count is passed by reference and drops from 5 to 4. Slot 4 is copied over slot 2 and
    // nothing is shifted, so particle order is not kept.
    s.KillParticle(2, count);
    EXPECT_EQ(4u, count);
    EXPECT_EQ(float(100 * S::kVelocityY + 4), s.Get(S::kVelocityY)[2]);
    EXPECT_EQ(0xFF000004u, s.Get(S::kColor)[2]);
    EXPECT_TRUE(s.lightBits.Test(2));
    EXPECT_EQ(1, s.trailHistory.numbers[2]);
    EXPECT_EQ(3.0f, s.trailHistory.GetEntry(2, 0).z);
    EXPECT_EQ(float(100 * S::kPositionX + 3), s.Get(S::kPositionX)[3]);
}

TEST(ParticleStorage, RecordsConvertLifetimes)
{
    ParticleStorage s(kMemParticles);
    Fill(s, 4);
    // The stored age is 100 * (1 - remaining / start): 10 and 2.5 give 75. With nothing remaining,
    // the expected result is the first float above 100, and the comparison is exact, so a
    // rearranged formula can fail here. Start lifetimes of 0 and infinity both give age 0.
    struct Case
    {
        float start, remaining, age;
    } cases[] = {
        {10.0f, 2.5f, 75.0f},
        {10.0f, 0.0f, 100.00001f},
        {0.0f, 1.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const Particle in = MakeRecord(c.start, c.remaining);
        s.SetParticleRecords(&in, 1, 1);
        EXPECT_EQ(c.age, s.Get(S::kAgePercent)[1]) << c.start << " " << c.remaining;
    }
    const Particle in = MakeRecord(10.0f, 2.5f);
    s.SetParticleRecords(&in, 1, 1);
    EXPECT_FLOAT_EQ(0.1f, s.Get(S::kInvStartLifetime)[1]);
    Particle out;
    // A recognisable byte pattern shows which fields GetParticleRecords leaves alone.
    std::memset(&out, 0x5A, sizeof(out));
    const Particle untouched = out;
    s.GetParticleRecords(&out, 1, 1);
    EXPECT_FLOAT_EQ(10.0f, out.startLifetime);
    EXPECT_FLOAT_EQ(2.5f, out.remainingLifetime);
    // Without the optional channels: the axis reads (0, 0, 1), rotation x
    // and y 0, sizes equal, and the angular velocity words stay the caller's.
    EXPECT_EQ(0.0f, out.axis[0]);
    EXPECT_EQ(1.0f, out.axis[2]);
    EXPECT_EQ(0.0f, out.rotation[0]);
    EXPECT_EQ(1.5f, out.rotation[2]);
    EXPECT_EQ(2.0f, out.startSize[2]);
    EXPECT_EQ(0, std::memcmp(out.angularVelocity, untouched.angularVelocity, sizeof(out.angularVelocity)));
    EXPECT_EQ(0u, out.flags);
    EXPECT_EQ(0x11223344u, out.color);
    EXPECT_EQ(99u, out.randomSeed);

    s.Enable3DSize();
    s.Enable3DRotation();
    s.EnsureAngularVelocity();
    // The same record now keeps what was dropped before: size z is 4 and rotation x is 0.5. Its
    // flags went in as 0 and come back as 3, so they describe the storage's channels.
    s.SetParticleRecords(&in, 1, 1);
    s.GetParticleRecords(&out, 1, 1);
    EXPECT_EQ(3u, out.flags);
    EXPECT_EQ(4.0f, out.startSize[2]);
    EXPECT_EQ(0.5f, out.rotation[0]);
    EXPECT_EQ(0.0f, out.angularVelocity[0]);
}

// Records written many at once (four at a time and the rest one by one)
// land exactly as written one at a time, with and without the optional
// channels, at any offset and count.
TEST(ParticleStorage, RecordsWrittenInBlocksEqualRecordsWrittenOneByOne)
{
    // A fixed seed gives the same records on each run. It must not be 0, because xorshift would
    // then return 0 forever.
    std::uint32_t state = 0x2545F491u;
    const auto word = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // The counts cover remainders alone (1, 3), whole blocks (4, 16) and both together: 7 is 4 +
    // 3, 9 is 4 + 4 + 1.
    for (int options = 0; options < 2; ++options)
        for (size_t count : {1u, 3u, 4u, 7u, 9u, 16u})
        {
            SCOPED_TRACE(testing::Message() << options << " " << count);
            std::vector<Particle> records(count);
            for (Particle& p : records)
            {
                std::uint32_t* w = reinterpret_cast<std::uint32_t*>(&p);
                // The mask clears the sign bit and the top exponent bit, so a word read as a float
                // lies between 0 and just below 2.
                for (int k = 0; k < 31; ++k)
                    w[k] = word() & 0x3FFFFFFFu;  // finite floats
            }
            ParticleStorage blocks(kMemParticles), single(kMemParticles);
            for (ParticleStorage* s : {&blocks, &single})
            {
                if (options == 1)
                {
                    s->Enable3DSize();
                    s->Enable3DRotation();
                    s->EnsureAngularVelocity();
                    s->EnsureAxis();
                    s->EnsureInheritedVelocity();
                    s->EnsureEmitAccumulators(2);
                }
                // Both storages start out identical. Writing from index 2 leaves two particles
                // before the records and three after, so comparing all count + 5 reveals a write
                // outside the range.
                Fill(*s, count + 5);
            }
            blocks.SetParticleRecords(records.data(), count, 2);
            for (size_t n = 0; n < count; ++n)
                single.SetParticleRecords(&records[n], 1, 2 + n);
            for (int c = 0; c < S::kFloatChannelCount; ++c)
            {
                if (!blocks.IsPresent(S::FloatChannel(c)))
                    continue;
                EXPECT_EQ(0, std::memcmp(blocks.Get(S::FloatChannel(c)), single.Get(S::FloatChannel(c)), (count + 5) * sizeof(float)))
                    << "channel " << c;
            }
            for (auto c : {S::kColor, S::kRandomSeed})
                EXPECT_EQ(0, std::memcmp(blocks.Get(c), single.Get(c), (count + 5) * sizeof(std::uint32_t))) << "word " << int(c);
        }
}

TEST(ParticleStorage, TrailRingRegrownKeepsOldestFirst)
{
    ParticleStorage s(kMemParticles);
    s.EnsureTrailHistory();
    Fill(s, 2);
    ParticleTrailHistory& t = s.trailHistory;
    ASSERT_EQ(4, t.maxPerParticle);
    EXPECT_EQ(3, t.heads[1]);
    // Particle 1: a full ring whose oldest entry sits in slot 2.
    for (int k = 0; k < 4; ++k)
        t.entries[4 + size_t((2 + k) % 4)] = ParticleTrailEntry{float(k), 0, 0, float(k)};
    // Slots 2, 3, 0, 1 hold times 0 to 3, so the newest entry, at head 1, lies just before the
    // oldest.
    t.offsets[1] = 2;
    t.numbers[1] = 4;
    t.heads[1] = 1;
    // Resize takes the particle capacity, then the entries per particle. It unrolls a ring to
    // start at slot 0 with the head at its entry count minus one: 3 for four entries, -1 for none.
    // Particle 1 now begins at entry 8.
    t.Resize(32, 8);
    EXPECT_EQ(8, t.maxPerParticle);
    EXPECT_EQ(0, t.offsets[1]);
    EXPECT_EQ(3, t.heads[1]);
    EXPECT_EQ(-1, t.heads[0]);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(float(k), t.entries[8 + size_t(k)].time) << k;
    // A smaller ring keeps the newest entries.
    t.Resize(32, 2);
    EXPECT_EQ(2, t.numbers[1]);
    EXPECT_EQ(2.0f, t.GetEntry(1, 0).time);
    EXPECT_EQ(3.0f, t.GetEntry(1, 1).time);
    // Sizing past the reserve grows the rings too.
    s.SetSize(40);
    EXPECT_GE(t.particleCapacity, 40u);
    EXPECT_EQ(0, t.numbers[39]);
}

TEST(ParticleStorage, BitSetsAndEvents)
{
    ParticleStorage s(kMemParticles);
    Fill(s, 40);
    s.SetUseTriggerBits(true);
    s.triggerBits.Set(33, true);
    const Particle in = MakeRecord(1.0f, 1.0f);
    // Writing a record puts a new particle in slot 33, so the old one's trigger bit must go.
    s.SetParticleRecords(&in, 1, 33);
    EXPECT_FALSE(s.triggerBits.Test(33));
    // A killed particle's slot takes the last particle's bit with it.
    s.triggerBits.Set(39, true);
    size_t count = s.GetCount();
    s.KillParticle(5, count);
    EXPECT_TRUE(s.triggerBits.Test(5));
    s.triggerBits.Set(38, false);
    // Particle 38 is now last. Its clear bit must overwrite the set one in slot 5, so copying only
    // set bits would not do.
    s.KillParticle(5, count);
    EXPECT_FALSE(s.triggerBits.Test(5));
    s.SetUseTriggerBits(false);
    EXPECT_EQ(0u, s.triggerBits.words.size());
    s.SetCollectCollisionEvents(true);
    s.collisionEvents.push_back(ParticleCollisionEvent{});
    s.SetCollectCollisionEvents(false);
    EXPECT_TRUE(s.collisionEvents.empty());
}

TEST(ParticleStorage, ReleaseOnAnotherThreadFreesOnce)
{
    for (int round = 0; round < 50; ++round)
    {
        ParticleStorage* s = ParticleStorage::Create(kMemParticles);
        Fill(*s, 8);
        s->AddReference();
        std::atomic<bool> go(false);
        // The thread spins until go is set so that both releases run close together. Whichever
        // brings the count to 0 frees the storage, and the other must not touch it afterwards.
        std::thread renderer([&] {
            while (!go.load())
                std::this_thread::yield();
            ParticleStorage::Release(s, kMemParticles);
        });
        go.store(true);
        ParticleStorage::Release(s, kMemParticles);
        // The lambda captures s and go by reference, so it has to end before they leave scope.
        renderer.join();
    }
}

TEST(ParticleStorage, ForceFieldRecordUnsharesWhenHeldTwice)
{
    ParticleSystemForceFieldParameters* record = ParticleSystemForceFieldParameters::Create(kMemParticles);
    record->gravity.Reset(MinMaxCurveMode::Curve, 3.0f);
    record->voxels.push_back(ColorRGBAf(1, 2, 3, 4));
    // A sole holder may edit in place, so the same pointer comes back.
    EXPECT_EQ(record, ParticleSystemForceFieldParameters::Unshare(record));

    record->AddReference();  // a job holds it too
    ParticleSystemForceFieldParameters* job = record;
    // With two holders the caller's reference moves to a fresh copy, leaving a count of 1 on each
    // side. The caller must go on with the returned pointer.
    ParticleSystemForceFieldParameters* mine = ParticleSystemForceFieldParameters::Unshare(record);
    ASSERT_NE(job, mine);
    EXPECT_EQ(1, mine->refCount.load());
    EXPECT_EQ(1, job->refCount.load());
    // The copy is deep: the curve and voxels have their own memory but equal contents, the curve
    // scaled by 3 giving 1.5 at time 0.5.
    EXPECT_NE(job->gravity.FindMaxHolder(), mine->gravity.FindMaxHolder());
    EXPECT_FLOAT_EQ(1.5f, mine->gravity.Evaluate(0.5f, 0.0f));
    ASSERT_EQ(1u, mine->voxels.size());
    EXPECT_NE(job->voxels.data(), mine->voxels.data());
    EXPECT_EQ(3.0f, mine->voxels[0].b);
    ParticleSystemForceFieldParameters::Release(job);
    ParticleSystemForceFieldParameters::Release(mine);
}
}
