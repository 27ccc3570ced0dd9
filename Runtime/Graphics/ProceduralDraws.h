#pragma once

// Draws without vertex buffers, and the immediate draw of a mesh under the
// current pass. Quads become indexed triangles on devices without a quad
// topology; every refusal is a logged error that leaves the device and its
// statistics as they were.

#include <cstdint>

class GfxDevice;
class Matrix4x4f;
class Mesh;

void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount);
// The counts come from a compute buffer (0: none); quads cannot be emulated.
void DrawProceduralIndirect(int32_t topology, uint32_t argumentBuffer, uint32_t argumentOffset);

// One sub-mesh, or every one in order with -1, under the matrix (transform
// type 1); the device's world matrix is put back afterwards.
void DrawMeshImmediate(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh);
// One sub-mesh (clamped to the last) with the buffers prepared for the
// channels, adding the second mesh's vertex streams when given.
void DrawSubMeshImmediate(uint32_t channels, Mesh& mesh, int32_t subMesh, Mesh* additional = nullptr);
