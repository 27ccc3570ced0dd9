/*
 * Allocates arrays of animated values with their masks and weights, and blends them slot by slot.
 * A blend starts with a cleared output mask, runs an accumulate call per input, which gathers
 * weighted sums and weights, and ends with a complete call that fills missing weight from defaults
 * and normalises quaternions. Layers are then stacked over a base, as overrides or as additive
 * differences made by the subtract functions. The per-slot helpers at the top hold the arithmetic,
 * and the whole-array, float-only and single-transform entry points all go through them, so their
 * results agree.
 */
#include "Runtime/Animation/kernels/ValueArrayBlend.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/AnimationMath.h"

namespace
{
using namespace animmath;

// Works for powers of two, since the mask clears the low bits: 100 at alignment 16 becomes 115,
// then 112.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Bytes of one block holding the header and its arrays. It has to add up the same arrays, in the
// same order, as PlaceValueArray lays out, or the placement there would run out of room.
uint64_t ArraysSize(const ValueArrayCounts& c)
{
    // The header is rounded up to 16, and the arrays follow from widest to narrowest alignment, so
    // no padding falls between them. Two positions, one quaternion, three floats and one bool add
    // 48 + 12 + 1 = 61 bytes.
    uint64_t size = AlignUp(sizeof(ValueArray), 16);
    // A float3 carries a fourth component, so it takes 16 bytes like a float4. The cast comes
    // first so that the sums and products are made in 64 bits.
    size += 16ull * ((uint64_t)c.positions + c.quaternions + c.scales);
    size += 4ull * ((uint64_t)c.floats + c.ints);
    return size + c.bools;
}

// Gives raw storage that the caller still has to initialise. A zero count takes nothing from the
// block and yields null.
template<class T>
T* Place(rivorid::memory::InPlaceAllocator& place, uint32_t count, uint64_t alignment)
{
    return count == 0 ? nullptr : static_cast<T*>(place.Allocate(sizeof(T) * (uint64_t)count, alignment));
}

// Builds header and arrays in a single allocation and sets each slot to its neutral value. Null
// comes back when the allocator has no memory.
ValueArray* PlaceValueArray(const ValueArrayCounts& c, RuntimeBaseAllocator& allocator)
{
    const uint64_t size = ArraysSize(c);
    void* block = allocator.Allocate(size, 64);
    if (block == nullptr)
        return nullptr;
    rivorid::memory::InPlaceAllocator place(block, size);
    // The header goes in first so that its address is the block's own; DestroyValueArray passes
    // that pointer to Deallocate to release everything.
    ValueArray* values = new (place.Allocate(sizeof(ValueArray), 16)) ValueArray();
    float3* positions = Place<float3>(place, c.positions, 16);
    float4* quaternions = Place<float4>(place, c.quaternions, 16);
    float3* scales = Place<float3>(place, c.scales, 16);
    float* floats = Place<float>(place, c.floats, 4);
    int32_t* ints = Place<int32_t>(place, c.ints, 4);
    bool* bools = Place<bool>(place, c.bools, 1);
    for (uint32_t i = 0; i < c.positions; ++i)
        new (positions + i) float3(0, 0, 0, 0);
    // The identity rotation, not zero: a zero quaternion is no rotation and could not be
    // normalised.
    for (uint32_t i = 0; i < c.quaternions; ++i)
        new (quaternions + i) float4(0, 0, 0, 1);
    // Scale is neutral at one; zero would collapse a transform that no clip writes.
    for (uint32_t i = 0; i < c.scales; ++i)
        new (scales + i) float3(1, 1, 1, 0);
    // The pointer is null when the count is zero, and memset must not be given null even for zero
    // bytes.
    if (c.floats != 0)
        std::memset(floats, 0, 4ull * c.floats);
    if (c.ints != 0)
        std::memset(ints, 0, 4ull * c.ints);
    if (c.bools != 0)
        std::memset(bools, 0, c.bools);
    values->m_PositionValues.Assign(positions, c.positions);
    values->m_QuaternionValues.Assign(quaternions, c.quaternions);
    values->m_ScaleValues.Assign(scales, c.scales);
    values->m_FloatValues.Assign(floats, c.floats);
    values->m_IntValues.Assign(ints, c.ints);
    values->m_BoolValues.Assign(bools, c.bools);
    return values;
}

// The five per-slot arrays of a mask or weight record in one allocation,
// laid out positions, quaternions, scales, floats, ints.
template<class Record, class T>
Record* CreatePerSlotRecord(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    // Bools are counted too but get no slots here: masks and weights cover five kinds of value,
    // and parameters held as bools are not blended.
    const ValueArrayCounts c = CountValueArraySlots(constant);
    void* memory = allocator.Allocate(sizeof(Record), 8);
    if (memory == nullptr)
        return nullptr;
    Record* record = new (memory) Record();
    const uint64_t total = (uint64_t)c.positions + c.quaternions + c.scales + c.floats + c.ints;
    // A record without slots is valid: its arrays stay empty and the destroy function finds no
    // second block to release.
    if (total == 0)
        return record;
    T* slots = static_cast<T*>(allocator.Allocate(sizeof(T) * total, alignof(T)));
    if (slots == nullptr)
    {
        // The record is already allocated at this point, so it is given back before reporting
        // failure; the caller gets both blocks or neither.
        allocator.Deallocate(record);
        return nullptr;
    }
    // The slots start as false in a mask and as 0 in a weight record.
    std::fill(slots, slots + total, T());
    // The cursor walks the shared block, so the first array with a non-zero count begins exactly
    // at its start. DestroyPerSlotRecord relies on that to find the address to free.
    T* p = slots;
    record->m_PositionValues.Assign(p, c.positions);
    p += c.positions;
    record->m_QuaternionValues.Assign(p, c.quaternions);
    p += c.quaternions;
    record->m_ScaleValues.Assign(p, c.scales);
    p += c.scales;
    record->m_FloatValues.Assign(p, c.floats);
    p += c.floats;
    record->m_IntValues.Assign(p, c.ints);
    return record;
}

// The one slot array is the first non-empty one in memory order.
template<class Record>
void DestroyPerSlotRecord(Record* record, RuntimeBaseAllocator& allocator)
{
    if (record == nullptr)
        return;
    // The tests follow the layout order used at creation. With no positions and four quaternions,
    // the quaternion array starts at offset 0 and its pointer is the allocation itself; a later
    // array's pointer would lie inside the block and could not be freed.
    void* slots = nullptr;
    if (!record->m_PositionValues.empty())
        slots = record->m_PositionValues.data();
    else if (!record->m_QuaternionValues.empty())
        slots = record->m_QuaternionValues.data();
    else if (!record->m_ScaleValues.empty())
        slots = record->m_ScaleValues.data();
    else if (!record->m_FloatValues.empty())
        slots = record->m_FloatValues.data();
    else if (!record->m_IntValues.empty())
        slots = record->m_IntValues.data();
    if (slots != nullptr)
        allocator.Deallocate(slots);
    // The record goes last, because the slot pointer is read from it.
    allocator.Deallocate(record);
}

// Applies one function to the five arrays, so that a mask operation is written once and cannot
// leave out a kind of value.
template<class F>
void ForEachMask(ValueArrayMask& mask, F f)
{
    f(mask.m_PositionValues);
    f(mask.m_QuaternionValues);
    f(mask.m_ScaleValues);
    f(mask.m_FloatValues);
    f(mask.m_IntValues);
}

// Pairs arrays of the same kind. The callers below loop to the destination's size, so the source
// needs at least as many slots.
template<class F>
void ForEachMaskPair(const ValueArrayMask& from, ValueArrayMask& to, F f)
{
    f(from.m_PositionValues, to.m_PositionValues);
    f(from.m_QuaternionValues, to.m_QuaternionValues);
    f(from.m_ScaleValues, to.m_ScaleValues);
    f(from.m_FloatValues, to.m_FloatValues);
    f(from.m_IntValues, to.m_IntValues);
}

// Bounds the plain copies, where source and destination may differ in length.
uint32_t Shorter(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Moves from a towards b: 2 towards 6 at 0.25 gives 2 + 4 * 0.25 = 3.
float3 Lerp3(const float3& a, const float3& b, float w) { return Add(a, Scale(Sub(b, a), w)); }
float4 Add4(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
float4 Scale4(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
// Only a negative dot flips: a zero accumulation takes the first input as is.
float4 AlignTo(const float4& q, const float4& ref) { return Dot(q, ref) < 0.0f ? Scale4(q, -1.0f) : q; }
// The vector part scaled by w, then normalised.
float4 WeightQuat(const float4& q, float w) { return Normalize(float4(w * q.x, w * q.y, w * q.z, q.w)); }

// One slot of each rule, shared by the whole-array, float-only and
// single-transform kernels. Vector slots are positions and scales.
void AccumulateVector(const float3& in, float3& out, bool& outMask, float& weight, float w)
{
    // The first input to reach a slot discards whatever value and weight it held. Clearing the
    // output mask is therefore enough to start a new blend; the values and weights need no reset.
    if (!outMask)
    {
        out = float3(0, 0, 0, 0);
        weight = 0;
        outMask = true;
    }
    // The sum is not divided by the weight. Inputs 4 at 0.25 and 2 at 0.5 leave 2 with weight
    // 0.75, and CompleteVector settles the missing 0.25.
    weight += w;
    out = Add(out, Scale(in, w));
}

void AccumulateQuaternion(const float4& in, float4& out, bool& outMask, float& weight, float w)
{
    // Starts from all zeros rather than the identity, which would otherwise count as an extra
    // input to the sum.
    if (!outMask)
    {
        out = float4(0, 0, 0, 0);
        weight = 0;
        outMask = true;
    }
    weight += w;
    // q and -q are the same rotation, so an input on the opposite side is negated before adding;
    // otherwise the two would cancel out. The sum is not of unit length until CompleteQuaternion
    // has run.
    out = Add4(out, Scale4(AlignTo(in, out), w));
}

void AccumulateFloat(float in, float& out, bool& outMask, float& weight, float w)
{
    if (!outMask)
    {
        out = 0;
        weight = 0;
        outMask = true;
    }
    weight += w;
    out += w * in;
}

// Integers cannot be mixed, so the input with the largest weight wins. Here the weight slot holds
// that largest weight, not a sum.
void AccumulateInt(int32_t in, int32_t& out, bool& outMask, float& weight, float w)
{
    if (!outMask)
    {
        out = 0;
        // Starting below zero lets an input of weight 0 still claim the slot instead of leaving
        // the cleared 0.
        weight = -1;
        outMask = true;
    }
    // The strict comparison keeps the earlier input on a tie: 7 at 0.5 followed by 9 at 0.5 stays
    // 7, while 9 at 0.6 would replace it.
    if (w > weight)
    {
        out = in;
        weight = w;
    }
}

// Gives the default whatever weight the inputs left over: a sum of 2 at weight 0.75 with default 4
// becomes 2 + 4 * 0.25 = 3. Without a default the partial sum stays as it is, and a weight above 1
// is not scaled back.
void CompleteVector(const float3* def, float3& out, float weight)
{
    if (def != nullptr && weight < 1.0f)
        out = Add(out, Scale(*def, 1.0f - weight));
}

void CompleteQuaternion(const float4* def, float4& out, float weight)
{
    // The default is turned to the side of the accumulated sum for the same reason as each input
    // was.
    if (def != nullptr && weight < 1.0f)
        out = Add4(out, Scale4(AlignTo(*def, out), 1.0f - weight));
    // Runs with or without a default, since the weighted sum is generally not of unit length.
    out = Normalize(out);
}

void CompleteFloat(const float* def, float& out, float weight)
{
    if (def != nullptr && weight < 1.0f)
        out += (1.0f - weight) * *def;
}

// Applies one layer to a slot. The first layer to touch it starts from base and later ones from
// the result so far: base 10, then 20 at 0.5 gives 15, then 25 at 0.2 gives 17.
void LayerVector(const float3& base, const float3& in, bool additive, float3& out, bool& outMask, float w)
{
    // Has to be read before the mask is set on the next line, or base would never be used.
    const float3 b = outMask ? out : base;
    outMask = true;
    // For an additive layer the input is a difference, as SubtractValueArrayReference makes it, so
    // it is scaled and added. Otherwise the slot moves towards the input, and from weight 1 on it
    // takes the input exactly, without rounding from the interpolation.
    if (additive)
        out = Add(b, Scale(in, w));
    else
        out = w < 1.0f ? Lerp3(b, in, w) : in;
}

void LayerQuaternion(const float4& base, const float4& in, bool additive, float4& out, bool& outMask, float w)
{
    const float4 b = outMask ? out : base;
    outMask = true;
    if (additive)
        out = QuatMul(b, WeightQuat(in, w));
    else if (w < 1.0f)
        out = Normalize(Add4(b, Scale4(Add4(AlignTo(in, b), Scale4(b, -1.0f)), w)));
    else
        out = in;
}

void LayerFloat(float base, float in, bool additive, float& out, bool& outMask, float w)
{
    const float b = outMask ? out : base;
    outMask = true;
    if (additive)
        out = in * w + b;
    else
        out = w < 1.0f ? in * w + (1.0f - w) * b : in;
}

void LayerInt(int32_t base, int32_t in, int32_t& out, bool& outMask, float w)
{
    // An integer is replaced whole or not at all. A weight of exactly 0.5 does not replace it.
    if (w > 0.5f)
    {
        out = in;
        outMask = true;
        return;
    }
    if (!outMask)
        out = base;
    outMask = false;
}

// The rotation that leads from reference to value when multiplied onto reference from the right.
// The order matters, because quaternion products do not commute.
float4 SubtractQuaternion(const float4& reference, const float4& value) { return Normalize(QuatMul(Conj(reference), value)); }

// Takes the rotation from b to a, weakens it by w and applies it on the right of out. When a
// equals b the difference is the identity and out keeps its rotation.
float4 AddQuaternionDelta(const float4& a, const float4& b, const float4& out, float w)
{
    return Normalize(QuatMul(out, WeightQuat(QuatMul(Conj(b), a), w)));
}

// Loops of the rules over an array pair; the destination's count bounds them.
template<class F>
void ForMasked(uint32_t count, const BlobArray<bool>& mask, F f)
{
    // Just the count limits the loop, so the mask, and the other arrays the callback indexes, need
    // at least as many slots as the destination.
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            f(i);
}

// The float loops stand apart so that the whole-array and the float-only entry points share them.
void AccumulateFloatArrays(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                           ValueArrayMask& outputMask, ValueArrayWeight& weights, float w)
{
    ForMasked(output.m_FloatValues.size(), inputMask.m_FloatValues, [&](uint32_t i) {
        AccumulateFloat(input.m_FloatValues[i], output.m_FloatValues[i], outputMask.m_FloatValues[i], weights.m_FloatValues[i], w);
    });
}

void CompleteFloatArrays(const ValueArray* defaults, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                         ValueArray& output)
{
    // Without defaults there is nothing to do for floats. Quaternions differ: they still need
    // normalising, so their loop in CompleteValueArrayBlend runs either way.
    if (defaults != nullptr)
        ForMasked(output.m_FloatValues.size(), outputMask.m_FloatValues, [&](uint32_t i) {
            CompleteFloat(&defaults->m_FloatValues[i], output.m_FloatValues[i], weights.m_FloatValues[i]);
        });
}

void LayerFloatArrays(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask, bool additive,
                      ValueArray& output, ValueArrayMask& outputMask, float w)
{
    ForMasked(output.m_FloatValues.size(), inputMask.m_FloatValues, [&](uint32_t i) {
        LayerFloat(base.m_FloatValues[i], input.m_FloatValues[i], additive, output.m_FloatValues[i], outputMask.m_FloatValues[i], w);
    });
}

void SubtractFloatArrays(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    ForMasked(values.m_FloatValues.size(), mask.m_FloatValues,
              [&](uint32_t i) { values.m_FloatValues[i] -= reference.m_FloatValues[i]; });
}

void AddFloatDeltaArrays(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& output, float w)
{
    ForMasked(output.m_FloatValues.size(), mask.m_FloatValues,
              [&](uint32_t i) { output.m_FloatValues[i] += w * (a.m_FloatValues[i] - b.m_FloatValues[i]); });
}

// A negative index means that the transform has no slot of that kind. It is tested before the
// index is cast to unsigned, where -1 would turn into a huge index.
bool Named(int32_t index) { return index >= 0; }
} // namespace

ValueArrayCounts CountValueArraySlots(const ValueArrayConstant* constant)
{
    ValueArrayCounts c;
    if (constant == nullptr)
        return c;
    // Tallies the entries by type, which gives the length of each typed array. The entries' own
    // indices are not looked at, so they have to be dense within each type to fit arrays of these
    // sizes.
    for (const ValueConstant& v : constant->m_ValueArray)
    {
        switch (v.m_Type)
        {
            case kValueFloat: ++c.floats; break;
            case kValueInt: ++c.ints; break;
            // Triggers share the bool array, so both kinds are counted together.
            case kValueBool:
            case kValueTrigger: ++c.bools; break;
            case kValuePosition: ++c.positions; break;
            case kValueQuaternion: ++c.quaternions; break;
            case kValueScale: ++c.scales; break;
            // An entry of another type, such as kValueUnset, gets no slot.
            default: break;
        }
    }
    return c;
}

// The exact number of bytes that the create functions request for these counts.
uint64_t ValueArrayBlockSize(const ValueArrayCounts& counts) { return ArraysSize(counts); }

ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    return PlaceValueArray(CountValueArraySlots(constant), allocator);
}

// Leaves the other arrays empty. Such an array suits the float-only functions; the whole-array
// loops would index past its empty arrays if it were the input for a full destination.
ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    ValueArrayCounts c;
    c.floats = CountValueArraySlots(constant).floats;
    return PlaceValueArray(c, allocator);
}

// One call releases header and arrays, as they share a block.
void DestroyValueArray(ValueArray* values, RuntimeBaseAllocator& allocator)
{
    if (values != nullptr)
        allocator.Deallocate(values);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    return CreatePerSlotRecord<ValueArrayMask, bool>(constant, allocator);
}

void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator) { DestroyPerSlotRecord(mask, allocator); }

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    return CreatePerSlotRecord<ValueArrayWeight, float>(constant, allocator);
}

void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator)
{
    DestroyPerSlotRecord(weight, allocator);
}

// Describes count values of one type, where entry i refers to slot i of that type's array. All
// entries have ID 0, so they can be told apart by position but not by ID.
ValueArrayConstant* CreateUniformValueConstant(uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ValueArrayConstant), 8);
    if (memory == nullptr)
        return nullptr;
    ValueArrayConstant* constant = new (memory) ValueArrayConstant();
    if (count == 0)
        return constant;
    ValueConstant* entries = static_cast<ValueConstant*>(allocator.Allocate(sizeof(ValueConstant) * (uint64_t)count, 4));
    if (entries == nullptr)
    {
        // Frees the header when the entries cannot be allocated, so a failed call leaves nothing
        // behind.
        allocator.Deallocate(constant);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        new (entries + i) ValueConstant();
        entries[i].m_ID = 0;
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    constant->m_ValueArray.Assign(entries, count);
    return constant;
}

ValueArrayConstant* CopyValueConstant(const ValueArrayConstant& source, RuntimeBaseAllocator& allocator)
{
    // Used here just to get storage of the right size; the unset entries are overwritten by the
    // copy below. A null result is passed on to the caller.
    ValueArrayConstant* constant = CreateUniformValueConstant(kValueUnset, source.m_ValueArray.size(), allocator);
    if (constant != nullptr && !source.m_ValueArray.empty())
        std::memcpy(constant->m_ValueArray.data(), source.m_ValueArray.data(), sizeof(ValueConstant) * source.m_ValueArray.size());
    return constant;
}

void DestroyValueConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries are a separate allocation, and their pointer has to be read before the header
    // that holds it is freed.
    if (!constant->m_ValueArray.empty())
        allocator.Deallocate(constant->m_ValueArray.data());
    allocator.Deallocate(constant);
}

void FillValueArrayMask(ValueArrayMask& mask, bool value)
{
    ForEachMask(mask, [value](BlobArray<bool>& a) { std::fill(a.begin(), a.end(), value); });
}

void CopyValueArrayMask(const ValueArrayMask& from, ValueArrayMask& to)
{
    ForEachMaskPair(from, to, [](const BlobArray<bool>& f, BlobArray<bool>& t) {
        for (uint32_t i = 0; i < t.size(); ++i)
            t[i] = f[i];
    });
}

// Gathers slots: one that is set in either mask ends up set, and none is cleared.
void OrValueArrayMask(const ValueArrayMask& from, ValueArrayMask& into)
{
    ForEachMaskPair(from, into, [](const BlobArray<bool>& f, BlobArray<bool>& t) {
        for (uint32_t i = 0; i < t.size(); ++i)
            t[i] = t[i] || f[i];
    });
}

// Narrows the mask: a slot survives if both masks have it.
void AndValueArrayMask(const ValueArrayMask& from, ValueArrayMask& into)
{
    ForEachMaskPair(from, into, [](const BlobArray<bool>& f, BlobArray<bool>& t) {
        for (uint32_t i = 0; i < t.size(); ++i)
            t[i] = t[i] && f[i];
    });
}

void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachMask(mask, [](BlobArray<bool>& a) {
        for (bool& b : a)
            b = !b;
    });
}

void FillValueArrayWeight(ValueArrayWeight& weights, float value)
{
    for (BlobArray<float>* a : {&weights.m_PositionValues, &weights.m_QuaternionValues, &weights.m_ScaleValues,
                                &weights.m_FloatValues, &weights.m_IntValues})
        std::fill(a->begin(), a->end(), value);
}

// Copies the bools too, unlike the masked copy. When the lengths differ the common front part is
// copied and the rest of the destination keeps its values.
void CopyValueArray(const ValueArray& from, ValueArray& to)
{
    const auto copy = [](const auto& f, auto& t) {
        const uint32_t n = Shorter(f.size(), t.size());
        // Skips empty arrays, whose data pointer may be null.
        if (n != 0)
            std::memcpy(t.data(), f.data(), sizeof(*t.data()) * n);
    };
    copy(from.m_PositionValues, to.m_PositionValues);
    copy(from.m_QuaternionValues, to.m_QuaternionValues);
    copy(from.m_ScaleValues, to.m_ScaleValues);
    copy(from.m_FloatValues, to.m_FloatValues);
    copy(from.m_IntValues, to.m_IntValues);
    copy(from.m_BoolValues, to.m_BoolValues);
}

// Masks have no bool array, so bools are not copied. The loops run to the destination's size, so
// the source and mask must be at least as long.
void CopyValueArrayMasked(const ValueArray& from, ValueArray& to, const ValueArrayMask& mask)
{
    const auto copy = [](const auto& f, auto& t, const BlobArray<bool>& m) {
        for (uint32_t i = 0; i < t.size(); ++i)
            if (m[i])
                t[i] = f[i];
    };
    copy(from.m_PositionValues, to.m_PositionValues, mask.m_PositionValues);
    copy(from.m_QuaternionValues, to.m_QuaternionValues, mask.m_QuaternionValues);
    copy(from.m_ScaleValues, to.m_ScaleValues, mask.m_ScaleValues);
    copy(from.m_FloatValues, to.m_FloatValues, mask.m_FloatValues);
    copy(from.m_IntValues, to.m_IntValues, mask.m_IntValues);
}

// Adds one input to a running blend. The output, its mask and the weights belong together and have
// to be the same objects from the first input to the call of CompleteValueArrayBlend. Slots
// outside the input's mask gain no weight, so the defaults can fill them up later.
void AccumulateValueArray(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                          ValueArrayMask& outputMask, ValueArrayWeight& weights, float w)
{
    ForMasked(output.m_PositionValues.size(), inputMask.m_PositionValues, [&](uint32_t i) {
        AccumulateVector(input.m_PositionValues[i], output.m_PositionValues[i], outputMask.m_PositionValues[i],
                         weights.m_PositionValues[i], w);
    });
    ForMasked(output.m_QuaternionValues.size(), inputMask.m_QuaternionValues, [&](uint32_t i) {
        AccumulateQuaternion(input.m_QuaternionValues[i], output.m_QuaternionValues[i], outputMask.m_QuaternionValues[i],
                             weights.m_QuaternionValues[i], w);
    });
    ForMasked(output.m_ScaleValues.size(), inputMask.m_ScaleValues, [&](uint32_t i) {
        AccumulateVector(input.m_ScaleValues[i], output.m_ScaleValues[i], outputMask.m_ScaleValues[i],
                         weights.m_ScaleValues[i], w);
    });
    AccumulateFloatArrays(input, inputMask, output, outputMask, weights, w);
    ForMasked(output.m_IntValues.size(), inputMask.m_IntValues, [&](uint32_t i) {
        AccumulateInt(input.m_IntValues[i], output.m_IntValues[i], outputMask.m_IntValues[i], weights.m_IntValues[i], w);
    });
}

// Ends a blend, and should run once for it: the weights are not updated here, so a second run
// would add the default's share again. Slots that no input reached are outside the mask and are
// left alone. Integers are skipped because AccumulateInt already holds a whole winner.
void CompleteValueArrayBlend(const ValueArray* defaults, const ValueArrayMask& outputMask,
                             const ValueArrayWeight& weights, ValueArray& output)
{
    ForMasked(output.m_PositionValues.size(), outputMask.m_PositionValues, [&](uint32_t i) {
        CompleteVector(defaults ? &defaults->m_PositionValues[i] : nullptr, output.m_PositionValues[i],
                       weights.m_PositionValues[i]);
    });
    ForMasked(output.m_QuaternionValues.size(), outputMask.m_QuaternionValues, [&](uint32_t i) {
        CompleteQuaternion(defaults ? &defaults->m_QuaternionValues[i] : nullptr, output.m_QuaternionValues[i],
                           weights.m_QuaternionValues[i]);
    });
    ForMasked(output.m_ScaleValues.size(), outputMask.m_ScaleValues, [&](uint32_t i) {
        CompleteVector(defaults ? &defaults->m_ScaleValues[i] : nullptr, output.m_ScaleValues[i], weights.m_ScaleValues[i]);
    });
    CompleteFloatArrays(defaults, outputMask, weights, output);
}

// Call once per layer, from the bottom up, with the output mask cleared before the first. From
// then on the mask tells each slot whether to start from base or from the layers beneath.
void BlendValueArrayLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask,
                          bool additive, ValueArray& output, ValueArrayMask& outputMask, float w)
{
    ForMasked(output.m_PositionValues.size(), inputMask.m_PositionValues, [&](uint32_t i) {
        LayerVector(base.m_PositionValues[i], input.m_PositionValues[i], additive, output.m_PositionValues[i],
                    outputMask.m_PositionValues[i], w);
    });
    ForMasked(output.m_QuaternionValues.size(), inputMask.m_QuaternionValues, [&](uint32_t i) {
        LayerQuaternion(base.m_QuaternionValues[i], input.m_QuaternionValues[i], additive, output.m_QuaternionValues[i],
                        outputMask.m_QuaternionValues[i], w);
    });
    ForMasked(output.m_ScaleValues.size(), inputMask.m_ScaleValues, [&](uint32_t i) {
        LayerVector(base.m_ScaleValues[i], input.m_ScaleValues[i], additive, output.m_ScaleValues[i],
                    outputMask.m_ScaleValues[i], w);
    });
    LayerFloatArrays(base, input, inputMask, additive, output, outputMask, w);
    // Integers take no additive flag: the same threshold rule serves both kinds of layer.
    ForMasked(output.m_IntValues.size(), inputMask.m_IntValues, [&](uint32_t i) {
        LayerInt(base.m_IntValues[i], input.m_IntValues[i], output.m_IntValues[i], outputMask.m_IntValues[i], w);
    });
}

// Turns values in place into differences from the reference, in the form that additive layers
// expect. Scales are subtracted, not divided, because the layer adds them back: 1.5 against 1
// becomes 0.5. Integers stay as they are.
void SubtractValueArrayReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    ForMasked(values.m_PositionValues.size(), mask.m_PositionValues,
              [&](uint32_t i) { values.m_PositionValues[i] = Sub(values.m_PositionValues[i], reference.m_PositionValues[i]); });
    ForMasked(values.m_QuaternionValues.size(), mask.m_QuaternionValues, [&](uint32_t i) {
        values.m_QuaternionValues[i] = SubtractQuaternion(reference.m_QuaternionValues[i], values.m_QuaternionValues[i]);
    });
    ForMasked(values.m_ScaleValues.size(), mask.m_ScaleValues,
              [&](uint32_t i) { values.m_ScaleValues[i] = Sub(values.m_ScaleValues[i], reference.m_ScaleValues[i]); });
    SubtractFloatArrays(reference, mask, values);
}

// Adds the weighted difference of two poses to the output: with a = 5, b = 3 and w = 0.5, a value
// of 10 becomes 11. The mask is just read, and integers are not changed.
void AddValueArrayDelta(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& output,
                        float w)
{
    ForMasked(output.m_PositionValues.size(), mask.m_PositionValues, [&](uint32_t i) {
        output.m_PositionValues[i] = Add(output.m_PositionValues[i], Scale(Sub(a.m_PositionValues[i], b.m_PositionValues[i]), w));
    });
    ForMasked(output.m_QuaternionValues.size(), mask.m_QuaternionValues, [&](uint32_t i) {
        output.m_QuaternionValues[i] =
            AddQuaternionDelta(a.m_QuaternionValues[i], b.m_QuaternionValues[i], output.m_QuaternionValues[i], w);
    });
    ForMasked(output.m_ScaleValues.size(), mask.m_ScaleValues, [&](uint32_t i) {
        output.m_ScaleValues[i] = Add(output.m_ScaleValues[i], Scale(Sub(a.m_ScaleValues[i], b.m_ScaleValues[i]), w));
    });
    AddFloatDeltaArrays(a, b, mask, output, w);
}

// The float-only mask functions leave the transform and integer slots as they were, so those can
// follow a different mask.
void FillFloatMask(ValueArrayMask& mask) { std::fill(mask.m_FloatValues.begin(), mask.m_FloatValues.end(), true); }
void ClearFloatMask(ValueArrayMask& mask) { std::fill(mask.m_FloatValues.begin(), mask.m_FloatValues.end(), false); }

void CopyFloatMask(const ValueArrayMask& from, ValueArrayMask& to)
{
    for (uint32_t i = 0; i < to.m_FloatValues.size(); ++i)
        to.m_FloatValues[i] = from.m_FloatValues[i];
}

void OrFloatMask(const ValueArrayMask& from, ValueArrayMask& into)
{
    for (uint32_t i = 0; i < into.m_FloatValues.size(); ++i)
        into.m_FloatValues[i] = into.m_FloatValues[i] || from.m_FloatValues[i];
}

// Accepts arrays of different length, like CopyValueArray; the masked variant below does not and
// needs a source as long as the destination.
void CopyFloatValues(const ValueArray& from, ValueArray& to)
{
    const uint32_t n = Shorter(from.m_FloatValues.size(), to.m_FloatValues.size());
    if (n != 0)
        std::memcpy(to.m_FloatValues.data(), from.m_FloatValues.data(), 4ull * n);
}

void CopyFloatValuesMasked(const ValueArray& from, ValueArray& to, const ValueArrayMask& mask)
{
    ForMasked(to.m_FloatValues.size(), mask.m_FloatValues, [&](uint32_t i) { to.m_FloatValues[i] = from.m_FloatValues[i]; });
}

// The same loop that AccumulateValueArray uses for floats. It touches no other array, so it also
// works with what CreateFloatValueArray returns.
void AccumulateFloatValues(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                           ValueArrayMask& outputMask, ValueArrayWeight& weights, float w)
{
    AccumulateFloatArrays(input, inputMask, output, outputMask, weights, w);
}

// Unlike the full version, this changes nothing when defaults is null.
void CompleteFloatBlend(const ValueArray* defaults, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                        ValueArray& output)
{
    CompleteFloatArrays(defaults, outputMask, weights, output);
}

void BlendFloatLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask, bool additive,
                     ValueArray& output, ValueArrayMask& outputMask, float w)
{
    LayerFloatArrays(base, input, inputMask, additive, output, outputMask, w);
}

void SubtractFloatReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    SubtractFloatArrays(reference, mask, values);
}

void AddFloatDelta(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& output, float w)
{
    AddFloatDeltaArrays(a, b, mask, output, w);
}

namespace
{
// Copies one slot within the array that the type selects. An index out of range on either side is
// skipped without notice and still returns true; false means that the type has no array.
bool CopyByType(const ValueArray& from, uint32_t fromIndex, ValueArray& to, uint32_t toIndex, uint32_t type)
{
    const auto copy = [](const auto& f, uint32_t fi, auto& t, uint32_t ti) {
        if (fi < f.size() && ti < t.size())
            t[ti] = f[fi];
    };
    switch (type)
    {
        case kValueFloat: copy(from.m_FloatValues, fromIndex, to.m_FloatValues, toIndex); return true;
        case kValueInt: copy(from.m_IntValues, fromIndex, to.m_IntValues, toIndex); return true;
        case kValueBool:
        case kValueTrigger: copy(from.m_BoolValues, fromIndex, to.m_BoolValues, toIndex); return true;
        case kValuePosition: copy(from.m_PositionValues, fromIndex, to.m_PositionValues, toIndex); return true;
        case kValueQuaternion: copy(from.m_QuaternionValues, fromIndex, to.m_QuaternionValues, toIndex); return true;
        case kValueScale: copy(from.m_ScaleValues, fromIndex, to.m_ScaleValues, toIndex); return true;
        default: return false;
    }
}

// Entry numbers are positions in the two constants, and each entry's own index then leads to the
// slot. A negative or too large entry number means no partner, and the destination keeps its
// value.
void CopyPair(const ValueArrayConstant& fromConstant, const ValueArray& from, int32_t fromEntry,
              const ValueArrayConstant& toConstant, ValueArray& to, int32_t toEntry)
{
    if (fromEntry < 0 || toEntry < 0 || (uint32_t)fromEntry >= fromConstant.m_ValueArray.size() ||
        (uint32_t)toEntry >= toConstant.m_ValueArray.size())
        return;
    const ValueConstant& f = fromConstant.m_ValueArray[(uint32_t)fromEntry];
    const ValueConstant& t = toConstant.m_ValueArray[(uint32_t)toEntry];
    // There is no conversion between types. Even a bool and a trigger are not copied to each
    // other, although both live in the bool array.
    if (f.m_Type == t.m_Type)
        CopyByType(from, f.m_Index, to, t.m_Index, f.m_Type);
}
} // namespace

// The map needs one number per destination entry. One source may appear several times and so feed
// several destinations.
void CopyValueArrayByDestination(const ValueArrayConstant& fromConstant, const ValueArray& from,
                                 const ValueArrayConstant& toConstant, ValueArray& to, const int32_t* sourceOfDestination)
{
    for (uint32_t d = 0; d < toConstant.m_ValueArray.size(); ++d)
        CopyPair(fromConstant, from, sourceOfDestination[d], toConstant, to, (int32_t)d);
}

// The map runs the other way here and needs one number per source entry. When two sources name the
// same destination, the later one wins.
void CopyValueArrayBySource(const ValueArrayConstant& fromConstant, const ValueArray& from,
                            const ValueArrayConstant& toConstant, ValueArray& to, const int32_t* destinationOfSource)
{
    for (uint32_t s = 0; s < fromConstant.m_ValueArray.size(); ++s)
        CopyPair(fromConstant, from, (int32_t)s, toConstant, to, destinationOfSource[s]);
}

// The same slot index is used on both sides, so both arrays have to share one layout.
void CopyTransformValues(const ValueArray& from, ValueArray& to, const TransformSlots& slots)
{
    if (Named(slots.position))
        to.m_PositionValues[(uint32_t)slots.position] = from.m_PositionValues[(uint32_t)slots.position];
    if (Named(slots.rotation))
        to.m_QuaternionValues[(uint32_t)slots.rotation] = from.m_QuaternionValues[(uint32_t)slots.rotation];
    if (Named(slots.scale))
        to.m_ScaleValues[(uint32_t)slots.scale] = from.m_ScaleValues[(uint32_t)slots.scale];
}

// Kinds of value that the transform lacks are skipped, so one set of slots can describe, for
// example, a bone with a rotation alone.
void SetTransformMask(ValueArrayMask& mask, const TransformSlots& slots, bool value)
{
    if (Named(slots.position))
        mask.m_PositionValues[(uint32_t)slots.position] = value;
    if (Named(slots.rotation))
        mask.m_QuaternionValues[(uint32_t)slots.rotation] = value;
    if (Named(slots.scale))
        mask.m_ScaleValues[(uint32_t)slots.scale] = value;
}

void CopyTransformMask(const ValueArrayMask& from, ValueArrayMask& to, const TransformSlots& slots)
{
    if (Named(slots.position))
        to.m_PositionValues[(uint32_t)slots.position] = from.m_PositionValues[(uint32_t)slots.position];
    if (Named(slots.rotation))
        to.m_QuaternionValues[(uint32_t)slots.rotation] = from.m_QuaternionValues[(uint32_t)slots.rotation];
    if (Named(slots.scale))
        to.m_ScaleValues[(uint32_t)slots.scale] = from.m_ScaleValues[(uint32_t)slots.scale];
}

// The single-transform form of AccumulateValueArray, under the same rule: clear the transform's
// mask first, accumulate each input, then call CompleteTransformBlend.
void AccumulateTransform(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                         ValueArrayMask& outputMask, ValueArrayWeight& weights, float w, const TransformSlots& slots)
{
    // The left test has to come first, as it keeps a negative index from reaching the mask.
    if (Named(slots.position) && inputMask.m_PositionValues[(uint32_t)slots.position])
    {
        const uint32_t i = (uint32_t)slots.position;
        AccumulateVector(input.m_PositionValues[i], output.m_PositionValues[i], outputMask.m_PositionValues[i],
                         weights.m_PositionValues[i], w);
    }
    if (Named(slots.rotation) && inputMask.m_QuaternionValues[(uint32_t)slots.rotation])
    {
        const uint32_t i = (uint32_t)slots.rotation;
        AccumulateQuaternion(input.m_QuaternionValues[i], output.m_QuaternionValues[i], outputMask.m_QuaternionValues[i],
                             weights.m_QuaternionValues[i], w);
    }
    if (Named(slots.scale) && inputMask.m_ScaleValues[(uint32_t)slots.scale])
    {
        const uint32_t i = (uint32_t)slots.scale;
        AccumulateVector(input.m_ScaleValues[i], output.m_ScaleValues[i], outputMask.m_ScaleValues[i],
                         weights.m_ScaleValues[i], w);
    }
}

// Without defaults this still normalises the rotation, so it is needed after accumulating even
// when nothing is to be filled in.
void CompleteTransformBlend(const ValueArray* defaults, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                            ValueArray& output, const TransformSlots& slots)
{
    if (Named(slots.position) && outputMask.m_PositionValues[(uint32_t)slots.position])
    {
        const uint32_t i = (uint32_t)slots.position;
        CompleteVector(defaults ? &defaults->m_PositionValues[i] : nullptr, output.m_PositionValues[i], weights.m_PositionValues[i]);
    }
    if (Named(slots.rotation) && outputMask.m_QuaternionValues[(uint32_t)slots.rotation])
    {
        const uint32_t i = (uint32_t)slots.rotation;
        CompleteQuaternion(defaults ? &defaults->m_QuaternionValues[i] : nullptr, output.m_QuaternionValues[i],
                           weights.m_QuaternionValues[i]);
    }
    if (Named(slots.scale) && outputMask.m_ScaleValues[(uint32_t)slots.scale])
    {
        const uint32_t i = (uint32_t)slots.scale;
        CompleteVector(defaults ? &defaults->m_ScaleValues[i] : nullptr, output.m_ScaleValues[i], weights.m_ScaleValues[i]);
    }
}

// Gives the transform's slots the same result as BlendValueArrayLayer, since both use the same
// per-slot rules; floats and integers are not touched.
void BlendTransformLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask, bool additive,
                         ValueArray& output, ValueArrayMask& outputMask, float w, const TransformSlots& slots)
{
    if (Named(slots.position) && inputMask.m_PositionValues[(uint32_t)slots.position])
    {
        const uint32_t i = (uint32_t)slots.position;
        LayerVector(base.m_PositionValues[i], input.m_PositionValues[i], additive, output.m_PositionValues[i],
                    outputMask.m_PositionValues[i], w);
    }
    if (Named(slots.rotation) && inputMask.m_QuaternionValues[(uint32_t)slots.rotation])
    {
        const uint32_t i = (uint32_t)slots.rotation;
        LayerQuaternion(base.m_QuaternionValues[i], input.m_QuaternionValues[i], additive, output.m_QuaternionValues[i],
                        outputMask.m_QuaternionValues[i], w);
    }
    if (Named(slots.scale) && inputMask.m_ScaleValues[(uint32_t)slots.scale])
    {
        const uint32_t i = (uint32_t)slots.scale;
        LayerVector(base.m_ScaleValues[i], input.m_ScaleValues[i], additive, output.m_ScaleValues[i],
                    outputMask.m_ScaleValues[i], w);
    }
}

// The reference is one transform instead of a value array, so the slot indices apply just to the
// mask and the values.
void SubtractTransformReference(const xform& reference, const ValueArrayMask& mask, ValueArray& values,
                                const TransformSlots& slots)
{
    if (Named(slots.position) && mask.m_PositionValues[(uint32_t)slots.position])
    {
        float3& v = values.m_PositionValues[(uint32_t)slots.position];
        v = Sub(v, reference.t);
    }
    if (Named(slots.rotation) && mask.m_QuaternionValues[(uint32_t)slots.rotation])
    {
        float4& q = values.m_QuaternionValues[(uint32_t)slots.rotation];
        // The old rotation is read in full before the result is stored, so working in place
        // through the reference is fine.
        q = SubtractQuaternion(reference.q, q);
    }
    if (Named(slots.scale) && mask.m_ScaleValues[(uint32_t)slots.scale])
    {
        float3& v = values.m_ScaleValues[(uint32_t)slots.scale];
        v = Sub(v, reference.s);
    }
}

// The difference comes from two plain transforms, as when a pose was computed outside the value
// arrays. The output must already hold the values to change, because the weighted difference is
// added to them.
void AddTransformDelta(const xform& a, const xform& b, const ValueArrayMask& mask, ValueArray& output, float w,
                       const TransformSlots& slots)
{
    if (Named(slots.position) && mask.m_PositionValues[(uint32_t)slots.position])
    {
        float3& v = output.m_PositionValues[(uint32_t)slots.position];
        v = Add(v, Scale(Sub(a.t, b.t), w));
    }
    if (Named(slots.rotation) && mask.m_QuaternionValues[(uint32_t)slots.rotation])
    {
        float4& q = output.m_QuaternionValues[(uint32_t)slots.rotation];
        // q goes in as the rotation to build on and is then overwritten with the normalised
        // result.
        q = AddQuaternionDelta(a.q, b.q, q, w);
    }
    if (Named(slots.scale) && mask.m_ScaleValues[(uint32_t)slots.scale])
    {
        float3& v = output.m_ScaleValues[(uint32_t)slots.scale];
        v = Add(v, Scale(Sub(a.s, b.s), w));
    }
}
