#pragma once

// The live particles of one system as a structure of arrays: one 16-byte
// aligned array per component of each property (a channel), all of one
// length, so kernels step four particles per vector load. Optional channels
// are made on demand and stay. Users keep the size a multiple of four while
// kernels run and reserve in multiples of 32, so loops read and write whole
// blocks of four.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

typedef dynamic_array<float, 16> ParticleFloatChannel;
typedef dynamic_array<std::uint32_t, 16> ParticleWordChannel;

// One bit per particle.
struct ParticleBitSet
{
    explicit ParticleBitSet(MemLabelId label) : words(label), bitCount(0) {}
    // Grows to at least n bits; new bits are 0.
    void Grow(size_t n);
    bool Test(size_t i) const { return (words[i >> 5] >> (i & 31)) & 1u; }
    void Set(size_t i, bool on)
    {
        const std::uint32_t bit = 1u << (i & 31);
        words[i >> 5] = on ? (words[i >> 5] | bit) : (words[i >> 5] & ~bit);
    }
    dynamic_array<std::uint32_t> words;
    size_t bitCount;
};

// One trail point: position and time.
struct ParticleTrailEntry
{
    float x, y, z, time;
};

// A ring of trail points per particle: particle i's entry j (j < number)
// lives at i * maxPerParticle + (offset + j) % maxPerParticle.
struct ParticleTrailHistory
{
    explicit ParticleTrailHistory(MemLabelId label) : entries(label), heads(label), offsets(label), numbers(label) {}
    // maxPerParticle < 0 keeps the current maximum (at least 4).
    void Resize(size_t n, int maxPerParticle = -1);
    void ResetParticle(size_t i);
    void CopyParticle(size_t dst, size_t src);
    const ParticleTrailEntry& GetEntry(size_t i, std::int64_t j) const
    {
        return entries[i * (size_t)maxPerParticle + (size_t)((offsets[i] + j) % maxPerParticle)];
    }

    dynamic_array<ParticleTrailEntry> entries;
    dynamic_array<std::int64_t> heads;
    dynamic_array<std::int64_t> offsets;
    dynamic_array<std::int64_t> numbers;
    size_t particleCapacity = 0;
    int maxPerParticle = 0;
};

struct ParticleCollisionEvent
{
    float intersection[3];
    float normal[3];
    float velocity[3];
    std::int32_t colliderInstanceID;
    // The rigidbody's when there is one, else the collider's.
    std::int32_t bodyInstanceID;
};

// The scripting side's particle record, 31 words.
struct Particle
{
    float position[3];
    float velocity[3];
    float animatedVelocity[3];
    float inheritedVelocity[3];
    float axis[3];
    float rotation[3];
    float angularVelocity[3];
    float startSize[3];
    std::uint32_t color;
    std::uint32_t randomSeed;
    float remainingLifetime;
    float startLifetime;
    float emitAccumulator[2];
    // Bit 0 the storage has 3D size, bit 1 3D rotation.
    std::uint32_t flags;
};
static_assert(sizeof(Particle) == 31 * 4, "the scripting side's particle record is 31 words");

class ParticleStorage
{
public:
    enum FloatChannel
    {
        kPositionX, kPositionY, kPositionZ,
        kVelocityX, kVelocityY, kVelocityZ,
        kAnimatedVelocityX, kAnimatedVelocityY, kAnimatedVelocityZ,
        kInheritedVelocityX, kInheritedVelocityY, kInheritedVelocityZ,
        kAxisX, kAxisY, kAxisZ,
        kRotationX, kRotationY, kRotationZ,
        kAngularVelocityX, kAngularVelocityY, kAngularVelocityZ,
        kStartSizeX, kStartSizeY, kStartSizeZ,
        kSizeX, kSizeY, kSizeZ,
        kAgePercent, kInvStartLifetime,
        kNoiseAX, kNoiseAY, kNoiseAZ,
        kNoiseBX, kNoiseBY, kNoiseBZ,
        kSpeedModifier,
        kEmitAccumulator0, kEmitAccumulator1,
        kFloatChannelCount
    };
    enum WordChannel
    {
        kColor, kRandomSeed, kRibbonId,
        kWordChannelCount
    };
    // Which optional channels exist.
    enum Flag : std::uint32_t
    {
        kHasAxis = 1u << 0,
        kHasAngularVelocity = 1u << 1,
        kHasSize = 1u << 2,
        kHas3DRotation = 1u << 3,
        kHas3DSize = 1u << 4,
        kHasInheritedVelocity = 1u << 5,
        kHasNoiseA = 1u << 6,
        kHasNoiseB = 1u << 7,
        kHasSpeedModifier = 1u << 8,
        kHasLightBits = 1u << 9,
        kHasTrailHistory = 1u << 10,
        kHasCustomData0 = 1u << 11,
        kHasCustomData1 = 1u << 12,
        kCollectsCollisionEvents = 1u << 13,
        kHasTriggerBits = 1u << 14,
        kHasRibbonId = 1u << 15,
    };

    explicit ParticleStorage(MemLabelId label);
    ParticleStorage(const ParticleStorage&) = delete;
    ParticleStorage& operator=(const ParticleStorage&) = delete;
    ~ParticleStorage();

    // A storage of its own allocation, reference count 1, for Release.
    static ParticleStorage* Create(MemLabelId label);
    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst); }
    // The holder that brings the count to 0 destroys the storage and frees
    // it with the given label.
    static void Release(ParticleStorage* storage, MemLabelId label);
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_seq_cst); }
    // A block that lives as long as the storage (the system's modules, which
    // the renderer reads with the particles): freed by the last Release.
    void AttachSharedBlock(void* block, void (*destroy)(void* block, MemLabelId label))
    {
        m_SharedBlock = block;
        m_DestroySharedBlock = destroy;
    }

    size_t GetCount() const { return m_Float[kPositionX].size(); }
    size_t GetCapacity() const { return m_Float[kPositionX].capacity(); }
    void Reserve(size_t n);
    void SetSize(size_t n);

    bool Has(Flag flag) const { return (m_Flags & flag) != 0; }
    bool IsPresent(FloatChannel channel) const { return ((PresentFloatChannels() >> channel) & 1u) != 0; }
    bool IsPresent(WordChannel channel) const { return channel != kRibbonId || Has(kHasRibbonId); }
    // Bit c set: float channel c is present. Inline: the spawn paths ask
    // for single channels, whose test then folds to one or two flags.
    std::uint64_t PresentFloatChannels() const
    {
        constexpr auto bits = [](std::initializer_list<FloatChannel> channels) {
            std::uint64_t m = 0;
            for (FloatChannel c : channels)
                m |= std::uint64_t(1) << c;
            return m;
        };
        constexpr std::uint64_t kAll = (std::uint64_t(1) << kFloatChannelCount) - 1;
        std::uint64_t absent = 0;
        absent |= Has(kHasInheritedVelocity) ? 0 : bits({kInheritedVelocityX, kInheritedVelocityY, kInheritedVelocityZ});
        absent |= Has(kHasAxis) ? 0 : bits({kAxisX, kAxisY, kAxisZ});
        absent |= Has(kHas3DRotation) ? 0 : bits({kRotationX, kRotationY});
        absent |= Has(kHasAngularVelocity) && Has(kHas3DRotation) ? 0 : bits({kAngularVelocityX, kAngularVelocityY});
        absent |= Has(kHasAngularVelocity) ? 0 : bits({kAngularVelocityZ});
        absent |= Has(kHas3DSize) ? 0 : bits({kStartSizeY, kStartSizeZ});
        absent |= Has(kHasSize) ? 0 : bits({kSizeX});
        absent |= Has(kHasSize) && Has(kHas3DSize) ? 0 : bits({kSizeY, kSizeZ});
        absent |= Has(kHasNoiseA) ? 0 : bits({kNoiseAX, kNoiseAY, kNoiseAZ});
        absent |= Has(kHasNoiseB) ? 0 : bits({kNoiseBX, kNoiseBY, kNoiseBZ});
        absent |= Has(kHasSpeedModifier) ? 0 : bits({kSpeedModifier});
        absent |= m_EmitAccumulatorCount > 0 ? 0 : bits({kEmitAccumulator0});
        absent |= m_EmitAccumulatorCount > 1 ? 0 : bits({kEmitAccumulator1});
        return kAll & ~absent;
    }
    float* Get(FloatChannel channel) { return m_Float[channel].data(); }
    const float* Get(FloatChannel channel) const { return m_Float[channel].data(); }
    std::uint32_t* Get(WordChannel channel) { return m_Word[channel].data(); }
    const std::uint32_t* Get(WordChannel channel) const { return m_Word[channel].data(); }
    const ParticleFloatChannel& GetArray(FloatChannel channel) const { return m_Float[channel]; }
    const ParticleWordChannel& GetArray(WordChannel channel) const { return m_Word[channel]; }
    float* GetCustomData(int stream, int component) { return m_CustomData[stream][component].data(); }

    void CopyParticle(size_t dst, size_t src);
    // Moves the last live particle into index and lowers count; the array
    // sizes are the caller's.
    void KillParticle(size_t index, size_t& count);

    // What CopyParticle copies, its channels' data gathered once for a run
    // of kills: good while no channel is added, reserved or dropped.
    // Storages with per-slot lists or bits keep CopyParticle.
    struct CopyPlan
    {
        float* floats[kFloatChannelCount];
        std::uint32_t* words[kWordChannelCount];
        int floatCount = 0;
        int wordCount = 0;
        bool whole = false;
    };
    void MakeCopyPlan(CopyPlan& plan);
    // KillParticle through a plan of this storage.
    void KillParticle(size_t index, size_t& count, const CopyPlan& plan)
    {
        if (index + 1 != count)
        {
            if (!plan.whole)
                CopyParticle(index, count - 1);
            else
            {
                const size_t last = count - 1;
                for (int c = 0; c < plan.floatCount; ++c)
                    plan.floats[c][index] = plan.floats[c][last];
                for (int c = 0; c < plan.wordCount; ++c)
                    plan.words[c][index] = plan.words[c][last];
            }
        }
        --count;
    }

    void EnsureAxis();
    void EnsureAngularVelocity();
    void EnsureSize();
    void Enable3DRotation();
    void Enable3DSize();
    // The extra arrays stay allocated but are no longer resized or read.
    void Disable3DRotation() { m_Flags &= ~kHas3DRotation; }
    void Disable3DSize() { m_Flags &= ~kHas3DSize; }
    void EnsureInheritedVelocity();
    void EnsureNoiseA();
    void EnsureNoiseB();
    void EnsureSpeedModifier();
    void EnsureLightBits();
    void EnsureTrailHistory();
    void EnsureRibbonId();
    void EnsureCustomData(int stream);
    void EnsureEmitAccumulators(int n);
    int GetEmitAccumulatorCount() const { return m_EmitAccumulatorCount; }

    void SetCollectCollisionEvents(bool on);
    void SetUseTriggerBits(bool on);

    void GetParticleRecords(Particle* out, size_t count, size_t first) const;
    void SetParticleRecords(const Particle* in, size_t count, size_t first);

    // Whether the three animated-velocity channels may hold anything but +0
    // in the live groups of four. Every writer of them marks it, and so does
    // a growth, whose new slots hold whatever memory was there; moves within
    // the storage keep all-zero channels all zero. The whole-step pass that
    // clears the channels drops the mark, and while it is down reads them
    // no more.
    void MarkAnimatedVelocityWritten() { m_AnimatedVelocityWritten = true; }
    bool IsAnimatedVelocityWritten() const { return m_AnimatedVelocityWritten; }
    void ClearAnimatedVelocityWritten() { m_AnimatedVelocityWritten = false; }

    dynamic_array<ParticleCollisionEvent> collisionEvents;
    // The trigger module's particle indices of the last update: inside,
    // outside, enter, exit.
    dynamic_array<std::uint32_t> triggerLists[4];
    ParticleBitSet lightBits;
    ParticleBitSet triggerBits;
    ParticleTrailHistory trailHistory;

private:
    // Sized to the count and filled; reserves the current capacity first.
    void Create(FloatChannel channel, float fill);
    void CreateCopy(FloatChannel channel, FloatChannel source);
    // Sets the flag and makes its channels, once.
    void EnsureGroup(Flag flag, std::initializer_list<FloatChannel> channels, float fill);
    template<class Action>
    void ForEachPresent(Action action);

    MemLabelId m_Label;
    ParticleFloatChannel m_Float[kFloatChannelCount];
    ParticleWordChannel m_Word[kWordChannelCount];
    ParticleFloatChannel m_CustomData[2][4];
    std::uint32_t m_Flags;
    int m_EmitAccumulatorCount;
    std::atomic<int> m_ReferenceCount;
    void* m_SharedBlock = nullptr;
    void (*m_DestroySharedBlock)(void* block, MemLabelId label) = nullptr;
    bool m_AnimatedVelocityWritten = true;

};
