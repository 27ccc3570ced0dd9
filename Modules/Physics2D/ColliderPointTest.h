#pragma once

// The 2D physics module (VezozEngine.Physics2DModule), as far as the game
// needs it before the 2D solver exists: the point test of a box collider's
// shape in its transform. The solver takes the module over and keeps these
// answers.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"

struct BoxShape2D
{
    Vector2f offset;
    Vector2f size;
};

// Whether the world point lies in the box (edges included) once brought into
// the collider's local space; a transform that cannot be inverted (a zero
// scale) holds no point.
bool BoxOverlapsPoint(const Matrix4x4f& localToWorld, const BoxShape2D& box, const Vector2f& worldPoint);

void RegisterPhysics2DModule();
