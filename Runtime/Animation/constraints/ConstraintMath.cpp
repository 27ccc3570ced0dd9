/*
 * Carries a world rotation or scale down into a parent's space and mixes two rotations by Euler
 * axis. Both walks recurse up to the root first and apply each level on the way back, so a
 * negative parent index, the end of the chain, returns the input unchanged.
 */
#include "Runtime/Animation/constraints/ConstraintMath.h"

namespace constraintmath
{
namespace
{
    // Depth-first from the root so each level applies in root-to-leaf order.
    Quaternionf ParentSpaceRotationDown(const TransformHierarchy& h, int32_t index, const Quaternionf& q)
    {
        if (index < 0)
            return q;
        const Quaternionf above = ParentSpaceRotationDown(h, h.parentIndices[index], q);
        const TransformTRS& x = h.localTransforms[index];
        // The flip must follow the conjugate at each level, since it undoes the signs of this
        // level's scale.
        return FlipQuaternionByScaleSigns(x.GetScale(), Conjugate(x.q) * above);
    }

    Vector3f ParentScalesDown(const TransformHierarchy& h, int32_t index, const Vector3f& v)
    {
        if (index < 0)
            return v;
        const Vector3f above = ParentScalesDown(h, h.parentIndices[index], v);
        return Scale(above, InverseSafe(h.localTransforms[index].GetScale()));
    }
} // namespace

Quaternionf ToParentSpaceRotation(const TransformHierarchy& h, int32_t parent, const Quaternionf& q)
{
    return ParentSpaceRotationDown(h, parent, q);
}

Vector3f DivideByParentScales(const TransformHierarchy& h, int32_t parent, const Vector3f& v)
{
    return ParentScalesDown(h, parent, v);
}

Quaternionf SelectEulerAxes(const Quaternionf& q, const Quaternionf& current, int32_t axes)
{
    const Vector3f eq = QuaternionToEuler(q, kOrderZXY);
    // The current angles make the round trip through degrees the stored
    // values make.
    const Vector3f ec = QuaternionToEuler(current, kOrderZXY) * kRadiansToDegrees * kDegreesToRadians;
    // Mask 5 takes x and z from q and keeps y from current.
    const Vector3f e((axes & 1) ? eq.x : ec.x, (axes & 2) ? eq.y : ec.y, (axes & 4) ? eq.z : ec.z);
    return EulerRadiansToQuaternion(e);
}
} // namespace constraintmath
