#pragma once

// The engine's say in which fixture pairs of a scene's world may touch: the
// solver asks it for every new pair and every pair marked for re-filtering,
// from worker threads in the job forms of a step, so it only reads.

#include "Modules/Physics2D/solver/b2Contact.h"

class PhysicsSceneData2D;

class WorldContactFilter2D final : public b2::b2ContactFilter
{
public:
    explicit WorldContactFilter2D(PhysicsSceneData2D& scene) : m_Scene(scene) {}

    // False for a disabled collider; two bodies of which neither is dynamic
    // touch only through a kinematic body with full kinematic contacts or a
    // sensor; the layer matrix decides the rest.
    bool ShouldCollide(b2::b2Fixture* fixtureA, b2::b2Fixture* fixtureB) override;

    PhysicsSceneData2D& GetScene() const { return m_Scene; }

private:
    PhysicsSceneData2D& m_Scene;
};
