#pragma once

// The orbital and radial motion of the velocity module for blocks of four
// particles: the step that turns each particle's offset from the orbit
// centre, pushes it along the radius and turns the displacement into
// animated velocity, and the kernels, one per combination of the variants of
// the orbital speeds, the centre and the radial speed (5 x 5 x 5), chosen in
// three levels.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/ParticleCurveVariants.h"

// The particle channels the orbital kernels read and write. Every array
// holds the particle count rounded up to four.
struct ParticleArrays
{
    const float* positionX;
    const float* positionY;
    const float* positionZ;
    float* animatedVelocityX;
    float* animatedVelocityY;
    float* animatedVelocityZ;
    // Null while the storage has no speed-modifier channel.
    const float* speedModifier;
    const std::uint32_t* randomSeed;
    const float* agePercent;
};

// V carries a displacement from orbit space into the particles' space (three
// columns); P a position into orbit space (three columns and the
// translation). The fourth float of each column is not read.
struct OrbitalTransforms
{
    alignas(16) float velocity[3][4];
    alignas(16) float position[4][4];
    // Both the identity (a simulation in local space): the products are
    // left out.
    bool identity = false;
};

// The seven curves in their stored order.
struct OrbitalCurves
{
    const MinMaxCurve* orbital[3];
    const MinMaxCurve* offset[3];
    const MinMaxCurve* radial;
};

namespace OrbitalSalts
{
inline constexpr std::uint32_t kOrbital = 0xD1293BACu;
inline constexpr std::uint32_t kOffset = 0x348BBBC3u;
inline constexpr std::uint32_t kRadial = 0xCAB3921Du;
}

// Sine and cosine of 2 pi u, per lane, by the turn-based polynomial: exact
// at whole and quarter turns.
void OrbitalSinCos4(const float u[4], float s[4], float c[4]);

// 1 / t where t > 1e-6, else 0 (tiny, zero, negative and NaN steps).
void OrbitalReciprocalStep4(const float t[4], float r[4]);

// Divides a displacement by the speed modifier k so that the integration,
// which multiplies by k again, moves the particle by it; a |k| of 1e-9 or
// less gives 0. The collision response's division by k takes the same rule.
inline float DivideBySpeedModifier(float value, float k)
{
    const float q = value / k;
    return (k > 1e-9f || k < -1e-9f) ? q : 0.0f;
}

// One block of four particles from index i: t their time steps, r the
// reciprocal steps, the speeds, centre and radial speed by lane.
void OrbitalVelocityStep(const ParticleArrays& particles, std::size_t i, const OrbitalTransforms& transforms, const float t[4],
                         const float r[4], const float omega[3][4], const float centre[3][4], const float rho[4]);

// Steps holds one time step per particle (index i to i + 3 for a block).
typedef void (*OrbitalVelocityKernelFunction)(const OrbitalCurves& curves, const ParticleArrays& particles, std::size_t first,
                                              std::size_t end, const OrbitalTransforms& transforms, const float* steps);

// The instantiation for the three variants.
OrbitalVelocityKernelFunction GetOrbitalVelocityKernel(CurveKernelVariant orbital, CurveKernelVariant offset,
                                                       CurveKernelVariant radial);

// The three-level choice: the orbital group by its x curve's state and the
// flags of all three, the centre likewise, the radial speed alone; then the
// kernel over [first, end). The caller has checked that the curves of each
// group share one mode.
void RunOrbitalVelocity(const OrbitalCurves& curves, const ParticleArrays& particles, std::size_t first, std::size_t end,
                        const OrbitalTransforms& transforms, const float* steps);

// The same motion with every curve evaluated one particle at a time by its
// own rule; what the kernels are checked against.
void OrbitalVelocityReference(const OrbitalCurves& curves, const ParticleArrays& particles, std::size_t first, std::size_t end,
                              const OrbitalTransforms& transforms, const float* steps);
