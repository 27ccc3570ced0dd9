#pragma once

// Geometric tests shared by culling, picking, shadow set-up, particles and 2D
// physics: boxes against boxes, spheres and planes; rays and segments against
// planes, lines and triangles. Free functions, no state, no allocation;
// degenerate input answers no hit.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Matrix4x4f;

// A point p is in front when Dot(normal, p) + distance >= 0. The tests do not
// renormalise planes.
struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

// Distances along a ray are in units of the direction's length.
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Ray() = default;
    Ray(const Vector3f& o, const Vector3f& d) : origin(o), direction(d) {}
};

struct Sphere
{
    Vector3f center;
    float radius = 0.0f;

    Sphere() = default;
    Sphere(const Vector3f& c, float r) : center(c), radius(r) {}
};

// Four planes held component by component, one lane per plane.
struct PlanesFourWide
{
    Vector4f normalX, normalY, normalZ, distance;
};

// Strict: touching boxes do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// On intersection `out` is the overlap; otherwise it is left untouched.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
// Strict: a sphere exactly touching the box does not intersect it.
bool IntersectSphereAABB(const Sphere& sphere, const AABB& box);

// The box lives in a local space that `matrix` maps to the sphere's space.
// `matrixKind` is a TransformScaleKind bit set (Runtime/Math/Matrix4x4.h).
bool IntersectSphereTransformedAABB(const AABB& box, const Matrix4x4f& matrix, int matrixKind, const Sphere& sphere);

// False as soon as the box lies wholly behind one plane; true for no planes.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
inline bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}
// Only the planes whose bit is set (bit k selects plane k); true for mask 0.
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask);
// The first `count` planes (the 32-bit mask selects at most 32).
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);

// Writes the planes in groups of four, repeating the last plane in a partial
// group; `out` has room for (count + 3) / 4 groups. Answers the padded count
// (0 for count <= 0).
int PreparePlanesFourWide(const Plane* planes, int count, PlanesFourWide* out);
bool IntersectAABBPlanesFourWide(const AABB& box, const PlanesFourWide* groups, int paddedCount);
bool IntersectSpherePlanesFourWide(const Sphere& sphere, const PlanesFourWide* groups, int paddedCount);

// Hits only planes that face the ray (normal against the direction); t > 0.
bool IntersectRayPlaneFacing(const Ray& ray, const Plane& plane, float& t);
// Two-sided; t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// The nearest facing plane hit (ties keep the earlier plane); -1 with index -1
// when none is hit.
float RaycastPlanesNearest(const Ray& ray, const Plane* planes, int count, int& index);
// How far the point lies behind the nearest plane it is behind; 0 when it is
// in front of or on every plane.
float DistanceBehindNearestPlane(const Vector3f& point, const Plane* planes, int count);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
// p1-p2 is a segment (with 1e-5 of slack at either end), q1-q2 an infinite line.
bool IntersectSegmentLine2D(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2, Vector2f& point);
// Two-sided.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
