#pragma once

// What the terrain, tree and visual-effect modules leave in the engine at
// start-up: their pools, the splat-material names, the terrain module's few
// shared objects and the effect names. The terrain, tree and effect
// components themselves are not part of this engine, so nothing here is used
// beyond its creation and destruction; a component that is added later takes
// its blocks and names from here.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class FixedSizePool;
class Mutex;
struct JobFence;

// The pools of the terrain's quad-tree node renderers (label "Terrain"), one
// block per node renderer of each kind; null before start-up and after
// shut-down.
FixedSizePool* GetQuadTreeNodeRendererPool();
FixedSizePool* GetQuadTreeBatchedNodeRendererPool();
extern const char* const kQuadTreeNodeRendererPoolName;
extern const char* const kQuadTreeBatchedNodeRendererPoolName;
enum
{
    kQuadTreeNodeRendererBlockSize = 96,
    kQuadTreeBatchedNodeRendererBlockSize = 160,
};

// The names the splat materials of a terrain are made with.
struct TerrainSplatNames
{
    std::int32_t controlProperty = -1;
    // The per-layer property names, filled by a terrain that knows its
    // layers; empty here.
    dynamic_array<dynamic_array<std::int32_t>> layerPropertyNames{kMemTerrain};
    std::int32_t dstBlendProperty = -1;
    std::int32_t normalMapKeyword = -1;
    std::int32_t maskMapKeyword = -1;
    // Shader tags of the splat-map description.
    std::int32_t splatCountTag = 0;
    std::int32_t nameTag = 0;
    std::int32_t formatTag = 0;
    std::int32_t sizeTag = 0;
};
// The keywords and tags come from tables that start after the terrain's
// node: they are taken at the first call after start-up. Null before
// start-up and after shut-down.
const TerrainSplatNames* GetTerrainSplatNames();

// The terrain module's shared objects: its "MemPoolAlloc" pool of 64-byte
// blocks in 32 KiB pages (label "PoolAlloc", in the process-wide pool list),
// sixteen empty records, a lock, the fence of its pending work and an empty
// list.
struct TerrainModuleRecord
{
    void* owner = nullptr;
    std::int32_t instanceID = 0;
};
struct TerrainModuleState
{
    static constexpr int kRecordCount = 16;
    FixedSizePool* pool = nullptr;
    TerrainModuleRecord records[kRecordCount];
    Mutex* lock = nullptr;
    JobFence* completion = nullptr;
    dynamic_array<void*> pending{kMemTerrain};
};
extern const char* const kTerrainModulePoolName;
enum
{
    kTerrainModulePoolBlockSize = 64,
    kTerrainModulePoolPageSize = 32 * 1024,
};
TerrainModuleState* GetTerrainModuleState();

// The visual effects' names and their empty CPU buffer description.
struct VFXBufferDesc
{
    dynamic_array<std::uint32_t> layout{kMemDefault};
    dynamic_array<std::uint8_t> initialData{kMemDefault};
};
struct VFXCPUBufferDesc : VFXBufferDesc
{
    dynamic_array<std::uint32_t> capacities{kMemDefault};
};
struct VisualEffectNames
{
    std::int32_t onPlayProperty = -1;
    std::int32_t onStopProperty = -1;
    VFXCPUBufferDesc emptyBuffer;
    dynamic_array<std::int32_t> emptyLists[3] = {dynamic_array<std::int32_t>(kMemDefault), dynamic_array<std::int32_t>(kMemDefault),
                                                 dynamic_array<std::int32_t>(kMemDefault)};
};
// Null before start-up and after shut-down.
const VisualEffectNames* GetVisualEffectNames();
