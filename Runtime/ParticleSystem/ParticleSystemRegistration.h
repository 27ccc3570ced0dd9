#pragma once

// The particle system type and its module start-up (the registry, the two
// player-loop callbacks, the engine's particle interface), for the start-up's
// class list.
void RegisterParticleSystemType();
// The internal calls of the managed particle system, its module handles and
// the particle renderer (the type's start-up registers them).
void RegisterParticleSystemScriptBindings();
// The particle system renderer's type (renderer type 7) and its draw callbacks.
void RegisterParticleSystemRendererType();

class Object;
// The delayed destruction the stop action "destroy" asks for; the start-up
// installs the delayed-call manager's (null: the game object stays).
using ParticleSystemDestroyFunction = void (*)(Object* object, float delay);
void SetParticleSystemDestroyFunction(ParticleSystemDestroyFunction destroy);
ParticleSystemDestroyFunction GetParticleSystemDestroyFunction();
