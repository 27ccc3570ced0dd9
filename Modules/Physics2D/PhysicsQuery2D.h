#pragma once

// The questions a 2D scene answers: which colliders a ray segment crosses,
// which colliders a 3D ray meets when each lies flat at its transform's z,
// and which colliders hold a point. Each query filters its candidates with a
// contact filter and the settings' query switches, and returns every
// matching collider once, ordered.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider2D;
class PhysicsSceneData2D;

// Laid out as the managed struct (28 bytes).
struct ContactFilter2D
{
    bool useTriggers = false;
    bool useLayerMask = false;
    bool useDepth = false;
    bool useOutsideDepth = false;
    bool useNormalAngle = false;
    bool useOutsideNormalAngle = false;
    uint8_t padding[2] = {0, 0};
    int32_t layerMask = -1;
    float minDepth = 0.0f;
    float maxDepth = 0.0f;
    float minNormalAngle = 0.0f;
    float maxNormalAngle = 0.0f;

    // Infinite depths to the float range, angles into 0 .. 359.9999, each
    // pair in order.
    void Normalise();
};
static_assert(sizeof(ContactFilter2D) == 28, "the managed struct's layout");

// Laid out as the managed struct (36 bytes).
struct RaycastHit2D
{
    Vector2f centroid = Vector2f(0, 0);
    Vector2f point = Vector2f(0, 0);
    Vector2f normal = Vector2f(0, 0);
    float distance = 0.0f;
    float fraction = 0.0f;
    int32_t collider = 0;
};
static_assert(sizeof(RaycastHit2D) == 36, "the managed struct's layout");

inline constexpr float kMaxNormalAngle2D = 359.9999f;

namespace Physics2DQueries
{
    // Up to maxHits hits, nearest first; an infinite distance casts 1e5 and
    // gives fractions as distances along the ray.
    int Raycast(PhysicsSceneData2D* scene, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter2D& filter,
                int maxHits, std::vector<RaycastHit2D>& hits);
    // The hits of a 3D ray on the colliders' levels, in the ray's direction.
    int GetRayIntersection(PhysicsSceneData2D* scene, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                           std::vector<RaycastHit2D>& hits);
    // The colliders holding the point, by their transforms' z.
    int OverlapPoint(PhysicsSceneData2D* scene, const Vector2f& point, const ContactFilter2D& filter, const Collider2D* ignore,
                     std::vector<Collider2D*>& colliders);
    // Whether any of the collider's fixtures holds the point.
    bool ColliderOverlapPoint(const Collider2D& collider, const Vector2f& point);
}
