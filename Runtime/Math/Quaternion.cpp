/*
 * Interpolates rotations and builds them from directions. The builders form a 3x3 matrix first and
 * convert it to a quaternion.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    Quaternionf b = bIn;
    float d = Dot(a, b);
    // q and -q are the same rotation, so flipping one input selects the shorter arc.
    if (d < 0.0f)
    {
        b = -b;
        d = -d;
    }

    if (d < 0.95f)
    {
        const float theta = std::acos(d);
        return (b * std::sin(theta * t) + a * std::sin((1.0f - t) * theta)) / std::sin(theta);
    }

    // Close rotations: sin(theta) is too small to divide by safely.
    const Quaternionf r = a + (b - a) * t;
    return r / Magnitude(r);
}

Quaternionf FromToRotationUnit(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    FromToRotationMatrix(from, to, m);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    // Also keeps the divisions below away from zero lengths.
    if (fromLength < 1e-5f || toLength < 1e-5f)
        return Quaternionf::identity();
    return FromToRotationUnit(from / fromLength, to / toLength);
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    // Returning before the conversion is what leaves out untouched on failure.
    if (!LookRotationMatrix(forward, up, m))
        return false;
    MatrixToQuaternion(m, *out);
    return true;
}
