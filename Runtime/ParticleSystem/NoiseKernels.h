#pragma once

// The noise of the noise module: derivatives of improved gradient noise in
// one, two and three dimensions and their octave sums, four points at a
// time; and the update kernels that sample three such fields around each
// particle, take their curl and apply it, split into jobs of at most 500
// particles.

#include <cstddef>
#include <cstdint>

class NoiseModule;

// Four lanes per coordinate; the one-dimensional functions read c1, the
// two-dimensional ones c1 and c2.
struct NoisePoint
{
    float c1[4];
    float c2[4];
    float c3[4];
};

// Derivatives along c1 (a) and c2 (b), times the frequency and the
// dimension's factor.
struct NoiseDerivatives
{
    float a[4];
    float b[4];
};

// The doubled permutation table: entry i + 256 equals entry i.
const std::int32_t* GetNoisePermutation();
// The tables are constant data; kept as the start-up entry the noise code
// names.
void InitNoiseTables();

// One point: the primitive every lane of the four-wide functions takes.
void SampleNoiseDerivatives3D(float c1, float c2, float c3, float f, float& a, float& b);

NoiseDerivatives NoiseDerivatives1D(const NoisePoint& p, const float f[4]);
NoiseDerivatives NoiseDerivatives2D(const NoisePoint& p, const float f[4]);
NoiseDerivatives NoiseDerivatives3D(const NoisePoint& p, const float f[4]);
// Octave k at f times scale^k with weight multiplier^k, normalised by the
// sum of the weights; an octave count below 2 gives the base result.
NoiseDerivatives FractalNoiseDerivatives1D(const NoisePoint& p, const float f[4], std::int32_t octaves, const float scale[4],
                                           const float multiplier[4]);
NoiseDerivatives FractalNoiseDerivatives2D(const NoisePoint& p, const float f[4], std::int32_t octaves, const float scale[4],
                                           const float multiplier[4]);
NoiseDerivatives FractalNoiseDerivatives3D(const NoisePoint& p, const float f[4], std::int32_t octaves, const float scale[4],
                                           const float multiplier[4]);

// The particle channels the kernels touch; absent optional channels are
// null. Every array holds the particle count rounded up to four.
struct NoiseParticleArrays
{
    const float* position[3];
    float* animatedVelocity[3];
    // z always; x and y while the storage holds 3D rotation.
    float* rotation[3];
    bool rotation3D;
    float* accumulatedNoise[3];
    float* lastNoise[3];
    const std::uint32_t* randomSeed;
    const float* agePercent;
};

// How a range is cut: count jobs, each of step particles (a multiple of 4)
// but the last.
struct NoiseJobSplit
{
    std::uint32_t count;
    std::uint64_t step;
};
NoiseJobSplit SplitNoiseJobs(std::uint64_t first, std::uint64_t end);

// The kernel for the module's dimension (0, 1, 2), octave family and axes
// over [first, end): one job inline, more on the job queue, waited for.
// steps holds each particle's time step. False for a dimension outside 0 to
// 2 (nothing is touched).
bool RunNoiseKernels(const NoiseModule& module, const NoiseParticleArrays& particles, std::uint32_t randomSeed, std::uint64_t first,
                     std::uint64_t end, const float* steps);

// How many jobs the last launch on this thread ran (for tests).
std::uint32_t GetLastNoiseJobCount();
