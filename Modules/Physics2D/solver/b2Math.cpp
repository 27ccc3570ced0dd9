/*
 * Solves the small linear systems of the constraints and moves a body's sweep. The matrix routines
 * divide by the determinant through one shared helper, so they treat a singular matrix alike.
 */
#include "Modules/Physics2D/solver/b2Math.h"

namespace b2
{
namespace
{
float InverseOrZero(float det) { return det != 0.0f ? 1.0f / det : det; }
}

b2Mat22 b2Mat22::GetInverse() const
{
    const float a = ex.x, b = ey.x, c = ex.y, d = ey.y;
    const float det = InverseOrZero(a * d - b * c);
    b2Mat22 out;
    out.ex = b2Vec2(det * d, -det * c);
    out.ey = b2Vec2(-det * b, det * a);
    return out;
}

b2Vec3 b2Mat33::Solve33(const b2Vec3& b) const
{
    const float det = InverseOrZero(b2Dot(ex, b2Cross(ey, ez)));
    // Cramer's rule: each component replaces one column with b.
    return b2Vec3(det * b2Dot(b, b2Cross(ey, ez)), det * b2Dot(ex, b2Cross(b, ez)), det * b2Dot(ex, b2Cross(ey, b)));
}

b2Vec2 b2Mat33::Solve22(const b2Vec2& b) const
{
    const float a11 = ex.x, a12 = ey.x, a21 = ex.y, a22 = ey.y;
    const float det = InverseOrZero(a11 * a22 - a12 * a21);
    return b2Vec2(det * (a22 * b.x - a12 * b.y), det * (a11 * b.y - a21 * b.x));
}

void b2Mat33::GetInverse22(b2Mat33* out) const
{
    const float a = ex.x, b = ey.x, c = ex.y, d = ey.y;
    const float det = InverseOrZero(a * d - b * c);
    out->ex = b2Vec3(det * d, -det * c, 0.0f);
    out->ey = b2Vec3(-det * b, det * a, 0.0f);
    out->ez = b2Vec3(0.0f, 0.0f, 0.0f);
}

void b2Mat33::GetSymInverse33(b2Mat33* out) const
{
    const float det = InverseOrZero(b2Dot(ex, b2Cross(ey, ez)));
    const float a11 = ex.x, a12 = ey.x, a13 = ez.x;
    const float a22 = ey.y, a23 = ez.y;
    const float a33 = ez.z;

    out->ex.x = det * (a22 * a33 - a23 * a23);
    out->ex.y = det * (a13 * a23 - a12 * a33);
    out->ex.z = det * (a12 * a23 - a13 * a22);
    // The matrix must be symmetric: the cofactors use only the upper entries, and the lower half
    // of the result is a copy.
    out->ey.x = out->ex.y;
    out->ey.y = det * (a11 * a33 - a13 * a13);
    out->ey.z = det * (a13 * a12 - a11 * a23);
    out->ez.x = out->ex.z;
    out->ez.y = out->ey.z;
    out->ez.z = det * (a11 * a22 - a12 * a12);
}

void b2Sweep::GetTransform(b2Transform* xf, float beta) const
{
    xf->p = (1.0f - beta) * c0 + beta * c;
    xf->q.Set((1.0f - beta) * a0 + beta * a);
    // Until here p is the centre of mass; stepping back by the rotated local centre gives the
    // body's origin, so the rotation must be set first.
    xf->p -= b2Mul(xf->q, localCenter);
}

void b2Sweep::Advance(float alpha)
{
    // From alpha0 0.2 to alpha 0.6, beta is 0.4 / 0.8 = 0.5, half the remaining path.
    const float beta = (alpha - alpha0) / (1.0f - alpha0);
    c0 += beta * (c - c0);
    a0 += beta * (a - a0);
    alpha0 = alpha;
}

void b2Sweep::Normalize()
{
    // Floor also handles negatives: a0 of -1 gives d = -2 pi, so a0 becomes about 5.28.
    const float d = 6.2831855f * std::floor(a0 * 0.15915494f);
    a0 -= d;
    a -= d;
}
}
