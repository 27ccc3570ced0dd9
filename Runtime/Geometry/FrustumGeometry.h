#pragma once

// Frustum corners and slices, screen bounds of light volumes, the part of a
// frustum inside a box and spheres around frustum slices, for light culling
// and shadow set-up. Free functions over caller-owned arrays; the clipping
// works in fixed buffers on the stack and reports an error when an input
// would need more than they hold (the result is then truncated, never
// written past).

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// Corner order: 0 (-1,-1,-1), 1 (1,-1,-1), 2 (1,1,-1), 3 (-1,1,-1), then the
// far face 4..7 the same way at z = +1.
void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f outCorners[8]);
// The slice between fractions t0 and t1 of the way from the near face to the
// far face.
void InterpolateFrustumCorners(const Vector3f corners[8], Vector3f outSlice[8], float t0, float t1);
// Apex and square base at distance `distance` of a spot light's volume.
void CalculatePyramidCorners(const Matrix4x4f& localToWorld, Vector3f outPoints[5], float distance, float divisor);

// What CalculateClippedProjectedBounds holds per buffer.
constexpr int kClippedBoundsMaxPolygons = 8;
constexpr int kClippedBoundsMaxVertices = 64;

// Device-space box of the polygons after clipping behind the eye and at the
// near plane; empty when wholly off screen, else clamped to [-1, 1].
void CalculateClippedProjectedBounds(const Vector3f* points, const uint8_t* counts, int polygonCount,
                                     const Matrix4x4f& worldToClip, MinMaxAABB& outBox);

// Clips a polygon by a plane (outside: n.p + d < 0). Crossing points go to
// the output polygon and to the cap list as well. Appends beyond either
// capacity are dropped with an error. True when any vertex was written.
bool ClipPolygonByPlane(const Vector3f* polygon, int count, const Plane& plane, Vector3f* outPolygon, int& outCount,
                        int outCapacity, Vector3f* capPoints, int& capCount, int capCapacity);

// Working limits of ClipFrustumByAABBAndExtrude: six quads clipped by six
// planes with their caps need far less.
constexpr int kFrustumClipMaxPolygons = 16;
constexpr int kFrustumClipMaxVertices = 256;

// The points of the frustum part inside `box`, each followed by the point
// where its ray towards -direction leaves the box. Returns the number of
// points written (at most `capacity`).
int ClipFrustumByAABBAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                Vector3f* outPoints, int capacity);

// Sphere through the four points; false when they are coplanar.
bool CircumscribedSphere(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d,
                         Vector3f& outCenter, float& outRadius);
void CalculateFrustumSliceBoundingSphere(const Vector3f slice[8], Vector3f& outCenter, float& outRadius);

// Both capsule ends, grown by the capsule radius, strictly inside the sphere.
bool SphereCoversCapsuleEnds(const Vector3f& p0, const Vector3f& p1, float capsuleRadius, const Vector3f& center,
                             float radius);
