/*
 * Finds where two shapes touch and records it as a manifold of at most two points, kept in the
 * shapes' local coordinates. Each shape-pair routine clears pointCount first and leaves it zero
 * when there is no contact, so the count must be checked before other fields are read. Polygon and
 * edge pairs choose the axis of greatest separation, take the facing edge of the other shape and
 * clip it against the reference face. b2WorldManifold::Initialize later turns a manifold and two
 * transforms into world points, separations and a normal from A to B. No state survives between
 * calls.
 */
#include "Modules/Physics2D/solver/b2Collision.h"

#include "Modules/Physics2D/solver/b2Shapes.h"

namespace b2
{
namespace
{
// B's frame expressed in A's: A^T B.
b2Transform RelativeTransform(const b2Transform& a, const b2Transform& b)
{
    b2Transform out;
    // The sine and cosine of the angle difference b - a, from the addition formulas: frames at 30
    // and 90 degrees give a relative rotation of 60. No trigonometric call is needed.
    out.q.s = a.q.c * b.q.s - a.q.s * b.q.c;
    out.q.c = a.q.c * b.q.c + a.q.s * b.q.s;
    out.p = b2MulT(a.q, b.p - a.p);
    return out;
}

// Names the pair of features that produced a point, so that a point can be recognised again in a
// later manifold. Indices are narrowed to eight bits and must stay below 256.
b2ContactID MakeID(int32_t indexA, int32_t indexB, uint8_t typeA, uint8_t typeB)
{
    b2ContactID id;
    id.cf.indexA = static_cast<uint8_t>(indexA);
    id.cf.indexB = static_cast<uint8_t>(indexB);
    id.cf.typeA = typeA;
    id.cf.typeB = typeB;
    return id;
}

// Clipping labels the reference shape as A. When the reference is really shape B, this restores
// the manifold's own order.
b2ContactID Swapped(b2ContactID id)
{
    b2ContactID out;
    out.cf.indexA = id.cf.indexB;
    out.cf.indexB = id.cf.indexA;
    out.cf.typeA = id.cf.typeB;
    out.cf.typeB = id.cf.typeA;
    return out;
}

int32_t NextIndex(int32_t i, int32_t count) { return i + 1 < count ? i + 1 : 0; }

// The face of poly1 along which poly2 lies farthest out; the first of equal
// separations wins.
float FindMaxSeparation(int32_t* edgeIndex, const b2PolygonShape* poly1, const b2Transform& xf1,
                        const b2PolygonShape* poly2, const b2Transform& xf2)
{
    // Expressing poly1 in poly2's frame means that poly2's vertices can be used as stored; just
    // one normal and one vertex are transformed per face.
    const b2Transform xf = RelativeTransform(xf2, xf1);
    int32_t bestIndex = 0;
    float maxSeparation = -b2_maxFloat;
    for (int32_t i = 0; i < poly1->m_count; ++i)
    {
        const b2Vec2 n = b2Mul(xf.q, poly1->m_normals[i]);
        const b2Vec2 v1 = b2Mul(xf, poly1->m_vertices[i]);
        // For each face, the lowest projection belongs to the poly2 vertex that reaches deepest,
        // and the largest of these minima is the polygons' separation. Two squares of half width 1
        // with centres 1.5 apart give -0.5 on the facing side and -3.5 on the far side, so -0.5
        // wins. Negative means overlap.
        float si = b2_maxFloat;
        for (int32_t j = 0; j < poly2->m_count; ++j)
        {
            const float sij = b2Dot(n, poly2->m_vertices[j] - v1);
            if (sij < si)
                si = sij;
        }
        if (si > maxSeparation)
        {
            maxSeparation = si;
            bestIndex = i;
        }
    }
    *edgeIndex = bestIndex;
    return maxSeparation;
}

// The face of poly2 most anti-parallel to face edge1 of poly1; among equal
// dot products the highest index wins.
void FindIncidentEdge(b2ClipVertex c[2], const b2PolygonShape* poly1, const b2Transform& xf1, int32_t edge1,
                      const b2PolygonShape* poly2, const b2Transform& xf2)
{
    // Through world space into poly2's frame, where the stored normals can be compared without
    // rotating each one.
    const b2Vec2 normal1 = b2MulT(xf2.q, b2Mul(xf1.q, poly1->m_normals[edge1]));
    int32_t index = 0;
    float minDot = b2_maxFloat;
    for (int32_t i = 0; i < poly2->m_count; ++i)
    {
        const float dot = b2Dot(normal1, poly2->m_normals[i]);
        if (dot <= minDot)
        {
            minDot = dot;
            index = i;
        }
    }
    const int32_t i1 = index;
    // Normal i belongs to the edge from vertex i to the next one, so the incident edge consists of
    // these two vertices.
    const int32_t i2 = NextIndex(i1, poly2->m_count);
    c[0].v = b2Mul(xf2, poly2->m_vertices[i1]);
    c[0].id = MakeID(edge1, i1, b2ContactFeature::e_face, b2ContactFeature::e_vertex);
    c[1].v = b2Mul(xf2, poly2->m_vertices[i2]);
    c[1].id = MakeID(edge1, i2, b2ContactFeature::e_face, b2ContactFeature::e_vertex);
}

// The result decides which parts of PolygonClip may be read. After separated, just the radius has
// been set; after the other two, the incident edge and the reference vertices are filled as well,
// which the rounded fallback relies on.
enum class ClipResult
{
    separated, // a separating axis within neither polygon's reach
    clipped,   // both clips kept two points; points within the radius stored
    clippedAway
};

// The shared reference-face clipping of the two polygon routines. Fills the
// manifold's points; reports what the rounded form needs for its fallback.
struct PolygonClip
{
    const b2PolygonShape* poly1;
    const b2PolygonShape* poly2;
    b2Transform xf1, xf2;
    bool flip;
    b2ClipVertex incident[2];
    b2Vec2 r1, r2; // world-space reference vertices
    float radius;
};

// Tests the faces of both polygons, picks the reference face, cuts the other polygon's incident
// edge to that face's width and keeps the points near enough to its plane. An early return leaves
// pointCount at zero, though the manifold's type may already be written.
ClipResult ClipPolygons(b2Manifold* manifold, PolygonClip* clip, const b2PolygonShape* polyA, const b2Transform& xfA,
                        const b2PolygonShape* polyB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    const float totalRadius = polyA->m_radius + polyB->m_radius;
    clip->radius = totalRadius;

    int32_t edgeA = 0;
    const float separationA = FindMaxSeparation(&edgeA, polyA, xfA, polyB, xfB);
    if (separationA > totalRadius)
        return ClipResult::separated;
    int32_t edgeB = 0;
    const float separationB = FindMaxSeparation(&edgeB, polyB, xfB, polyA, xfA);
    if (separationB > totalRadius)
        return ClipResult::separated;

    int32_t edge1;
    // B has to win by a margin. For nearly equal separations the reference stays with A, rather
    // than flipping on rounding noise and changing the normal and the point ids between steps.
    const float kTol = 0.1f * b2_linearSlopMeters;
    if (separationB > separationA + kTol)
    {
        clip->poly1 = polyB;
        clip->poly2 = polyA;
        clip->xf1 = xfB;
        clip->xf2 = xfA;
        edge1 = edgeB;
        manifold->type = b2Manifold::e_faceB;
        clip->flip = true;
    }
    else
    {
        clip->poly1 = polyA;
        clip->poly2 = polyB;
        clip->xf1 = xfA;
        clip->xf2 = xfB;
        edge1 = edgeA;
        manifold->type = b2Manifold::e_faceA;
        clip->flip = false;
    }
    const b2PolygonShape* poly1 = clip->poly1;
    FindIncidentEdge(clip->incident, poly1, clip->xf1, edge1, clip->poly2, clip->xf2);

    const int32_t iv1 = edge1;
    const int32_t iv2 = NextIndex(edge1, poly1->m_count);
    b2Vec2 v11 = poly1->m_vertices[iv1];
    b2Vec2 v12 = poly1->m_vertices[iv2];
    b2Vec2 localTangent = v12 - v11;
    localTangent.Normalize();
    // Vertices run counter-clockwise, so turning the tangent clockwise gives the outward normal: a
    // right-hand side going up, (0, 1), yields (1, 0).
    const b2Vec2 localNormal(localTangent.y, -localTangent.x);
    const b2Vec2 planePoint = 0.5f * (v11 + v12);

    const b2Vec2 tangent = b2Mul(clip->xf1.q, localTangent);
    const b2Vec2 normal(tangent.y, -tangent.x);
    v11 = b2Mul(clip->xf1, v11);
    v12 = b2Mul(clip->xf1, v12);
    clip->r1 = v11;
    clip->r2 = v12;

    const float frontOffset = b2Dot(normal, v11);
    // The side planes are moved outwards by the combined radius. For a face running from 0 to 2
    // along the tangent and a radius of 0.01, points from -0.01 to 2.01 are kept.
    const float sideOffset1 = -b2Dot(tangent, v11) + totalRadius;
    const float sideOffset2 = b2Dot(tangent, v12) + totalRadius;

    b2ClipVertex clipPoints1[2];
    b2ClipVertex clipPoints2[2];
    if (b2ClipSegmentToLine(clipPoints1, clip->incident, -tangent, sideOffset1, iv1) < 2)
        return ClipResult::clippedAway;
    if (b2ClipSegmentToLine(clipPoints2, clipPoints1, tangent, sideOffset2, iv2) < 2)
        return ClipResult::clippedAway;

    manifold->localNormal = localNormal;
    manifold->localPoint = planePoint;
    int32_t pointCount = 0;
    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
    {
        // Distance in front of the reference face. Points up to the combined radius away still
        // count, and both may fail, so a clipped result can come with a pointCount of zero.
        const float separation = b2Dot(normal, clipPoints2[i].v) - frontOffset;
        if (separation <= totalRadius)
        {
            b2ManifoldPoint* cp = manifold->points + pointCount;
            // Points are stored in the incident polygon's frame, while the normal and plane point
            // are in the reference polygon's. Initialize depends on this split.
            cp->localPoint = b2MulT(clip->xf2, clipPoints2[i].v);
            cp->id = clip->flip ? Swapped(clipPoints2[i].id) : clipPoints2[i].id;
            ++pointCount;
        }
    }
    manifold->pointCount = pointCount;
    return ClipResult::clipped;
}
}

// Keeps the part of the segment where the dot product with the normal is at most offset, and
// returns how many ends remain. Callers treat fewer than two as no overlap with the reference
// face.
int32_t b2ClipSegmentToLine(b2ClipVertex vOut[2], const b2ClipVertex vIn[2], const b2Vec2& normal, float offset,
                            int32_t vertexIndexA)
{
    int32_t count = 0;
    const float distance0 = b2Dot(normal, vIn[0].v) - offset;
    const float distance1 = b2Dot(normal, vIn[1].v) - offset;
    if (distance0 <= 0.0f)
        vOut[count++] = vIn[0];
    if (distance1 <= 0.0f)
        vOut[count++] = vIn[1];
    // A negative product means that the ends lie strictly on opposite sides, so exactly one was
    // kept and there is room for the cut point. An end lying on the line counts as inside and adds
    // no second copy.
    if (distance0 * distance1 < 0.0f && count < 2)
    {
        // The fraction at which the distance reaches zero: distances of -1 and 3 give -1 / -4 =
        // 0.25, a quarter of the way from the first end.
        const float interp = distance0 / (distance0 - distance1);
        vOut[count].v = vIn[0].v + interp * (vIn[1].v - vIn[0].v);
        // The cut point is identified by the reference vertex whose side plane made it, not by the
        // incident vertex that it replaces.
        vOut[count].id = MakeID(vertexIndexA, vIn[0].id.cf.indexB, b2ContactFeature::e_vertex, b2ContactFeature::e_face);
        ++count;
    }
    return count;
}

void b2CollideCircles(b2Manifold* manifold, const b2CircleShape* circleA, const b2Transform& xfA,
                      const b2CircleShape* circleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    const b2Vec2 pA = b2Mul(xfA, circleA->m_p);
    const b2Vec2 pB = b2Mul(xfB, circleB->m_p);
    const float radius = circleA->m_radius + circleB->m_radius;
    // Squared lengths avoid a root; circles that exactly touch pass.
    if (b2DistanceSquared(pA, pB) > radius * radius)
        return;
    manifold->type = b2Manifold::e_circles;
    manifold->localPoint = circleA->m_p;
    // No normal is stored for this type, because Initialize derives it from the two centres under
    // the current transforms.
    manifold->localNormal.SetZero();
    manifold->pointCount = 1;
    manifold->points[0].localPoint = circleB->m_p;
    manifold->points[0].id.key = 0;
}

void b2CollidePolygonAndCircle(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                               const b2CircleShape* circleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    // The centre is brought into the polygon's frame, so the stored vertices and normals serve
    // unchanged.
    const b2Vec2 c = b2MulT(xfA, b2Mul(xfB, circleB->m_p));
    const float radius = polygonA->m_radius + circleB->m_radius;
    const int32_t count = polygonA->m_count;
    const b2Vec2* vertices = polygonA->m_vertices;
    const b2Vec2* normals = polygonA->m_normals;

    int32_t normalIndex = 0;
    float separation = -b2_maxFloat;
    for (int32_t i = 0; i < count; ++i)
    {
        const float s = b2Dot(normals[i], c - vertices[i]);
        // One face with the centre farther out than the radius already separates the shapes.
        // Otherwise the face with the largest distance is the nearest candidate.
        if (s > radius)
            return;
        if (s > separation)
        {
            separation = s;
            normalIndex = i;
        }
    }
    if (count == 0)
        return;

    const b2Vec2 v1 = vertices[normalIndex];
    const b2Vec2 v2 = vertices[NextIndex(normalIndex, count)];
    auto finish = [&](const b2Vec2& normal, const b2Vec2& point) {
        manifold->pointCount = 1;
        manifold->type = b2Manifold::e_faceA;
        manifold->localNormal = normal;
        manifold->localPoint = point;
        manifold->points[0].localPoint = circleB->m_p;
        manifold->points[0].id.key = 0;
    };

    // The centre is inside the polygon or practically on its surface. The corner tests don't
    // matter then, and the face of least penetration supplies the normal.
    if (separation < b2_epsilon)
    {
        finish(normals[normalIndex], 0.5f * (v1 + v2));
        return;
    }
    // Projections along the face, measured from either end; a value of zero or less places the
    // centre beyond that end. For v1 = (0, 0), v2 = (2, 0) and a centre at (-0.5, -0.1), u1 is -1,
    // so corner v1 is the nearest feature.
    const float u1 = b2Dot(c - v1, v2 - v1);
    const float u2 = b2Dot(c - v2, v1 - v2);
    if (u1 <= 0.0f || u2 <= 0.0f)
    {
        const b2Vec2 corner = u1 <= 0.0f ? v1 : v2;
        // The face test alone isn't enough near a corner. With a radius of 1, a centre 0.8 beyond
        // the face and 0.8 past its end is about 1.13 from the corner, so there is no contact.
        if (b2DistanceSquared(c, corner) > radius * radius)
            return;
        b2Vec2 normal = c - corner;
        normal.Normalize();
        finish(normal, corner);
        return;
    }
    const b2Vec2 faceCenter = 0.5f * (v1 + v2);
    if (b2Dot(c - faceCenter, normals[normalIndex]) > radius)
        return;
    finish(normals[normalIndex], faceCenter);
}

void b2CollideEdgeAndCircle(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                            const b2CircleShape* circleB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    const b2Vec2 Q = b2MulT(xfA, b2Mul(xfB, circleB->m_p));
    const b2Vec2 A = edgeA->m_vertex1;
    const b2Vec2 B = edgeA->m_vertex2;
    const b2Vec2 e = B - A;
    // Unnormalised weights of A and B for the point of the edge's line nearest to the circle;
    // their sum is the squared edge length. With A = (0, 0), B = (4, 0) and Q = (1, 2), u is 12
    // and v is 4, and dividing by 16 gives (1, 0).
    const float u = b2Dot(e, B - Q);
    const float v = b2Dot(e, Q - A);
    const float radius = edgeA->m_radius + circleB->m_radius;

    auto finish = [&](b2Manifold::Type type, const b2Vec2& normal, const b2Vec2& point, int32_t indexA,
                      uint8_t typeA) {
        manifold->pointCount = 1;
        manifold->type = type;
        manifold->localNormal = normal;
        manifold->localPoint = point;
        // The id records which part of the edge was hit: index 0 or 1 with the vertex type for its
        // ends, index 0 with the face type for its interior.
        manifold->points[0].id = MakeID(indexA, 0, typeA, b2ContactFeature::e_vertex);
        manifold->points[0].localPoint = circleB->m_p;
    };

    if (v <= 0.0f)
    {
        if (b2DistanceSquared(Q, A) > radius * radius)
            return;
        // Belongs to the previous edge's region when that edge faces the circle.
        if (edgeA->m_hasVertex0 && b2Dot(A - edgeA->m_vertex0, A - Q) > 0.0f)
            return;
        finish(b2Manifold::e_circles, b2Vec2(0.0f, 0.0f), A, 0, b2ContactFeature::e_vertex);
        return;
    }
    if (u <= 0.0f)
    {
        if (b2DistanceSquared(Q, B) > radius * radius)
            return;
        // The mirror of the test at A: a circle that lies over the next edge is left to that edge,
        // so a chain doesn't report the shared vertex in addition to the neighbour's face.
        if (edgeA->m_hasVertex3 && b2Dot(edgeA->m_vertex3 - B, Q - B) > 0.0f)
            return;
        finish(b2Manifold::e_circles, b2Vec2(0.0f, 0.0f), B, 1, b2ContactFeature::e_vertex);
        return;
    }
    const float den = b2Dot(e, e);
    const b2Vec2 P = (1.0f / den) * (u * A + v * B);
    if (b2DistanceSquared(Q, P) > radius * radius)
        return;
    // The edge is solid from both sides, so the normal is turned towards the circle. A centre
    // exactly on the line keeps the unturned normal.
    b2Vec2 n(-e.y, e.x);
    if (b2Dot(n, Q - A) < 0.0f)
        n = -n;
    n.Normalize();
    finish(b2Manifold::e_faceA, n, A, 0, b2ContactFeature::e_face);
}

// Works in the edge's frame. Neighbouring vertices restrict which normals a contact may have, so
// that a polygon sliding along a chain of edges doesn't catch on the joints. Within that range,
// either the edge or a polygon face becomes the reference, and the other shape's edge is clipped
// against it.
void b2CollideEdgeAndPolygon(b2Manifold* manifold, const b2EdgeShape* edgeA, const b2Transform& xfA,
                             const b2PolygonShape* polygonB, const b2Transform& xfB)
{
    manifold->pointCount = 0;
    const b2Transform xf = RelativeTransform(xfA, xfB);
    const b2Vec2 centroidB = b2Mul(xf, polygonB->m_centroid);
    const int32_t countB = polygonB->m_count;
    b2Vec2 verticesB[b2_maxPolygonVertices];
    b2Vec2 normalsB[b2_maxPolygonVertices];
    for (int32_t i = 0; i < countB; ++i)
    {
        verticesB[i] = b2Mul(xf, polygonB->m_vertices[i]);
        normalsB[i] = b2Mul(xf.q, polygonB->m_normals[i]);
    }
    const float radius = edgeA->m_radius + polygonB->m_radius;

    const b2Vec2 v0 = edgeA->m_vertex0;
    const b2Vec2 v1 = edgeA->m_vertex1;
    const b2Vec2 v2 = edgeA->m_vertex2;
    const b2Vec2 v3 = edgeA->m_vertex3;
    const bool hasVertex0 = edgeA->m_hasVertex0;
    const bool hasVertex3 = edgeA->m_hasVertex3;

    b2Vec2 edge1 = v2 - v1;
    edge1.Normalize();
    // The normal lies to the right of the direction from v1 to v2: an edge along (1, 0) has (0,
    // -1). The sign of offset1 tells on which side the polygon's centroid is.
    const b2Vec2 normal1(edge1.y, -edge1.x);
    const float offset1 = b2Dot(normal1, centroidB - v1);
    b2Vec2 normal0, normal2;
    float offset0 = 0.0f, offset2 = 0.0f;
    bool convex1 = false, convex2 = false;
    if (hasVertex0)
    {
        b2Vec2 edge0 = v1 - v0;
        edge0.Normalize();
        normal0 = b2Vec2(edge0.y, -edge0.x);
        convex1 = b2Cross(edge0, edge1) >= 0.0f;
        offset0 = b2Dot(normal0, centroidB - v0);
    }
    if (hasVertex3)
    {
        b2Vec2 edge2 = v3 - v2;
        edge2.Normalize();
        normal2 = b2Vec2(edge2.y, -edge2.x);
        convex2 = b2Cross(edge1, edge2) > 0.0f;
        offset2 = b2Dot(normal2, centroidB - v2);
    }

    // The side of the edge chain on which the centroid lies decides between front and back. At a
    // convex joint, being in front of either edge is enough; at a concave one, both are required.
    // The limits chosen with it are the outermost normals allowed towards v1 (lower) and v2
    // (upper).
    const bool o0 = offset0 >= 0.0f, o1 = offset1 >= 0.0f, o2 = offset2 >= 0.0f;
    bool front;
    b2Vec2 lowerFront, upperFront, lowerBack, upperBack;
    if (hasVertex0 && hasVertex3)
    {
        if (convex1 && convex2)
        {
            front = o0 || o1 || o2;
            lowerFront = normal0, upperFront = normal2, lowerBack = -normal1, upperBack = -normal1;
        }
        else if (convex1)
        {
            front = o0 || (o1 && o2);
            lowerFront = normal0, upperFront = normal1, lowerBack = -normal2, upperBack = -normal1;
        }
        else if (convex2)
        {
            front = o2 || (o0 && o1);
            lowerFront = normal1, upperFront = normal2, lowerBack = -normal1, upperBack = -normal0;
        }
        else
        {
            front = o0 && o1 && o2;
            lowerFront = normal1, upperFront = normal1, lowerBack = -normal2, upperBack = -normal0;
        }
    }
    else if (hasVertex0)
    {
        // The open end at v2 gets the normal opposite to the chosen side as its limit. The range
        // test below then compares dot(n, normal) + 1 with a small negative number, which can't
        // reject a unit normal, so a polygon may wrap freely around that end.
        if (convex1)
        {
            front = o0 || o1;
            lowerFront = normal0, upperFront = -normal1, lowerBack = normal1, upperBack = -normal1;
        }
        else
        {
            front = o0 && o1;
            lowerFront = normal1, upperFront = -normal1, lowerBack = normal1, upperBack = -normal0;
        }
    }
    else if (hasVertex3)
    {
        if (convex2)
        {
            front = o1 || o2;
            lowerFront = -normal1, upperFront = normal2, lowerBack = -normal1, upperBack = normal1;
        }
        else
        {
            front = o1 && o2;
            lowerFront = -normal1, upperFront = normal1, lowerBack = -normal2, upperBack = normal1;
        }
    }
    else
    {
        // Without neighbours, the centroid's side alone decides, and both limits are open.
        front = o1;
        lowerFront = -normal1, upperFront = -normal1, lowerBack = normal1, upperBack = normal1;
    }
    const b2Vec2 normal = front ? normal1 : -normal1;
    const b2Vec2 lowerLimit = front ? lowerFront : lowerBack;
    const b2Vec2 upperLimit = front ? upperFront : upperBack;

    // The edge's own axis.
    float edgeSeparation = b2_maxFloat;
    // The polygon vertex deepest along the chosen normal gives the separation on the edge's axis.
    for (int32_t i = 0; i < countB; ++i)
    {
        const float s = b2Dot(normal, verticesB[i] - v1);
        if (s < edgeSeparation)
            edgeSeparation = s;
    }
    if (edgeSeparation > radius)
        return;

    // The polygon's faces, within the admissible normal range.
    bool havePolygonAxis = false;
    int32_t polygonIndex = -1;
    float polygonSeparation = -b2_maxFloat;
    const b2Vec2 perp(-normal.y, normal.x);
    for (int32_t i = 0; i < countB; ++i)
    {
        // With the face normal reversed, s1 and s2 tell how far v1 and v2 lie outside this face;
        // the smaller one is the face's separation from the edge.
        const b2Vec2 n = -normalsB[i];
        const float s1 = b2Dot(n, verticesB[i] - v1);
        const float s2 = b2Dot(n, verticesB[i] - v2);
        const float s = s1 < s2 ? s1 : s2;
        // This test comes before the range check on purpose: a real gap ends the collision even
        // along a normal that wouldn't be allowed as a contact normal. The return after the loop
        // acts on it.
        if (s > radius)
        {
            havePolygonAxis = true;
            polygonIndex = i;
            polygonSeparation = s;
            break;
        }
        // The side of the normal on which the axis leans selects the limit. On a straight chain
        // with normal and limits (0, -1), a box's side axis (1, 0) gives (1, 1) dot (0, -1) = -1,
        // below the slop, so it is skipped and the box slides over the joint.
        if (b2Dot(n, perp) >= 0.0f)
        {
            if (b2Dot(n - upperLimit, normal) < -b2_angularSlopRadians)
                continue;
        }
        else if (b2Dot(n - lowerLimit, normal) < -b2_angularSlopRadians)
        {
            continue;
        }
        if (s > polygonSeparation)
        {
            havePolygonAxis = true;
            polygonIndex = i;
            polygonSeparation = s;
        }
    }
    if (havePolygonAxis && polygonSeparation > radius)
        return;

    // The polygon face must be clearly better before it replaces the edge, which keeps the choice
    // steady between steps. With an edge separation of -0.1 the threshold is -0.098 + 0.001 =
    // -0.097, so -0.098 leaves the edge as reference and -0.09 doesn't.
    const float kRelativeTol = 0.98f;
    const float kAbsoluteTol = 0.001f;
    const bool polygonPrimary =
        havePolygonAxis && polygonSeparation > kRelativeTol * edgeSeparation + kAbsoluteTol;

    b2ClipVertex incident[2];
    int32_t i1, i2;
    b2Vec2 refV1, refV2, refNormal;
    if (!polygonPrimary)
    {
        manifold->type = b2Manifold::e_faceA;
        int32_t bestIndex = 0;
        float bestValue = b2_maxFloat;
        // The polygon face most opposed to the normal is the incident one; on a tie the lowest
        // index stays, unlike in FindIncidentEdge.
        for (int32_t i = 0; i < countB; ++i)
        {
            const float value = b2Dot(normal, normalsB[i]);
            if (value < bestValue)
            {
                bestValue = value;
                bestIndex = i;
            }
        }
        const int32_t j1 = bestIndex;
        const int32_t j2 = NextIndex(j1, countB);
        incident[0].v = verticesB[j1];
        incident[0].id = MakeID(0, j1, b2ContactFeature::e_face, b2ContactFeature::e_vertex);
        incident[1].v = verticesB[j2];
        incident[1].id = MakeID(0, j2, b2ContactFeature::e_face, b2ContactFeature::e_vertex);
        // On the back side the ends are swapped along with the normal. That keeps refNormal to the
        // right of the direction from refV1 to refV2, as the side normals below assume.
        if (front)
        {
            i1 = 0, i2 = 1, refV1 = v1, refV2 = v2, refNormal = normal1;
        }
        else
        {
            i1 = 1, i2 = 0, refV1 = v2, refV2 = v1, refNormal = -normal1;
        }
    }
    else
    {
        manifold->type = b2Manifold::e_faceB;
        incident[0].v = v1;
        incident[0].id = MakeID(0, polygonIndex, b2ContactFeature::e_vertex, b2ContactFeature::e_face);
        incident[1].v = v2;
        incident[1].id = incident[0].id;
        i1 = polygonIndex;
        i2 = NextIndex(i1, countB);
        refV1 = verticesB[i1];
        refV2 = verticesB[i2];
        refNormal = normalsB[i1];
    }

    // Points outwards along the reference at refV1; its negative does so at refV2.
    const b2Vec2 sideNormal1(refNormal.y, -refNormal.x);
    const b2Vec2 sideNormal2 = -sideNormal1;
    // The planes stand exactly at the reference ends, without the radius that ClipPolygons adds,
    // so an incident edge wholly beyond an end produces no contact.
    const float sideOffset1 = b2Dot(sideNormal1, refV1);
    const float sideOffset2 = b2Dot(sideNormal2, refV2);
    b2ClipVertex clipPoints1[2];
    b2ClipVertex clipPoints2[2];
    if (b2ClipSegmentToLine(clipPoints1, incident, sideNormal1, sideOffset1, i1) < 2)
        return;
    if (b2ClipSegmentToLine(clipPoints2, clipPoints1, sideNormal2, sideOffset2, i2) < 2)
        return;

    if (!polygonPrimary)
    {
        // The calculation runs in the edge's frame, so these values are already local to shape A.
        // With a polygon reference, the polygon's own stored normal and vertex are used instead of
        // the transformed copies.
        manifold->localNormal = refNormal;
        manifold->localPoint = refV1;
    }
    else
    {
        manifold->localNormal = polygonB->m_normals[i1];
        manifold->localPoint = polygonB->m_vertices[i1];
    }
    int32_t pointCount = 0;
    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
    {
        const float separation = b2Dot(refNormal, clipPoints2[i].v - refV1);
        if (separation <= radius)
        {
            b2ManifoldPoint* cp = manifold->points + pointCount;
            if (!polygonPrimary)
            {
                // Clipped points of the polygon are taken back from the edge's frame into the
                // polygon's. In the other branch they lie on the edge and are already in its
                // frame.
                cp->localPoint = b2MulT(xf, clipPoints2[i].v);
                cp->id = clipPoints2[i].id;
            }
            else
            {
                cp->localPoint = clipPoints2[i].v;
                cp->id = Swapped(clipPoints2[i].id);
            }
            ++pointCount;
        }
    }
    manifold->pointCount = pointCount;
}

// Polygons whose incident edge is clipped away, or stays out of reach, have no contact here; the
// rounded form continues with a corner test.
void b2CollidePolygons(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                       const b2PolygonShape* polygonB, const b2Transform& xfB)
{
    PolygonClip clip;
    ClipPolygons(manifold, &clip, polygonA, xfA, polygonB, xfB);
}

void b2CollideRoundedPolygons(b2Manifold* manifold, const b2PolygonShape* polygonA, const b2Transform& xfA,
                              const b2PolygonShape* polygonB, const b2Transform& xfB)
{
    PolygonClip clip;
    const ClipResult result = ClipPolygons(manifold, &clip, polygonA, xfA, polygonB, xfB);
    // A separated result must leave here, since the incident points and reference vertices weren't
    // filled. A clipped result without points goes on to the corner test.
    if (result == ClipResult::separated || (result == ClipResult::clipped && manifold->pointCount > 0))
        return;

    // Nothing within the radius after clipping: the nearest corners touch.
    manifold->pointCount = 0;
    const b2Vec2 c0 = clip.incident[0].v;
    const b2Vec2 c1 = clip.incident[1].v;
    // Finds the closest of the four corner pairs in two steps: first the reference end with the
    // smaller distance to either incident point, then the incident point nearest to that end. For
    // squared distances of 0.04 and 1 and a combined radius of 0.3, 0.04 is below 0.09 and the
    // first end touches.
    const float d11 = std::fmin(b2DistanceSquared(c0, clip.r1), b2DistanceSquared(c1, clip.r1));
    const float d12 = std::fmin(b2DistanceSquared(c0, clip.r2), b2DistanceSquared(c1, clip.r2));
    const b2Vec2 reference = d11 < d12 ? clip.r1 : clip.r2;
    const float nearest = d11 < d12 ? d11 : d12;
    if (nearest > clip.radius * clip.radius)
        return;
    const b2Vec2 incident = b2DistanceSquared(c0, reference) < b2DistanceSquared(c1, reference) ? c0 : c1;

    // The two corners are treated as circle centres, so the normal follows the line between them
    // instead of a face.
    manifold->type = b2Manifold::e_circles;
    manifold->localNormal.SetZero();
    manifold->pointCount = 1;
    manifold->points[0].id.key = 0;
    // The manifold's own point must be in A's frame and its contact point in B's. When flipped,
    // the reference polygon is B, so the two corners trade places.
    if (!clip.flip)
    {
        manifold->localPoint = b2MulT(clip.xf1, reference);
        manifold->points[0].localPoint = b2MulT(clip.xf2, incident);
    }
    else
    {
        manifold->localPoint = b2MulT(clip.xf2, incident);
        manifold->points[0].localPoint = b2MulT(clip.xf1, reference);
    }
}

// Recomputes contact geometry from the local manifold, so the same manifold can be evaluated again
// after the bodies move. With no points, the members keep their former values and must not be
// read.
void b2WorldManifold::Initialize(const b2Manifold* manifold, const b2Transform& xfA, float radiusA,
                                 const b2Transform& xfB, float radiusB)
{
    if (manifold->pointCount == 0)
        return;
    switch (manifold->type)
    {
    case b2Manifold::e_circles:
    {
        // A fallback direction for centres that practically coincide, where the difference can't
        // be normalised.
        normal = b2Vec2(1.0f, 0.0f);
        const b2Vec2 pointA = b2Mul(xfA, manifold->localPoint);
        const b2Vec2 pointB = b2Mul(xfB, manifold->points[0].localPoint);
        if (b2DistanceSquared(pointA, pointB) > b2_epsilonSquared)
        {
            normal = pointB - pointA;
            normal.Normalize();
        }
        // The surface points that face each other. With centres 3 apart and radii 2 and 1.5, they
        // lie at 2 and 1.5 from A, so the contact is at 1.75 and the separation is -0.5.
        const b2Vec2 cA = pointA + radiusA * normal;
        const b2Vec2 cB = pointB - radiusB * normal;
        points[0] = 0.5f * (cA + cB);
        separations[0] = b2Dot(cB - cA, normal);
        break;
    }
    case b2Manifold::e_faceA:
    case b2Manifold::e_faceB:
    {
        // The reference face's shape, then the one the points lie on.
        const bool faceA = manifold->type == b2Manifold::e_faceA;
        const b2Transform& xfRef = faceA ? xfA : xfB;
        const b2Transform& xfInc = faceA ? xfB : xfA;
        const float radiusRef = faceA ? radiusA : radiusB;
        const float radiusInc = faceA ? radiusB : radiusA;
        normal = b2Mul(xfRef.q, manifold->localNormal);
        const b2Vec2 planePoint = b2Mul(xfRef, manifold->localPoint);
        for (int32_t i = 0; i < manifold->pointCount; ++i)
        {
            const b2Vec2 clipPoint = b2Mul(xfInc, manifold->points[i].localPoint);
            // Projects the point onto the reference plane and lifts it by the reference radius. A
            // point 0.01 below the plane, with both radii 0.02, gives surfaces at 0.02 and -0.03:
            // the separation is -0.05 and the contact point lies at -0.005.
            const b2Vec2 cRef = clipPoint + (radiusRef - b2Dot(clipPoint - planePoint, normal)) * normal;
            const b2Vec2 cInc = clipPoint - radiusInc * normal;
            points[i] = 0.5f * (cRef + cInc);
            separations[i] = b2Dot(cInc - cRef, normal);
        }
        // Turned only after the loop, whose projections need the outward normal of the reference
        // face.
        if (!faceA)
            normal = -normal; // from A to B
        break;
    }
    }
}
}
