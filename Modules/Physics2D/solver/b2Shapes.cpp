/*
 * Answers the geometric questions about circles, edges, polygons and capsules: point tests, ray
 * casts, bounds, mass and cloning. The shape methods bring the query into world or body space and
 * pass most of the work to the shared helpers in the unnamed namespace. Edges, polygons and
 * capsules start with the contact offset as their radius; for edges and polygons, ray casts treat
 * only a radius beyond that offset as real rounding. Polygon points go through a convex hull
 * first, because the normals, the clipping ray cast and the area sums depend on counter-clockwise
 * order.
 */
#include "Modules/Physics2D/solver/b2Shapes.h"

#include "Modules/Physics2D/solver/b2Memory.h"

#include <new>

namespace b2
{
namespace
{
b2Vec2 Normalized(b2Vec2 v)
{
    v.Normalize();
    return v;
}

// Copies the shape into a block from the allocator with placement new. Such a clone must not be
// passed to delete; its block belongs to the allocator, and GetStorageSize tells its size by type.
template<typename T>
b2Shape* CloneInto(b2BlockAllocator* allocator, const T& shape)
{
    void* memory = allocator->Allocate(static_cast<int32_t>(sizeof(T)));
    return new (memory) T(shape);
}

// The circle cast of a ray against centre c and radius r.
bool RayCastCircle(b2RayCastOutput* output, const b2RayCastInput& input, const b2Vec2& c, float r)
{
    const b2Vec2 s = input.p1 - c;
    const b2Vec2 d = input.p2 - input.p1;
    const float rr = b2Dot(d, d);
    if (rr < b2_epsilon)
        return false;
    const float b = b2Dot(s, s) - r * r;
    const float cc = b2Dot(s, d);
    // The discriminant of |s + t * d| = r, with the nearer root kept as a = t * rr. A ray from
    // (-2, 0) to (2, 0) against a unit circle at the origin has rr = 16, b = 3, cc = -8 and sigma
    // = 16, so a = 4 and the fraction is 0.25, at (-1, 0).
    const float sigma = cc * cc - rr * b;
    if (sigma < 0.0f)
        return false;
    const float a = -(cc + std::sqrt(sigma));
    // Tested before dividing by rr. A negative a means that the nearer crossing lies behind the
    // start, which includes a start inside the circle, and that is no hit.
    if (0.0f <= a && a <= input.maxFraction * rr)
    {
        output->fraction = a / rr;
        output->normal = Normalized(s + output->fraction * d);
        return true;
    }
    return false;
}

// A ray against segment a -> b, hit only from the side of (e.y, -e.x).
bool RayCastOneSided(b2RayCastOutput* output, const b2RayCastInput& input, const b2Vec2& a, const b2Vec2& b)
{
    const b2Vec2 e = b - a;
    const b2Vec2 r = input.p2 - input.p1;
    // Equals the ray's direction dotted with (e.y, -e.x), so it is negative only for a ray running
    // against that normal. The negated test below turns away parallel rays and NaN as well.
    const float h = b2Cross(r, e);
    if (!(h < -1.1920929e-5f))
        return false;
    const b2Vec2 ap = input.p1 - a;
    const float t = b2Cross(ap, e) / -h;
    if (t < 0.0f || t > input.maxFraction)
        return false;
    // The position along the segment, 0 at a and 1 at b. The small margin at both ends keeps
    // rounding from losing a ray that meets an end point.
    const float s = b2Cross(ap, r) / -h;
    if (s < -1.1920929e-5f || s > 1.0000119f)
        return false;
    output->fraction = t;
    output->normal = Normalized(b2Vec2(e.y, -e.x));
    return true;
}

// Capsule cast in world space; the ray's start inside gives no hit.
bool RayCastCapsule(b2RayCastOutput* output, const b2RayCastInput& input, const b2Vec2& A, const b2Vec2& B, float r)
{
    const b2Vec2 p1 = input.p1;
    if (b2DistanceSquared(b2ClosestPointOnSegment(A, B, p1), p1) <= r * r)
        return false;

    const b2Vec2 d = B - A;
    const float C = b2Cross(d, A - p1);
    const float D = b2Dot(d, d);
    // True when the start is farther than r from the capsule's axis line; otherwise the ray can
    // enter only through a round end. A capsule of zero length has C = 0 and D = 0, so it skips
    // the division too.
    if (C * C > D * r * r)
    {
        const float scale = r / std::sqrt(D);
        const b2Vec2 n(d.y * scale, -d.x * scale);
        // The sign of C picks the flat side facing the start. With A = (0, 0), B = (2, 0), r = 0.5
        // and a start at (1, 3), C is -6 and the side tested runs from (2, 0.5) to (0, 0.5),
        // facing up.
        const bool hit = C >= 0.0f ? RayCastOneSided(output, input, A + n, B + n)
                                   : RayCastOneSided(output, input, B - n, A - n);
        if (hit)
            return true;
    }

    if ((input.p2 - p1).LengthSquared() < b2_epsilon)
        return false;
    // The end nearer to the ray's start is tried first, and its hit is returned without looking at
    // the other.
    const bool bFirst = b2DistanceSquared(B, p1) < b2DistanceSquared(A, p1);
    const b2Vec2 first = bFirst ? B : A;
    const b2Vec2 second = bFirst ? A : B;
    return RayCastCircle(output, input, first, r) || RayCastCircle(output, input, second, r);
}

// Needs at least one point, as points[0] seeds both corners. The growth is added after the
// transform because rounding reaches equally far in every direction.
void BoxOfPoints(b2AABB* aabb, const b2Transform& xf, const b2Vec2* points, int32_t count, float grow)
{
    b2Vec2 lower = b2Mul(xf, points[0]);
    b2Vec2 upper = lower;
    for (int32_t i = 1; i < count; ++i)
    {
        const b2Vec2 v = b2Mul(xf, points[i]);
        lower = b2Min(lower, v);
        upper = b2Max(upper, v);
    }
    const b2Vec2 r(grow, grow);
    aabb->lowerBound = lower - r;
    aabb->upperBound = upper + r;
}

// With an offset of 0.01, a radius of 0.01 is kept whole, while a radius of 0.5 grows the bounds
// by 0.49.
float ThinOrRoundedBounds(float radius, float offset)
{
    return radius <= offset ? radius : radius - offset;
}

// Area-weighted centroid, area and inertia of a fan about the vertex average.
struct PolygonFan
{
    // The average of the vertices. centroidSum is measured from it and not yet divided by the
    // area, and inertia is about it at density 1. The area is signed, positive for
    // counter-clockwise order.
    b2Vec2 reference;
    b2Vec2 centroidSum;
    float area = 0.0f;
    float inertia = 0.0f;
};

// Splits the polygon into triangles that share the vertex average; count must not be 0. For the
// box from (-1, -1) to (1, 1) each of the four triangles has D = 2, adding 1 to the area and 2/12
// * 4 to the inertia, so the totals are 4 and about 2.667.
PolygonFan ComputeFan(const b2Vec2* vs, int32_t count)
{
    PolygonFan fan;
    for (int32_t i = 0; i < count; ++i)
        fan.reference += vs[i];
    fan.reference *= 1.0f / static_cast<float>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const b2Vec2 e1 = vs[i] - fan.reference;
        const b2Vec2 e2 = (i + 1 < count ? vs[i + 1] : vs[0]) - fan.reference;
        const float D = b2Cross(e1, e2);
        fan.area += 0.5f * D;
        fan.centroidSum += (0.5f * D * 0.33333334f) * (e1 + e2);
        const float intx2 = e1.x * e1.x + e2.x * e1.x + e2.x * e2.x;
        const float inty2 = e1.y * e1.y + e2.y * e1.y + e2.y * e2.y;
        fan.inertia += (0.083333336f * D) * (intx2 + inty2);
    }
    return fan;
}
}

b2Vec2 b2ClosestPointOnSegment(const b2Vec2& a, const b2Vec2& b, const b2Vec2& q)
{
    const b2Vec2 e = b - a;
    const float ee = b2Dot(e, e);
    // A segment of almost no length counts as the point a, which avoids dividing by a zero ee.
    if (ee < b2_epsilonSquared)
        return a;
    float t = b2Dot(q - a, e) / ee;
    t = std::fmin(t, 1.0f);
    if (t <= 0.0f)
        t = 0.0f;
    return a + t * e;
}

// Fills in edge index of a chain, valid from 0 to m_count - 2, with its neighbours on both sides.
// In a chain of 4 vertices edge 1 gets vertices 0 and 3 as neighbours, and edge 2 takes the
// chain's own m_nextVertex. Both branches write the vertex and its flag, so a reused edge keeps no
// old neighbour.
void GetChildEdge(const b2ChainRecord& chain, b2EdgeShape* edge, int32_t index)
{
    edge->m_type = b2Shape::e_edge;
    edge->m_radius = chain.m_radius;
    edge->m_vertex1 = chain.m_vertices[index];
    edge->m_vertex2 = chain.m_vertices[index + 1];
    if (index > 0)
    {
        edge->m_vertex0 = chain.m_vertices[index - 1];
        edge->m_hasVertex0 = true;
    }
    else
    {
        edge->m_vertex0 = chain.m_prevVertex;
        edge->m_hasVertex0 = chain.m_hasPrevVertex;
    }
    if (index < chain.m_count - 2)
    {
        edge->m_vertex3 = chain.m_vertices[index + 2];
        edge->m_hasVertex3 = true;
    }
    else
    {
        edge->m_vertex3 = chain.m_nextVertex;
        edge->m_hasVertex3 = chain.m_hasNextVertex;
    }
}

// The sizes have to match what CloneInto allocates for each class, so a new shape type needs its
// own case; an unlisted type gives 0.
int32_t b2Shape::GetStorageSize(Type type)
{
    switch (type)
    {
        case e_circle: return static_cast<int32_t>(sizeof(b2CircleShape));
        case e_edge: return static_cast<int32_t>(sizeof(b2EdgeShape));
        case e_polygon: return static_cast<int32_t>(sizeof(b2PolygonShape));
        case e_capsule: return static_cast<int32_t>(sizeof(b2CapsuleShape));
        default: return 0;
    }
}

// Circle.

b2Shape* b2CircleShape::Clone(b2BlockAllocator* allocator) const { return CloneInto(allocator, *this); }

bool b2CircleShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 d = p - b2Mul(xf, m_p);
    return b2Dot(d, d) <= m_radius * m_radius;
}

bool b2CircleShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf, int32_t) const
{
    return RayCastCircle(output, input, b2Mul(xf, m_p), m_radius);
}

void b2CircleShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t, bool) const
{
    BoxOfPoints(aabb, xf, &m_p, 1, m_radius);
}

void b2CircleShape::ComputeMass(b2MassData* massData, float density) const
{
    massData->area = b2_pi * m_radius * m_radius;
    massData->mass = density * massData->area;
    massData->center = m_p;
    // Inertia is about the body's origin, not the circle's centre: for radius 2 and a centre at
    // (3, 0) it is mass * (2 + 9).
    massData->I = massData->mass * (0.5f * m_radius * m_radius + b2Dot(m_p, m_p));
}

// Edge.

b2EdgeShape::b2EdgeShape()
{
    m_type = e_edge;
    m_radius = m_contactOffsetMeters;
}

// The neighbour flags are cleared because any earlier neighbours belonged to the old end points.
void b2EdgeShape::Set(const b2Vec2& v1, const b2Vec2& v2)
{
    m_vertex1 = v1;
    m_vertex2 = v2;
    m_hasVertex0 = false;
    m_hasVertex3 = false;
}

b2Shape* b2EdgeShape::Clone(b2BlockAllocator* allocator) const { return CloneInto(allocator, *this); }

bool b2EdgeShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 local = b2MulT(xf, p);
    return b2DistanceSquared(b2ClosestPointOnSegment(m_vertex1, m_vertex2, local), local) <= m_radius * m_radius;
}

bool b2EdgeShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf, int32_t) const
{
    const float offset = m_contactOffsetMeters;
    // A thickened edge is cast as a capsule in world space. An edge within the contact offset is
    // cast below as a bare line, in body space.
    if (m_radius > offset)
        return RayCastCapsule(output, input, b2Mul(xf, m_vertex1), b2Mul(xf, m_vertex2), m_radius - offset);

    const b2Vec2 p1 = b2MulT(xf, input.p1);
    const b2Vec2 p2 = b2MulT(xf, input.p2);
    const b2Vec2 A = m_vertex1;
    const b2Vec2 B = m_vertex2;
    // Each cross product tells on which side of the ray's line an end point lies. A positive
    // product puts both on the same side, so the ray misses; a product of 0, a line through an end
    // point, goes on.
    if (b2Cross(p1 - B, p2 - B) * b2Cross(p1 - A, p2 - A) > 0.0f)
        return false;
    // The crossing's position along p1 -> p2 on the segment's line.
    const b2Vec2 d = p2 - p1;
    const b2Vec2 e = B - A;
    b2Vec2 normal = Normalized(b2Vec2(e.y, -e.x));
    const float denominator = b2Dot(normal, d);
    if (denominator == 0.0f)
        return false;
    const float t = b2Dot(normal, A - p1) / denominator;
    if (!(t > 0.0f && t < 1.0f) || t > input.maxFraction)
        return false;
    // The edge is solid from both sides, so the normal is turned to face the ray's start, unlike
    // in RayCastOneSided.
    if (b2Dot(normal, A - p1) > 0.0f)
        normal = -normal;
    output->fraction = t;
    output->normal = b2Mul(xf.q, normal);
    return true;
}

void b2EdgeShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t, bool includeRadius) const
{
    const b2Vec2 vs[2] = {m_vertex1, m_vertex2};
    BoxOfPoints(aabb, xf, vs, 2, includeRadius ? GetBoundsRadius() : 0.0f);
}

// An edge has no area and adds no mass whatever the density; its midpoint still serves as a
// centre.
void b2EdgeShape::ComputeMass(b2MassData* massData, float) const
{
    massData->mass = 0.0f;
    massData->center = 0.5f * (m_vertex1 + m_vertex2);
    massData->I = 0.0f;
    massData->area = 0.0f;
}

float b2EdgeShape::GetBoundsRadius() const { return ThinOrRoundedBounds(m_radius, m_contactOffsetMeters); }

// Polygon.

b2PolygonShape::b2PolygonShape()
{
    m_type = e_polygon;
    m_radius = m_contactOffsetMeters;
}

// A box with half-extents of 1, listed counter-clockwise, which Set also uses as its fallback. The
// radius is left alone.
void b2PolygonShape::SetAsBox()
{
    m_count = 4;
    m_vertices[0] = b2Vec2(-1.0f, -1.0f);
    m_vertices[1] = b2Vec2(1.0f, -1.0f);
    m_vertices[2] = b2Vec2(1.0f, 1.0f);
    m_vertices[3] = b2Vec2(-1.0f, 1.0f);
    m_normals[0] = b2Vec2(0.0f, -1.0f);
    m_normals[1] = b2Vec2(1.0f, 0.0f);
    m_normals[2] = b2Vec2(0.0f, 1.0f);
    m_normals[3] = b2Vec2(-1.0f, 0.0f);
    m_centroid.SetZero();
}

// Stores a segment as a two-sided polygon with opposite normals. Its fan has zero area, so
// ComputeMass gives it no mass and the midpoint as centre.
void b2PolygonShape::SetAsSegment(const b2Vec2& a, const b2Vec2& b)
{
    m_count = 2;
    m_vertices[0] = a;
    m_vertices[1] = b;
    m_centroid = 0.5f * (a + b);
    const b2Vec2 e = b - a;
    m_normals[0] = Normalized(b2Vec2(e.y, -e.x));
    m_normals[1] = -m_normals[0];
}

// Writes the convex hull to out in counter-clockwise order and returns its vertex count, or 0 with
// out untouched if there is none. Points past b2_maxPolygonVertices are ignored.
int32_t b2ComputePolygonHull(const b2Vec2* points, int32_t count, b2Vec2 out[b2_maxPolygonVertices])
{
    if (count < 3)
        return 0;
    const int32_t n = count < b2_maxPolygonVertices ? count : b2_maxPolygonVertices;

    b2Vec2 ps[b2_maxPolygonVertices];
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        bool unique = true;
        for (int32_t j = 0; j < kept; ++j)
        {
            // The limit is a squared distance, so points less than 0.0025 apart merge into the
            // first one kept; nearly equal points would make edges too short for a good normal.
            if (b2DistanceSquared(points[i], ps[j]) < 6.25e-6f)
            {
                unique = false;
                break;
            }
        }
        if (unique)
            ps[kept++] = points[i];
    }
    if (kept < 3)
        return 0;

    // The rightmost point, the lowest of them on a tie, is certain to be a corner of the hull, so
    // the wrap can start and end there.
    int32_t i0 = 0;
    for (int32_t i = 1; i < kept; ++i)
    {
        if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y))
            i0 = i;
    }

    // Gift wrapping; never more hull vertices than points were kept, so a
    // wrap that cannot close (rounding on near-collinear input) stops.
    int32_t hull[b2_maxPolygonVertices];
    int32_t m = 0;
    int32_t ih = i0;
    for (;;)
    {
        if (m == kept)
            return 0;
        hull[m] = ih;
        int32_t ie = 0;
        for (int32_t j = 1; j < kept; ++j)
        {
            if (ie == ih)
            {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[hull[m]];
            const b2Vec2 v = ps[j] - ps[hull[m]];
            const float c = b2Cross(r, v);
            // A negative c puts point j to the right of the candidate edge, so j takes over; in
            // the end no point lies to the right, which gives the counter-clockwise order. On a
            // tie the farther point wins, dropping points in the middle of a straight side.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0)
            break;
    }
    for (int32_t i = 0; i < m; ++i)
        out[i] = ps[hull[i]];
    return m;
}

void b2PolygonShape::Set(const b2Vec2* points, int32_t count)
{
    b2Vec2 vs[b2_maxPolygonVertices];
    const int32_t m = b2ComputePolygonHull(points, count, vs);
    // All points on one line wrap to fewer than three vertices or to no
    // area at all: the centroid would divide by zero.
    const PolygonFan fan = m >= 3 ? ComputeFan(vs, m) : PolygonFan();
    if (m < 3 || std::fabs(fan.area) <= b2_epsilon)
    {
        SetAsBox();
        return;
    }

    m_count = m;
    for (int32_t i = 0; i < m; ++i)
    {
        m_vertices[i] = vs[i];
        // In counter-clockwise order (edge.y, -edge.x) points outwards: a bottom edge of (2, 0)
        // gives the normal (0, -1).
        const b2Vec2 edge = (i + 1 < m ? vs[i + 1] : vs[0]) - vs[i];
        m_normals[i] = Normalized(b2Vec2(edge.y, -edge.x));
    }
    m_centroid = fan.reference + (1.0f / std::fabs(fan.area)) * fan.centroidSum;
}

b2Shape* b2PolygonShape::Clone(b2BlockAllocator* allocator) const { return CloneInto(allocator, *this); }

bool b2PolygonShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 local = b2MulT(xf, p);
    const float offset = m_contactOffsetMeters;
    const bool rounded = m_radius > offset;
    for (int32_t i = 0; i < m_count; ++i)
    {
        if (b2Dot(m_normals[i], local - m_vertices[i]) > 0.0f)
        {
            if (!rounded)
                return false;
            const b2Vec2 next = i + 1 < m_count ? m_vertices[i + 1] : m_vertices[0];
            const float rounding = m_radius - offset;
            return b2DistanceSquared(b2ClosestPointOnSegment(m_vertices[i], next, local), local) <=
                   rounding * rounding;
        }
    }
    return true;
}

bool b2PolygonShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf, int32_t) const
{
    const float offset = m_contactOffsetMeters;
    if (m_radius > offset)
    {
        const float rounding = m_radius - offset;
        bool hit = false;
        for (int32_t i = 0; i < m_count; ++i)
        {
            const b2Vec2 a = b2Mul(xf, m_vertices[i]);
            const b2Vec2 b = b2Mul(xf, i + 1 < m_count ? m_vertices[i + 1] : m_vertices[0]);
            b2RayCastOutput candidate;
            // A rounded polygon is cast as one capsule per edge, and the smallest fraction wins,
            // since edges are visited in vertex order and not in the order the ray meets them.
            if (RayCastCapsule(&candidate, input, a, b, rounding) && (!hit || candidate.fraction < output->fraction))
            {
                *output = candidate;
                hit = true;
            }
        }
        return hit;
    }

    const b2Vec2 p1 = b2MulT(xf, input.p1);
    const b2Vec2 d = b2MulT(xf.q, input.p2 - input.p1);
    // Clips the ray against each face: lower is the latest entry, upper the earliest exit. For the
    // box of SetAsBox and a ray from (-3, 0) to (1, 0), the left face gives -2 / -4, so lower is
    // 0.5 and the hit is at (-1, 0).
    float lower = 0.0f;
    float upper = input.maxFraction;
    int32_t index = -1;
    for (int32_t i = 0; i < m_count; ++i)
    {
        const float numerator = b2Dot(m_normals[i], m_vertices[i] - p1);
        const float denominator = b2Dot(m_normals[i], d);
        if (denominator == 0.0f)
        {
            // Parallel to this face: a start outside it can never get in, while one inside leaves
            // the decision to the other faces.
            if (numerator < 0.0f)
                return false;
        }
        else if (denominator < 0.0f && numerator < lower * denominator)
        {
            lower = numerator / denominator;
            index = i;
        }
        else if (denominator > 0.0f && numerator < upper * denominator)
        {
            upper = numerator / denominator;
        }
        if (upper < lower)
            return false;
    }
    // No face was entered, so the ray began inside the polygon, which counts as no hit.
    if (index < 0)
        return false;
    output->fraction = lower;
    output->normal = b2Mul(xf.q, m_normals[index]);
    return true;
}

void b2PolygonShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t, bool includeRadius) const
{
    BoxOfPoints(aabb, xf, m_vertices, m_count, includeRadius ? GetBoundsRadius() : 0.0f);
}

void b2PolygonShape::ComputeMass(b2MassData* massData, float density) const
{
    const PolygonFan fan = ComputeFan(m_vertices, m_count);
    const float area = std::fabs(fan.area);
    massData->mass = density * area;
    // A polygon without area, such as one from SetAsSegment, keeps the vertex average as its
    // centre instead of dividing by zero.
    const b2Vec2 c = area > 0.0f ? (1.0f / area) * fan.centroidSum : b2Vec2();
    massData->center = fan.reference + c;
    // The fan's inertia is about the vertex average. Subtracting mass * c² moves it to the
    // centroid, and adding mass * center² moves it on to the body's origin.
    massData->I = density * fan.inertia + massData->mass * (b2Dot(massData->center, massData->center) - b2Dot(c, c));
    massData->area = area;
}

float b2PolygonShape::GetBoundsRadius() const { return ThinOrRoundedBounds(m_radius, m_contactOffsetMeters); }

// Capsule.

b2CapsuleShape::b2CapsuleShape()
{
    m_type = e_capsule;
    m_radius = m_contactOffsetMeters;
}

b2Shape* b2CapsuleShape::Clone(b2BlockAllocator* allocator) const { return CloneInto(allocator, *this); }

bool b2CapsuleShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 local = b2MulT(xf, p);
    return b2DistanceSquared(b2ClosestPointOnSegment(m_vertex1, m_vertex2, local), local) <= m_radius * m_radius;
}

bool b2CapsuleShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf, int32_t) const
{
    return RayCastCapsule(output, input, b2Mul(xf, m_vertex1), b2Mul(xf, m_vertex2), m_radius);
}

void b2CapsuleShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t, bool) const
{
    const b2Vec2 vs[2] = {m_vertex1, m_vertex2};
    // The full radius is used here whatever the includeRadius argument, which is left unnamed;
    // edges and polygons honour it.
    BoxOfPoints(aabb, xf, vs, 2, m_radius);
}

void b2CapsuleShape::ComputeMass(b2MassData* massData, float density) const
{
    const float r = m_radius;
    const float L = (m_vertex2 - m_vertex1).Length();
    const float rectangle = 2.0f * L * r;
    // The two round ends together make one full disc: with L = 2 and r = 1 the area is 4 + pi.
    const float disc = b2_pi * r * r;
    massData->mass = density * (rectangle + disc);
    massData->center = 0.5f * (m_vertex1 + m_vertex2);
    // The rectangle's term takes (L^2 + r^2), with r rather than the full
    // width 2r, as the rest of the solver was tuned with.
    massData->I = density * rectangle * (L * L + r * r) / 12.0f + density * disc * (0.25f * L * L + 0.5f * r * r) +
                  massData->mass * b2Dot(massData->center, massData->center);
    massData->area = rectangle + disc;
}
}
