/*
 * Converts between Euler angles in radians and quaternions for six rotation orders, where an
 * order's name lists its axes in the order they are applied. EulerToQuaternion multiplies three
 * single-axis rotations. Two routines go back: QuaternionToEulerScalar uses the standard library's
 * trigonometry, while QuaternionToEuler uses a polynomial arctangent and reciprocal estimates.
 * Both take the middle angle from an arcsine and the outer two from arctangents, with a separate
 * branch for gimbal lock. There they share the remaining turn differently, so their angles can
 * differ for the same rotation.
 */
#include "Runtime/Math/EulerConversion.h"

#include "Runtime/Math/FloatEstimates.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kHalfPi = 1.5707964f;
const float kPi = 3.1415927f;

// Axes of each order: applied first, second (middle), third.
const int kAxes[kRotationOrderCount][3] = {
    {0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// A rotation about one axis has the sine of half the angle on that axis and the cosine in w, so
// the result has unit length up to rounding.
Quaternionf AxisQuaternion(int axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    const float c = std::cos(angle * 0.5f);
    Quaternionf q(0.0f, 0.0f, 0.0f, c);
    q[axis] = s;
    return q;
}

// Rounding can leave a sine slightly outside [-1, 1], where asin returns NaN. With the clamp,
// 1.0000001 simply gives a quarter turn.
float SignedAsin(float sign, float s)
{
    const double clamped = std::clamp(static_cast<double>(s), -1.0, 1.0);
    return static_cast<float>(static_cast<double>(sign) * std::asin(clamped));
}

// Reads the bit instead of comparing with 0, so that -0.0 counts as negative. FastAtan2 relies on
// this to pick the right side when an argument is a signed zero.
bool SignBit(float f)
{
    return (math_detail::FloatBits(f) & 0x80000000u) != 0;
}

float FlipSign(float f, bool flip)
{
    return flip ? math_detail::BitsFloat(math_detail::FloatBits(f) ^ 0x80000000u) : f;
}

// Arctangent of t >= 0 (or NaN) on [0, pi/2].
float AtanPositive(float t)
{
    // The polynomial serves only [0, 1]. Larger inputs go through atan(t) = pi/2 - atan(1/t),
    // undone in the return.
    const bool large = t > 1.0f;
    const float v = large ? ReciprocalRefined(t) : t;
    // The polynomial is in the square of v and is multiplied by v at the end, which makes it odd
    // like the arctangent. At t = 1 the coefficients sum to 0.7853982, which is pi/4.
    const float u = v * v;
    float p = 0.007862508f;
    p = p * u + -0.037013143f;
    p = p * u + 0.08387136f;
    p = p * u + -0.13487266f;
    p = p * u + 0.19881524f;
    p = p * u + -0.3332646f;
    p = p * u + 0.99999946f;
    const float r = v * p;
    return large ? kHalfPi - r : r;
}
}

// Arctangent is odd, so the sign is taken off, the positive half evaluated and the sign put back.
float FastAtan(float t)
{
    return FlipSign(AtanPositive(std::fabs(t)), SignBit(t));
}

// Finds the angle in the first quadrant, mirrors it about pi/2 when x is negative, then gives it
// the sign of y. For y = 1, x = -1: pi/4 becomes 3 pi/4, about 2.356. If both arguments are zero
// the quotient is NaN, and so is the result.
float FastAtan2(float y, float x)
{
    float r = AtanPositive(std::fabs(y / x));
    if (SignBit(x))
        r = kPi - r;
    return FlipSign(r, SignBit(y));
}

// The rightmost factor is applied first, so each product reads in reverse of its order's name: for
// kOrderZXY, z turns first, then x, then y. An unknown order gives the identity.
Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order)
{
    const Quaternionf qx = AxisQuaternion(0, euler.x);
    const Quaternionf qy = AxisQuaternion(1, euler.y);
    const Quaternionf qz = AxisQuaternion(2, euler.z);
    switch (order)
    {
        case kOrderXYZ: return (qz * qy) * qx;
        case kOrderXZY: return (qy * qz) * qx;
        case kOrderYZX: return (qx * qz) * qy;
        case kOrderYXZ: return (qz * qx) * qy;
        case kOrderZXY: return (qy * qx) * qz;
        case kOrderZYX: return (qx * qy) * qz;
        default: return Quaternionf::identity();
    }
}

// Expects a unit quaternion: the arctangents depend only on ratios, but the middle sine grows with
// the squared length. Near a middle angle of a quarter turn, both arguments of the usual
// arctangents shrink towards 0 and the outer angles become noise, hence the second branch in each
// case.
Vector3f QuaternionToEulerScalar(const Quaternionf& q, RotationOrder order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, xy = x * y, xz = x * z, xw = x * w;
    const float yy = y * y, yz = y * z, yw = y * w;
    const float zz = z * z, zw = z * w, ww = w * w;
    // Compared with half the middle sine, so the gimbal branch starts at a sine of 0.999998, about
    // 0.002 radians short of a quarter turn.
    const float kGimbal = 0.499999f;

    Vector3f r;
    float e;
    // Each case: the gimbal term, the angles away from gimbal lock, and in
    // gimbal lock the first-applied angle 0 and the third-applied one from N, D.
    switch (order)
    {
        case kOrderXYZ:
            e = xz - yw;
            r.y = SignedAsin(-1.0f, 2.0f * e);
            if (std::fabs(e) < kGimbal)
            {
                r.x = std::atan2(2.0f * (yz + xw), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (xy + zw), ww + xx - yy - zz);
            }
            else
            {
                // In degrees, the rotation (30, 90, 0) in this order has e = -0.5 and comes back
                // as (0, 90, -30): the same rotation, with the turn moved from x to z.
                r.x = 0.0f;
                r.z = std::atan2((xz - yw) * (xw - yz) + (yz + xw) * (xz + yw), (yz + xw) * (xw - yz) - (xz - yw) * (xz + yw));
            }
            break;
        case kOrderXZY:
            e = xy + zw;
            r.z = SignedAsin(1.0f, 2.0f * e);
            if (std::fabs(e) < kGimbal)
            {
                r.x = std::atan2(2.0f * (xw - yz), ww - xx + yy - zz);
                r.y = std::atan2(2.0f * (yw - xz), ww + xx - yy - zz);
            }
            else
            {
                r.x = 0.0f;
                r.y = std::atan2((xy + zw) * (yz + xw) + (xw - yz) * (xy - zw), (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw));
            }
            break;
        case kOrderYZX:
            e = xy - zw;
            r.z = SignedAsin(-1.0f, 2.0f * e);
            if (std::fabs(e) < kGimbal)
            {
                r.x = std::atan2(2.0f * (yz + xw), ww - xx + yy - zz);
                r.y = std::atan2(2.0f * (xz + yw), ww + xx - yy - zz);
            }
            else
            {
                r.y = 0.0f;
                r.x = std::atan2((xy - zw) * (yw - xz) + (xz + yw) * (xy + zw), (xz + yw) * (yw - xz) - (xy - zw) * (xy + zw));
            }
            break;
        case kOrderYXZ:
            e = yz + xw;
            r.x = SignedAsin(1.0f, 2.0f * e);
            if (std::fabs(e) < kGimbal)
            {
                r.y = std::atan2(2.0f * (yw - xz), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (zw - xy), ww - xx + yy - zz);
            }
            else
            {
                r.y = 0.0f;
                r.z = std::atan2((yz + xw) * (xz + yw) + (yw - xz) * (yz - xw), (yw - xz) * (xz + yw) - (yz + xw) * (yz - xw));
            }
            break;
        case kOrderZXY:
            e = yz - xw;
            r.x = SignedAsin(-1.0f, 2.0f * e);
            if (std::fabs(e) < kGimbal)
            {
                r.y = std::atan2(2.0f * (xz + yw), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (xy + zw), ww - xx + yy - zz);
            }
            else
            {
                r.z = 0.0f;
                r.y = std::atan2((xy + zw) * (yz + xw) + (xw - yz) * (xy - zw), (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw));
            }
            break;
        case kOrderZYX:
            e = xz + yw;
            r.y = SignedAsin(1.0f, 2.0f * e);
            if (std::fabs(e) < kGimbal)
            {
                r.x = std::atan2(2.0f * (xw - yz), ww - xx - yy + zz);
                r.z = std::atan2(2.0f * (zw - xy), ww + xx - yy - zz);
            }
            else
            {
                r.z = 0.0f;
                r.x = std::atan2((xz + yw) * (xy + zw) + (zw - xy) * (xz - yw), (zw - xy) * (xy + zw) - (xz + yw) * (xz - yw));
            }
            break;
        default:
            break;
    }
    return r;
}

// Works in terms of first, middle and third applied axes, and sorts the angles back into x, y and
// z only at the end. Like the scalar version it expects a unit quaternion.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    // The unsigned cast turns a negative order into a large number, so one test rejects both ends
    // before order indexes kAxes.
    if (static_cast<unsigned>(order) >= kRotationOrderCount)
        return Vector3f(0.0f, 0.0f, 0.0f);

    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Doubled products P = (2xw, 2yw, 2zw, 2ww), Q = (2xy, 2yz, 2xz, 2ww) and
    // the squares.
    const float P[4] = {2.0f * x * w, 2.0f * y * w, 2.0f * z * w, 2.0f * w * w};
    const float Q[4] = {2.0f * x * y, 2.0f * y * z, 2.0f * x * z, 2.0f * w * w};
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float twoXW = P[0], twoYW = P[1], twoZW = P[2];
    const float twoXY = Q[0], twoYZ = Q[1], twoXZ = Q[2];

    // Per order: the doubled middle sine, the sign of the middle angle, and the
    // numerator and denominator of the first- and third-applied angles away
    // from gimbal lock (the same terms as the scalar conversion).
    float s, middleSign, nFirst, dFirst, nThird, dThird;
    // First and third follow the order of application, not x, y, z: for kOrderYZX the first pair
    // yields y and the third yields x.
    switch (order)
    {
        case kOrderXYZ:
            s = twoXZ - twoYW; middleSign = -1.0f;
            nFirst = twoYZ + twoXW; dFirst = ww - xx - yy + zz;
            nThird = twoXY + twoZW; dThird = ww + xx - yy - zz;
            break;
        case kOrderXZY:
            s = twoXY + twoZW; middleSign = 1.0f;
            nFirst = twoXW - twoYZ; dFirst = ww - xx + yy - zz;
            nThird = twoYW - twoXZ; dThird = ww + xx - yy - zz;
            break;
        case kOrderYZX:
            s = twoXY - twoZW; middleSign = -1.0f;
            nFirst = twoXZ + twoYW; dFirst = ww + xx - yy - zz;
            nThird = twoYZ + twoXW; dThird = ww - xx + yy - zz;
            break;
        case kOrderYXZ:
            s = twoYZ + twoXW; middleSign = 1.0f;
            nFirst = twoYW - twoXZ; dFirst = ww - xx - yy + zz;
            nThird = twoZW - twoXY; dThird = ww - xx + yy - zz;
            break;
        case kOrderZXY:
            s = twoYZ - twoXW; middleSign = -1.0f;
            nFirst = twoXY + twoZW; dFirst = ww - xx + yy - zz;
            nThird = twoXZ + twoYW; dThird = ww - xx - yy + zz;
            break;
        default: // kOrderZYX
            s = twoXZ + twoYW; middleSign = 1.0f;
            nFirst = twoZW - twoXY; dFirst = ww + xx - yy - zz;
            nThird = twoXW - twoYZ; dThird = ww - xx - yy + zz;
            break;
    }

    const int a = kAxes[order][0], b = kAxes[order][1], c = kAxes[order][2];
    // NaN takes the gimbal branch too: the comparison fails.
    const bool gimbal = !(s * s < 0.99999595f);

    const float sc = std::clamp(s, -1.0f, 1.0f);
    // Uses asin(s) = atan(s / sqrt(1 - s * s)); for s = 0.5 that is atan(0.577), or 30 degrees.
    // The clamp before it keeps the value under the root from going negative.
    const float middle = middleSign * FastAtan(sc * ReciprocalSqrtRefined(1.0f - sc * sc));

    float first, third;
    if (!gimbal)
    {
        first = FastAtan2(nFirst, dFirst);
        third = FastAtan2(nThird, dThird);
    }
    else
    {
        // Doubled terms of the first-applied axis a, the middle axis b and the
        // third axis c: N = 8 qa w S, D = 4 S (w^2 - qa^2), S = qb^2 + qc^2.
        const float ac = 2.0f * q[a] * q[c];
        const float cw = P[c];
        const float bw = P[b];
        const float ab = 2.0f * q[a] * q[b];
        const float n = 2.0f * (ac * cw + bw * ab);
        const float d = -(ac * ac) + bw * bw - ab * ab + cw * cw;
        // The common factor 4 S cancels in the quotient, leaving twice the arctangent of qa / w,
        // the whole turn about the first axis when the third is held at 0. For the rotation (30,
        // 90, 0) in kOrderXYZ this gives back 30, 90, 0, where the scalar version puts the turn on
        // z.
        first = FastAtan2(n, d);
        third = 0.0f;
    }

    Vector3f r;
    // Sends each angle to its own component: for kOrderZXY, a = 2, b = 0 and c = 1, so the first
    // angle lands in z, the middle in x and the third in y.
    r[a] = first;
    r[b] = middle;
    r[c] = third;
    return r;
}
