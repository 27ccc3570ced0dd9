// Compiled by the build checks: the particle module's internal-call lists
// expand on both sides (the managed slots, the engine's declarations and
// registrations) as they stand; with the fault switched on a call whose
// arguments disagree with the list must not compile.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/ParticleSystemModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ParticleSystemModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

int32_t CountOf(mrt::Object* self, mrt::ArrayBase* particles)
{
#if defined(WRONG_PARAMETER_TYPE)
    // A size where the list says the array.
    return icall::ParticleSystem::GetParticles(self, 10, particles, 0);
#else
    return icall::ParticleSystem::GetParticles(self, particles, 10, 0) + icall::ParticleSystem_MainModule::GetMaxParticles(self) +
           icall::ParticleSystem_TextureSheetAnimationModule::GetNumTilesX(self) + icall::ParticleSystemRenderer::Internal_GetMeshCount(self);
#endif
}

void RegisterListedParticleCalls()
{
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ParticleSystemModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
