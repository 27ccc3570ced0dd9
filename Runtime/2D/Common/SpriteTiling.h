#pragma once

// Nine-slice and tiled meshes of sprites drawn at a target size: the
// sprite's rectangle is cut into a 3 x 3 grid by its border, corner cells
// keep their size and edge and centre cells stretch (sliced) or repeat
// (tiled). Sizing runs on the main thread; the fill runs as a job.

#include <cstdint>

#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Sprite;

// Column + 3 x row; column 0 left, row 0 bottom, centre 4.
struct SpriteSlice
{
    int32_t gridIndex = 0;
    Vector2f srcPos = Vector2f(0, 0);
    Vector2f srcSize = Vector2f(0, 0);
    Vector2f dstPos = Vector2f(0, 0);
    Vector2f dstSize = Vector2f(0, 0);
};

struct SpriteTilingJobData
{
    SpriteMeshData* mesh = nullptr;
    SpriteSlice slices[9];
    float uvRect[4] = {0, 0, 0, 0};
    Vector2f rectSize = Vector2f(0, 0);
    float threshold = 0.5f;
    int32_t drawMode = 0;
    int32_t sliceCount = 0;
    bool adaptive = false;
};

// The most a tiling mesh may hold (16-bit indices, a quad per tile).
inline constexpr uint64_t kSpriteTilingMaxVertices = 65534;
inline constexpr uint64_t kSpriteTilingMaxIndices = 196604;

// How a slice is covered at its target size: the tile counts (sliced: one
// tile; adaptive tiling: whole counts, each tile stretched to fill; plain
// tiling: the unrounded count of cell-sized tiles, the last row and column
// partial) and the tile size.
struct SpriteSliceTiles
{
    double countX = 1.0;
    double countY = 1.0;
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;

    // The covered fraction of row r (column c): 1 but for the last, partial
    // row (column) of plain tiling.
    float RowFraction(int32_t r, int32_t drawMode, bool adaptive) const;
    float ColumnFraction(int32_t c, int32_t drawMode, bool adaptive) const;
};
SpriteSliceTiles LayOutSpriteSliceTiles(const SpriteSlice& slice, int32_t drawMode, bool adaptive, float threshold);

int32_t ComputeSpriteSlices(const Vector4f& border, const Vector2f& origin, const Vector2f& targetSize, const Vector2f& rectSize,
                            SpriteSlice out[9]);
// Counts in double, so huge counts compare with the limits before any
// conversion to an integer.
void CountSpriteTilingGeometry(float threshold, int32_t drawMode, bool adaptive, const SpriteSlice* slices, int32_t count,
                               double& outIndices, double& outVertices);
// Consumes the mesh reference: kept in the record on success, released after
// building the fallback quad otherwise.
bool PrepareSpriteTilingMesh(SpriteMeshData* mesh, const Vector2f& targetSize, int32_t drawMode, bool adaptive, const Sprite& sprite,
                             SpriteTilingJobData& data, float threshold);
// Moves the record's mesh reference into the job.
bool ScheduleSpriteTilingJob(JobFence& fence, int32_t drawMode, SpriteTilingJobData& data);
void GenerateSpriteTilingGeometry(const SpriteTilingJobData& data);
