#pragma once
// Conversions between Euler angles and rotations, in every axis order.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Order in which the three axis rotations are applied to a vector; the value
// stored with Euler rotation curves. The scripting API uses kOrderZXY.
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
    kOrderDefault = kOrderZXY
};

// Angles in radians; the quaternion is not normalised.
Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order);

// Library arctangents and a double-precision arcsine. In gimbal lock the
// first-applied angle is 0 and the third-applied one carries the rotation.
// Orders outside 0..5 give an unspecified result.
Vector3f QuaternionToEulerScalar(const Quaternionf& q, RotationOrder order);

// Polynomial arctangents, no library calls. Agrees with the scalar form away
// from gimbal lock; in gimbal lock the third-applied angle is 0 and the
// first-applied one carries the rotation. Orders outside 0..5 give (0, 0, 0).
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);

// Arctangent approximations of the vectorised conversion (polynomial of
// degree 13, refined reciprocal estimates).
float FastAtan(float t);
float FastAtan2(float y, float x);
