#pragma once

// What an animator hands the bodies of its object with
// "OnAnimatorMoveBuiltin": the root's motion over the frame, the rotation to
// take, the share of gravity to keep, and whether a receiver applied it.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight = 0.0f;
    bool didApply = false;
};
