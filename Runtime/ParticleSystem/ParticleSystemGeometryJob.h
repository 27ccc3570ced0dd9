#pragma once

// The worker side of particle drawing: one job record per renderer and
// view, the frame's copy of a system's particles shared by the jobs that read
// it (freed by whichever ends last), the per-job scratch, the shared quad
// index fill and the choice of the quad kernel.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"

class ParticleStorage;

// The renderer's settings as a job reads them, in stored order.
struct ParticleRendererSettings
{
    std::uint16_t m_RenderMode = 0;
    std::uint16_t m_SortMode = 0;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    float m_ShadowBias = 0.0f;
    std::int32_t m_RenderAlignment = 0;
    Vector3f m_Pivot = Vector3f(0, 0, 0);
    Vector3f m_Flip = Vector3f(0, 0, 0);
    bool m_UseCustomVertexStreams = false;
    bool m_EnableGPUInstancing = true;
    bool m_ApplyActiveColorSpace = true;
    bool m_AllowRoll = true;
};

enum ParticleRenderMode : std::uint16_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontal = 2,
    kParticleRenderVertical = 3,
    kParticleRenderMesh = 4,
    kParticleRenderNone = 5,
};

enum ParticleRenderAlignment : std::int32_t
{
    kParticleAlignView = 0,
    kParticleAlignWorld = 1,
    kParticleAlignLocal = 2,
    kParticleAlignFacing = 3,
    kParticleAlignVelocity = 4,
};

// Bits of the job's flag word above the sheet tiles (0-9 x, 10-18 y) and
// the UV channel mask (19-24).
enum ParticleGeometryFlagBits : std::uint32_t
{
    kParticleGeometrySheetInUse = 1u << 25,
    kParticleGeometryFlip = 1u << 26,
    kParticleGeometryLinearColors = 1u << 27,
    kParticleGeometryShadowCaster = 1u << 28,
    kParticleGeometryLocalUnscaled = 1u << 29,
    kParticleGeometryOrthographic = 1u << 30,
    kParticleGeometryAlignToDirection = 1u << 31,
};

// The frame's copy of what the kernels read of one system: its particle
// arrays (each padded to a multiple of 4 particles) and the sheet settings.
struct ParticleGeometrySnapshot
{
    std::atomic<std::int32_t> pendingUsers{0};
    std::uint32_t count = 0;
    std::uint32_t padded = 0;
    bool rotation3D = false;
    bool size3D = false;
    bool angularVelocity = false;
    bool customData[2] = {false, false};
    bool noiseTotal = false;
    bool noiseNow = false;
    // The sheet: enabled, mode (0 grid, 1 sprites), tiles, mask.
    bool sheetEnabled = false;
    std::int32_t sheetMode = 0;
    std::int32_t tilesX = 1;
    std::int32_t tilesY = 1;
    std::int32_t uvChannelMask = 0;
    // The sprite frame table of the sprites mode, as the module built it
    // for this preparation.
    std::vector<SpriteFrameRect> spriteFrames;
    // One block holding every array below.
    float* position[3] = {};
    float* velocity[3] = {};
    float* rotation[3] = {};
    float* spin[3] = {};
    float* size[3] = {};
    // The axis of the turn of particles without separate rotations per
    // axis ((0, 1, 0) when the particles keep none).
    float* axis[3] = {};
    float* agePercent = nullptr;
    float* inverseLifetime = nullptr;
    float* sheetPosition = nullptr;
    float* custom[2][4] = {};
    float* noise[2][3] = {};
    std::uint32_t* color = nullptr;
    std::uint32_t* seed = nullptr;
    void* block = nullptr;
};

// Copies the storage's particles; the snapshot starts with no users.
ParticleGeometrySnapshot* CreateParticleGeometrySnapshot(const ParticleStorage& storage);
void DestroyParticleGeometrySnapshot(ParticleGeometrySnapshot* snapshot);

// What the kernels read of the view and the system.
struct GeometryJobParams
{
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f particleToWorld;
    Quaternionf cameraRotation;
    Quaternionf systemRotation;
    Vector4f depthPlane;
    Vector3f cameraVelocity;
    Vector3f billboardAxisA;
    Vector3f billboardAxisB;
    Vector3f systemScale;
    float minSizePerDepth = 0.0f;
    float maxSizePerDepth = 0.0f;
    float minSizeConstant = 0.0f;
    float maxSizeConstant = 0.0f;
    float nearClip = 0.0f;
    float frameCount = 1.0f;
    float bendFactor = 0.0f;
    std::uint32_t flags = 0;
};

// One renderer's job for one view.
struct ParticleGeometryJob
{
    GeometryJobParams params;
    std::int32_t meshCount = 0;
    bool instanced = false;
    ParticleRendererSettings settings;
    std::uint8_t streams[kParticleStreamListBytes] = {};
    std::uint16_t stride = 0;
    std::uint16_t packedBytes = 0;
    ParticleGeometrySnapshot* particles = nullptr;
    // Mesh mode: the meshes, the union of their bounds and the UV sets
    // copied from them.
    ParticleMeshBlock meshes;
    Vector3f meshBoundsMin = Vector3f(0, 0, 0);
    Vector3f meshBoundsMax = Vector3f(0, 0, 0);
    std::uint16_t meshUVSets = 0;
};

// The per-job arrays: colours, sheet frames (when needed), sort records
// (when sorting), for the count raised to a multiple of 4.
struct GeometryScratch
{
    std::uint32_t* colors = nullptr;
    float* frames = nullptr;
    std::uint64_t* sort = nullptr;
    std::size_t bytes = 0;
    void* block = nullptr;
};
GeometryScratch AllocateGeometryScratch(std::uint32_t count, bool sheetFrames, bool sorting);
void FreeGeometryScratch(GeometryScratch& scratch);

// Writes floor(indexCount / 6) quads of 0, 1, 2, 0, 2, 3 from vertex 4q.
void FillQuadIndices(std::uint16_t* out, std::uint32_t indexCount);

// The quad kernels, named for the tests.
enum class QuadKernelKind
{
    None, General, Facing, Velocity, Stretched, Horizontal, Vertical,
};
struct QuadKernelChoice
{
    QuadKernelKind kind = QuadKernelKind::None;
    bool full = false;
    bool rotation3D = false;
};
QuadKernelChoice ChooseQuadKernel(const ParticleGeometryJob& job);

// The roll of a camera about its view axis (0 for one looking straight up
// or down).
float CameraRollAngle(const Quaternionf& cameraRotation, const Vector3f& cameraZ);

// Sorting: one record per particle, the particle index in the low word and
// the key's bit pattern in the high word, keys compared as unsigned words.
// Mode 1 by distance (the farthest first), 2 oldest in front, 3 youngest in
// front; the records are then padded to a multiple of 4 with copies of the
// last. The array has room for the padded count.
void ComputeParticleSortKeys(const GeometryJobParams& params, const ParticleGeometrySnapshot& particles, std::uint16_t sortMode,
                             std::uint64_t* records);
std::uint32_t ParticleSortKeyBits(std::uint64_t record);
void SortRecordsDescending(std::uint64_t* first, std::uint64_t* last, std::int64_t budget);
void SortRecordsAscending(std::uint64_t* first, std::uint64_t* last, std::int64_t budget);

// The view-dependent part a job completes on its worker: camera velocity in
// camera space, the billboard axes, the bend factor, colours and frames.
void CompleteGeometryJobViewData(ParticleGeometryJob& job, GeometryScratch& scratch);
// Scratch, view data and the chosen kernel into the vertex output (mesh
// particles also into the index output). Modes without a kernel write
// nothing.
void GenerateParticleGeometry(ParticleGeometryJob& job, std::uint8_t* vertices, std::uint8_t* indices = nullptr);
// Drops the job's use of its particle copy; the last user frees it.
void ReleaseGeometryJobInputs(ParticleGeometryJob& job);

// One view's batch: the buffer requests (the device's table fills their
// pointers before the jobs run) and one record per request.
struct ParticleGeometryBatch
{
    GfxDynamicGeometrySubJob* requests = nullptr;
    ParticleGeometryJob* jobs = nullptr;
    std::uint32_t count = 0;
};
// Entry i: the shared quad indices when it has indices and no vertices,
// else the record's geometry; then the record's inputs are released.
void RunParticleGeometryJob(ParticleGeometryBatch& batch, std::uint32_t index);
