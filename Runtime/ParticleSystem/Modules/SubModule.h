#pragma once

// The systems a system's particles set off: each entry names a child system,
// the event that fires it (birth, collision, death, trigger, or the fifth
// kind nothing fires), what the new particles inherit from the parent
// particle and how likely the entry fires. Per update the entries that
// resolve to an active child are ordered by kind and child, and repeated
// (child, kind) pairs fire once.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/DynamicArray.h"

class ParticleSystem;
class ParticleStorage;
class TypeTreeReadVisitor;
class BinaryReadVisitor;
struct ParticleSystemUpdateContext;

enum SubEmitterType : std::int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterTrigger = 3,
    // Counted with the others; no event fires it.
    kSubEmitterManual = 4,
    kSubEmitterTypeCount = 5,
};

// What the new particles of an entry take over from the parent particle.
enum SubEmitterInherit : std::int32_t
{
    kSubEmitterInheritColor = 1,
    kSubEmitterInheritSize = 2,
    kSubEmitterInheritRotation = 4,
    kSubEmitterInheritLifetime = 8,
    kSubEmitterInheritDuration = 16,
};

struct SubEmitterData
{
    PPtr<ParticleSystem> emitter;
    std::int32_t type = kSubEmitterBirth;
    std::int32_t properties = 0;
    float emitProbability = 1.0f;

    static const char* GetTypeString() { return "SubEmitterData"; }

    void ClampType() { type = type < 0 ? 0 : (type > 4 ? 4 : type); }
    void ClampProbability() { emitProbability = emitProbability < 0.0f ? 0.0f : (emitProbability > 1.0f ? 1.0f : emitProbability); }

    // Every pass clamps the kind and the probability; stored elements of
    // version 1 knew no lifetime bit, those of version 2 no duration bit.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(emitter, "emitter");
        transfer.Transfer(type, "type");
        ClampType();
        transfer.Transfer(properties, "properties");
        transfer.Transfer(emitProbability, "emitProbability");
        ClampProbability();
        if (transfer.IsReading())
        {
            if (transfer.IsVersionAtMost(1))
                properties &= ~kSubEmitterInheritLifetime;
            if (transfer.IsVersionAtMost(2))
                properties &= ~kSubEmitterInheritDuration;
        }
    }
};
static_assert(sizeof(SubEmitterData) == 16, "four 32-bit fields");

typedef dynamic_array<SubEmitterData> SubEmitterDataArray;

// The readers of the stored list. Both refuse a stored count below 0 or
// beyond the bytes left (the list stays as it was and the read fails);
// otherwise the list takes the stored count, new slots starting from the
// default element. The type-tree reader opens "subEmitters" itself and
// leaves the list as it was when the field or its array is not stored.
void TransferSubEmitterList(TypeTreeReadVisitor& transfer, SubEmitterDataArray& list);
void TransferSubEmitterList(BinaryReadVisitor& transfer, SubEmitterDataArray& list);
template<class TransferFunction>
void TransferSubEmitterList(TransferFunction& transfer, SubEmitterDataArray& list)
{
    transfer.Transfer(list, "subEmitters");
}

// The module's sort of entry pointers: an introsort (median of three, or the
// ninther above 65 elements), heap sort once the budget runs out, insertion
// sort at 31 elements and below. Not stable.
typedef bool (*SortPointerLess)(const void* a, const void* b);
void SortPointerRange(const void** first, const void** last, std::ptrdiff_t budget, SortPointerLess less);
void MoveMedianPivotToBack(const void** first, const void** lastSlot, std::ptrdiff_t lastIndex, SortPointerLess less);

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label = kMemParticles) : subEmitters(label) { SubModule::Reset(); }

    static const char* GetTypeString() { return "SubModule"; }

    // Off, and no entries; the list keeps its storage.
    void Reset() override
    {
        enabled = false;
        subEmitters.resize_uninitialized(0);
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferEnabled(transfer);
        TransferSubEmitterList(transfer, subEmitters);
        if (transfer.IsReading() && transfer.IsVersionAtMost(1))
            ConvertOldFields(transfer);
        transfer.Align();
    }

    // The entries whose emitter resolves to a system with an active game
    // object, ordered by kind then child, a repeated (child, kind) pair
    // once. children, properties and probabilities (each may be null) get
    // one value per entry written; counts (may be null) the entries of each
    // kind. Answers the number written, at most GetSubEmittersCount().
    int GetSubEmitters(ParticleSystem** children, std::int32_t* properties, float* probabilities,
                       int counts[kSubEmitterTypeCount]) const;
    // The children alone, in the same order.
    void GetSubEmitters(dynamic_array<ParticleSystem*>& out) const;
    // The list's size; a list of one entry that names nothing counts 0.
    int GetSubEmittersCount() const;

    // The birth pass over particles [first, end) of the parent: every birth
    // entry whose child's local time (its start delay after the particle's
    // birth) lies within the child's duration and the particle's life emits
    // for the step. steps: each particle's time step, or null for dt.
    static void UpdateBirth(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end,
                            const float* steps, float dt);

    SubEmitterDataArray subEmitters;

private:
    // Version 1 kept up to two children per event in six fields.
    template<class TransferFunction>
    void ConvertOldFields(TransferFunction& transfer)
    {
        static const char* const kNames[6] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
                                              "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1"};
        subEmitters.resize_uninitialized(0);
        for (int i = 0; i < 6; ++i)
        {
            PPtr<ParticleSystem> old;
            transfer.Transfer(old, kNames[i]);
            if (old.GetInstanceID() == 0)
                continue;
            SubEmitterData entry;
            entry.emitter = old;
            entry.type = i / 2;
            subEmitters.push_back(entry);
        }
        if (subEmitters.empty())
            subEmitters.push_back(SubEmitterData());
    }
};
