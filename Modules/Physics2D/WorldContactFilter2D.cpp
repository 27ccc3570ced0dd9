/*
 * Answers the solver's question for one fixture pair by reading the collider behind each fixture,
 * its body's type and its object's layer. The checks run from disabled colliders through body
 * types to the layer matrix, and the first refusal ends the query.
 */
#include "Modules/Physics2D/WorldContactFilter2D.h"

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsSceneData2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace
{
    const Collider2D* ColliderOf(const b2::b2Fixture& fixture) { return static_cast<const Collider2D*>(fixture.GetUserData()); }

    bool FullKinematicContacts(const b2::b2Fixture& fixture, const Collider2D* collider)
    {
        if (fixture.GetBody()->GetType() != b2::b2_kinematicBody || collider == nullptr)
            return false;
        const Rigidbody2DLink* body = collider->GetAttachedRigidbody(false);
        return body != nullptr && body->m_UseFullKinematicContacts;
    }

    uint32_t LayerOf(const Collider2D* collider)
    {
        // A fixture without a collider or game object counts as layer 0, so the matrix still
        // applies to it.
        const GameObject* go = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        return go != nullptr ? go->GetLayer() : 0;
    }
}

bool WorldContactFilter2D::ShouldCollide(b2::b2Fixture* fixtureA, b2::b2Fixture* fixtureB)
{
    const Collider2D* a = ColliderOf(*fixtureA);
    const Collider2D* b = ColliderOf(*fixtureB);
    if ((a != nullptr && !a->GetEnabled()) || (b != nullptr && !b->GetEnabled()))
        return false;
    const bool dynamicA = fixtureA->GetBody()->GetType() == b2::b2_dynamicBody;
    const bool dynamicB = fixtureB->GetBody()->GetType() == b2::b2_dynamicBody;
    // For example, a plain kinematic body against a static one stops here, while making either
    // fixture a sensor sends the pair on to the layer matrix.
    if (!dynamicA && !dynamicB && !FullKinematicContacts(*fixtureA, a) && !FullKinematicContacts(*fixtureB, b) && !fixtureA->IsSensor() &&
        !fixtureB->IsSensor())
        return false;
    // Without a settings object the pair is accepted.
    if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
        if (settings->GetIgnoreLayerCollision(static_cast<int>(LayerOf(a)), static_cast<int>(LayerOf(b))))
            return false;
    return true;
}
