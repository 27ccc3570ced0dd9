#pragma once

// Convex distance between two shape children with their closest points,
// warm-started from a small cache; the overlap test built on it; and the
// time of impact of two swept shapes. All pure functions.

#include "Modules/Physics2D/solver/b2Math.h"

namespace b2
{
class b2Shape;
struct b2ChainRecord;

struct b2DistanceProxy
{
    b2Vec2 m_buffer[2];
    const b2Vec2* m_vertices = nullptr;
    int32_t m_count = 0;
    float m_radius = 0.0f;

    // Other type numbers leave the proxy as it is.
    void Set(const b2Shape* shape, int32_t index);
    // Child index of a chain: its two vertices, the last closing to the first.
    void Set(const b2ChainRecord* chain, int32_t index);
    int32_t GetSupport(const b2Vec2& d) const;
    const b2Vec2& GetVertex(int32_t index) const { return m_vertices[index]; }
};

struct b2SimplexCache
{
    float metric = 0.0f;
    uint16_t count = 0;
    uint8_t indexA[3] = {0, 0, 0};
    uint8_t indexB[3] = {0, 0, 0};
};

struct b2DistanceInput
{
    b2DistanceProxy proxyA;
    b2DistanceProxy proxyB;
    b2Transform transformA;
    b2Transform transformB;
    bool useRadii = false;
};

struct b2DistanceOutput
{
    b2Vec2 pointA;
    b2Vec2 pointB;
    float distance = 0.0f;
    int32_t iterations = 0;
};

// The cache holds the final simplex (three vertices when the shapes overlap).
void b2Distance(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput& input);

bool b2TestOverlap(const b2Shape* shapeA, int32_t indexA, const b2Shape* shapeB, int32_t indexB,
                   const b2Transform& xfA, const b2Transform& xfB);

struct b2TOIInput
{
    b2DistanceProxy proxyA;
    b2DistanceProxy proxyB;
    b2Sweep sweepA;
    b2Sweep sweepB;
    float tMax = 1.0f;
};

struct b2TOIOutput
{
    enum State
    {
        e_unknown = 0,
        e_failed = 1,
        e_overlapped = 2,
        e_touching = 3,
        e_separated = 4
    };

    State state = e_unknown;
    float t = 0.0f;
};

void b2TimeOfImpact(b2TOIOutput* output, const b2TOIInput& input);
}
