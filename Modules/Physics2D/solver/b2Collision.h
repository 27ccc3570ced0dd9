#pragma once

// Contact manifolds: for two shapes in contact position, up to two points
// with the features that made them, kept in the shapes' own frames so that
// they stay valid while the bodies move a little and impulses can be carried
// from one step to the next. Every routine is a pure function of its inputs
// and may run on any thread.

#include "Modules/Physics2D/solver/b2Math.h"

namespace b2
{
class b2CircleShape;
class b2EdgeShape;
class b2PolygonShape;

inline constexpr int32_t b2_maxManifoldPoints = 2;
inline constexpr float b2_maxFloat = 3.4028235e38f;

struct b2ContactFeature
{
    enum Type : uint8_t
    {
        e_vertex = 0,
        e_face = 1
    };
    uint8_t indexA;
    uint8_t indexB;
    uint8_t typeA;
    uint8_t typeB;
};

// The four feature bytes read as one key: equal keys are the same point.
union b2ContactID
{
    b2ContactFeature cf;
    uint32_t key;
};

struct b2ManifoldPoint
{
    b2Vec2 localPoint;
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    b2ContactID id{};
};

struct b2Manifold
{
    enum Type : int32_t
    {
        e_circles = 0,
        e_faceA = 1,
        e_faceB = 2
    };
    b2ManifoldPoint points[b2_maxManifoldPoints];
    b2Vec2 localNormal;
    b2Vec2 localPoint;
    Type type = e_circles;
    int32_t pointCount = 0;
};

struct b2WorldManifold
{
    // Normal from A to B; points midway between the two surfaces;
    // separations negative where the shapes overlap.
    void Initialize(const b2Manifold* manifold, const b2Transform& xfA, float radiusA, const b2Transform& xfB,
                    float radiusB);

    b2Vec2 normal;
    b2Vec2 points[b2_maxManifoldPoints];
    float separations[b2_maxManifoldPoints] = {0.0f, 0.0f};
};

struct b2ClipVertex
{
    b2Vec2 v;
    b2ContactID id{};
};

// Keeps the points behind the line dot(normal, x) = offset and adds the
// crossing point when the segment crosses it. Returns the count written.
int32_t b2ClipSegmentToLine(b2ClipVertex vOut[2], const b2ClipVertex vIn[2], const b2Vec2& normal, float offset,
                            int32_t vertexIndexA);

void b2CollideCircles(b2Manifold* manifold, const b2CircleShape* circleA, const b2Transform& xfA,
                      const b2CircleShape* circleB, const b2Transform& xfB);
void b2CollidePolygonAndCircle(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                               const b2CircleShape* circleB, const b2Transform& xfB);
void b2CollideEdgeAndCircle(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                            const b2CircleShape* circleB, const b2Transform& xfB);
void b2CollideEdgeAndPolygon(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                             const b2PolygonShape* polygonB, const b2Transform& xfB);
// Both polygons thin (radius at most the contact offset).
void b2CollidePolygons(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                       const b2PolygonShape* polygonB, const b2Transform& xfB);
// Any radius; two-vertex polygons allowed. Falls back to the nearest corners
// when clipping leaves nothing within the summed radii.
void b2CollideRoundedPolygons(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                              const b2PolygonShape* polygonB, const b2Transform& xfB);
}
