#pragma once

// What the particle system's world collisions ask of 2D physics: which
// particles, moving over a step, hit a scene's colliders (where, with which
// normal, pushed out of the surface) and what they push on dynamic bodies;
// which paths touch given colliders; and applying the pushes.

#include <cstddef>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"

class Collider2D;
class PhysicsSceneData2D;

namespace Physics2D
{
// Nothing for a missing or empty scene or a shape limit of 0. Particles of
// radius 1e-4 or less never collide; sensors never stop them; dynamic
// colliders only with collidesWithDynamic; a step of no length pushes
// nothing.
void FindParticleCollisions(PhysicsSceneData2D* scene, float timeStep, const ParticleCollisionBlock* blocks, int particleCount,
                            const ParticleCollisionParams& params, ParticleCollisionHitList& hits, ParticleColliderForceList& forces);
// Sets a particle's flag when its path starts in, or crosses, a fixture of
// one of the colliders (triggers left out).
void SegmentHitsColliders(ParticleSegmentBlock* blocks, int blockCount, Collider2D* const* colliders, int colliderCount);
// Wakes each dynamic body pushed and adds the force and its torque.
void ApplyParticleForces(const ParticleColliderForce2D* forces, size_t count);
}
