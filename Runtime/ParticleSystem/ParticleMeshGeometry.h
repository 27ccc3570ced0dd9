#pragma once

// Mesh particles: each particle drawn as a placed copy of one of up to four
// meshes. The setup's pure parts (strips to lists, the mesh per seed, the
// instance stride, the vertex budget), the per-particle transform, the
// vertex copy kernels of the expanded copies, the index copies and the
// geometry of one job, instanced or expanded.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

class VertexData;
class Mesh;
struct GeometryJobParams;
struct GeometryScratch;
struct ParticleGeometryJob;
struct ParticleGeometrySnapshot;

// One mesh of a job's mesh block.
struct MeshListEntry
{
    // 1: the mesh's indices are 32-bit; anything else: 16-bit.
    std::int32_t indexFormat = 0;
    std::int32_t indexCount = 0;
    const void* indexData = nullptr;
    // This frame's particles drawn with this mesh (instanced).
    std::int32_t particleCount = 0;
    const VertexData* vertexData = nullptr;
    // The mesh itself, for the instanced draw (the jobs read only the
    // fields above).
    Mesh* mesh = nullptr;
};

// What a job knows of its renderer's meshes this frame.
struct ParticleMeshBlock
{
    std::int32_t count = 0;
    MeshListEntry meshes[4];
    std::uint32_t expandedVertexCount = 0;
    std::uint32_t expandedIndexCount = 0;
    // The output indices: 0 16-bit, 1 32-bit.
    std::int32_t indexFormat = 0;
    Vector4f uvShift = Vector4f(0, 1, 1, 1);
    std::uint32_t instanceStride = 0;
    // Whether the device draws 32-bit indices.
    bool supports32BitIndices = true;
    bool firstMeshHasColors = false;
    bool instanced = false;
};

// A triangle strip as a list: even positions keep their order, odd ones
// swap the first two; positions with a repeated index are dropped.
void ConvertTriangleStripToList(const std::uint32_t* strip, std::size_t count, std::vector<std::uint32_t>& out);

// The mesh (0 to meshCount - 1) a particle of this seed is drawn with; the
// same in every frame.
std::int32_t ChooseParticleMesh(std::int32_t meshCount, std::uint32_t seed);

// Instance records of a stream list: 48 bytes of transform for the
// position, 4 for the colour, nothing for the corner streams and UV sets,
// 4 per component for the rest (these also count as packed bytes).
struct MeshInstanceLayout
{
    std::uint32_t stride = 0;
    std::uint32_t packedBytes = 0;
};
MeshInstanceLayout ComputeMeshInstanceLayout(const std::uint8_t* streams);
// Records an instance buffer is made with for a particle count: the
// smallest multiple of 32 at or above it.
std::uint32_t MeshInstanceCapacity(std::uint32_t particles);

// The expanded copies' totals: particles are taken in index order until
// the next would reach the vertex limit (65535, or 0xFFFFFFFF with 32-bit
// indices). Warns when particles are left out.
struct MeshVertexBudget
{
    std::uint32_t drawnParticles = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
};
MeshVertexBudget CountMeshParticleVertices(const ParticleMeshBlock& block, const ParticleGeometrySnapshot& particles);
// The mesh's vertex count (0 without vertex data).
std::uint32_t MeshEntryVertexCount(const MeshListEntry& entry);

// One particle's placement: T takes mesh points to the world (three axis
// columns, then the translation); R is the basis times the particle's own
// rotation, without sizes, flips or the system scale.
struct MeshParticleTransform
{
    Vector3f t[4];
    Vector3f r[3];
};
enum class MeshBasisKind
{
    Given, Velocity, Facing,
};
// What stays the same for every particle of a job.
struct MeshTransformSetup
{
    Vector3f pivot = Vector3f(0, 0, 0);
    Vector3f flip = Vector3f(0, 0, 0);
    Vector3f systemScale = Vector3f(1, 1, 1);
    // The particle-to-world matrix's columns.
    Vector3f world[4];
    // The basis of the given kind.
    Vector3f basis[3];
    // The facing kind's camera.
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f cameraUp = Vector3f(0, 1, 0);
    MeshBasisKind kind = MeshBasisKind::Given;
    bool reverse = false;
    float roll = 0.0f;
};
// The setup of a job: pivot times the bounds size (z negated), the basis by
// the renderer's alignment, the roll when the view or facing alignment
// cancels it.
MeshTransformSetup MakeMeshTransformSetup(const ParticleGeometryJob& job, const Vector3f& boundsMin, const Vector3f& boundsMax);
void BuildMeshParticleTransform(const MeshTransformSetup& setup, const ParticleGeometrySnapshot& particles, std::uint32_t i,
                                MeshParticleTransform& out);
// The same for the particles indices[0 .. count - 1], four at a time where
// the processor allows; the same bits as one at a time.
void BuildMeshParticleTransforms(const MeshTransformSetup& setup, const ParticleGeometrySnapshot& particles, const std::uint32_t* indices,
                                 std::uint32_t count, MeshParticleTransform* out);

// The inverse transpose of T's axes (zero for a collapsed particle, the
// pseudo-inverse for a flat one); columns.
struct MeshNormalMatrix
{
    Vector3f c[3];
};
MeshNormalMatrix ComputeMeshNormalMatrix(const MeshParticleTransform& transform);

// What a copy kernel needs besides the mesh and the particle.
struct MeshCopyContext
{
    const GeometryJobParams* params = nullptr;
    const ParticleGeometrySnapshot* particles = nullptr;
    const float* frames = nullptr;
    const StreamSlotTable* slots = nullptr;
    // The particle blocks (custom streams) and their size per particle.
    std::uint8_t* blocks = nullptr;
    std::uint32_t blockBytes = 0;
    bool customStreams = false;
    // UV sets copied from the mesh.
    std::uint32_t uvSets = 0;
    // Optional: a mesh's positions with each coordinate in four lanes
    // (x x x x, y y y y, z z z z for each vertex), made once for all
    // particles; only for a mesh whose positions are all finite.
    struct SpreadPositions
    {
        const VertexData* mesh = nullptr;
        const float* table = nullptr;
    };
    SpreadPositions spread[4];
};
// Writes the mesh's vertices for particle i and returns the pointer after
// them. The sheet form maps the UV sets into the particle's sheet frame.
std::uint8_t* CopyMeshVertices(const MeshListEntry& mesh, std::uint32_t i, const MeshCopyContext& context,
                               const MeshParticleTransform& transform, std::uint32_t color, std::uint8_t* out);
std::uint8_t* CopyMeshVerticesSheet(const MeshListEntry& mesh, std::uint32_t i, const MeshCopyContext& context,
                                    const MeshParticleTransform& transform, std::uint32_t color, std::uint8_t* out);

// Copies whole triangles of source + base; returns destination + count
// (slots past the last whole triangle get the first vertex, base).
std::uint32_t* CopyIndicesWithOffset(std::uint32_t* destination, const std::uint32_t* source, std::uint32_t count, std::uint32_t base);
std::uint16_t* CopyIndicesWithOffset(std::uint16_t* destination, const std::uint32_t* source, std::uint32_t count, std::uint32_t base);
std::uint32_t* CopyIndicesWithOffset(std::uint32_t* destination, const std::uint16_t* source, std::uint32_t count, std::uint32_t base);
std::uint16_t* CopyIndicesWithOffset(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count, std::uint32_t base);

// One job's mesh particles: instance records into vertices (instanced), or
// expanded copies into vertices and indices. The scratch's view data must
// be complete.
void GenerateMeshParticles(ParticleGeometryJob& job, GeometryScratch& scratch, std::uint8_t* vertices, std::uint8_t* indices);
