#include "Runtime/Animation/kernels/ValueArrayBlend.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/AnimationMath.h"

namespace
{
using namespace animmath;

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

uint64_t ArraysSize(const ValueArrayCounts& c)
{
    uint64_t size = AlignUp(sizeof(ValueArray), 16);
    size += 16ull * ((uint64_t)c.positions + c.quaternions + c.scales);
    size += 4ull * ((uint64_t)c.floats + c.ints);
    return size + c.bools;
}

template<class T>
T* Place(rivorid::memory::InPlaceAllocator& place, uint32_t count, uint64_t alignment)
{
    return count == 0 ? nullptr : static_cast<T*>(place.Allocate(sizeof(T) * (uint64_t)count, alignment));
}

ValueArray* PlaceValueArray(const ValueArrayCounts& c, RuntimeBaseAllocator& allocator)
{
    const uint64_t size = ArraysSize(c);
    void* block = allocator.Allocate(size, 64);
    if (block == nullptr)
        return nullptr;
    rivorid::memory::InPlaceAllocator place(block, size);
    ValueArray* values = new (place.Allocate(sizeof(ValueArray), 16)) ValueArray();
    float3* positions = Place<float3>(place, c.positions, 16);
    float4* quaternions = Place<float4>(place, c.quaternions, 16);
    float3* scales = Place<float3>(place, c.scales, 16);
    float* floats = Place<float>(place, c.floats, 4);
    int32_t* ints = Place<int32_t>(place, c.ints, 4);
    bool* bools = Place<bool>(place, c.bools, 1);
    for (uint32_t i = 0; i < c.positions; ++i)
        new (positions + i) float3(0, 0, 0, 0);
    for (uint32_t i = 0; i < c.quaternions; ++i)
        new (quaternions + i) float4(0, 0, 0, 1);
    for (uint32_t i = 0; i < c.scales; ++i)
        new (scales + i) float3(1, 1, 1, 0);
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
    const ValueArrayCounts c = CountValueArraySlots(constant);
    void* memory = allocator.Allocate(sizeof(Record), 8);
    if (memory == nullptr)
        return nullptr;
    Record* record = new (memory) Record();
    const uint64_t total = (uint64_t)c.positions + c.quaternions + c.scales + c.floats + c.ints;
    if (total == 0)
        return record;
    T* slots = static_cast<T*>(allocator.Allocate(sizeof(T) * total, alignof(T)));
    if (slots == nullptr)
    {
        allocator.Deallocate(record);
        return nullptr;
    }
    std::fill(slots, slots + total, T());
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
    allocator.Deallocate(record);
}

template<class F>
void ForEachMask(ValueArrayMask& mask, F f)
{
    f(mask.m_PositionValues);
    f(mask.m_QuaternionValues);
    f(mask.m_ScaleValues);
    f(mask.m_FloatValues);
    f(mask.m_IntValues);
}

template<class F>
void ForEachMaskPair(const ValueArrayMask& from, ValueArrayMask& to, F f)
{
    f(from.m_PositionValues, to.m_PositionValues);
    f(from.m_QuaternionValues, to.m_QuaternionValues);
    f(from.m_ScaleValues, to.m_ScaleValues);
    f(from.m_FloatValues, to.m_FloatValues);
    f(from.m_IntValues, to.m_IntValues);
}

uint32_t Shorter(uint32_t a, uint32_t b) { return a < b ? a : b; }

float3 Lerp3(const float3& a, const float3& b, float w) { return Add(a, Scale(Sub(b, a), w)); }
float4 Add4(const float4& a, const float4& b) { return float4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
float4 Scale4(const float4& a, float s) { return float4(a.x * s, a.y * s, a.z * s, a.w * s); }
// Only a negative dot flips: a zero accumulation takes the first input as is.
float4 AlignTo(const float4& q, const float4& ref) { return Dot(q, ref) < 0.0f ? Scale4(q, -1.0f) : q; }
// The vector part scaled by w, then normalised.
float4 WeightQuat(const float4& q, float w) { return Normalize(float4(w * q.x, w * q.y, w * q.z, q.w)); }
} // namespace

ValueArrayCounts CountValueArraySlots(const ValueArrayConstant* constant)
{
    ValueArrayCounts c;
    if (constant == nullptr)
        return c;
    for (const ValueConstant& v : constant->m_ValueArray)
    {
        switch (v.m_Type)
        {
            case kValueFloat: ++c.floats; break;
            case kValueInt: ++c.ints; break;
            case kValueBool:
            case kValueTrigger: ++c.bools; break;
            case kValuePosition: ++c.positions; break;
            case kValueQuaternion: ++c.quaternions; break;
            case kValueScale: ++c.scales; break;
            default: break;
        }
    }
    return c;
}

uint64_t ValueArrayBlockSize(const ValueArrayCounts& counts) { return ArraysSize(counts); }

ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    return PlaceValueArray(CountValueArraySlots(constant), allocator);
}

ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    ValueArrayCounts c;
    c.floats = CountValueArraySlots(constant).floats;
    return PlaceValueArray(c, allocator);
}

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
    ValueArrayConstant* constant = CreateUniformValueConstant(kValueUnset, source.m_ValueArray.size(), allocator);
    if (constant != nullptr && !source.m_ValueArray.empty())
        std::memcpy(constant->m_ValueArray.data(), source.m_ValueArray.data(), sizeof(ValueConstant) * source.m_ValueArray.size());
    return constant;
}

void DestroyValueConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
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

void OrValueArrayMask(const ValueArrayMask& from, ValueArrayMask& into)
{
    ForEachMaskPair(from, into, [](const BlobArray<bool>& f, BlobArray<bool>& t) {
        for (uint32_t i = 0; i < t.size(); ++i)
            t[i] = t[i] || f[i];
    });
}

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

void CopyValueArray(const ValueArray& from, ValueArray& to)
{
    const auto copy = [](const auto& f, auto& t) {
        const uint32_t n = Shorter(f.size(), t.size());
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

void AccumulateValueArray(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                          ValueArrayMask& outputMask, ValueArrayWeight& weights, float w)
{
    const auto vectors = [w](const BlobArray<float3>& in, const BlobArray<bool>& inMask, BlobArray<float3>& out,
                             BlobArray<bool>& outMask, BlobArray<float>& weight) {
        for (uint32_t i = 0; i < out.size(); ++i)
        {
            if (!inMask[i])
                continue;
            if (!outMask[i])
            {
                out[i] = float3(0, 0, 0, 0);
                weight[i] = 0;
                outMask[i] = true;
            }
            weight[i] += w;
            out[i] = Add(out[i], Scale(in[i], w));
        }
    };
    vectors(input.m_PositionValues, inputMask.m_PositionValues, output.m_PositionValues, outputMask.m_PositionValues,
            weights.m_PositionValues);
    vectors(input.m_ScaleValues, inputMask.m_ScaleValues, output.m_ScaleValues, outputMask.m_ScaleValues,
            weights.m_ScaleValues);

    for (uint32_t i = 0; i < output.m_QuaternionValues.size(); ++i)
    {
        if (!inputMask.m_QuaternionValues[i])
            continue;
        float4& out = output.m_QuaternionValues[i];
        if (!outputMask.m_QuaternionValues[i])
        {
            out = float4(0, 0, 0, 0);
            weights.m_QuaternionValues[i] = 0;
            outputMask.m_QuaternionValues[i] = true;
        }
        weights.m_QuaternionValues[i] += w;
        out = Add4(out, Scale4(AlignTo(input.m_QuaternionValues[i], out), w));
    }

    for (uint32_t i = 0; i < output.m_FloatValues.size(); ++i)
    {
        if (!inputMask.m_FloatValues[i])
            continue;
        if (!outputMask.m_FloatValues[i])
        {
            output.m_FloatValues[i] = 0;
            weights.m_FloatValues[i] = 0;
            outputMask.m_FloatValues[i] = true;
        }
        weights.m_FloatValues[i] += w;
        output.m_FloatValues[i] += w * input.m_FloatValues[i];
    }

    for (uint32_t i = 0; i < output.m_IntValues.size(); ++i)
    {
        if (!inputMask.m_IntValues[i])
            continue;
        if (!outputMask.m_IntValues[i])
        {
            output.m_IntValues[i] = 0;
            weights.m_IntValues[i] = -1;
            outputMask.m_IntValues[i] = true;
        }
        if (w > weights.m_IntValues[i])
        {
            output.m_IntValues[i] = input.m_IntValues[i];
            weights.m_IntValues[i] = w;
        }
    }
}

void CompleteValueArrayBlend(const ValueArray* defaults, const ValueArrayMask& outputMask,
                             const ValueArrayWeight& weights, ValueArray& output)
{
    const auto vectors = [defaults](const BlobArray<float3>* def, const BlobArray<bool>& mask,
                                    const BlobArray<float>& weight, BlobArray<float3>& out) {
        if (defaults == nullptr)
            return;
        for (uint32_t i = 0; i < out.size(); ++i)
            if (mask[i] && weight[i] < 1.0f)
                out[i] = Add(out[i], Scale((*def)[i], 1.0f - weight[i]));
    };
    vectors(defaults ? &defaults->m_PositionValues : nullptr, outputMask.m_PositionValues, weights.m_PositionValues,
            output.m_PositionValues);
    vectors(defaults ? &defaults->m_ScaleValues : nullptr, outputMask.m_ScaleValues, weights.m_ScaleValues,
            output.m_ScaleValues);

    for (uint32_t i = 0; i < output.m_QuaternionValues.size(); ++i)
    {
        if (!outputMask.m_QuaternionValues[i])
            continue;
        float4& out = output.m_QuaternionValues[i];
        const float s = weights.m_QuaternionValues[i];
        if (defaults != nullptr && s < 1.0f)
            out = Add4(out, Scale4(AlignTo(defaults->m_QuaternionValues[i], out), 1.0f - s));
        out = Normalize(out);
    }

    if (defaults != nullptr)
        for (uint32_t i = 0; i < output.m_FloatValues.size(); ++i)
            if (outputMask.m_FloatValues[i] && weights.m_FloatValues[i] < 1.0f)
                output.m_FloatValues[i] += (1.0f - weights.m_FloatValues[i]) * defaults->m_FloatValues[i];
}

void BlendValueArrayLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask,
                          bool additive, ValueArray& output, ValueArrayMask& outputMask, float w)
{
    const auto vectors = [additive, w](const BlobArray<float3>& bs, const BlobArray<float3>& in,
                                       const BlobArray<bool>& inMask, BlobArray<float3>& out, BlobArray<bool>& outMask) {
        for (uint32_t i = 0; i < out.size(); ++i)
        {
            if (!inMask[i])
                continue;
            const float3 b = outMask[i] ? out[i] : bs[i];
            outMask[i] = true;
            if (additive)
                out[i] = Add(b, Scale(in[i], w));
            else
                out[i] = w < 1.0f ? Lerp3(b, in[i], w) : in[i];
        }
    };
    vectors(base.m_PositionValues, input.m_PositionValues, inputMask.m_PositionValues, output.m_PositionValues,
            outputMask.m_PositionValues);
    vectors(base.m_ScaleValues, input.m_ScaleValues, inputMask.m_ScaleValues, output.m_ScaleValues,
            outputMask.m_ScaleValues);

    for (uint32_t i = 0; i < output.m_QuaternionValues.size(); ++i)
    {
        if (!inputMask.m_QuaternionValues[i])
            continue;
        const float4 b = outputMask.m_QuaternionValues[i] ? output.m_QuaternionValues[i] : base.m_QuaternionValues[i];
        outputMask.m_QuaternionValues[i] = true;
        const float4& in = input.m_QuaternionValues[i];
        float4& out = output.m_QuaternionValues[i];
        if (additive)
            out = QuatMul(b, WeightQuat(in, w));
        else if (w < 1.0f)
        {
            const float4 aligned = AlignTo(in, b);
            out = Normalize(Add4(b, Scale4(Add4(aligned, Scale4(b, -1.0f)), w)));
        }
        else
            out = in;
    }

    for (uint32_t i = 0; i < output.m_FloatValues.size(); ++i)
    {
        if (!inputMask.m_FloatValues[i])
            continue;
        const float b = outputMask.m_FloatValues[i] ? output.m_FloatValues[i] : base.m_FloatValues[i];
        outputMask.m_FloatValues[i] = true;
        const float in = input.m_FloatValues[i];
        if (additive)
            output.m_FloatValues[i] = in * w + b;
        else
            output.m_FloatValues[i] = w < 1.0f ? in * w + (1.0f - w) * b : in;
    }

    for (uint32_t i = 0; i < output.m_IntValues.size(); ++i)
    {
        if (!inputMask.m_IntValues[i])
            continue;
        if (w > 0.5f)
        {
            output.m_IntValues[i] = input.m_IntValues[i];
            outputMask.m_IntValues[i] = true;
        }
        else
        {
            if (!outputMask.m_IntValues[i])
                output.m_IntValues[i] = base.m_IntValues[i];
            outputMask.m_IntValues[i] = false;
        }
    }
}

void SubtractValueArrayReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    const auto vectors = [](const BlobArray<float3>& ref, const BlobArray<bool>& m, BlobArray<float3>& v) {
        for (uint32_t i = 0; i < v.size(); ++i)
            if (m[i])
                v[i] = Sub(v[i], ref[i]);
    };
    vectors(reference.m_PositionValues, mask.m_PositionValues, values.m_PositionValues);
    vectors(reference.m_ScaleValues, mask.m_ScaleValues, values.m_ScaleValues);
    for (uint32_t i = 0; i < values.m_QuaternionValues.size(); ++i)
        if (mask.m_QuaternionValues[i])
            values.m_QuaternionValues[i] = Normalize(QuatMul(Conj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    for (uint32_t i = 0; i < values.m_FloatValues.size(); ++i)
        if (mask.m_FloatValues[i])
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
}

void AddValueArrayDelta(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& output,
                        float w)
{
    const auto vectors = [w](const BlobArray<float3>& va, const BlobArray<float3>& vb, const BlobArray<bool>& m,
                             BlobArray<float3>& out) {
        for (uint32_t i = 0; i < out.size(); ++i)
            if (m[i])
                out[i] = Add(out[i], Scale(Sub(va[i], vb[i]), w));
    };
    vectors(a.m_PositionValues, b.m_PositionValues, mask.m_PositionValues, output.m_PositionValues);
    vectors(a.m_ScaleValues, b.m_ScaleValues, mask.m_ScaleValues, output.m_ScaleValues);
    for (uint32_t i = 0; i < output.m_QuaternionValues.size(); ++i)
        if (mask.m_QuaternionValues[i])
        {
            const float4 delta = QuatMul(Conj(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
            output.m_QuaternionValues[i] = Normalize(QuatMul(output.m_QuaternionValues[i], WeightQuat(delta, w)));
        }
    for (uint32_t i = 0; i < output.m_FloatValues.size(); ++i)
        if (mask.m_FloatValues[i])
            output.m_FloatValues[i] += w * (a.m_FloatValues[i] - b.m_FloatValues[i]);
}
