#pragma once

// How animation playables combine their poses. A pose is a ValueArray (one
// slot per animated value of the controller's binding) and a mask of the
// slots it wrote. Mixers accumulate weighted inputs and complete them with
// defaults; layers override or add onto a base; additive clips subtract a
// reference and add the delta back. Every kernel loops over the destination's
// counts, branches only on masks and allocates nothing.
//
// Quaternions are (x, y, z, w) and are sign-aligned by their dot product
// before any weighted sum.

#include <cstdint>

#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/serialize/BlobArray.h"

// Which slots of a value array a pose wrote. Bools have no mask.
struct ValueArrayMask
{
    BlobArray<bool> m_PositionValues;
    BlobArray<bool> m_QuaternionValues;
    BlobArray<bool> m_ScaleValues;
    BlobArray<bool> m_FloatValues;
    BlobArray<bool> m_IntValues;
};

// The weight accumulated in each slot while mixing. The record lists ints
// before floats; the arrays lie in memory as positions, quaternions, scales,
// floats, ints.
struct ValueArrayWeight
{
    BlobArray<float> m_PositionValues;
    BlobArray<float> m_QuaternionValues;
    BlobArray<float> m_ScaleValues;
    BlobArray<float> m_IntValues;
    BlobArray<float> m_FloatValues;
};

static_assert(sizeof(ValueArrayMask) == 80 && sizeof(ValueArrayWeight) == 80);

// Slots per kind of a value-array constant (triggers share the bools; kinds
// stored nowhere get none).
struct ValueArrayCounts
{
    uint32_t positions = 0, quaternions = 0, scales = 0, floats = 0, ints = 0, bools = 0;
};
ValueArrayCounts CountValueArraySlots(const ValueArrayConstant* constant);

// Bytes of a value array of those counts placed from a 64-aligned start
// (header and arrays), so a caller can place one inside a larger blob.
uint64_t ValueArrayBlockSize(const ValueArrayCounts& counts);

// One 64-aligned block: the header, then the arrays (16-aligned vectors).
// Positions start (0, 0, 0, 0), quaternions (0, 0, 0, 1), scales
// (1, 1, 1, 0), everything else 0. Null when the allocator gives nothing.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
// The same block with only the floats.
ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArray(ValueArray* values, RuntimeBaseAllocator& allocator);

// The record and one array for all five masks or weights, all false or 0.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator);
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);
void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator);

// A constant of count entries of one kind, entry i at index i.
ValueArrayConstant* CreateUniformValueConstant(uint32_t type, uint32_t count, RuntimeBaseAllocator& allocator);
ValueArrayConstant* CopyValueConstant(const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyValueConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator);

// Mask algebra.
void FillValueArrayMask(ValueArrayMask& mask, bool value);
void CopyValueArrayMask(const ValueArrayMask& from, ValueArrayMask& to);
void OrValueArrayMask(const ValueArrayMask& from, ValueArrayMask& into);
void AndValueArrayMask(const ValueArrayMask& from, ValueArrayMask& into);
void InvertValueArrayMask(ValueArrayMask& mask);
void FillValueArrayWeight(ValueArrayWeight& weights, float value);

// Every array, as many slots as the shorter of the two holds.
void CopyValueArray(const ValueArray& from, ValueArray& to);
// Positions, quaternions, scales, floats and ints where the mask is set.
void CopyValueArrayMasked(const ValueArray& from, ValueArray& to, const ValueArrayMask& mask);

// Adds w times every masked input slot into the output. A slot the output
// mask does not hold yet starts from 0 (ints from weight -1); ints take the
// input of the largest weight, the first of equal weights winning.
void AccumulateValueArray(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                          ValueArrayMask& outputMask, ValueArrayWeight& weights, float w);
// Tops every masked slot whose weight is below 1 up with the defaults (when
// given) and normalises the quaternions. Weights are never normalised: a sum
// above 1 scales positions, scales and floats. A quaternion with no
// direction left (weights 0 or contributions cancelling) becomes the
// identity.
void CompleteValueArrayBlend(const ValueArray* defaults, const ValueArrayMask& outputMask,
                             const ValueArrayWeight& weights, ValueArray& output);
// Layers the masked input onto the output (where its mask is set) or the
// base: additive adds w times the input, override moves towards it by w.
// Ints are all or nothing at w > 0.5; below it the int keeps the base and
// its mask is cleared.
void BlendValueArrayLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask,
                          bool additive, ValueArray& output, ValueArrayMask& outputMask, float w);
// values -= reference, quaternions conj(reference) x value, where masked.
void SubtractValueArrayReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values);
// output += w (a - b), quaternions output x (conj(b) x a scaled by w),
// where masked.
void AddValueArrayDelta(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& output,
                        float w);

// Float-only forms for playables that carry only float curves; the same
// rules over the floats and their mask.
void FillFloatMask(ValueArrayMask& mask);
void ClearFloatMask(ValueArrayMask& mask);
void CopyFloatMask(const ValueArrayMask& from, ValueArrayMask& to);
void OrFloatMask(const ValueArrayMask& from, ValueArrayMask& into);
void CopyFloatValues(const ValueArray& from, ValueArray& to);
void CopyFloatValuesMasked(const ValueArray& from, ValueArray& to, const ValueArrayMask& mask);
void AccumulateFloatValues(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                           ValueArrayMask& outputMask, ValueArrayWeight& weights, float w);
void CompleteFloatBlend(const ValueArray* defaults, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                        ValueArray& output);
void BlendFloatLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask, bool additive,
                     ValueArray& output, ValueArrayMask& outputMask, float w);
void SubtractFloatReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values);
void AddFloatDelta(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& output, float w);

// Copies between value arrays of two layouts, value by value where the kinds
// agree. The map gives, per destination entry, the source entry (or per
// source entry the destination); -1 skips.
void CopyValueArrayByDestination(const ValueArrayConstant& fromConstant, const ValueArray& from,
                                 const ValueArrayConstant& toConstant, ValueArray& to, const int32_t* sourceOfDestination);
void CopyValueArrayBySource(const ValueArrayConstant& fromConstant, const ValueArray& from,
                            const ValueArrayConstant& toConstant, ValueArray& to, const int32_t* destinationOfSource);

// One transform of a value array, named by its three slots (-1 skips that
// part): the rules above for the root and motion transform.
struct TransformSlots
{
    int32_t position = -1;
    int32_t rotation = -1;
    int32_t scale = -1;
};
void CopyTransformValues(const ValueArray& from, ValueArray& to, const TransformSlots& slots);
void SetTransformMask(ValueArrayMask& mask, const TransformSlots& slots, bool value);
void CopyTransformMask(const ValueArrayMask& from, ValueArrayMask& to, const TransformSlots& slots);
void AccumulateTransform(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                         ValueArrayMask& outputMask, ValueArrayWeight& weights, float w, const TransformSlots& slots);
void CompleteTransformBlend(const ValueArray* defaults, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                            ValueArray& output, const TransformSlots& slots);
void BlendTransformLayer(const ValueArray& base, const ValueArray& input, const ValueArrayMask& inputMask, bool additive,
                         ValueArray& output, ValueArrayMask& outputMask, float w, const TransformSlots& slots);
void SubtractTransformReference(const xform& reference, const ValueArrayMask& mask, ValueArray& values,
                                const TransformSlots& slots);
void AddTransformDelta(const xform& a, const xform& b, const ValueArrayMask& mask, ValueArray& output, float w,
                       const TransformSlots& slots);
