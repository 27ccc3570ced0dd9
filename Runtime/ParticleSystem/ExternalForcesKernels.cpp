// The external forces module's list handling (the stored influence list, the
// force-field set of a gathering pass, the entry list's growth) and its wind
// kernels.

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ParticleSystem/ExternalForcesKernels.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// One stored reference: file id and path id.
constexpr std::uint64_t kInfluenceStreamBytes = 4 + 8;

// The one read-only slot every set without slots of its own points at.
const ForceFieldSet::Slot s_EmptyForceFieldSlot = {ForceFieldSet::kEmpty, nullptr};

ForceFieldSet::Slot* EmptyForceFieldSlots()
{
    // Never written: a set with this array has a budget of 0, so its
    // first insert replaces it.
    return const_cast<ForceFieldSet::Slot*>(&s_EmptyForceFieldSlot);
}
} // namespace

// --- the stored list ------------------------------------------------------------------

void InfluenceListResize(InfluenceList& list, size_t length, bool exact)
{
    // The resize leaves new elements as raw memory, so those past the old size are set to empty
    // references here; when the list shrinks the loop does nothing.
    const size_t before = list.size();
    list.resize_uninitialized(length, exact);
    for (size_t i = before; i < length; ++i)
        list[i] = PPtr<ParticleSystemForceField>();
}

void InfluenceListTransferTypeTreeRead(TypeTreeReadVisitor& transfer, InfluenceList& list)
{
    std::int32_t count = std::int32_t(list.size());
    if (transfer.BeginArrayTransfer("Array", "Array", count) == 0)
        return;
    const TypeTreeIterator sizeNode = transfer.GetCurrentStoredNode().FirstChild();
    const TypeTreeIterator element = sizeNode.IsNull() ? sizeNode : sizeNode.NextSibling();
    // An element without a positive fixed size counts as one byte, the least it can take, so the
    // count is still bounded by the data.
    const std::int32_t elementBytes = element.IsNull() ? 0 : element.GetNode().m_ByteSize;
    // The count is checked against the bytes left before the list grows.
    if (transfer.AcceptElementCount(count, elementBytes > 0 ? std::uint64_t(elementBytes) : 1u))
    {
        InfluenceListResize(list, size_t(count), true);
        for (std::int32_t i = 0; i < count; ++i)
        {
            // An element that is not found is skipped and keeps what the resize left in its place.
            if (transfer.BeginTransfer("data", "PPtr<ParticleSystemForceField>", nullptr, kAcceptAnyType) == kNotFound)
                continue;
            list[size_t(i)].Transfer(transfer);
            transfer.EndTransfer();
        }
    }
    // Also reached when the count is refused, so that the array begun above is closed; the list
    // then keeps its old content.
    transfer.EndArrayTransfer();
}

void InfluenceListTransferBinaryRead(BinaryReadVisitor& transfer, InfluenceList& list)
{
    std::int32_t count = 0;
    transfer.GetCachedReader().Read(count);
    if (!transfer.AcceptElementCount(count, kInfluenceStreamBytes))
        return;
    // By now the count has been checked at 12 bytes a reference, so a corrupt count cannot cause a
    // huge allocation: 100 references need 1200 bytes.
    InfluenceListResize(list, size_t(count), true);
    for (PPtr<ParticleSystemForceField>& reference : list)
    {
        if (transfer.HasError())
            break;
        reference.Transfer(transfer);
    }
}

// Stored type trees are matched by name, so data without this field leaves the list as it was.
void TransferInfluenceListField(TypeTreeReadVisitor& transfer, InfluenceList& list)
{
    if (transfer.BeginTransfer("influenceList", "vector", nullptr, kAcceptAnyType) == kNotFound)
        return;
    InfluenceListTransferTypeTreeRead(transfer, list);
    transfer.EndTransfer();
}

void TransferInfluenceListField(BinaryReadVisitor& transfer, InfluenceList& list)
{
    InfluenceListTransferBinaryRead(transfer, list);
    // The binary form has no names to find the next field by, so the reader has to be aligned here
    // even when the list was refused.
    transfer.Align();
}

// Capacity doubles from 1, to 2, 4, 8 and so on, which keeps the copying low over many appends.
// The new entry is uninitialised, so the caller must fill it, and the reference holds only until
// the list next grows.
ExternalForceEntry& ForceRecordListGrow(dynamic_array<ExternalForceEntry>& list)
{
    if (list.size() == list.capacity())
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    list.resize_uninitialized(list.size() + 1);
    return list.back();
}

// --- the force-field set ----------------------------------------------------------------

ForceFieldSet::ForceFieldSet(MemLabelId label)
    : m_Slots(EmptyForceFieldSlots()), m_Mask(0), m_LiveCount(0), m_Budget(0), m_Label(label)
{
}

// The shared empty slot is static and must not be freed.
ForceFieldSet::~ForceFieldSet()
{
    if (OwnsSlots())
        FreeWithLabel(m_Slots, m_Label);
}

bool ForceFieldSet::OwnsSlots() const
{
    return m_Slots != EmptyForceFieldSlots();
}

// Only the low 32 bits of the address go in, so different pointers can share a hash; lookups
// therefore compare the pointer as well.
std::uint32_t ForceFieldSet::HashPointer(const void* pointer)
{
    const std::uint32_t low = std::uint32_t(reinterpret_cast<std::uintptr_t>(pointer));
    // The two low bits cleared: no stored hash equals a marker.
    return (low * 1419247029u) & ~3u;
}

// Only the hashes are set. A slot's pointer is read only after its hash has matched, so it can
// stay uninitialised in an empty slot.
ForceFieldSet::Slot* ForceFieldSet::AllocateSlots(MemLabelId label, std::uint32_t count)
{
    Slot* slots = static_cast<Slot*>(AllocateWithLabel(sizeof(Slot) * count, label, 8));
    for (std::uint32_t i = 0; i < count; ++i)
        slots[i].hash = kEmpty;
    return slots;
}

// The masks are slot index times 16, so the shift by 4 gives the index: 1008 stands for 64 slots.
// The new table must start out empty and have room. No pointer is compared because the old table
// holds each one once.
void ForceFieldSet::MoveEntries(std::uint32_t newMask, Slot* newSlots, std::uint32_t oldMask, const Slot* oldSlots)
{
    const std::uint32_t oldCount = (oldMask >> 4) + 1;
    const std::uint32_t newCount = (newMask >> 4) + 1;
    for (std::uint32_t i = 0; i < oldCount; ++i)
    {
        const Slot& slot = oldSlots[i];
        if (slot.hash >= kDeleted)
            continue;
        std::uint32_t at = (slot.hash & newMask) >> 4;
        // The growing step visits offsets 1, 3, 6, 10 and so on, which reaches every slot only
        // when the slot count is a power of two.
        for (std::uint32_t step = 1; newSlots[at].hash != kEmpty; ++step)
            at = (at + step) & (newCount - 1);
        newSlots[at] = slot;
    }
}

void ForceFieldSet::Rehash(std::uint32_t newMask)
{
    const std::uint32_t count = newMask / 16 + 1;
    Slot* slots = AllocateSlots(m_Label, count);
    if (OwnsSlots())
    {
        MoveEntries(newMask, slots, m_Mask, m_Slots);
        FreeWithLabel(m_Slots, m_Label);
    }
    m_Mask = newMask;
    m_Slots = slots;
    // At most two thirds of the slots may fill up: 64 slots allow 42 entries, and growing to 128
    // with those 42 live leaves 85 - 42 = 43 more.
    m_Budget = 2 * count / 3 - m_LiveCount;
}

// Finds the pointer or adds it, and tells which through inserted. The returned slot is valid until
// the next rehash, which frees the old array.
ForceFieldSet::Slot* ForceFieldSet::Insert(const void* pointer, bool& inserted)
{
    // The first insert makes 64 slots, later growth doubles them: 2 * 1008 + 16 = 2032, or 128
    // slots. Growing before the probe ensures that the loop below, which has no limit of its own,
    // meets an empty slot.
    if (m_Budget == 0)
        Rehash(OwnsSlots() ? 2 * m_Mask + 16 : 1008);
    const std::uint32_t hash = HashPointer(pointer);
    const std::uint32_t count = GetSlotCount();
    std::uint32_t at = (hash & m_Mask) >> 4;
    for (std::uint32_t step = 1;; ++step)
    {
        Slot& slot = m_Slots[at];
        if (slot.hash == hash && slot.pointer == pointer)
        {
            inserted = false;
            return &slot;
        }
        if (slot.hash == kEmpty)
        {
            slot.hash = hash;
            slot.pointer = pointer;
            --m_Budget;
            ++m_LiveCount;
            inserted = true;
            return &slot;
        }
        at = (at + step) & (count - 1);
    }
}

// Follows the same probe sequence as Insert, so an empty slot proves the pointer absent. A set
// that never had an insert has mask 0 and looks at the shared empty slot, which gives false
// without allocating.
bool ForceFieldSet::Contains(const void* pointer) const
{
    const std::uint32_t hash = HashPointer(pointer);
    const std::uint32_t count = GetSlotCount();
    std::uint32_t at = (hash & m_Mask) >> 4;
    for (std::uint32_t step = 1; step <= count; ++step)
    {
        const Slot& slot = m_Slots[at];
        if (slot.hash == hash && slot.pointer == pointer)
            return true;
        if (slot.hash == kEmpty)
            return false;
        at = (at + step) & (count - 1);
    }
    return false;
}

// --- wind ----------------------------------------------------------------------------------

void ApplyDirectionalWind(ParticleStorage& storage, size_t first, size_t end, const Vector3f& direction, float strength,
                          const float* steps)
{
    ApplyDirectionalWinds(storage, first, end, &direction, &strength, 1, steps);
}

// Adds direction * strength * step to each velocity in [first, end). The steps are indexed by
// particle, not from first, and must not overlap the velocity arrays, as the restrict qualifiers
// promise.
void ApplyDirectionalWinds(ParticleStorage& storage, size_t first, size_t end, const Vector3f* directions, const float* strengths,
                           int count, const float* steps)
{
    float* __restrict vx = storage.Get(ParticleStorage::kVelocityX);
    float* __restrict vy = storage.Get(ParticleStorage::kVelocityY);
    float* __restrict vz = storage.Get(ParticleStorage::kVelocityZ);
    const float* __restrict dt = steps;
    // Kept in locals: the stores cannot then be taken to change them.
    constexpr int kMaxWinds = 8;
    for (int w0 = 0; w0 < count; w0 += kMaxWinds)
    {
        // Ten winds run as a batch of eight and one of two; each batch loads and stores a
        // particle's velocity once, however many winds it holds.
        const int n = count - w0 < kMaxWinds ? count - w0 : kMaxWinds;
        float dx[kMaxWinds], dy[kMaxWinds], dz[kMaxWinds], s[kMaxWinds];
        for (int w = 0; w < n; ++w)
        {
            dx[w] = directions[w0 + w].x;
            dy[w] = directions[w0 + w].y;
            dz[w] = directions[w0 + w].z;
            s[w] = strengths[w0 + w];
        }
        // Four particles at a time, then the rest one by one.
        typedef float WindFloat4 __attribute__((vector_size(16)));
        size_t k = first;
        for (; k + 4 <= end; k += 4)
        {
            WindFloat4 x, y, z, t;
            // Copying through memcpy needs no 16-byte alignment, so first may be any index.
            std::memcpy(&x, vx + k, sizeof(x));
            std::memcpy(&y, vy + k, sizeof(y));
            std::memcpy(&z, vz + k, sizeof(z));
            std::memcpy(&t, dt + k, sizeof(t));
            for (int w = 0; w < n; ++w)
            {
                const WindFloat4 step = t * s[w];
                x += dx[w] * step;
                y += dy[w] * step;
                z += dz[w] * step;
            }
            std::memcpy(vx + k, &x, sizeof(x));
            std::memcpy(vy + k, &y, sizeof(y));
            std::memcpy(vz + k, &z, sizeof(z));
        }
        for (; k < end; ++k)
        {
            float x = vx[k], y = vy[k], z = vz[k];
            for (int w = 0; w < n; ++w)
            {
                const float step = dt[k] * s[w];
                x += dx[w] * step;
                y += dy[w] * step;
                z += dz[w] * step;
            }
            vx[k] = x;
            vy[k] = y;
            vz[k] = z;
        }
    }
}

// Pushes particles along the line from the centre, outwards for a positive strength, fading with
// the square of the distance. With radius 10, strength 4 and a step of 0.5, a particle 5 away
// gains 0.5 * 4 * 0.75 = 1.5 in speed along that line.
void ApplySphericalWind(ParticleStorage& storage, size_t first, size_t end, const Vector3f& centre, float radius,
                        float strength, const float* steps)
{
    const float* px = storage.Get(ParticleStorage::kPositionX);
    const float* py = storage.Get(ParticleStorage::kPositionY);
    const float* pz = storage.Get(ParticleStorage::kPositionZ);
    float* vx = storage.Get(ParticleStorage::kVelocityX);
    float* vy = storage.Get(ParticleStorage::kVelocityY);
    float* vz = storage.Get(ParticleStorage::kVelocityZ);
    const float inverseRadius = 1.0f / radius;
    for (size_t k = first; k < end; ++k)
    {
        const float dx = px[k] - centre.x, dy = py[k] - centre.y, dz = pz[k] - centre.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        const float d = std::sqrt(d2);
        float r = d * inverseRadius;
        // From the radius outwards r is held at 1, which makes the falloff 0 instead of negative.
        // A radius of 0 makes the inverse infinite and ends here too for particles away from the
        // centre.
        r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
        const float falloff = 1.0f - r * r;
        // The direction of a particle at the centre counts as zero.
        const float scale = d2 <= 1e-30f ? 0.0f : steps[k] * strength * falloff / d;
        vx[k] += dx * scale;
        vy[k] += dy * scale;
        vz[k] += dz * scale;
    }
}
