#pragma once

// The script messages of a system's collisions and triggers, sent after its
// update on the main thread: "OnParticleCollision" between the system's game
// object and each body its particles hit, "OnParticleTrigger" to the system.

#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/Utilities/DynamicArray.h"

class ParticleSystem;

// By body instance id, ascending; equal ids in no particular order.
void SortCollisionEventsByBody(dynamic_array<ParticleCollisionEvent>& events);
// One message each way per body of the sorted list; body id 0 and bodies
// that no longer exist are skipped.
void SendCollisionMessages(const dynamic_array<ParticleCollisionEvent>& events, ParticleSystem& system);
// "OnParticleTrigger" to the system, then no particle left above 100.00001
// per cent of its life (scripts may have set any age).
void SendTriggerMessages(ParticleSystem& system, ParticleStorage& storage);
