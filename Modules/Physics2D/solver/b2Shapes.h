#pragma once

// The solver's shapes: circle, edge, polygon and capsule. A shape is a value
// in its own frame; each fixture owns a clone. Polygons and edges whose
// radius is at most the contact offset are thin (the radius is only a skin);
// a larger radius rounds them by radius minus the contact offset.

#include "Modules/Physics2D/solver/b2Math.h"

namespace b2
{
class b2BlockAllocator;

struct b2MassData
{
    float mass = 0.0f;
    b2Vec2 center;
    float I = 0.0f; // about the shape frame's origin
    float area = 0.0f;
};

struct b2RayCastInput
{
    b2Vec2 p1, p2;
    float maxFraction = 1.0f;
};

struct b2RayCastOutput
{
    b2Vec2 normal;
    float fraction = 0.0f;
};

class b2Shape
{
public:
    enum Type
    {
        e_circle = 0,
        e_edge = 1,
        e_polygon = 2,
        e_chain = 3,
        e_capsule = 4,
        e_typeCount = 5
    };

    virtual ~b2Shape() = default;
    virtual b2Shape* Clone(b2BlockAllocator* allocator) const = 0;
    virtual int32_t GetChildCount() const { return 1; }
    virtual bool TestPoint(const b2Transform& xf, const b2Vec2& p) const = 0;
    virtual bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                         int32_t childIndex) const = 0;
    virtual void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t childIndex, bool includeRadius) const = 0;
    virtual void ComputeMass(b2MassData* massData, float density) const = 0;
    virtual float GetBoundsRadius() const = 0;

    Type GetType() const { return m_type; }
    // Bytes of the block that holds a clone of this type.
    static int32_t GetStorageSize(Type type);

    Type m_type = e_circle;
    float m_radius = 0.0f;
    // The skin of the world the shape is in: a thin shape's radius is at
    // most this, a larger one rounds its outline by the difference. A
    // fixture's shape takes its world's and follows its changes.
    float m_contactOffsetMeters = b2_defaultContactOffsetMeters;
};

class b2CircleShape : public b2Shape
{
public:
    b2CircleShape() { m_type = e_circle; m_radius = 0.0f; }
    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int32_t childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t childIndex, bool includeRadius) const override;
    void ComputeMass(b2MassData* massData, float density) const override;
    float GetBoundsRadius() const override { return m_radius; }

    b2Vec2 m_p;
};

class b2EdgeShape : public b2Shape
{
public:
    b2EdgeShape();
    void Set(const b2Vec2& v1, const b2Vec2& v2);
    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int32_t childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t childIndex, bool includeRadius) const override;
    void ComputeMass(b2MassData* massData, float density) const override;
    float GetBoundsRadius() const override;

    b2Vec2 m_vertex1, m_vertex2;
    b2Vec2 m_vertex0, m_vertex3;
    bool m_hasVertex0 = false;
    bool m_hasVertex3 = false;
};

// The points of a polygon as the solver keeps them: of the first eight,
// those within 0.0025 of an earlier one dropped, wrapped into their convex
// hull (gift wrapping from the largest x, ties to the smaller y). The hull's
// vertex count, 0 when fewer than three points remain or the wrap cannot close.
int32_t b2ComputePolygonHull(const b2Vec2* points, int32_t count, b2Vec2 hull[b2_maxPolygonVertices]);

class b2PolygonShape : public b2Shape
{
public:
    b2PolygonShape();
    // The convex hull of the first eight points; degenerate input (fewer
    // than three distinct points, or all of them on a line) gives the 2 x 2
    // box about the origin.
    void Set(const b2Vec2* points, int32_t count);
    void SetAsBox();
    // A two-vertex, two-sided segment; the radius is left as it is.
    void SetAsSegment(const b2Vec2& a, const b2Vec2& b);

    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override;
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int32_t childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t childIndex, bool includeRadius) const override;
    void ComputeMass(b2MassData* massData, float density) const override;
    float GetBoundsRadius() const override;

    b2Vec2 m_centroid;
    b2Vec2 m_vertices[b2_maxPolygonVertices];
    b2Vec2 m_normals[b2_maxPolygonVertices];
    int32_t m_count = 0;
};

class b2CapsuleShape : public b2Shape
{
public:
    b2CapsuleShape();
    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override;
    // A ray that starts inside reports no hit.
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int32_t childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int32_t childIndex, bool includeRadius) const override;
    void ComputeMass(b2MassData* massData, float density) const override;
    float GetBoundsRadius() const override { return m_radius; }

    b2Vec2 m_vertex1, m_vertex2;
};

// The chain record that chain contacts and distance proxies read. The solver
// creates no chains; the record is laid out as the shapes are, type 3.
struct b2ChainRecord
{
    b2Shape::Type m_type = b2Shape::e_chain;
    float m_radius = 0.0f;
    const b2Vec2* m_vertices = nullptr;
    int32_t m_count = 0;
    b2Vec2 m_prevVertex, m_nextVertex;
    bool m_hasPrevVertex = false;
    bool m_hasNextVertex = false;
};

// Child index of a chain as an edge with its neighbours as ghost vertices.
void GetChildEdge(const b2ChainRecord& chain, b2EdgeShape* edge, int32_t index);

// The closest point of segment (a, b) to q.
b2Vec2 b2ClosestPointOnSegment(const b2Vec2& a, const b2Vec2& b, const b2Vec2& q);
}
