#pragma once

// The trigger module's scratch arrays: particles four to a block for the
// physics overlap queries, the per-particle result words, and the growth
// of the event lists the module appends indices to.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class ParticleStorage;
class Matrix4x4f;

// Four particles side by side: their indices, where they were one step ago
// and are now (world space) and their radii; the queries set bit 0 of a
// lane's result when its particle touches a collider.
struct alignas(16) TriggerQueryBlock
{
    std::int32_t indices[4];
    float previousX[4];
    float previousY[4];
    float previousZ[4];
    float x[4];
    float y[4];
    float z[4];
    float radius[4];
    std::uint32_t results[4];
};
static_assert(sizeof(TriggerQueryBlock) == 144, "nine four-wide fields without gaps");

typedef dynamic_array<TriggerQueryBlock, 16> TriggerQueryBlockArray;
typedef dynamic_array<std::uint32_t> UInt32Array;

// count blocks under label, every result zero; the other fields are left
// for the caller. Any buffer the array held is given back first.
void TriggerQueryBlockArrayConstruct(TriggerQueryBlockArray& array, size_t count, MemLabelId label);
// Frees the buffer when the array owns one; an external buffer is left.
void TriggerQueryBlockArrayDestroy(TriggerQueryBlockArray& array) noexcept;
// count words under label, left unset.
void UInt32ArrayConstruct(UInt32Array& array, size_t count, MemLabelId label);
void UInt32ArrayDestroy(UInt32Array& array) noexcept;
// Appends one index; a full list doubles its capacity (at least 1).
void UInt32ArrayAppend(UInt32Array& array, std::uint32_t value);

// Fills the blocks for particles [first, end): the position one step back
// (velocity and animated velocity, no speed modifier) and now, the radius
// size x radiusScale x 0.5; lanes past end repeat lane 0 with index end.
// toWorld, when given, takes both positions to world space.
void FillTriggerQueryBlocks(const ParticleStorage& storage, size_t first, size_t end, float dt, float radiusScale,
                            const Matrix4x4f* toWorld, TriggerQueryBlock* blocks);
// One word per particle of [first, end): index x 2 plus the inside bit.
void ClassifyTriggerResults(const TriggerQueryBlock* blocks, size_t first, size_t end, UInt32Array& words);
