#pragma once

// What a canvas hands its batcher: one element entry per renderer draw and
// nested canvas, and the batch data the batch jobs fill.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

struct CanvasElementEntry
{
    static constexpr int kMaxDraws = 8;

    int32_t materials[kMaxDraws] = {};
    SubMesh subMeshes[kMaxDraws];
    int32_t drawCount = 0;
    int32_t texture = 0;
    int32_t alphaTexture = 0;
    Vector4f textureParameters;
    // One reference held by the entry; null for none.
    MeshGeometryData* meshData = nullptr;
    int32_t entryIndex = 0;
    Matrix4x4f matrix;
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    // The canvas-space rectangle as (min x, min y, -max x, -max y) and
    // (max x, max y, -min x, -min y).
    float rectangle[8] = {};
    ColorRGBAf colour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float inheritedAlpha = 1.0f;
    Vector4f clipRect;
    uint8_t state = 0;
    bool alpha8Texture = false;
    bool clipEnabled = false;
    bool nestedCanvas = false;
    bool inPlane = true;
    bool culled = false;
    bool cullTransparentMesh = false;

    // Drops the mesh reference.
    void ReleaseMesh()
    {
        if (meshData != nullptr)
            meshData->Release();
        meshData = nullptr;
    }
};

// Geometry and batches of one canvas; filled by the batch jobs.
struct CanvasBatchData
{
    MinMaxAABB bounds;
    uint8_t channelMask = 0;
};

struct CanvasBatchOptions
{
    bool cullEmptyRectangles = true;
    float bucketFactor = 0.1f;
    int32_t minimumBucketSize = 120;
    int32_t channelFlags = 0;
};

void BuildCanvasBatches(CanvasBatchData& data, int32_t entryCount, const CanvasElementEntry* entries, int32_t vertexTotal,
                        int32_t indexTotal, const CanvasBatchOptions& options);
void WaitForCanvasBatches(CanvasBatchData& data);
void ReleaseCanvasBatches(CanvasBatchData& data);
