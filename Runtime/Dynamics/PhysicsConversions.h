/*
 * Copies components one for one by position, with no change of axes, units or handedness and no
 * normalizing, so a rotation must already be a unit quaternion wherever the kit requires one.
 */
#pragma once

// Engine vectors, rotations and poses to the kit's and back.

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

inline kit3d::Vec3 ToKit(const Vector3f& v) { return kit3d::Vec3{v.x, v.y, v.z}; }
inline kit3d::Quat ToKit(const Quaternionf& q) { return kit3d::Quat{q.x, q.y, q.z, q.w}; }
inline kit3d::Pose ToKitPose(const Vector3f& p, const Quaternionf& q)
{
    kit3d::Pose pose;
    pose.p = ToKit(p);
    pose.q = ToKit(q);
    return pose;
}
inline Vector3f FromKit(const kit3d::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
inline Quaternionf FromKit(const kit3d::Quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
