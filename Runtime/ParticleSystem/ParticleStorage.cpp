/*
 * Holds the particles' data in one array per component, with optional channels that come into
 * being when a caller asks for them. The flags and the emit accumulator count decide which
 * channels exist, and resizing, copying and killing all consult them, so an absent channel is
 * never touched there. The position X array stands for all the others: its size is the particle
 * count and its capacity is what new channels must match. Bit sets and trail rings sit beside the
 * channels and are sized separately. The record methods translate between these arrays and packed
 * records, where age and inverse lifetime become remaining and start lifetime.
 */
#include "Runtime/ParticleSystem/ParticleStorage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <xmmintrin.h>

#include "Runtime/ParticleSystem/LabelledAllocation.h"

void ParticleBitSet::Grow(size_t n)
{
    // A smaller n returns early, so the set never shrinks here and bitCount stays the largest size
    // asked for.
    if (n <= bitCount)
        return;
    // Rounds up to whole words: 33 bits need (33 + 31) / 32 = 2 words. Growing from 10 to 20 bits
    // adds no word, and bits 10 to 19 were already zeroed when their word was made.
    words.resize_initialized((n + 31) / 32, 0u, true);
    bitCount = n;
}

void ParticleTrailHistory::ResetParticle(size_t i)
{
    // The head is the slot of the newest entry. An empty ring puts it on the last slot, so one
    // step forward modulo the ring length lands on slot 0. The old points stay in memory, but a
    // number of 0 puts them out of reach.
    heads[i] = maxPerParticle - 1;
    offsets[i] = 0;
    numbers[i] = 0;
}

// Rebuilds all rings in a new array, because a particle's ring starts at i * maxPerParticle and so
// moves when the maximum changes. Each surviving ring is unrolled so that its oldest kept entry
// lies in slot 0.
void ParticleTrailHistory::Resize(size_t n, int newMax)
{
    // The first call with the default argument finds a maximum of 0 and so gets rings of 4
    // entries.
    if (newMax < 0)
        newMax = std::max(maxPerParticle, 4);
    const size_t oldCapacity = particleCapacity;
    // A changed maximum forces a rebuild even when there are rings enough for n.
    if (oldCapacity >= n && newMax == maxPerParticle)
        return;
    if (heads.size() < n)
    {
        heads.resize_initialized(n, std::int64_t(newMax - 1), true);
        offsets.resize_initialized(n, 0, true);
        numbers.resize_initialized(n, 0, true);
    }
    // The number of rings never drops, so a call that only changes the maximum keeps the history
    // of particles past n.
    const size_t rings = std::max(n, oldCapacity);
    dynamic_array<ParticleTrailEntry> grown(entries.get_memory_label());
    grown.resize_uninitialized(rings * (size_t)newMax, true);
    for (size_t i = 0; i < rings; ++i)
    {
        std::int64_t number = i < oldCapacity ? numbers[i] : 0;
        // A smaller ring keeps the newest entries.
        const std::int64_t skip = number > newMax ? number - newMax : 0;
        number -= skip;
        // With 6 entries and a new maximum of 4, skip is 2 and entries 2 to 5 land in slots 0 to
        // 3. GetEntry still wraps by the old maxPerParticle here, which is why that field and the
        // entries array are replaced only after the loop.
        for (std::int64_t j = 0; j < number; ++j)
            grown[i * (size_t)newMax + (size_t)j] = GetEntry(i, j + skip);
        numbers[i] = number;
        offsets[i] = 0;
        // A full ring of 4 gets head 3. An empty one gets -1, which also steps forward to slot 0,
        // and the test keeps the modulo from running with a newMax of 0.
        heads[i] = number > 0 ? (number - 1) % newMax : -1;
    }
    entries.swap(grown);
    particleCapacity = rings;
    maxPerParticle = newMax;
}

void ParticleTrailHistory::CopyParticle(size_t dst, size_t src)
{
    heads[dst] = heads[src];
    offsets[dst] = offsets[src];
    numbers[dst] = numbers[src];
    // The whole ring is copied, unused slots included, so the head and offset taken from src stay
    // right for dst without renumbering.
    const size_t ring = (size_t)maxPerParticle;
    std::copy(entries.begin() + src * ring, entries.begin() + (src + 1) * ring, entries.begin() + dst * ring);
}

ParticleStorage::ParticleStorage(MemLabelId label)
    : collisionEvents(label), lightBits(label), triggerBits(label), trailHistory(label), m_Label(label), m_Flags(0),
      m_EmitAccumulatorCount(0), m_ReferenceCount(1)
{
    // Arrays of channels cannot be given the label in the initializer list, so each one gets it
    // here, before anything allocates.
    for (auto& channel : m_Float)
        channel.set_memory_label(label);
    for (auto& channel : m_Word)
        channel.set_memory_label(label);
    for (auto& list : triggerLists)
        list.set_memory_label(label);
    for (auto& stream : m_CustomData)
        for (auto& channel : stream)
            channel.set_memory_label(label);
}

ParticleStorage::~ParticleStorage() = default;

ParticleStorage* ParticleStorage::Create(MemLabelId label)
{
    return NewWithLabel<ParticleStorage>(label, alignof(ParticleStorage), label);
}

void ParticleStorage::Release(ParticleStorage* storage, MemLabelId label)
{
    // fetch_sub returns the count before the subtraction, so exactly one holder sees 1 and goes on
    // to destroy the storage.
    if (storage->m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // The shared block goes first, since its pointer and its destroy function are members of the
    // storage deleted below.
    if (storage->m_DestroySharedBlock != nullptr)
        storage->m_DestroySharedBlock(storage->m_SharedBlock, label);
    DeleteWithLabel(storage, label);
}

// Calls action on each channel array that exists, float, word and custom data alike, so action
// must accept both element types. The bit sets and trail rings are left out, and callers handle
// those themselves. In the mask, present & (present - 1) clears the lowest set bit: 1100 becomes
// 1000, after channel 2 was visited.
template<class Action>
void ParticleStorage::ForEachPresent(Action action)
{
    // One mask per walk: the channels' presence is asked for every particle
    // a spawn copies.
    for (std::uint64_t present = PresentFloatChannels(); present != 0; present &= present - 1)
        action(m_Float[std::countr_zero(present)]);
    for (int c = 0; c < kWordChannelCount; ++c)
        if (IsPresent(WordChannel(c)))
            action(m_Word[c]);
    for (int s = 0; s < 2; ++s)
        if (Has(s == 0 ? kHasCustomData0 : kHasCustomData1))
            for (auto& channel : m_CustomData[s])
                action(channel);
}

void ParticleStorage::Reserve(size_t n)
{
    // Only the capacity of position X is checked. That is enough as long as every channel made
    // later reserves this capacity too, as the Create methods do.
    if (GetCapacity() >= n)
        return;
    ForEachPresent([n](auto& channel) { channel.reserve(n); });
    if (Has(kHasLightBits))
        lightBits.Grow(n);
    if (Has(kHasTriggerBits))
        triggerBits.Grow(n);
    if (Has(kHasTrailHistory))
        trailHistory.Resize(n);
}

// Changes the particle count. Grown slots of the float and word channels hold no defined value and
// must be written by the caller, while custom data is zeroed and trail rings are emptied.
void ParticleStorage::SetSize(size_t n)
{
    const size_t old = GetCount();
    if (n == old)
        return;
    if (n > old)
        MarkAnimatedVelocityWritten();
    ForEachPresent([n](auto& channel) { channel.resize_uninitialized(n, true); });
    // On a shrink min(old, n) is n, which is already the end, so nothing is filled. On a growth
    // from 4 to 8 only slots 4 to 7 are zeroed.
    for (int s = 0; s < 2; ++s)
        if (Has(s == 0 ? kHasCustomData0 : kHasCustomData1))
            for (auto& channel : m_CustomData[s])
                std::fill(channel.begin() + std::min(old, n), channel.end(), 0.0f);
    if (Has(kHasLightBits))
        lightBits.Grow(n);
    if (Has(kHasTriggerBits))
        triggerBits.Grow(n);
    if (Has(kHasTrailHistory))
    {
        // Sizing past the reserved capacity must not leave the rings short.
        if (trailHistory.particleCapacity < n)
            trailHistory.Resize(n);
        for (size_t i = old; i < n; ++i)
            trailHistory.ResetParticle(i);
    }
}

// Sizes and fills the channel whatever it held before, so one that was switched off and comes back
// shows no stale length or values. It does not touch the flags; the caller sets those.
void ParticleStorage::Create(FloatChannel channel, float fill)
{
    ParticleFloatChannel& array = m_Float[channel];
    array.reserve(GetCapacity());
    array.resize_uninitialized(GetCount(), true);
    std::fill(array.begin(), array.end(), fill);
}

void ParticleStorage::CreateCopy(FloatChannel channel, FloatChannel source)
{
    ParticleFloatChannel& array = m_Float[channel];
    array.reserve(GetCapacity());
    array.resize_uninitialized(GetCount(), true);
    std::copy(m_Float[source].begin(), m_Float[source].end(), array.begin());
}

// A group that already exists keeps its values: the fill is applied only when the flag goes from
// clear to set.
void ParticleStorage::EnsureGroup(Flag flag, std::initializer_list<FloatChannel> channels, float fill)
{
    if (Has(flag))
        return;
    m_Flags |= flag;
    for (FloatChannel c : channels)
        Create(c, fill);
}

void ParticleStorage::EnsureAxis()
{
    if (Has(kHasAxis))
        return;
    m_Flags |= kHasAxis;
    Create(kAxisX, 0.0f);
    Create(kAxisY, 1.0f);
    Create(kAxisZ, 0.0f);
}

void ParticleStorage::EnsureAngularVelocity()
{
    if (Has(kHasAngularVelocity))
        return;
    m_Flags |= kHasAngularVelocity;
    Create(kAngularVelocityZ, 0.0f);
    // The X and Y components exist only when both features are on. Enable3DRotation adds them when
    // angular velocity came first, so either order of calls ends with the same set of channels.
    if (Has(kHas3DRotation))
    {
        Create(kAngularVelocityX, 0.0f);
        Create(kAngularVelocityY, 0.0f);
    }
}

void ParticleStorage::EnsureSize()
{
    if (Has(kHasSize))
        return;
    m_Flags |= kHasSize;
    Create(kSizeX, 0.0f);
    if (Has(kHas3DSize))
    {
        Create(kSizeY, 0.0f);
        Create(kSizeZ, 0.0f);
    }
}

void ParticleStorage::Enable3DRotation()
{
    if (Has(kHas3DRotation))
        return;
    m_Flags |= kHas3DRotation;
    // Rotation Z is always present and keeps its values; only the two new components start at 0.
    Create(kRotationX, 0.0f);
    Create(kRotationY, 0.0f);
    if (Has(kHasAngularVelocity))
    {
        Create(kAngularVelocityX, 0.0f);
        Create(kAngularVelocityY, 0.0f);
        Create(kAngularVelocityZ, 0.0f);
    }
}

void ParticleStorage::Enable3DSize()
{
    if (Has(kHas3DSize))
        return;
    m_Flags |= kHas3DSize;
    // Y and Z start as copies of X so that existing particles keep a uniform size: a start size of
    // 2 becomes 2, 2, 2. The current size below gets the same treatment if it exists.
    CreateCopy(kStartSizeY, kStartSizeX);
    CreateCopy(kStartSizeZ, kStartSizeX);
    if (Has(kHasSize))
    {
        CreateCopy(kSizeY, kSizeX);
        CreateCopy(kSizeZ, kSizeX);
    }
}

void ParticleStorage::EnsureInheritedVelocity()
{
    EnsureGroup(kHasInheritedVelocity, {kInheritedVelocityX, kInheritedVelocityY, kInheritedVelocityZ}, 0.0f);
}

void ParticleStorage::EnsureNoiseA()
{
    EnsureGroup(kHasNoiseA, {kNoiseAX, kNoiseAY, kNoiseAZ}, 0.0f);
}

void ParticleStorage::EnsureNoiseB()
{
    EnsureGroup(kHasNoiseB, {kNoiseBX, kNoiseBY, kNoiseBZ}, 0.0f);
}

void ParticleStorage::EnsureSpeedModifier()
{
    EnsureGroup(kHasSpeedModifier, {kSpeedModifier}, 1.0f);
}

void ParticleStorage::EnsureLightBits()
{
    if (Has(kHasLightBits))
        return;
    m_Flags |= kHasLightBits;
    // Sized to the capacity and not just the count, because Reserve returns early while the
    // capacity suffices and would not grow the bits.
    lightBits.Grow(std::max(GetCapacity(), GetCount()));
}

void ParticleStorage::EnsureTrailHistory()
{
    if (Has(kHasTrailHistory))
        return;
    m_Flags |= kHasTrailHistory;
    // With no particles yet this still sets the ring length to 4, leaving later calls to add the
    // rings.
    trailHistory.Resize(std::max(GetCapacity(), GetCount()));
}

void ParticleStorage::EnsureRibbonId()
{
    if (Has(kHasRibbonId))
        return;
    m_Flags |= kHasRibbonId;
    ParticleWordChannel& array = m_Word[kRibbonId];
    array.reserve(GetCapacity());
    array.resize_uninitialized(GetCount(), true);
    std::fill(array.begin(), array.end(), 0u);
}

// The stream indexes the array directly and must be 0 or 1. Each stream has four float channels,
// which start at 0.
void ParticleStorage::EnsureCustomData(int stream)
{
    const Flag flag = stream == 0 ? kHasCustomData0 : kHasCustomData1;
    if (Has(flag))
        return;
    m_Flags |= flag;
    for (auto& channel : m_CustomData[stream])
    {
        channel.reserve(GetCapacity());
        channel.resize_uninitialized(GetCount(), true);
        std::fill(channel.begin(), channel.end(), 0.0f);
    }
}

// Sets the number of accumulator channels, kept between 0 and 2, so a request for 5 gives 2. A
// lower n hides the upper channels, and raising it again refills them with 0.
void ParticleStorage::EnsureEmitAccumulators(int n)
{
    n = std::clamp(n, 0, 2);
    for (int k = m_EmitAccumulatorCount; k < n; ++k)
        Create(FloatChannel(kEmitAccumulator0 + k), 0.0f);
    m_EmitAccumulatorCount = n;
}

void ParticleStorage::SetCollectCollisionEvents(bool on)
{
    if (on)
        m_Flags |= kCollectsCollisionEvents;
    else
    {
        m_Flags &= ~kCollectsCollisionEvents;
        // Turning collection off also discards the events gathered so far.
        collisionEvents.clear();
    }
}

void ParticleStorage::SetUseTriggerBits(bool on)
{
    if (on == Has(kHasTriggerBits))
        return;
    if (on)
    {
        m_Flags |= kHasTriggerBits;
        triggerBits.Grow(GetCount());
    }
    else
    {
        m_Flags &= ~kHasTriggerBits;
        triggerBits.words.clear_dealloc();
        // The bit count must go back to 0 with the words. Otherwise Grow would return early when
        // the bits are turned on again, and Test and Set would index an empty array.
        triggerBits.bitCount = 0;
    }
}

// Overwrites slot dst with everything slot src holds in the channels, bits and trail ring that
// exist. Both indices must lie below the array size, as nothing checks them.
void ParticleStorage::CopyParticle(size_t dst, size_t src)
{
    for (std::uint64_t present = PresentFloatChannels(); present != 0; present &= present - 1)
    {
        ParticleFloatChannel& channel = m_Float[std::countr_zero(present)];
        channel[dst] = channel[src];
    }
    for (int c = 0; c < kWordChannelCount; ++c)
        if (IsPresent(WordChannel(c)))
            m_Word[c][dst] = m_Word[c][src];
    for (int s = 0; s < 2; ++s)
        if (Has(s == 0 ? kHasCustomData0 : kHasCustomData1))
            for (auto& channel : m_CustomData[s])
                channel[dst] = channel[src];
    if (Has(kHasLightBits))
        lightBits.Set(dst, lightBits.Test(src));
    if (Has(kHasTriggerBits))
        triggerBits.Set(dst, triggerBits.Test(src));
    if (Has(kHasTrailHistory))
        trailHistory.CopyParticle(dst, src);
}

void ParticleStorage::MakeCopyPlan(CopyPlan& plan)
{
    plan.floatCount = plan.wordCount = 0;
    // The plan holds only plain channel pointers, so it counts as whole only when a particle has
    // no custom data, bits or trail. Otherwise the lists stay empty and the KillParticle that
    // takes a plan falls back to CopyParticle.
    plan.whole = !Has(kHasCustomData0) && !Has(kHasCustomData1) && !Has(kHasLightBits) && !Has(kHasTriggerBits) &&
                 !Has(kHasTrailHistory);
    if (!plan.whole)
        return;
    for (std::uint64_t present = PresentFloatChannels(); present != 0; present &= present - 1)
        plan.floats[plan.floatCount++] = m_Float[std::countr_zero(present)].data();
    for (int c = 0; c < kWordChannelCount; ++c)
        if (IsPresent(WordChannel(c)))
            plan.words[plan.wordCount++] = m_Word[c].data();
}

// Killing index 2 of 5 copies slot 4 into slot 2 and lowers count to 4. The order of particles is
// not kept, and slot 2 now holds a particle that a forward loop has not visited yet. The index
// must be below count, so count is at least 1.
void ParticleStorage::KillParticle(size_t index, size_t& count)
{
    // The last particle dies where it is: nothing to move. Deaths are taken
    // from the end, so a run of them (a burst dying together) moves nothing.
    if (index + 1 != count)
        CopyParticle(index, count - 1);
    --count;
}

// Fills out[0] to out[count - 1] from the slots starting at first. Most optional channels that are
// absent are replaced by a fixed value, so their arrays are not read.
void ParticleStorage::GetParticleRecords(Particle* out, size_t count, size_t first) const
{
    const bool rotation3D = Has(kHas3DRotation);
    const bool size3D = Has(kHas3DSize);
    for (size_t n = 0; n < count; ++n)
    {
        const size_t b = first + n;
        Particle& p = out[n];
        const auto get = [&](FloatChannel c) { return m_Float[c][b]; };
        for (int i = 0; i < 3; ++i)
        {
            p.position[i] = get(FloatChannel(kPositionX + i));
            p.velocity[i] = get(FloatChannel(kVelocityX + i));
            p.animatedVelocity[i] = get(FloatChannel(kAnimatedVelocityX + i));
            p.inheritedVelocity[i] = Has(kHasInheritedVelocity) ? get(FloatChannel(kInheritedVelocityX + i)) : 0.0f;
            p.axis[i] = Has(kHasAxis) ? get(FloatChannel(kAxisX + i)) : (i == 2 ? 1.0f : 0.0f);
        }
        p.rotation[0] = rotation3D ? get(kRotationX) : 0.0f;
        p.rotation[1] = rotation3D ? get(kRotationY) : 0.0f;
        p.rotation[2] = get(kRotationZ);
        if (Has(kHasAngularVelocity))
        {
            p.angularVelocity[0] = rotation3D ? get(kAngularVelocityX) : 0.0f;
            p.angularVelocity[1] = rotation3D ? get(kAngularVelocityY) : 0.0f;
            p.angularVelocity[2] = get(kAngularVelocityZ);
        }
        p.startSize[0] = get(kStartSizeX);
        // Without 3D size the single stored size is reported for all three components.
        p.startSize[1] = size3D ? get(kStartSizeY) : p.startSize[0];
        p.startSize[2] = size3D ? get(kStartSizeZ) : p.startSize[0];
        p.color = m_Word[kColor][b];
        p.randomSeed = m_Word[kRandomSeed][b];
        // The storage keeps the inverse, and the special cases survive the round trip: an infinite
        // lifetime is stored as 0 and reads back as infinity, and a zero lifetime is stored as
        // infinity and reads back as 0.
        const float lifetime = 1.0f / get(kInvStartLifetime);
        p.startLifetime = lifetime;
        // Age is a percentage of the lifetime: a lifetime of 5 at age 40 leaves 5 * (1 - 0.4) = 3.
        p.remainingLifetime = lifetime * (get(kAgePercent) * -0.01f + 1.0f);
        for (int k = 0; k < 2; ++k)
            p.emitAccumulator[k] = k < m_EmitAccumulatorCount ? get(FloatChannel(kEmitAccumulator0 + k)) : 0.0f;
        p.flags = (rotation3D ? 2u : 0u) | (size3D ? 1u : 0u);
    }
}

// Writes records into slots that must already exist, from first to first + count - 1. The
// storage's own flags decide what is kept: the flags word of a record is ignored, and components
// without a channel are dropped. Channels with no counterpart in the record keep their contents.
// Lifetimes are stored raw first and converted in a second pass.
void ParticleStorage::SetParticleRecords(const Particle* in, size_t count, size_t first)
{
    if (count > 0)
        MarkAnimatedVelocityWritten();
    const bool rotation3D = Has(kHas3DRotation);
    const bool size3D = Has(kHas3DSize);
    const bool angular = Has(kHasAngularVelocity);
    const bool axis = Has(kHasAxis);
    const bool inherited = Has(kHasInheritedVelocity);
    float* channels[kFloatChannelCount];
    for (int c = 0; c < kFloatChannelCount; ++c)
        channels[c] = m_Float[c].data();
    const int accumulators = m_EmitAccumulatorCount;
    const bool triggers = Has(kHasTriggerBits);
    std::uint32_t* const colors = m_Word[kColor].data();
    std::uint32_t* const seeds = m_Word[kRandomSeed].data();
    // Four records at a time: each run of four words is loaded from the four
    // records, transposed and stored as one block of each channel (the last
    // run starts at word 27, so no load reads past the last record).
    float* words[31] = {};
    // Maps each word of a record to its destination channel, with null meaning the word is
    // skipped. The indices must follow the member order of Particle: position fills words 0 to 2,
    // velocity 3 to 5, and so on.
    for (int i = 0; i < 3; ++i)
    {
        words[i] = channels[kPositionX + i];
        words[3 + i] = channels[kVelocityX + i];
        words[6 + i] = channels[kAnimatedVelocityX + i];
        words[9 + i] = inherited ? channels[kInheritedVelocityX + i] : nullptr;
        words[12 + i] = axis ? channels[kAxisX + i] : nullptr;
        words[15 + i] = rotation3D || i == 2 ? channels[kRotationX + i] : nullptr;
        words[18 + i] = angular && (rotation3D || i == 2) ? channels[kAngularVelocityX + i] : nullptr;
        words[21 + i] = size3D || i == 0 ? channels[kStartSizeX + i] : nullptr;
    }
    // The casts only let the integer words travel through the same loads and stores; no arithmetic
    // is done on them, so their bits arrive unchanged.
    words[24] = reinterpret_cast<float*>(colors);
    words[25] = reinterpret_cast<float*>(seeds);
    // Until the last pass, the age channel holds the remaining lifetime and the inverse channel
    // the start lifetime.
    words[26] = channels[kAgePercent];
    words[27] = channels[kInvStartLifetime];
    for (int k = 0; k < accumulators && k < 2; ++k)
        words[28 + k] = channels[kEmitAccumulator0 + k];
    static_assert(sizeof(Particle) == 31 * sizeof(float) && alignof(Particle) == alignof(float), "records are 31 packed words");
    // Rounds down to a multiple of four: 10 records give 8 here, and the scalar loop below takes
    // the last 2.
    const size_t blocks = count & ~size_t(3);
    for (size_t n = 0; n < blocks; n += 4)
    {
        const float* r = reinterpret_cast<const float*>(in + n);
        constexpr int kStride = 31;
        // The runs at 24 and 27 overlap, so word 27 is stored twice with the same value. Starting
        // the last run at 28 would reach word 124 of a block whose four records end at word 123.
        for (int w : {0, 4, 8, 12, 16, 20, 24, 27})
        {
            __m128 a = _mm_loadu_ps(r + w);
            __m128 b = _mm_loadu_ps(r + kStride + w);
            __m128 c = _mm_loadu_ps(r + 2 * kStride + w);
            __m128 d = _mm_loadu_ps(r + 3 * kStride + w);
            // Before this, each register holds four consecutive words of one record. Afterwards
            // each holds one word of all four records, ready for a single channel.
            _MM_TRANSPOSE4_PS(a, b, c, d);
            const __m128 lanes[4] = {a, b, c, d};
            for (int k = 0; k < 4; ++k)
                if (float* out = words[w + k])
                    _mm_storeu_ps(out + first + n, lanes[k]);
        }
    }
    for (size_t n = blocks; n < count; ++n)
    {
        const size_t b = first + n;
        const Particle& p = in[n];
        const auto set = [&](FloatChannel c, float v) { channels[c][b] = v; };
        for (int i = 0; i < 3; ++i)
        {
            set(FloatChannel(kPositionX + i), p.position[i]);
            set(FloatChannel(kVelocityX + i), p.velocity[i]);
            set(FloatChannel(kAnimatedVelocityX + i), p.animatedVelocity[i]);
        }
        set(kRotationZ, p.rotation[2]);
        if (rotation3D)
        {
            set(kRotationX, p.rotation[0]);
            set(kRotationY, p.rotation[1]);
        }
        if (angular)
        {
            set(kAngularVelocityZ, p.angularVelocity[2]);
            if (rotation3D)
            {
                set(kAngularVelocityX, p.angularVelocity[0]);
                set(kAngularVelocityY, p.angularVelocity[1]);
            }
        }
        for (int i = 0; i < 3; ++i)
        {
            if (axis)
                set(FloatChannel(kAxisX + i), p.axis[i]);
            if (inherited)
                set(FloatChannel(kInheritedVelocityX + i), p.inheritedVelocity[i]);
        }
        set(kStartSizeX, p.startSize[0]);
        if (size3D)
        {
            set(kStartSizeY, p.startSize[1]);
            set(kStartSizeZ, p.startSize[2]);
        }
        colors[b] = p.color;
        seeds[b] = p.randomSeed;
        // The lifetimes for now; the pass below turns them into the age and
        // the inverse, four at a time.
        set(kAgePercent, p.remainingLifetime);
        set(kInvStartLifetime, p.startLifetime);
        for (int k = 0; k < accumulators; ++k)
            set(FloatChannel(kEmitAccumulator0 + k), p.emitAccumulator[k]);
    }
    // The slots now hold new particles, so trigger bits left by earlier ones are cleared.
    if (triggers)
        for (size_t n = 0; n < count; ++n)
            triggerBits.Set(first + n, false);
    float* age = channels[kAgePercent] + first;
    float* inverse = channels[kInvStartLifetime] + first;
    // With a lifetime of 5 and 3 remaining the age is (5 - 3) / 5 * 100 = 40. Zero and infinite
    // lifetimes are tested first because the division could give NaN for them, and they count as
    // age 0 even with nothing remaining. A spent particle gets a value just above 100.
    const auto ageOf = [](float lifetime, float remaining) {
        if (lifetime == 0.0f || lifetime == std::numeric_limits<float>::infinity())
            return 0.0f;
        if (remaining <= 0.0f)
            return 100.00001f;
        return (lifetime - remaining) / lifetime * 100.0f;
    };
    size_t n = 0;
    for (; n + 4 <= count; n += 4)
    {
        typedef float Float4 __attribute__((vector_size(16)));
        Float4 lifetime, remaining;
        // memcpy allows any alignment, which matters because first may place the block off a
        // 16-byte boundary.
        std::memcpy(&lifetime, inverse + n, sizeof(lifetime));
        std::memcpy(&remaining, age + n, sizeof(remaining));
        const Float4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        const float inf = std::numeric_limits<float>::infinity();
        const Float4 infinite = {inf, inf, inf, inf};
        const Float4 full = {100.00001f, 100.00001f, 100.00001f, 100.00001f};
        const Float4 one = {1.0f, 1.0f, 1.0f, 1.0f};
        // All four lanes are divided, even those with a zero or infinite lifetime, and the selects
        // below replace the unusable results. The lifetime test comes last so that it wins over
        // the remaining test, matching the order in ageOf.
        Float4 a = (lifetime - remaining) / lifetime * 100.0f;
        a = remaining <= zero ? full : a;
        a = ((lifetime == zero) | (lifetime == infinite)) ? zero : a;
        const Float4 inv = one / lifetime;
        std::memcpy(age + n, &a, sizeof(a));
        std::memcpy(inverse + n, &inv, sizeof(inv));
    }
    for (; n < count; ++n)
    {
        const float lifetime = inverse[n];
        // The age must be worked out before its slot is overwritten, and the start lifetime is
        // read into a local because the next line replaces it with its inverse.
        age[n] = ageOf(lifetime, age[n]);
        inverse[n] = 1.0f / lifetime;
    }
}
