#pragma once

// Forces from outside the system: the wind zones of the wind manager and the
// force fields chosen by layer mask, by list or by both. Once per update, on
// the main thread, the sources are gathered into the update's entries (each
// force field once, in list order); every simulation step applies them to
// the velocities; the entries are released with the update.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/BitField.h"

class ParticleStorage;
class TypeTreeReadVisitor;
class BinaryReadVisitor;
struct ParticleSystemUpdateContext;
struct ParticleSystemState;
class ParticleSystemReadOnlyState;

typedef dynamic_array<PPtr<ParticleSystemForceField>> InfluenceList;

enum : std::uint16_t { kExternalForceWind = 0xFFFF };

// One gathered source.
struct ExternalForceEntry
{
    Matrix4x4f transform;
    // A force field's shape (0..3), or kExternalForceWind.
    std::uint16_t kind;
    // Wind only: 0 directional, 1 spherical; anything else does nothing.
    std::uint16_t windMode;
    float windStrength;
    float windRadius;
    // Force field only: one reference held.
    ParticleSystemForceFieldParameters* parameters;
};

// What one update gathered; held by the update's context, whose end
// releases it on whatever thread that happens.
struct ExternalForcesUpdateData
{
    ExternalForcesUpdateData() = default;
    ~ExternalForcesUpdateData();
    ExternalForcesUpdateData(ExternalForcesUpdateData&& other) noexcept : windTime(other.windTime)
    {
        forceEntries.swap(other.forceEntries);
    }
    ExternalForcesUpdateData& operator=(const ExternalForcesUpdateData&) = delete;

    dynamic_array<ExternalForceEntry> forceEntries{kMemTempJobAlloc};
    float windTime = 0.0f;
};

// The influence list's growth: zero-fills from the old length; a buffer
// grown here holds exactly the new length when exact is set.
void InfluenceListResize(InfluenceList& list, size_t length, bool exact);
// The readers of the stored list. A stored count below 0 or beyond the
// bytes left is refused and the list stays as it was; the type-tree reader
// expects "influenceList" opened and leaves the list when no "Array" is
// stored.
void InfluenceListTransferTypeTreeRead(TypeTreeReadVisitor& transfer, InfluenceList& list);
void InfluenceListTransferBinaryRead(BinaryReadVisitor& transfer, InfluenceList& list);
// The module's "influenceList" field: the readers above for the two reads
// (the type-tree one opening and closing the field, the binary one aligning
// after it), the generic array transfer for every other pass.
void TransferInfluenceListField(TypeTreeReadVisitor& transfer, InfluenceList& list);
void TransferInfluenceListField(BinaryReadVisitor& transfer, InfluenceList& list);
template<class TransferFunction>
void TransferInfluenceListField(TransferFunction& transfer, InfluenceList& list)
{
    transfer.Transfer(list, "influenceList");
}
// Appends room for one entry (capacity doubling, from 1).
ExternalForceEntry& ForceRecordListGrow(dynamic_array<ExternalForceEntry>& list);

// A set of force-field pointers for one gathering pass: open addressing
// over slots of a 32-bit hash word and the pointer, triangular probing, at
// most two thirds full. A new set owns no slots.
class ForceFieldSet
{
public:
    struct Slot
    {
        std::uint32_t hash;
        const void* pointer;
    };
    enum : std::uint32_t { kEmpty = 0xFFFFFFFFu, kDeleted = 0xFFFFFFFEu };

    explicit ForceFieldSet(MemLabelId label = kMemTempAlloc);
    ~ForceFieldSet();
    ForceFieldSet(const ForceFieldSet&) = delete;
    ForceFieldSet& operator=(const ForceFieldSet&) = delete;

    // The slot holding the pointer and whether this call placed it.
    Slot* Insert(const void* pointer, bool& inserted);
    bool Contains(const void* pointer) const;

    std::uint32_t GetSlotCount() const { return (m_Mask >> 4) + 1; }
    std::uint32_t GetLiveCount() const { return m_LiveCount; }
    std::uint32_t GetInsertBudget() const { return m_Budget; }
    bool OwnsSlots() const;
    Slot* begin() const { return m_Slots; }
    Slot* end() const { return m_Slots + GetSlotCount(); }

    static std::uint32_t HashPointer(const void* pointer);

private:
    void Rehash(std::uint32_t newMask);
    static Slot* AllocateSlots(MemLabelId label, std::uint32_t count);
    static void MoveEntries(std::uint32_t newMask, Slot* newSlots, std::uint32_t oldMask, const Slot* oldSlots);

    Slot* m_Slots;
    std::uint32_t m_Mask;
    std::uint32_t m_LiveCount;
    std::uint32_t m_Budget;
    MemLabelId m_Label;
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label = kMemParticles) : influenceList(label) { ExternalForcesModule::Reset(); }

    static const char* GetTypeString() { return "ExternalForcesModule"; }

    // Off, multiplier 1, by layer mask over every layer, an empty list that
    // keeps its storage.
    void Reset() override
    {
        enabled = false;
        multiplier = 1.0f;
        influenceFilter = 0;
        influenceMask.m_Bits = 0xFFFFFFFFu;
        influenceList.resize_uninitialized(0);
    }

    void ClampFilter() { influenceFilter = influenceFilter < 0 ? 0 : (influenceFilter > 2 ? 2 : influenceFilter); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
        transfer.Transfer(influenceFilter, "influenceFilter");
        ClampFilter();
        transfer.Transfer(influenceMask, "influenceMask");
        TransferInfluenceList(transfer);
    }

    // Main thread, once per update while enabled: fills the update's entries
    // and its wind time.
    void PrepareForces(ExternalForcesUpdateData& data) const;
    // One simulation step over particles [first, end); steps holds each
    // particle's time step.
    void ApplyForces(const ExternalForcesUpdateData& data, const ParticleSystemReadOnlyState& settings,
                     const ParticleSystemState& state, ParticleStorage& storage, size_t first, size_t end,
                     const float* steps) const;
    // Drops the entries' references and empties the list.
    static void ReleaseForces(ExternalForcesUpdateData& data);

    // Appends one force field's entry, refreshing its vector-field cache.
    static void AddForceField(ExternalForcesUpdateData& data, ParticleSystemForceField& field);

    float multiplier;
    // 0 by layer mask, 1 by list, 2 by both.
    std::int32_t influenceFilter;
    BitField influenceMask;
    InfluenceList influenceList;

private:
    template<class TransferFunction>
    void TransferInfluenceList(TransferFunction& transfer)
    {
        TransferInfluenceListField(transfer, influenceList);
    }
};
