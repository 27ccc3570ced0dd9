#pragma once

// The per-particle look the renderer copies when it prepares a system: the
// render colours (the stored colours times the colour modules) and the sheet
// positions. The stored particles are left as they are.

#include <cstdint>

class ParticleStorage;
class ParticleSystemModules;

// colors holds the stored colours on entry; both arrays have room for the
// count rounded up to four.
void ParticleRenderColorPass(const ParticleSystemModules& modules, const ParticleStorage& particles, std::uint32_t* colors,
                             float* sheetPositions);
