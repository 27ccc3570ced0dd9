/*
 * Produces pseudo-random numbers with the Mersenne Twister, repeatable for a given seed. The
 * constructors fill the state words and mark the block as used up, so the first draw runs
 * Generate, which renews the whole block in place. NextUInt hands out one scrambled word per call,
 * and the other draws each scale one such word, so mixing them still moves through a single
 * sequence. FirstDoubles computes the start of that sequence without an object.
 */
#include "game/model/data/MersenneTwister.h"

#include <cfenv>
#include <cmath>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/GameDate.h"

namespace Game
{
    namespace
    {
        // The state words are 64 bits wide but hold 32-bit values, so the seeding steps mask their
        // results.
        constexpr int32_t kM = 397;
        constexpr uint64_t kMatrixA = 0x9908b0dfULL;
        constexpr uint64_t kUpperMask = 0x80000000ULL;
        constexpr uint64_t kLowerMask = 0x7fffffffULL;
        constexpr double kTwoPow32 = 4294967296.0;
    }

    const mrt::Ref<TallowinCommonCore::Logger>& MersenneTwister::Log()
    {
        // The reference is created on first use and never deleted, so it stays valid during
        // shutdown.
        static const mrt::Ref<TallowinCommonCore::Logger>* s_Log =
            new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<MersenneTwister>());
        return *s_Log;
    }

    MersenneTwister::MersenneTwister() : mt(mrt::Array<uint64_t>::New(kN)) { SeedWith(ToSeed(GameDate::NowMilliseconds())); }

    MersenneTwister::MersenneTwister(int32_t seed) : mt(mrt::Array<uint64_t>::New(kN)) { SeedWith(ToSeed(seed)); }

    // Only the low 32 bits of the seed count: seeds that differ just above them give the same
    // sequence.
    MersenneTwister::MersenneTwister(uint64_t seed) : mt(mrt::Array<uint64_t>::New(kN)) { SeedWith(seed); }

    MersenneTwister::MersenneTwister(const mrt::Ref<mrt::Array<uint64_t>>& key) : mt(mrt::Array<uint64_t>::New(kN))
    {
        SeedWithArray(key);
    }

    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A negative value is refused
    // before rounding, so -0.4 throws instead of becoming 0.
    uint64_t MersenneTwister::ToSeed(double x)
    {
        if (x < 0)
        {
            Log()->Error(mrt::String::FromUtf8(std::string(kNegativeSeedError) + std::to_string(x)));
            mrt::Throw<mrt::OverflowException>("Value was either too large or too small for a UInt64.");
        }
        // nearbyint under the default rounding mode rounds halves to even.
        const double r = std::nearbyint(x);
        // Written as a negation so that NaN, for which each comparison is false, throws as well.
        if (!(r < 18446744073709551616.0))
            mrt::Throw<mrt::OverflowException>("Value was either too large or too small for a UInt64.");
        return static_cast<uint64_t>(r);
    }

    void MersenneTwister::SeedWith(uint64_t s)
    {
        uint64_t* m = mt->begin();
        m[0] = s & 0xffffffffULL;
        for (int32_t i = 1; i < kN; ++i)
            m[i] = (1812433253ULL * (m[i - 1] ^ (m[i - 1] >> 30)) + static_cast<uint64_t>(i)) & 0xffffffffULL;
        // Marks the block as used up; the next draw must call Generate first.
        mti = kN;
    }

    // Gives the same values as a generator built with this seed and asked count times for
    // NextDouble. The limit on count keeps to outputs that depend on seeded words alone; later
    // ones would need words already renewed. A negative seed throws, even for a count of 0.
    void MersenneTwister::FirstDoubles(int32_t seed, double* out, int32_t count)
    {
        if (count < 0 || count > kN - kM)
            mrt::Throw<mrt::ArgumentOutOfRangeException>("count");
        // Output k of the first block reads state words k, k + 1 and k + 397
        // of the seeded state, so the seeding stops after word count + 396.
        uint32_t m[kN];
        // For a count of 2 this is 398, the word that output 1 reads at k + 397.
        const int32_t last = count == 0 ? 0 : kM + count - 1;
        m[0] = static_cast<uint32_t>(ToSeed(seed) & 0xffffffffULL);
        for (int32_t i = 1; i <= last; ++i)
            m[i] = 1812433253U * (m[i - 1] ^ (m[i - 1] >> 30)) + static_cast<uint32_t>(i);
        for (int32_t k = 0; k < count; ++k)
        {
            const uint32_t x = (m[k] & static_cast<uint32_t>(kUpperMask)) | (m[k + 1] & static_cast<uint32_t>(kLowerMask));
            uint32_t y = m[k + kM] ^ (x >> 1) ^ ((x & 1U) ? static_cast<uint32_t>(kMatrixA) : 0U);
            y ^= y >> 11;
            y ^= (y << 7) & 0x9d2c5680U;
            y ^= (y << 15) & 0xefc60000U;
            y ^= y >> 18;
            out[k] = static_cast<double>(y) * (1.0 / kTwoPow32);
        }
    }

    void MersenneTwister::SeedWithArray(const mrt::Ref<mrt::Array<uint64_t>>& key)
    {
        if (!key)
            mrt::ThrowNullReference();
        SeedWith(19650218ULL);
        uint64_t* m = mt->begin();
        const int32_t length = key->Length();
        int32_t i = 1;
        int32_t j = 0;
        // Runs for the longer of state and key, so a short key is repeated and a long one is still
        // used to its end.
        for (int32_t k = kN > length ? kN : length; k > 0; --k)
        {
            m[i] = ((m[i] ^ ((m[i - 1] ^ (m[i - 1] >> 30)) * 1664525ULL)) + (*key)[j] + static_cast<uint64_t>(j)) & 0xffffffffULL;
            ++i;
            ++j;
            if (i >= kN)
            {
                // Carries the last word round to the front, since the step for word 1 mixes in
                // word 0.
                m[0] = m[kN - 1];
                i = 1;
            }
            if (j >= length)
                j = 0;
        }
        // Goes on from the i the first pass ended at. The subtraction may wrap below zero; the
        // mask keeps the correct low 32 bits.
        for (int32_t k = kN - 1; k > 0; --k)
        {
            m[i] = ((m[i] ^ ((m[i - 1] ^ (m[i - 1] >> 30)) * 1566083941ULL)) - static_cast<uint64_t>(i)) & 0xffffffffULL;
            ++i;
            if (i >= kN)
            {
                m[0] = m[kN - 1];
                i = 1;
            }
        }
        // Guarantees a state that is not all zero, from which only zeros would ever follow.
        m[0] = 0x80000000ULL;
    }

    void MersenneTwister::Generate()
    {
        // An index of kN + 1 stands for a state that was never seeded; it gets a fixed default
        // seed.
        if (mti == kN + 1)
            SeedWith(5489ULL);
        uint64_t* m = mt->begin();
        auto mag = [](uint64_t y) { return (y & 1ULL) ? kMatrixA : 0ULL; };
        int32_t kk = 0;
        // Ascending order matters: the words read ahead here must still hold their old values.
        for (; kk < kN - kM; ++kk)
        {
            const uint64_t y = (m[kk] & kUpperMask) | (m[kk + 1] & kLowerMask);
            m[kk] = m[kk + kM] ^ (y >> 1) ^ mag(y);
        }
        // The partner word now lies behind kk and has already been renewed in this pass; the first
        // step reads m[0].
        for (; kk < kN - 1; ++kk)
        {
            const uint64_t y = (m[kk] & kUpperMask) | (m[kk + 1] & kLowerMask);
            m[kk] = m[kk + (kM - kN)] ^ (y >> 1) ^ mag(y);
        }
        // The last word pairs with m[0], which is already new.
        const uint64_t y = (m[kN - 1] & kUpperMask) | (m[0] & kLowerMask);
        m[kN - 1] = m[kM - 1] ^ (y >> 1) ^ mag(y);
        mti = 0;
    }

    uint32_t MersenneTwister::NextUInt()
    {
        if (mti >= kN)
            Generate();
        uint64_t y = (*mt)[mti++];
        y ^= y >> 11;
        // The left shifts can push bits above the 32nd, but the constants clear them again.
        y ^= (y << 7) & 0x9d2c5680ULL;
        y ^= (y << 15) & 0xefc60000ULL;
        y ^= y >> 18;
        return static_cast<uint32_t>(y & 0xffffffffULL);
    }

    // At least 0 and always below 1, as the largest draw is 4294967295 / 4294967296.
    double MersenneTwister::NextDouble() { return static_cast<double>(NextUInt()) * (1.0 / kTwoPow32); }

    // Dividing by the largest draw instead makes 1.0 itself reachable.
    double MersenneTwister::NextDoubleClosed() { return static_cast<double>(NextUInt()) * (1.0 / 4294967295.0); }

    int32_t MersenneTwister::NextInt(int32_t n)
    {
        // Truncation gives 0 to n - 1 for a positive n: with n = 6, a draw of 3221225472 is 0.75
        // of the range, so 4.5 becomes 4. An n of 0 gives 0 but still uses up a draw.
        return static_cast<int32_t>(static_cast<double>(n) * (1.0 / kTwoPow32) * static_cast<double>(NextUInt()));
    }

    double MersenneTwister::NextSign()
    {
        // Draws below 2147483648 give -1, the rest 1, so 0 is never returned.
        return std::floor(static_cast<double>(NextUInt()) * (1.0 / kTwoPow32) * 2.0) == 0.0 ? -1.0 : 1.0;
    }

    void MersenneTwister::Bind(mrt::ClassBuilder<MersenneTwister>& c)
    {
        // The words and the index together are the whole state; a sequence can be resumed only
        // with both.
        c.Field("mt", &MersenneTwister::mt);
        c.Field("mti", &MersenneTwister::mti);
        c.Method("NextUInt", &MersenneTwister::NextUInt);
        c.Method("NextDouble", &MersenneTwister::NextDouble);
        c.Method("NextDoubleClosed", &MersenneTwister::NextDoubleClosed);
        c.Method("NextInt", &MersenneTwister::NextInt, {"n"});
        c.Method("NextSign", &MersenneTwister::NextSign);
    }
}
