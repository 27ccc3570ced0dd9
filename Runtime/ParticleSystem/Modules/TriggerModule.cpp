// The trigger module's update: which particles touch the volumes now and
// did at the previous test, and the kill or callback of each of the four
// states.

#include "Runtime/ParticleSystem/Modules/TriggerModule.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/SubEmitterTriggers.h"
#include "Runtime/ParticleSystem/TriggerKernels.h"

namespace
{
typedef ParticleStorage TriggerStorage;
// Positions in storage.triggerLists. Code that reads the lists has to use the same order.
enum TriggerListIndex
{
    kTriggerInside,
    kTriggerOutside,
    kTriggerEnter,
    kTriggerExit
};
// Values of the four action fields. Zero, which ignores the state, needs no constant because no
// branch acts on it.
constexpr std::int32_t kTriggerKill = 1;
constexpr std::int32_t kTriggerCallback = 2;
} // namespace

// Walks each referenced component's game object in component order and stops at the first collider
// of either kind. One reference thus adds at most one entry, which keeps both arrays within
// kMaxCollisionShapes. Two references to one object add its collider twice, which is harmless as
// hits are merged with OR.
int TriggerModule::GatherColliders(Vezoz::Component* colliders3D[kMaxCollisionShapes], int& count3D,
                                   Vezoz::Component* colliders2D[kMaxCollisionShapes], int& count2D) const
{
    // Cleared before the early return so that the caller never sees stale counts.
    count3D = count2D = 0;
    if (!HasTypeRegistry())
        return 0;
    // The types are looked up by name and either may be null; colliders of that kind are then
    // passed over.
    const RuntimeTypeRecord* type3D = GetTypeRegistry().FindTypeByName("Collider");
    const RuntimeTypeRecord* type2D = GetTypeRegistry().FindTypeByName("Collider2D");
    for (const PPtr<Vezoz::Component>& shape : collisionShapes)
    {
        // A reference that resolves to nothing, or to an object that is not a component, gives
        // null here and is skipped.
        Vezoz::Component* component = dynamic_cast<Vezoz::Component*>(FindObjectInRegistry(shape.GetInstanceID()));
        GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            continue;
        for (size_t k = 0; k < go->GetComponentCount(); ++k)
        {
            Vezoz::Component* candidate = go->GetComponentAtIndex(k);
            const RuntimeTypeRecord* type = candidate != nullptr ? candidate->GetTypeRecord() : nullptr;
            if (type == nullptr)
                continue;
            if (type3D != nullptr && type->IsDerivedFrom(type3D))
            {
                colliders3D[count3D++] = candidate;
                break;
            }
            if (type2D != nullptr && type->IsDerivedFrom(type2D))
            {
                colliders2D[count2D++] = candidate;
                break;
            }
        }
    }
    return count3D + count2D;
}

// Kills pass a null list: the particle is then not listed, but its trigger sub-emitters still
// fire.
void TriggerModule::RecordParticle(dynamic_array<std::uint32_t>* list, size_t index, ParticleSystemUpdateContext& context,
                                   ParticleStorage& storage)
{
    if (list != nullptr)
        UInt32ArrayAppend(*list, std::uint32_t(index));
    const int children = context.subEmitterCounts[kSubEmitterTrigger];
    if (children == 0)
        return;
    // Age is stored as a percentage and the lifetime as its inverse: at 50 percent with an inverse
    // of 0.25, the normalised age is 0.5 and the age 0.5 / 0.25 = 2 seconds. The clamp keeps a
    // particle past 100 percent from reporting more than its whole lifetime.
    const float normalisedAge = std::clamp(storage.Get(TriggerStorage::kAgePercent)[index] * 0.01f, 0.0f, 1.0f);
    const float ageSeconds = normalisedAge / storage.Get(TriggerStorage::kInvStartLifetime)[index];
    for (int k = 0; k < children; ++k)
    {
        // A fresh record for each sub-emitter means no count or remainder carries over from one to
        // the next. The seed mixes the particle's own with the system's random state, which is
        // only read here.
        ParticleSystemEmissionState record;
        record.invCount = 0.0f;
        record.remainder = 0.0f;
        record.random.Seed(storage.Get(TriggerStorage::kRandomSeed)[index] + context.state->emissionState.random.x);
        TriggerSubEmitter(record, context, storage, kSubEmitterTrigger, k, index, 0.0f, ageSeconds, normalisedAge, normalisedAge, 0.0f);
    }
}

// Each particle's present inside result is compared with its stored bit from the previous test.
// The order is: gather colliders, query, classify, callbacks, bit update, and kills by inside,
// enter or outside last.
void TriggerModule::Update(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end, float dt) const
{
    dynamic_array<std::uint32_t>* lists = storage.triggerLists;
    // Emptied ahead of the early return, so a step with nothing to test does not leave the
    // previous step's indices behind.
    lists[kTriggerInside].resize_uninitialized(0);
    lists[kTriggerOutside].resize_uninitialized(0);
    if (first >= end || (inside == 0 && outside == 0 && enter == 0 && exit == 0))
        return;
    // Only these actions need to know the previous state. Killing on enter does not, since it
    // kills whatever is found inside, whether or not it was there before.
    storage.SetUseTriggerBits(enter == kTriggerCallback || exit == kTriggerKill || exit == kTriggerCallback);
    const bool bits = storage.Has(TriggerStorage::kHasTriggerBits);
    float* age = storage.Get(TriggerStorage::kAgePercent);

    Vezoz::Component* colliders3D[kMaxCollisionShapes];
    Vezoz::Component* colliders2D[kMaxCollisionShapes];
    int count3D = 0, count2D = 0;
    if (GatherColliders(colliders3D, count3D, colliders2D, count2D) == 0)
    {
        // No volume: whoever was inside has left, without sub-emitters.
        if (bits)
        {
            for (size_t k = 0; k < end; ++k)
            {
                if (!storage.triggerBits.Test(k))
                    continue;
                if (exit == kTriggerCallback)
                    UInt32ArrayAppend(lists[kTriggerExit], std::uint32_t(k));
                else if (exit == kTriggerKill)
                    age[k] = 100.0f;
            }
            // With the bits cleared, the same departure is not reported again on the next step.
            std::fill(storage.triggerBits.words.begin(), storage.triggerBits.words.end(), 0u);
        }
        return;
    }

    // Four particles share a block, rounded up: 5 particles give (5 + 3) / 4 = 2 blocks, the
    // second with three spare lanes.
    const size_t blockCount = (end - first + 3) / 4;
    TriggerQueryBlockArray blocks;
    TriggerQueryBlockArrayConstruct(blocks, blockCount, kMemTempAlloc);
    const bool world = context.settings->moveWithTransform == 1;
    FillTriggerQueryBlocks(storage, first, end, dt, radiusScale, world ? nullptr : &context.state->localToWorld, blocks.data());
    if (count3D > 0)
        if (IRaycast* raycast = GetIRaycast())
        {
            dynamic_array<ParticleColliderTestBlock> query(kMemTempAlloc);
            query.resize_uninitialized(blockCount);
            static_assert(sizeof(ParticleColliderTestBlock) == sizeof(TriggerQueryBlock), "one layout");
            std::memcpy(query.data(), blocks.data(), blockCount * sizeof(TriggerQueryBlock));
            raycast->ParticleColliderOverlap(query.data(), int(blockCount), colliders3D, count3D);
            // Hits are merged with OR, so touching one collider of either physics system is enough
            // to count as inside. Only the low bit of a result is kept.
            for (size_t b = 0; b < blockCount; ++b)
                for (int lane = 0; lane < 4; ++lane)
                    blocks[b].results[lane] |= std::uint32_t(query[b].results[lane]) & 1u;
        }
    if (count2D > 0)
        if (IPhysics2D* physics = GetIPhysics2D())
        {
            dynamic_array<ParticleSegmentBlock> query(kMemTempAlloc);
            query.resize_uninitialized(blockCount);
            static_assert(sizeof(ParticleSegmentBlock) == sizeof(TriggerQueryBlock), "one layout");
            std::memcpy(query.data(), blocks.data(), blockCount * sizeof(TriggerQueryBlock));
            // The 2D colliders are single-inheritance components: the
            // pointers are theirs.
            ::Collider2D* colliders[kMaxCollisionShapes];
            for (int k = 0; k < count2D; ++k)
                colliders[k] = reinterpret_cast<::Collider2D*>(colliders2D[k]);
            physics->SegmentHitsColliders(query.data(), int(blockCount), colliders, count2D);
            for (size_t b = 0; b < blockCount; ++b)
                for (int lane = 0; lane < 4; ++lane)
                    blocks[b].results[lane] |= std::uint32_t(query[b].hits[lane]) & 1u;
        }

    UInt32Array words(kMemTempAlloc);
    // Each word packs a particle index above an inside bit: particle 5 gives 11 when inside and 10
    // when outside. The blocks can go once the words are built.
    ClassifyTriggerResults(blocks.data(), first, end, words);
    TriggerQueryBlockArrayDestroy(blocks);
    // Runs the action on the particles whose inside bit matches insideWanted, unpacking the index
    // from the word.
    auto each = [&words](auto&& action, bool insideWanted) {
        for (const std::uint32_t word : words)
            if (((word & 1u) != 0) == insideWanted)
                action(size_t(word >> 1));
    };
    // Callbacks for inside and outside run before any kill below sets an age to 100, so their
    // sub-emitters get the particle's real age.
    if (inside == kTriggerCallback)
        each([&](size_t i) { RecordParticle(&lists[kTriggerInside], i, context, storage); }, true);
    if (outside == kTriggerCallback)
        each([&](size_t i) { RecordParticle(&lists[kTriggerOutside], i, context, storage); }, false);
    if (bits)
    {
        // Entering means inside now with the stored bit clear; leaving, further down, means
        // outside now with the bit set.
        if (enter == kTriggerCallback)
            each([&](size_t i) {
                if (!storage.triggerBits.Test(i))
                    RecordParticle(&lists[kTriggerEnter], i, context, storage);
            }, true);
        if (exit == kTriggerCallback)
            each([&](size_t i) {
                if (storage.triggerBits.Test(i))
                    RecordParticle(&lists[kTriggerExit], i, context, storage);
            }, false);
        if (exit == kTriggerKill)
            each([&](size_t i) {
                if (storage.triggerBits.Test(i))
                {
                    // The age is set first, so the sub-emitters see a particle at the end of its
                    // lifetime.
                    age[i] = 100.0f;
                    RecordParticle(nullptr, i, context, storage);
                }
            }, false);
        // This must follow the enter and exit tests: stored any earlier, the new state would equal
        // the old one and no change would be found.
        for (const std::uint32_t word : words)
            storage.triggerBits.Set(word >> 1, (word & 1u) != 0);
    }
    // One pass serves both actions, so a particle is killed and recorded once here even when both
    // are set to kill. Raising the age to 100 rather than removing the particle keeps the indices
    // in the words and lists valid.
    if (inside == kTriggerKill || enter == kTriggerKill)
        each([&](size_t i) {
            age[i] = 100.0f;
            RecordParticle(nullptr, i, context, storage);
        }, true);
    if (outside == kTriggerKill)
        each([&](size_t i) {
            age[i] = 100.0f;
            RecordParticle(nullptr, i, context, storage);
        }, false);
    UInt32ArrayDestroy(words);
}
