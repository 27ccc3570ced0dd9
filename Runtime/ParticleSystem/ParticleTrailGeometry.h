#pragma once

// The strips drawn behind particles or joining them: one trail per particle
// from its recorded points, or ribbons through the particles in age order,
// written as one triangle strip per trail (2n + 2 vertices for n points,
// the repeated first and last vertices separating consecutive strips).

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class ParticleStorage;
class TrailModule;

// What one renderer's trail job reads for one view.
struct ParticleTrailJob
{
    // The frame's particles and trail settings; null particles draw nothing.
    const ParticleStorage* particles = nullptr;
    const TrailModule* module = nullptr;
    // Trail points into the camera's space, and back to the world.
    Matrix4x4f trailToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f localToWorld;
    Vector3f systemScale = Vector3f(1.0f, 1.0f, 1.0f);
    // The trail module's bias in shadow-caster views, else 0.
    float shadowBias = 0.0f;
    bool meshMode = false;
    // Recorded points are in world space while the particles are not.
    bool worldSpace = false;
    // The appended ribbon point, in the particles' space.
    Vector3f ribbonAttachPoint = Vector3f(0.0f, 0.0f, 0.0f);
};

// Bytes per trail vertex: 52 with lighting data, else 24.
std::uint32_t GetTrailVertexStride(const TrailModule& module);
// The vertices GenerateTrailGeometry writes for the job.
std::uint32_t CountTrailVertices(const ParticleTrailJob& job);
// Writes the strips at vertices, at most vertexCount of them; what is left
// of the reserved count is cleared.
void GenerateTrailGeometry(const ParticleTrailJob& job, std::uint8_t* vertices, std::uint32_t vertexCount);

// Where attached ribbons end: the system's position in the particles'
// space (its local origin, or its world position for a world simulation).
Vector3f ComputeRibbonAttachPoint(std::int32_t simulationSpace, const Matrix4x4f& localToWorld);
