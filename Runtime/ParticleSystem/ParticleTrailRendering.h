#pragma once

// The renderer's trails: one trail request per renderer whose system draws
// trails, prepared beside its billboards in the view's shared vertex range,
// each reading its own copy of the particles and trail settings, and the
// trail strips drawn by the nodes of the renderer's second material.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/ParticleTrailGeometry.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;
class ParticleSystem;
class ParticleSystemRenderer;
class RenderNodeQueue;
struct RenderNodeBatch;

// The trail part of one preparation.
struct ParticleTrailRequests
{
    struct Entry
    {
        ParticleTrailJob job;
        std::uint32_t request = 0;
        ParticleSystemRenderer* renderer = nullptr;
    };
    dynamic_array<Entry> entries{kMemTempJobAlloc};
};

// Adds the renderer's trail request to requests when its system has trails
// and particles to draw them from; false when it adds none.
bool AddParticleTrailRequest(ParticleTrailRequests& trails, dynamic_array<GfxDynamicGeometrySubJob>& requests,
                             ParticleSystemRenderer& renderer, ParticleSystem& system, const Matrix4x4f& worldToCamera,
                             bool shadowCaster);
// Runs request index when it is a trail request.
bool RunParticleTrailRequest(const ParticleTrailRequests& trails, const GfxDynamicGeometrySubJob* requests, std::uint32_t index);
// Where each renderer's trail vertices are, from the laid-out requests.
void StoreParticleTrailPlaces(const ParticleTrailRequests& trails, const std::vector<GfxDynamicGeometrySubJob>& layout,
                              const GfxDynamicGeometryJobs& jobs);
// Frees the copies the trail jobs read.
void ReleaseParticleTrailRequests(ParticleTrailRequests& trails);

// The trail strips of the batch's items of material 1, in one draw.
void DrawParticleTrails(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, std::int32_t channels);
