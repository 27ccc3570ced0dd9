#pragma once

// The wind kernels of the external forces module, over particles
// [first, end) of a storage.

#include <cstddef>

#include "Runtime/Math/Vector3.h"

class ParticleStorage;

// With step = each particle's time step x strength:
// velocity += direction x step.
void ApplyDirectionalWind(ParticleStorage& storage, size_t first, size_t end, const Vector3f& direction, float strength,
                          const float* steps);
// Several directional winds in one pass, each added in turn as the single
// form adds it (the same sums in the same order).
void ApplyDirectionalWinds(ParticleStorage& storage, size_t first, size_t end, const Vector3f* directions, const float* strengths,
                           int count, const float* steps);
// velocity += unit(position - centre) x step x (1 - clamp(distance / radius, 0, 1)^2); nothing at the centre.
void ApplySphericalWind(ParticleStorage& storage, size_t first, size_t end, const Vector3f& centre, float radius,
                        float strength, const float* steps);
