#pragma once

// One force field applied to a range of particles for one simulation step:
// within the band between its inner and outer range, measured in its local
// space (optionally tilted per particle), a directional force, gravity
// towards the centre or axis, an orbit about local Y, a pull towards the
// vectors of a volume texture, and drag, in that order.

#include <cstddef>

#include "Runtime/Math/Matrix4x4.h"

class ParticleStorage;
struct ParticleSystemForceFieldParameters;

enum ForceFieldShape : int
{
    kForceFieldSphere = 0,
    kForceFieldHemisphere = 1,
    kForceFieldCylinder = 2,
    kForceFieldBox = 3,
};

// simToField carries simulation-space points into the field's space;
// fieldToSim's 3x3 part carries field-space vectors back. steps holds
// each particle's time step.
template<ForceFieldShape Shape>
void ForceFieldApply(ParticleStorage& storage, size_t first, size_t end, const Matrix4x4f& simToField,
                     const Matrix4x4f& fieldToSim, const ParticleSystemForceFieldParameters& record, const float* steps,
                     float multiplier);

// The specialisation for a shape 0..3; shapes beyond do nothing.
void ForceFieldApplyShape(int shape, ParticleStorage& storage, size_t first, size_t end, const Matrix4x4f& simToField,
                          const Matrix4x4f& fieldToSim, const ParticleSystemForceFieldParameters& record, const float* steps,
                          float multiplier);
