/*
 * Packs particles four to a block for overlap queries and turns the results back into one word per
 * particle. TriggerQueryBlockArrayConstruct provides blocks with zeroed results,
 * FillTriggerQueryBlocks writes indices, positions and radii, the queries run between the calls,
 * and ClassifyTriggerResults reads bit 0 of each result. Fill and Classify must be given the same
 * range, since both work out the number of blocks from it.
 */
#include "Runtime/ParticleSystem/TriggerKernels.h"

#include <algorithm>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

void TriggerQueryBlockArrayConstruct(TriggerQueryBlockArray& array, size_t count, MemLabelId label)
{
    array.clear_dealloc();
    array.set_memory_label(label);
    array.reserve(count);
    array.resize_uninitialized(count);
    // The resize leaves raw memory and FillTriggerQueryBlocks does not write results, so without
    // this loop a lane that no query marked could be classified as inside.
    for (TriggerQueryBlock& block : array)
        std::fill(block.results, block.results + 4, 0u);
}

void TriggerQueryBlockArrayDestroy(TriggerQueryBlockArray& array) noexcept
{
    if (array.data() != nullptr && array.owns_data())
        array.clear_dealloc();
}

void UInt32ArrayConstruct(UInt32Array& array, size_t count, MemLabelId label)
{
    array.clear_dealloc();
    array.set_memory_label(label);
    array.reserve(count);
    array.resize_uninitialized(count);
}

void UInt32ArrayDestroy(UInt32Array& array) noexcept
{
    if (array.data() != nullptr && array.owns_data())
        array.clear_dealloc();
}

void UInt32ArrayAppend(UInt32Array& array, std::uint32_t value)
{
    array.push_back(value);
}

void FillTriggerQueryBlocks(const ParticleStorage& storage, size_t first, size_t end, float dt, float radiusScale,
                            const Matrix4x4f* toWorld, TriggerQueryBlock* blocks)
{
    typedef ParticleStorage TS;
    const float* px = storage.Get(TS::kPositionX);
    const float* py = storage.Get(TS::kPositionY);
    const float* pz = storage.Get(TS::kPositionZ);
    const float* vx = storage.Get(TS::kVelocityX);
    const float* vy = storage.Get(TS::kVelocityY);
    const float* vz = storage.Get(TS::kVelocityZ);
    const float* ax = storage.Get(TS::kAnimatedVelocityX);
    const float* ay = storage.Get(TS::kAnimatedVelocityY);
    const float* az = storage.Get(TS::kAnimatedVelocityZ);
    const bool current = storage.Has(TS::kHasSize);
    const bool threeAxes = storage.Has(TS::kHas3DSize);
    const float* sx = storage.Get(current ? TS::kSizeX : TS::kStartSizeX);
    const float* sy = threeAxes ? storage.Get(current ? TS::kSizeY : TS::kStartSizeY) : sx;
    const float* sz = threeAxes ? storage.Get(current ? TS::kSizeZ : TS::kStartSizeZ) : sx;
    const size_t n = end - first;
    // Rounded up to whole blocks: 5 particles give 8 lanes in 2 blocks, and an empty range gives
    // none.
    const size_t lanes = (n + 3) & ~size_t(3);
    for (size_t j = 0; j < lanes; ++j)
    {
        TriggerQueryBlock& block = blocks[j / 4];
        const size_t lane = j % 4;
        // At most three lanes are padding and they share a block with a real particle, so lane 0
        // is already filled when it is copied here.
        if (j >= n)
        {
            block.indices[lane] = std::int32_t(end);
            block.previousX[lane] = block.previousX[0];
            block.previousY[lane] = block.previousY[0];
            block.previousZ[lane] = block.previousZ[0];
            block.x[lane] = block.x[0];
            block.y[lane] = block.y[0];
            block.z[lane] = block.z[0];
            block.radius[lane] = block.radius[0];
            continue;
        }
        const size_t i = first + j;
        Vector3f now(px[i], py[i], pz[i]);
        Vector3f before(px[i] - (vx[i] + ax[i]) * dt, py[i] - (vy[i] + ay[i]) * dt, pz[i] - (vz[i] + az[i]) * dt);
        if (toWorld != nullptr)
        {
            now = toWorld->MultiplyPoint3(now);
            before = toWorld->MultiplyPoint3(before);
        }
        block.indices[lane] = std::int32_t(i);
        block.previousX[lane] = before.x;
        block.previousY[lane] = before.y;
        block.previousZ[lane] = before.z;
        block.x[lane] = now.x;
        block.y[lane] = now.y;
        block.z[lane] = now.z;
        // Half the largest axis: sizes 1, 2 and 0.5 with radiusScale 1 give radius 1. The matrix
        // does not touch the radius, so any scale it holds must come in through radiusScale.
        block.radius[lane] = std::max(sx[i], std::max(sy[i], sz[i])) * radiusScale * 0.5f;
    }
}

void ClassifyTriggerResults(const TriggerQueryBlock* blocks, size_t first, size_t end, UInt32Array& words)
{
    const size_t n = end - first;
    const size_t blockCount = (n + 3) / 4;
    UInt32ArrayConstruct(words, blockCount * 4, words.get_memory_label());
    for (size_t j = 0; j < blockCount * 4; ++j)
    {
        const TriggerQueryBlock& block = blocks[j / 4];
        // Index 5 gives 11 when touched and 10 when not; the reader gets the index back by
        // shifting right once.
        words[j] = (std::uint32_t(block.indices[j % 4]) << 1) | (block.results[j % 4] & 1u);
    }
    // Drops the words of the padding lanes, which carry the index end: for 5 particles 8 words are
    // written and 5 kept.
    words.resize_uninitialized(n);
}
