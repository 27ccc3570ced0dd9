/*
 * Computes the closest points of two convex shapes with the GJK algorithm and, built on that, the
 * time at which two moving shapes first touch. Shapes enter as proxies, a vertex list plus a
 * radius, so the same code handles circles, capsules, edges, polygons and chain segments. A
 * simplex cache links the calls: b2Distance starts from it and writes it back, and b2TimeOfImpact
 * reuses it at each new time and takes its separating axis from the vertices left in it.
 */
#include "Modules/Physics2D/solver/b2Distance.h"

#include "Modules/Physics2D/solver/b2Shapes.h"

#include <algorithm>

namespace b2
{
// The proxy points into the shape's own vertex storage, so the shape must outlive it. A type
// without a case leaves the proxy as it was, radius included.
void b2DistanceProxy::Set(const b2Shape* shape, int32_t)
{
    switch (shape->GetType())
    {
        case b2Shape::e_circle:
        {
            const b2CircleShape* circle = static_cast<const b2CircleShape*>(shape);
            m_vertices = &circle->m_p;
            m_count = 1;
            break;
        }
        case b2Shape::e_polygon:
        {
            const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(shape);
            m_vertices = polygon->m_vertices;
            m_count = polygon->m_count;
            break;
        }
        case b2Shape::e_edge:
        {
            const b2EdgeShape* edge = static_cast<const b2EdgeShape*>(shape);
            // Both endpoints are read as an array of two starting here, so the second must
            // directly follow the first in the shape's layout. The capsule case relies on the same
            // thing.
            m_vertices = &edge->m_vertex1;
            m_count = 2;
            break;
        }
        case b2Shape::e_capsule:
        {
            const b2CapsuleShape* capsule = static_cast<const b2CapsuleShape*>(shape);
            m_vertices = &capsule->m_vertex1;
            m_count = 2;
            break;
        }
        default:
            return;
    }
    m_radius = shape->m_radius;
}

void b2DistanceProxy::Set(const b2ChainRecord* chain, int32_t index)
{
    m_buffer[0] = chain->m_vertices[index];
    // The last index closes the loop: with 4 vertices, index 3 yields the segment from vertex 3 to
    // vertex 0.
    m_buffer[1] = index + 1 < chain->m_count ? chain->m_vertices[index + 1] : chain->m_vertices[0];
    // Points into the proxy's own buffer, so the segment is valid only as long as that buffer is.
    m_vertices = m_buffer;
    m_count = 2;
    m_radius = chain->m_radius;
}

// Returns the index of the vertex farthest along d, which need not be normalized. At least one
// vertex is required, since entry 0 is read unconditionally.
int32_t b2DistanceProxy::GetSupport(const b2Vec2& d) const
{
    int32_t best = 0;
    float bestValue = b2Dot(m_vertices[0], d);
    for (int32_t i = 1; i < m_count; ++i)
    {
        const float value = b2Dot(m_vertices[i], d);
        // The strict comparison keeps the lowest index on a tie.
        if (value > bestValue)
        {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

namespace
{
// A point w = wB - wA of the Minkowski difference, with the two support points it came from. The
// weight a is its share in the closest point, and the index pair identifies it in the cache and in
// the duplicate test.
struct SimplexVertex
{
    b2Vec2 wA, wB, w;
    float a = 0.0f;
    int32_t indexA = 0, indexB = 0;
};

// Holds one to three vertices, of which the first count are live. The solve methods reduce it to
// the part closest to the origin and move the survivors to the front.
struct Simplex
{
    SimplexVertex v[3];
    int32_t count = 0;

    // Length for an edge, twice the signed area for a triangle; ReadCache uses it to tell whether
    // a cached simplex has changed shape too much.
    float GetMetric() const
    {
        if (count == 2)
            return b2Distance(v[0].w, v[1].w);
        if (count == 3)
            return b2Cross(v[1].w - v[0].w, v[2].w - v[0].w);
        return 0.0f;
    }

    // Rebuilds the simplex from the cached vertex indices at the current transforms, so a small
    // movement since the last call costs few iterations.
    void ReadCache(const b2SimplexCache* cache, const b2DistanceProxy& proxyA, const b2Transform& xfA,
                   const b2DistanceProxy& proxyB, const b2Transform& xfB)
    {
        count = cache->count;
        for (int32_t i = 0; i < count; ++i)
        {
            SimplexVertex& s = v[i];
            s.indexA = cache->indexA[i];
            s.indexB = cache->indexB[i];
            s.wA = b2Mul(xfA, proxyA.GetVertex(s.indexA));
            s.wB = b2Mul(xfB, proxyB.GetVertex(s.indexB));
            s.w = s.wB - s.wA;
            // A placeholder: the single-vertex paths do not read the weight, and larger simplices
            // get theirs from Solve2 or Solve3.
            s.a = 0.0f;
        }
        if (count > 1)
        {
            const float metric1 = cache->metric;
            const float metric2 = GetMetric();
            // A cached metric of 4 is accepted while the new one lies between 2 and 8. Outside
            // that, or when nearly degenerate or negative, the simplex is dropped and restarted
            // from vertex 0 of each proxy.
            if (metric2 < 0.5f * metric1 || 2.0f * metric1 < metric2 || metric2 < b2_epsilon)
                count = 0;
        }
        if (count == 0)
        {
            SimplexVertex& s = v[0];
            s.indexA = 0;
            s.indexB = 0;
            s.wA = b2Mul(xfA, proxyA.GetVertex(0));
            s.wB = b2Mul(xfB, proxyB.GetVertex(0));
            s.w = s.wB - s.wA;
            s.a = 1.0f;
            count = 1;
        }
    }

    void WriteCache(b2SimplexCache* cache) const
    {
        cache->metric = GetMetric();
        cache->count = static_cast<uint16_t>(count);
        for (int32_t i = 0; i < count; ++i)
        {
            // Indices are narrowed to 8 bits, so a proxy may have no more than 256 vertices.
            cache->indexA[i] = static_cast<uint8_t>(v[i].indexA);
            cache->indexB[i] = static_cast<uint8_t>(v[i].indexB);
        }
    }

    b2Vec2 GetSearchDirection() const
    {
        if (count == 1)
            return -v[0].w;
        if (count == 2)
        {
            const b2Vec2 e = v[1].w - v[0].w;
            // A positive cross product puts the origin to the left of the edge, so the left-hand
            // perpendicular is the one pointing at it.
            if (b2Cross(e, -v[0].w) > 0.0f)
                return b2Vec2(-e.y, e.x);
            return b2Vec2(e.y, -e.x);
        }
        return b2Vec2();
    }

    // Blends the support points with the same weights that give the closest point of the simplex.
    // A full triangle contains the origin, so both witness points coincide and the distance
    // becomes zero.
    void GetWitnessPoints(b2Vec2* pA, b2Vec2* pB) const
    {
        if (count == 1)
        {
            *pA = v[0].wA;
            *pB = v[0].wB;
        }
        else if (count == 2)
        {
            *pA = v[0].a * v[0].wA + v[1].a * v[1].wA;
            *pB = v[0].a * v[0].wB + v[1].a * v[1].wB;
        }
        else if (count == 3)
        {
            *pA = v[0].a * v[0].wA + v[1].a * v[1].wA + v[2].a * v[2].wA;
            *pB = *pA;
        }
    }

    // Finds the point of segment w1-w2 closest to the origin. For w1 = (-1, 1) and w2 = (3, 1),
    // d12_2 is 4 and d12_1 is 12, giving weights 0.75 and 0.25 and the closest point (0, 1).
    void Solve2()
    {
        const b2Vec2 w1 = v[0].w;
        const b2Vec2 w2 = v[1].w;
        const b2Vec2 e12 = w2 - w1;
        const float d12_2 = -b2Dot(w1, e12);
        // The origin lies behind w1, so that vertex alone is closest.
        if (d12_2 <= 0.0f)
        {
            v[0].a = 1.0f;
            count = 1;
            return;
        }
        const float d12_1 = b2Dot(w2, e12);
        if (d12_1 <= 0.0f)
        {
            v[1].a = 1.0f;
            count = 1;
            // The survivor has to move to slot 0, weight included, because a simplex of one is
            // read from there.
            v[0] = v[1];
            return;
        }
        const float inv = 1.0f / (d12_1 + d12_2);
        v[0].a = d12_1 * inv;
        v[1].a = d12_2 * inv;
        count = 2;
    }

    // Tests which region of the triangle holds the origin: a vertex, an edge or the inside. The d
    // values are unnormalized barycentric weights, and the divisions wait until the region is
    // known.
    void Solve3()
    {
        const b2Vec2 w1 = v[0].w;
        const b2Vec2 w2 = v[1].w;
        const b2Vec2 w3 = v[2].w;

        const b2Vec2 e12 = w2 - w1;
        const float d12_1 = b2Dot(w2, e12);
        const float d12_2 = -b2Dot(w1, e12);
        const b2Vec2 e13 = w3 - w1;
        const float d13_1 = b2Dot(w3, e13);
        const float d13_2 = -b2Dot(w1, e13);
        const b2Vec2 e23 = w3 - w2;
        const float d23_1 = b2Dot(w3, e23);
        const float d23_2 = -b2Dot(w2, e23);

        // Multiplying by the signed area makes the weights independent of the winding. For (-1,
        // -1), (1, -1) and (0, 1), n123 is 4, the three products are 4, 4 and 8, and the final
        // weights are 0.25, 0.25 and 0.5.
        const float n123 = b2Cross(e12, e13);
        const float d123_1 = n123 * b2Cross(w2, w3);
        const float d123_2 = n123 * b2Cross(w3, w1);
        const float d123_3 = n123 * b2Cross(w1, w2);

        if (d12_2 <= 0.0f && d13_2 <= 0.0f)
        {
            v[0].a = 1.0f;
            count = 1;
            return;
        }
        // Edge w1-w2 is closest when the origin projects between its ends and lies on the side
        // away from w3, which the sign of d123_3 tells.
        if (d12_1 > 0.0f && d12_2 > 0.0f && d123_3 <= 0.0f)
        {
            const float inv = 1.0f / (d12_1 + d12_2);
            v[0].a = d12_1 * inv;
            v[1].a = d12_2 * inv;
            count = 2;
            return;
        }
        if (d13_1 > 0.0f && d13_2 > 0.0f && d123_2 <= 0.0f)
        {
            const float inv = 1.0f / (d13_1 + d13_2);
            v[0].a = d13_1 * inv;
            v[2].a = d13_2 * inv;
            count = 2;
            // Closes the gap left by w2, so that the live vertices are the first two again.
            v[1] = v[2];
            return;
        }
        if (d12_1 <= 0.0f && d23_2 <= 0.0f)
        {
            v[1].a = 1.0f;
            count = 1;
            v[0] = v[1];
            return;
        }
        if (d13_1 <= 0.0f && d23_1 <= 0.0f)
        {
            v[2].a = 1.0f;
            count = 1;
            v[0] = v[2];
            return;
        }
        if (d23_1 > 0.0f && d23_2 > 0.0f && d123_1 <= 0.0f)
        {
            const float inv = 1.0f / (d23_1 + d23_2);
            v[1].a = d23_1 * inv;
            v[2].a = d23_2 * inv;
            count = 2;
            // Overwrites the discarded w1 with w3. The edge is now stored as w3, w2, which does no
            // harm because each vertex carries its own weight.
            v[0] = v[2];
            return;
        }
        const float inv = 1.0f / (d123_1 + d123_2 + d123_3);
        v[0].a = d123_1 * inv;
        v[1].a = d123_2 * inv;
        v[2].a = d123_3 * inv;
        count = 3;
    }
};

constexpr int32_t kMaxDistanceIterations = 20;
}

// Grows a simplex towards the origin of the Minkowski difference until no new support vertex turns
// up, then derives the witness points from it. The cache is both input and output and must hold
// valid indices for these two proxies if its count is not zero.
void b2Distance(b2DistanceOutput* output, b2SimplexCache* cache, const b2DistanceInput& input)
{
    const b2DistanceProxy& proxyA = input.proxyA;
    const b2DistanceProxy& proxyB = input.proxyB;
    const b2Transform& xfA = input.transformA;
    const b2Transform& xfB = input.transformB;

    Simplex simplex;
    simplex.ReadCache(cache, proxyA, xfA, proxyB, xfB);

    int32_t saveA[3], saveB[3];
    int32_t iter = 0;
    while (iter < kMaxDistanceIterations)
    {
        // Saved before the solve below can drop vertices, so that returning to one just dropped
        // also counts as a duplicate and the loop cannot cycle between them.
        const int32_t saveCount = simplex.count;
        for (int32_t i = 0; i < saveCount; ++i)
        {
            saveA[i] = simplex.v[i].indexA;
            saveB[i] = simplex.v[i].indexB;
        }

        if (simplex.count == 2)
            simplex.Solve2();
        else if (simplex.count == 3)
            simplex.Solve3();
        // Three vertices surviving the solve mean the origin is inside: the shapes' cores overlap.
        if (simplex.count == 3)
            break;

        const b2Vec2 d = simplex.GetSearchDirection();
        // For one vertex this means the origin practically lies on it. For an edge, d has the
        // edge's length, so the test catches an edge that has collapsed.
        if (d.LengthSquared() < b2_epsilonSquared)
            break;

        // At most two vertices remain here, so the slot exists. It does not belong to the simplex
        // until count is raised below.
        SimplexVertex& vertex = simplex.v[simplex.count];
        // Since w is wB minus wA, going farthest along d takes A's support along -d and B's along
        // d, each rotated into its own frame.
        vertex.indexA = proxyA.GetSupport(b2MulT(xfA.q, -d));
        vertex.wA = b2Mul(xfA, proxyA.GetVertex(vertex.indexA));
        vertex.indexB = proxyB.GetSupport(b2MulT(xfB.q, d));
        vertex.wB = b2Mul(xfB, proxyB.GetVertex(vertex.indexB));
        vertex.w = vertex.wB - vertex.wA;

        ++iter;

        bool duplicate = false;
        for (int32_t i = 0; i < saveCount; ++i)
        {
            if (vertex.indexA == saveA[i] && vertex.indexB == saveB[i])
            {
                duplicate = true;
                break;
            }
        }
        // No vertex lies closer to the origin than those already tried, so the current simplex is
        // the answer. Count is not raised, and the new entry is ignored.
        if (duplicate)
            break;
        ++simplex.count;
    }

    simplex.GetWitnessPoints(&output->pointA, &output->pointB);
    output->distance = b2Distance(output->pointA, output->pointB);
    output->iterations = iter;
    // Stored before the radii are applied, so the cache describes the cores alone.
    simplex.WriteCache(cache);

    if (input.useRadii)
    {
        const float rA = proxyA.m_radius;
        const float rB = proxyB.m_radius;
        // The points move from the cores to the rounded surfaces. A core distance of 5 with radii
        // 1 and 2 becomes 2; a core distance of 2.5 falls to the other branch and is reported as
        // 0.
        if (output->distance > rA + rB && output->distance > b2_epsilon)
        {
            output->distance -= rA + rB;
            b2Vec2 normal = output->pointB - output->pointA;
            normal.Normalize();
            output->pointA += rA * normal;
            output->pointB -= rB * normal;
        }
        else
        {
            const b2Vec2 p = 0.5f * (output->pointA + output->pointB);
            output->pointA = p;
            output->pointB = p;
            output->distance = 0.0f;
        }
    }
}

bool b2TestOverlap(const b2Shape* shapeA, int32_t indexA, const b2Shape* shapeB, int32_t indexB,
                   const b2Transform& xfA, const b2Transform& xfB)
{
    b2DistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;
    b2SimplexCache cache;
    b2DistanceOutput output;
    b2Distance(&output, &cache, input);
    // Touching counts as overlap; the small margin absorbs rounding in the distance.
    return output.distance < 10.0f * b2_epsilon;
}

namespace
{
// Measures the proxies' separation along one axis as a function of time. The axis is fixed in
// world space for two points, or fixed to the body that owns the face, so it turns with that body.
struct SeparationFunction
{
    enum Type
    {
        e_points,
        e_faceA,
        e_faceB,
        e_unknown
    };

    const b2DistanceProxy* proxyA = nullptr;
    const b2DistanceProxy* proxyB = nullptr;
    b2Sweep sweepA, sweepB;
    Type type = e_unknown;
    b2Vec2 localPoint;
    b2Vec2 axis;

    void Initialize(const b2SimplexCache* cache, const b2DistanceProxy* a, const b2Sweep& sA,
                    const b2DistanceProxy* b, const b2Sweep& sB, float t1)
    {
        proxyA = a;
        proxyB = b;
        sweepA = sA;
        sweepB = sB;
        b2Transform xfA, xfB;
        sweepA.GetTransform(&xfA, t1);
        sweepB.GetTransform(&xfB, t1);

        // A single cached pair gives a point-to-point axis. The caller has already ruled out zero
        // distance, so the vector can be normalized.
        if (cache->count == 1)
        {
            type = e_points;
            const b2Vec2 pointA = b2Mul(xfA, proxyA->GetVertex(cache->indexA[0]));
            const b2Vec2 pointB = b2Mul(xfB, proxyB->GetVertex(cache->indexB[0]));
            axis = pointB - pointA;
            axis.Normalize();
            return;
        }
        // The same A vertex twice means the two closest features are a vertex of A and an edge of
        // B. Otherwise A contributes the edge.
        if (cache->indexA[0] == cache->indexA[1])
        {
            type = e_faceB;
            InitializeFace(*proxyB, xfB, cache->indexB[0], cache->indexB[1], *proxyA, xfA, cache->indexA[0]);
            return;
        }
        type = e_faceA;
        InitializeFace(*proxyA, xfA, cache->indexA[0], cache->indexA[1], *proxyB, xfB, cache->indexB[0]);
    }

    // The face's outward normal in its own frame, turned towards the other
    // proxy's cached vertex, and the face's midpoint.
    void InitializeFace(const b2DistanceProxy& face, const b2Transform& xfFace, int32_t i1, int32_t i2,
                        const b2DistanceProxy& other, const b2Transform& xfOther, int32_t otherIndex)
    {
        const b2Vec2 v1 = face.GetVertex(i1);
        const b2Vec2 v2 = face.GetVertex(i2);
        const b2Vec2 e = v2 - v1;
        axis = b2Vec2(e.y, -e.x);
        axis.Normalize();
        const b2Vec2 normal = b2Mul(xfFace.q, axis);
        localPoint = 0.5f * (v1 + v2);
        const b2Vec2 pointFace = b2Mul(xfFace, localPoint);
        const b2Vec2 pointOther = b2Mul(xfOther, other.GetVertex(otherIndex));
        // The cached indices come in no fixed winding order, so the perpendicular may point
        // inwards and has to be flipped.
        if (b2Dot(pointOther - pointFace, normal) < 0.0f)
            axis = -axis;
    }

    // Separation of the other proxy's deepest vertex from the face.
    float FaceSeparation(const b2Transform& xfFace, const b2DistanceProxy& other, const b2Transform& xfOther,
                         int32_t* otherIndex) const
    {
        const b2Vec2 normal = b2Mul(xfFace.q, axis);
        *otherIndex = other.GetSupport(b2MulT(xfOther.q, -normal));
        return b2Dot(b2Mul(xfOther, other.GetVertex(*otherIndex)) - b2Mul(xfFace, localPoint), normal);
    }

    // Finds the deepest vertices at time t and returns their separation. The side that owns the
    // face reports -1, since its localPoint is used in place of a vertex.
    float FindMinSeparation(int32_t* indexA, int32_t* indexB, float t) const
    {
        b2Transform xfA, xfB;
        sweepA.GetTransform(&xfA, t);
        sweepB.GetTransform(&xfB, t);
        switch (type)
        {
            case e_points:
            {
                *indexA = proxyA->GetSupport(b2MulT(xfA.q, axis));
                *indexB = proxyB->GetSupport(b2MulT(xfB.q, -axis));
                const b2Vec2 pointA = b2Mul(xfA, proxyA->GetVertex(*indexA));
                const b2Vec2 pointB = b2Mul(xfB, proxyB->GetVertex(*indexB));
                return b2Dot(pointB - pointA, axis);
            }
            case e_faceA:
                *indexA = -1;
                return FaceSeparation(xfA, *proxyB, xfB, indexB);
            case e_faceB:
                *indexB = -1;
                return FaceSeparation(xfB, *proxyA, xfA, indexA);
            default:
                *indexA = -1;
                *indexB = -1;
                return 0.0f;
        }
    }

    // Separation at time t for fixed vertices, with no new support search. That keeps it a
    // continuous function of t, which the root search needs.
    float Evaluate(int32_t indexA, int32_t indexB, float t) const
    {
        b2Transform xfA, xfB;
        sweepA.GetTransform(&xfA, t);
        sweepB.GetTransform(&xfB, t);
        switch (type)
        {
            case e_points:
                return b2Dot(b2Mul(xfB, proxyB->GetVertex(indexB)) - b2Mul(xfA, proxyA->GetVertex(indexA)), axis);
            case e_faceA:
                return b2Dot(b2Mul(xfB, proxyB->GetVertex(indexB)) - b2Mul(xfA, localPoint), b2Mul(xfA.q, axis));
            case e_faceB:
                return b2Dot(b2Mul(xfA, proxyA->GetVertex(indexA)) - b2Mul(xfB, localPoint), b2Mul(xfB.q, axis));
            default:
                return 0.0f;
        }
    }
};

constexpr int32_t kMaxToiIterations = 20;
constexpr int32_t kMaxRootIterations = 50;
constexpr int32_t kMaxPushBackIterations = 8;
}

// Advances t1 from 0 towards tMax, at each stop picking a separating axis and finding the latest
// time at which that axis still keeps the shapes apart by the target distance.
void b2TimeOfImpact(b2TOIOutput* output, const b2TOIInput& input)
{
    output->state = b2TOIOutput::e_unknown;
    output->t = input.tMax;

    const b2DistanceProxy* proxyA = &input.proxyA;
    const b2DistanceProxy* proxyB = &input.proxyB;
    b2Sweep sweepA = input.sweepA;
    b2Sweep sweepB = input.sweepB;
    sweepA.Normalize();
    sweepB.Normalize();

    const float tMax = input.tMax;
    // The target lies slightly inside the combined radii, but never below one slop, so the cores
    // stay apart and the axis stays defined. If each radius is 2 slops, the target is 1 slop and,
    // with the tolerance, touching begins below 1.25 slops.
    const float target = std::max(b2_linearSlopMeters, proxyA->m_radius + proxyB->m_radius - 3.0f * b2_linearSlopMeters);
    const float tolerance = 0.25f * b2_linearSlopMeters;

    float t1 = 0.0f;
    int32_t iter = 0;
    b2SimplexCache cache;
    b2DistanceInput distanceInput;
    distanceInput.proxyA = input.proxyA;
    distanceInput.proxyB = input.proxyB;
    // The radii are already part of the target, so distances here are between cores.
    distanceInput.useRadii = false;

    for (;;)
    {
        b2Transform xfA, xfB;
        sweepA.GetTransform(&xfA, t1);
        sweepB.GetTransform(&xfB, t1);
        distanceInput.transformA = xfA;
        distanceInput.transformB = xfB;
        b2DistanceOutput distanceOutput;
        b2Distance(&distanceOutput, &cache, distanceInput);

        if (distanceOutput.distance <= 0.0f)
        {
            output->state = b2TOIOutput::e_overlapped;
            output->t = 0.0f;
            return;
        }
        if (distanceOutput.distance < target + tolerance)
        {
            output->state = b2TOIOutput::e_touching;
            output->t = t1;
            return;
        }

        SeparationFunction fcn;
        fcn.Initialize(&cache, proxyA, sweepA, proxyB, sweepB, t1);

        float t2 = tMax;
        int32_t pushBackIter = 0;
        for (;;)
        {
            int32_t indexA, indexB;
            float s2 = fcn.FindMinSeparation(&indexA, &indexB, t2);
            // Even the deepest vertices are farther apart than the target at the end of the
            // interval, so this axis separates the shapes throughout.
            if (s2 > target + tolerance)
            {
                output->state = b2TOIOutput::e_separated;
                output->t = tMax;
                return;
            }
            // The separation at t2 matches the target, so t1 can advance to it and a new axis is
            // chosen there.
            if (s2 > target - tolerance)
            {
                t1 = t2;
                break;
            }
            float s1 = fcn.Evaluate(indexA, indexB, t1);
            // Already too close at the start of the interval, so there is no crossing from above
            // to search for.
            if (s1 < target - tolerance)
            {
                output->state = b2TOIOutput::e_failed;
                output->t = t1;
                return;
            }
            if (s1 <= target + tolerance)
            {
                output->state = b2TOIOutput::e_touching;
                output->t = t1;
                return;
            }

            // From here s1 is above the target and s2 below it, so a crossing lies between a1 and
            // a2.
            float a1 = t1, a2 = t2;
            for (int32_t rootIter = 0; rootIter < kMaxRootIterations; ++rootIter)
            {
                // Even passes bisect, which guarantees progress; odd ones use the secant, which
                // converges faster. With a1 = 0, a2 = 0.5, s1 = 4, s2 = 0 and a target of 1, the
                // secant gives t = 0.375.
                const float t = (rootIter & 1) ? a1 + (target - s1) * (a2 - a1) / (s2 - s1) : 0.5f * (a1 + a2);
                const float s = fcn.Evaluate(indexA, indexB, t);
                if (std::fabs(s - target) < tolerance)
                {
                    t2 = t;
                    break;
                }
                // Replaces the end on the same side of the target, so the crossing stays
                // bracketed.
                if (s > target)
                {
                    a1 = t;
                    s1 = s;
                }
                else
                {
                    a2 = t;
                    s2 = s;
                }
            }

            // The root holds for one vertex pair only. The next pass looks for the deepest pair at
            // the earlier t2, and another vertex may push it back further.
            ++pushBackIter;
            if (pushBackIter == kMaxPushBackIterations)
                break;
        }

        ++iter;
        // Gives up with the last time reached, so the loop ends even when the steps become tiny.
        if (iter == kMaxToiIterations)
        {
            output->state = b2TOIOutput::e_failed;
            output->t = t1;
            return;
        }
    }
}
}
