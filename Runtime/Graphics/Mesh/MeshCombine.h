#pragma once

// Writes one sub-mesh of each of several meshes into one destination mesh:
// vertices in a common space, lightmap coordinates remapped, bone indices
// re-based, and one merged sub-mesh or one per source.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    // Channels it has override the mesh's; the script call never sets it.
    Mesh* additionalStreams = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform;
    // Scale x, scale y, offset x, offset y of TexCoord1 and TexCoord2.
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
};

bool IsValidCombineInstance(const CombineInstance& instance);
// The whole operation; logs and skips what it cannot combine.
void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& destination, bool mergeSubMeshes, bool useMatrices);
void CombineMeshVertices(const CombineInstance* instances, size_t count, const char* name, Mesh& destination, bool useMatrices);
void CombineMeshIndices(const CombineInstance* instances, size_t count, Mesh& destination, bool mergeSubMeshes);
