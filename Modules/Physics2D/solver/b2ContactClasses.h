#pragma once

// The contact classes of the register table, one per shape pair that can
// collide. Each evaluates its pair with the manifold routines; fixture A
// always holds the class's first shape type.

#include "Modules/Physics2D/solver/b2Contact.h"

namespace b2
{
#define B2_CONTACT_CLASS(Name)                                                                                    \
    class Name final : public b2Contact                                                                           \
    {                                                                                                              \
    public:                                                                                                        \
        Name(b2Fixture* fixtureA, int32_t indexA, b2Fixture* fixtureB, int32_t indexB)                            \
            : b2Contact(fixtureA, indexA, fixtureB, indexB)                                                       \
        {                                                                                                          \
        }                                                                                                          \
        void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) override;            \
    };

B2_CONTACT_CLASS(b2CircleContact)
B2_CONTACT_CLASS(b2PolygonAndCircleContact)
B2_CONTACT_CLASS(b2PolygonContact)
B2_CONTACT_CLASS(b2EdgeAndCircleContact)
B2_CONTACT_CLASS(b2EdgeAndPolygonContact)
B2_CONTACT_CLASS(b2CapsuleContact)
B2_CONTACT_CLASS(b2CapsuleAndCircleContact)
B2_CONTACT_CLASS(b2PolygonAndCapsuleContact)
B2_CONTACT_CLASS(b2EdgeAndCapsuleContact)

#undef B2_CONTACT_CLASS
}
