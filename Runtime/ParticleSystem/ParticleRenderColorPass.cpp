/*
 * Passes the caller's arrays through the enabled modules in turn, with the particles read-only,
 * and does nothing for an empty system.
 */
#include "Runtime/ParticleSystem/ParticleRenderColorPass.h"

#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"

void ParticleRenderColorPass(const ParticleSystemModules& modules, const ParticleStorage& particles, std::uint32_t* colors,
                             float* sheetPositions)
{
    if (particles.GetCount() == 0)
        return;
    // Over lifetime first, then by speed: the two factors multiply.
    if (modules.color.enabled)
        modules.color.Update(particles, colors);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Update(particles, colors);
    // A null sheetPositions skips only this step; colors has no such check.
    if (modules.uv.enabled && sheetPositions != nullptr)
        modules.uv.Update(particles, sheetPositions);
}
