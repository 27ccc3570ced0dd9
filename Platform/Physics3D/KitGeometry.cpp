// Geometry of the kit both backends share: hulls and triangle meshes with
// their cooked form, the cooking object, single-geometry queries (rays,
// closest points, overlaps, bounds) and scene queries over candidate actors.
// Rays are tested exactly against planes and triangles; overlaps go through
// Bullet's GJK.

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/Physics3D/KitInternal.h"

namespace kit3d
{
namespace
{
    Vec3 Add(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
    Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
    Vec3 Mul(const Vec3& a, float s) { return Vec3{a.x * s, a.y * s, a.z * s}; }
    Vec3 MulEach(const Vec3& a, const Vec3& b) { return Vec3{a.x * b.x, a.y * b.y, a.z * b.z}; }
    Vec3 DivEach(const Vec3& a, const Vec3& b) { return Vec3{a.x / b.x, a.y / b.y, a.z / b.z}; }
    float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    Vec3 Cross(const Vec3& a, const Vec3& b)
    {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
    // A zero vector comes back as zero rather than as NaN, so a face without area gets a zero
    // normal.
    Vec3 Normalized(const Vec3& a)
    {
        const float length = Length(a);
        return length > 0.0f ? Mul(a, 1.0f / length) : Vec3{};
    }
    bool Finite(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

    // Needs a unit quaternion, since nothing here divides by its length. With t = 2(u x v) the
    // result is v + w t + u x t. For a quarter turn about z, u = (0, 0, 0.707) and w = 0.707, the
    // vector (1, 0, 0) gives t = (0, 1.414, 0), then (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1,
    // 0).
    Vec3 Rotate(const Quat& q, const Vec3& v)
    {
        const Vec3 u{q.x, q.y, q.z};
        const Vec3 t = Mul(Cross(u, v), 2.0f);
        return Add(Add(v, Mul(t, q.w)), Cross(u, t));
    }
    // Negating the vector part gives the conjugate, which undoes Rotate() only as long as q has
    // unit length.
    Vec3 RotateInverse(const Quat& q, const Vec3& v) { return Rotate(Quat{-q.x, -q.y, -q.z, q.w}, v); }

    // A shape's world frame and its mesh scale.
    struct Frame
    {
        Pose pose;
        Vec3 scale{1.0f, 1.0f, 1.0f};

        // Undoes ToWorld() step by step in reverse: position, rotation, scale. No component of the
        // scale may be zero, as each is divided by.
        Vec3 ToLocal(const Vec3& world) const { return DivEach(RotateInverse(pose.q, Sub(world, pose.p)), scale); }
        // The result is not brought back to unit length, which is what keeps a local ray parameter
        // equal to the world distance. With scale 2 along x, a ray from world x = -3 towards +x
        // starts at local -1.5 with direction 0.5. It meets a face at local -1 after t = 1, and
        // from world -3 to world -2 is also 1.
        Vec3 DirToLocal(const Vec3& world) const { return DivEach(RotateInverse(pose.q, world), scale); }
        Vec3 ToWorld(const Vec3& local) const { return Add(Rotate(pose.q, MulEach(local, scale)), pose.p); }
        // A local face normal as a world normal (the inverse transpose).
        Vec3 NormalToWorld(const Vec3& local) const { return Normalized(Rotate(pose.q, DivEach(local, scale))); }
    };

    // Boxes and capsules keep a scale of 1, so for them the frame is a plain rigid move.
    Frame FrameOf(const Geometry& geometry, const Pose& pose)
    {
        Frame frame;
        frame.pose = pose;
        if (geometry.type == GeometryType::kConvexMesh)
            frame.scale = geometry.convex.scale.scale;
        else if (geometry.type == GeometryType::kTriangleMesh)
            frame.scale = geometry.triangles.scale.scale;
        return frame;
    }

    // Each plane is a normal and an offset, and a point is inside when normal . p + offset <= 0
    // for all six. With half.x = 2, a point at x = 3 gives 3 - 2 = 1 and lies outside.
    // BuildConvexMesh() makes its planes by the same rule, so RayPlanes() can serve boxes and
    // hulls alike.
    void BoxPlanes(const Vec3& half, float planes[24])
    {
        const float values[24] = {1, 0, 0, -half.x, -1, 0, 0, -half.x, 0, 1, 0, -half.y,
                                  0, -1, 0, -half.y, 0, 0, 1, -half.z, 0, 0, -1, -half.z};
        std::memcpy(planes, values, sizeof(values));
    }

    // The ray against a solid bounded by planes in the frame's local space
    // (the local parameter equals the world distance).
    bool RayPlanes(const float* planes, size_t planeCount, const Frame& frame, const Vec3& origin, const Vec3& dir,
                   float maxDistance, RaycastHit& hit)
    {
        const Vec3 o = frame.ToLocal(origin);
        const Vec3 d = frame.DirToLocal(dir);
        // enter is the last crossing into a half space and exit the first crossing out of one; the
        // ray is in the solid between them. From (-3, 0, 0) along +x against a box of half size 1,
        // the -x plane gives t = 2, the +x plane gives t = 4, and the hit is at 2.
        float enter = -std::numeric_limits<float>::infinity();
        float exit = std::numeric_limits<float>::infinity();
        Vec3 enterNormal;
        bool inside = true;
        for (size_t i = 0; i < planeCount; ++i)
        {
            const Vec3 n{planes[i * 4], planes[i * 4 + 1], planes[i * 4 + 2]};
            const float distance = Dot(n, o) + planes[i * 4 + 3];
            const float denominator = Dot(n, d);
            if (distance > 0.0f)
                inside = false;
            // A ray parallel to a plane never crosses it. Starting outside, it misses the whole
            // solid; otherwise this plane has no say. The test also keeps a zero out of the
            // division below.
            if (denominator == 0.0f)
            {
                if (distance > 0.0f)
                    return false;
                continue;
            }
            const float t = -distance / denominator;
            if (denominator < 0.0f)
            {
                if (t > enter)
                {
                    enter = t;
                    enterNormal = n;
                }
            }
            else if (t < exit)
                exit = t;
        }
        // An origin inside the solid or on its surface is a hit at distance 0. No face was
        // entered, so the normal is simply turned against the ray.
        if (inside)
        {
            hit.distance = 0.0f;
            hit.position = origin;
            hit.normal = Mul(dir, -1.0f);
            return true;
        }
        // The first part catches a ray that leaves one half space before it enters another, and so
        // passes the solid by. A negative enter means that the solid lies behind the origin.
        if (!(enter <= exit) || enter < 0.0f || enter > maxDistance)
            return false;
        hit.distance = enter;
        hit.position = Add(origin, Mul(dir, enter));
        hit.normal = frame.NormalToWorld(enterNormal);
        return true;
    }

    // Goes through all triangles and keeps the nearest hit. The scale is applied to the corners
    // instead of the ray, so dir keeps its unit length and the distances found are world
    // distances.
    bool RayTriangles(const TriangleMeshImpl& mesh, const Frame& frame, const Vec3& origin, const Vec3& dir,
                      float maxDistance, bool bothSides, RaycastHit& hit)
    {
        const Vec3 o = RotateInverse(frame.pose.q, Sub(origin, frame.pose.p));
        const Vec3 d = RotateInverse(frame.pose.q, dir);
        const float det = frame.scale.x * frame.scale.y * frame.scale.z;
        bool found = false;
        float best = maxDistance;
        const uint32_t triangles = mesh.getNbTriangles();
        for (uint32_t t = 0; t < triangles; ++t)
        {
            const Vec3 a = MulEach(mesh.vertices[mesh.indices[t * 3]], frame.scale);
            const Vec3 b = MulEach(mesh.vertices[mesh.indices[t * 3 + 1]], frame.scale);
            const Vec3 c = MulEach(mesh.vertices[mesh.indices[t * 3 + 2]], frame.scale);
            const Vec3 e1 = Sub(b, a);
            const Vec3 e2 = Sub(c, a);
            const Vec3 p = Cross(d, e2);
            // Positive when the ray runs against the normal given by the corner order, negative
            // when it comes from behind, and zero when it runs along the face or the triangle has
            // no area.
            float determinant = Dot(e1, p);
            // A mirroring scale turns the winding: the face keeps its side.
            const float facing = det < 0.0f ? -determinant : determinant;
            if (!bothSides && facing <= 0.0f)
                continue;
            // One-sided tests have already dropped this case; for two-sided ones it prevents a
            // division by zero.
            if (determinant == 0.0f)
                continue;
            const float inverse = 1.0f / determinant;
            const Vec3 s = Sub(o, a);
            const float u = Dot(s, p) * inverse;
            // u is the weight of the second corner and v, below, that of the third. A point is in
            // the triangle when neither is negative and their sum is at most 1.
            if (u < 0.0f || u > 1.0f)
                continue;
            const Vec3 q = Cross(s, e1);
            const float v = Dot(d, q) * inverse;
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float distance = Dot(e2, q) * inverse;
            // best starts at maxDistance and shrinks with each hit, so this one test covers both
            // the range and the nearest triangle.
            if (distance < 0.0f || distance > best)
                continue;
            Vec3 normal = Normalized(Cross(e1, e2));
            if (det < 0.0f)
                normal = Mul(normal, -1.0f);
            // Whatever the winding and the mirroring made of it, the reported normal ends up on
            // the side the ray came from. This matters for two-sided hits from behind.
            if (Dot(normal, d) > 0.0f)
                normal = Mul(normal, -1.0f);
            found = true;
            best = distance;
            hit.distance = distance;
            hit.u = u;
            hit.v = v;
            // Counts the triangles as the mesh stores them. When cleaning has dropped some, remap
            // leads back to the source triangle.
            hit.faceIndex = t;
            hit.normal = Rotate(frame.pose.q, normal);
        }
        if (found)
            hit.position = Add(origin, Mul(dir, hit.distance));
        return found;
    }

    // Finds which part of the triangle p lies over: corners and edges are tried first, and each
    // test relies on the earlier ones having failed. For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1,
    // 0) and p = (0.5, -1, 0): d1 = 0.5, d2 = -1, d3 = -0.5, d4 = -1, so vc = -0.5 - 0.5 = -1.
    // That selects edge ab at 0.5 / (0.5 + 0.5), the point (0.5, 0, 0).
    Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
    {
        const Vec3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
        const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
        if (d1 <= 0.0f && d2 <= 0.0f)
            return a;
        const Vec3 bp = Sub(p, b);
        const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
        if (d3 >= 0.0f && d4 <= d3)
            return b;
        const float vc = d1 * d4 - d3 * d2;
        if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
            return Add(a, Mul(ab, d1 / (d1 - d3)));
        const Vec3 cp = Sub(p, c);
        const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
        if (d6 >= 0.0f && d5 <= d6)
            return c;
        const float vb = d5 * d2 - d1 * d6;
        if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
            return Add(a, Mul(ac, d2 / (d2 - d6)));
        const float va = d3 * d6 - d5 * d4;
        if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
            return Add(b, Mul(Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
        // p lies over the inside. va, vb and vc are in proportion to the weights of the corners a,
        // b and c, and dividing by their sum makes the weights add up to 1.
        const float denominator = 1.0f / (va + vb + vc);
        return Add(a, Add(Mul(ab, vb * denominator), Mul(ac, vc * denominator)));
    }

    // The ray against a capsule along local x: the cylinder between the ends,
    // then the two end spheres; the smallest entry wins.
    bool RayCapsule(const CapsuleGeometry& capsule, const Pose& pose, const Vec3& origin, const Vec3& dir, float maxDistance,
                    RaycastHit& hit)
    {
        const Vec3 o = RotateInverse(pose.q, Sub(origin, pose.p));
        const Vec3 d = RotateInverse(pose.q, dir);
        const float r = capsule.radius, h = capsule.halfHeight;
        // The point of the capsule's axis nearest to the origin shows whether the ray starts
        // inside, which counts as a hit at distance 0. Past this test the origin is outside, so
        // the smaller root of each quadratic below is the entry.
        const float ox = std::clamp(o.x, -h, h);
        const Vec3 offset{o.x - ox, o.y, o.z};
        if (Dot(offset, offset) <= r * r)
        {
            hit.distance = 0.0f;
            hit.position = origin;
            hit.normal = Mul(dir, -1.0f);
            return true;
        }
        float best = std::numeric_limits<float>::infinity();
        Vec3 bestNormal;
        const float a = d.y * d.y + d.z * d.z;
        // Zero means that the ray runs along the axis. It can then meet only the end spheres, and
        // the division by a is skipped.
        if (a > 0.0f)
        {
            const float b = o.y * d.y + o.z * d.z;
            const float c = o.y * o.y + o.z * o.z - r * r;
            const float discriminant = b * b - a * c;
            if (discriminant >= 0.0f)
            {
                // With r = 0.5, h = 1, origin (0, 3, 0) and direction (0, -1, 0): a = 1, b = -3, c
                // = 8.75, the discriminant is 9 - 8.75 = 0.25 and t = 3 - 0.5 = 2.5, with normal
                // (0, 1, 0). A crossing beyond either end is left to the spheres.
                const float t = (-b - std::sqrt(discriminant)) / a;
                const float x = o.x + t * d.x;
                if (t >= 0.0f && x >= -h && x <= h)
                {
                    best = t;
                    bestNormal = Vec3{0.0f, (o.y + t * d.y) / r, (o.z + t * d.z) / r};
                }
            }
        }
        // Whole spheres are tested, although half of each lies within the cylinder. A ray that
        // reaches an inner half has entered the capsule earlier, at a smaller t, so the comparison
        // with best still picks the true entry.
        for (float end : {-h, h})
        {
            const Vec3 m = Sub(o, Vec3{end, 0.0f, 0.0f});
            const float b = Dot(m, d);
            const float c = Dot(m, m) - r * r;
            // The usual factor d . d is left out because the direction has unit length; with any
            // other length the result would be wrong.
            const float discriminant = b * b - c;
            if (discriminant < 0.0f)
                continue;
            const float t = -b - std::sqrt(discriminant);
            if (t >= 0.0f && t < best)
            {
                best = t;
                bestNormal = Mul(Add(m, Mul(d, t)), 1.0f / r);
            }
        }
        if (!(best <= maxDistance))
            return false;
        hit.distance = best;
        hit.position = Add(origin, Mul(dir, best));
        hit.normal = Normalized(Rotate(pose.q, bestNormal));
        return true;
    }

    btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

    // A convex solid of the geometry in world space for GJK, or none.
    struct ConvexProxy
    {
        btBoxShape box{btVector3(0, 0, 0)};
        btCapsuleShapeX capsule{0.0f, 0.0f};
        btConvexHullShape hull;
        // Points at one of the members above or, in overlap(), at a triangle that the caller keeps
        // alive. A copy of the proxy would still point into the first one, so proxies are handed
        // on by reference.
        btConvexShape* shape = nullptr;
        btTransform transform;
    };

    // Needs a fresh proxy, because hull points are added to whatever is already there. False means
    // that the geometry offers no single convex solid, as with a triangle mesh, and shape is then
    // left null.
    bool MakeConvexProxy(const Geometry& geometry, const Pose& pose, ConvexProxy& proxy)
    {
        if (geometry.type == GeometryType::kBox)
        {
            proxy.box = btBoxShape(Bt(geometry.box.halfExtents));
            // Without a margin the box keeps sharp edges and its full size.
            proxy.box.setMargin(0.0f);
            proxy.shape = &proxy.box;
            proxy.transform = btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), Bt(pose.p));
            return true;
        }
        if (geometry.type == GeometryType::kCapsule)
        {
            proxy.capsule = btCapsuleShapeX(geometry.capsule.radius, 2.0f * geometry.capsule.halfHeight);
            proxy.shape = &proxy.capsule;
            proxy.transform = btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), Bt(pose.p));
            return true;
        }
        if (geometry.type == GeometryType::kConvexMesh && geometry.convex.convexMesh != nullptr)
        {
            const auto& mesh = static_cast<const ConvexMeshImpl&>(*geometry.convex.convexMesh);
            // The hull's points go in as world points under an identity transform, because the
            // mesh scale has no place in a rigid transform.
            const Frame frame = FrameOf(geometry, pose);
            for (const Vec3& v : mesh.vertices)
                proxy.hull.addPoint(Bt(frame.ToWorld(v)), false);
            proxy.hull.recalcLocalAabb();
            proxy.hull.setMargin(0.0f);
            proxy.shape = &proxy.hull;
            proxy.transform.setIdentity();
            return true;
        }
        return false;
    }

    bool ConvexOverlap(const ConvexProxy& a, const ConvexProxy& b)
    {
        // The vector (1, 0, 0) passed below is only a first guess for the direction in which GJK
        // searches.
        btGjkEpaSolver2::sResults results;
        // False when the two are not apart.
        return !btGjkEpaSolver2::Distance(a.shape, a.transform, b.shape, b.transform, btVector3(1, 0, 0), results);
    }

    // Boxes that share just a face, an edge or a corner count as touching, which leaves the
    // decision on such pairs to the exact test.
    bool BoundsTouch(const Bounds3& a, const Bounds3& b)
    {
        return a.minimum.x <= b.maximum.x && b.minimum.x <= a.maximum.x && a.minimum.y <= b.maximum.y &&
               b.minimum.y <= a.maximum.y && a.minimum.z <= b.maximum.z && b.minimum.z <= a.maximum.z;
    }

    // Each point is carried into the world before the extremes are taken, so the box fits the
    // turned and scaled points closely. With no points it shrinks to the position of the pose.
    Bounds3 PointsBounds(const std::vector<Vec3>& points, const Frame& frame)
    {
        Bounds3 bounds;
        if (points.empty())
        {
            bounds.minimum = bounds.maximum = frame.pose.p;
            return bounds;
        }
        bounds.minimum = bounds.maximum = frame.ToWorld(points[0]);
        for (const Vec3& point : points)
        {
            const Vec3 w = frame.ToWorld(point);
            bounds.minimum = Vec3{std::min(bounds.minimum.x, w.x), std::min(bounds.minimum.y, w.y), std::min(bounds.minimum.z, w.z)};
            bounds.maximum = Vec3{std::max(bounds.maximum.x, w.x), std::max(bounds.maximum.y, w.y), std::max(bounds.maximum.z, w.z)};
        }
        return bounds;
    }

    // Cooked meshes: a tag, a version, the kind, then counts and arrays.
    constexpr uint32_t kCookedTag = 0x4D435A56;  // "VZCM"
    // Has to change whenever the layout does, since ReadHeader() accepts this one value and no
    // other.
    constexpr uint32_t kCookedVersion = 1;
    constexpr uint32_t kCookedConvex = 1;
    constexpr uint32_t kCookedTriangles = 2;
    // Far above any mesh a 32-bit index can address in a hull or a level.
    constexpr uint32_t kMaxCookedCount = 1u << 24;

    // The word goes out as it lies in memory. On a machine of the other byte order the tag would
    // not match, so ReadHeader() refuses the data instead of misreading it.
    bool WriteWord(OutputStream& stream, uint32_t value) { return stream.write(&value, 4) == 4; }
    bool ReadWord(InputStream& stream, uint32_t& value) { return stream.read(&value, 4) == 4; }

    bool WriteHeader(OutputStream& stream, uint32_t kind)
    {
        return WriteWord(stream, kCookedTag) && WriteWord(stream, kCookedVersion) && WriteWord(stream, kind);
    }
    // Stops at the first word that is short or wrong. The kind is compared too, so a cooked hull
    // is not taken for a triangle mesh.
    bool ReadHeader(InputStream& stream, uint32_t kind)
    {
        uint32_t tag = 0, version = 0, stored = 0;
        return ReadWord(stream, tag) && tag == kCookedTag && ReadWord(stream, version) && version == kCookedVersion &&
               ReadWord(stream, stored) && stored == kind;
    }
    // Grows the array in steps as the bytes arrive, so a damaged count costs
    // no more memory than the stream holds.
    template<class T>
    bool ReadArray(InputStream& stream, std::vector<T>& values, uint32_t count)
    {
        // A count of 10000 is read in steps of 4096, 4096 and 1808. The elements are filled as raw
        // bytes, so T has to be plain data without padding. After a false result the array is
        // unfinished and must not be used.
        constexpr uint32_t kStep = 4096;
        values.clear();
        for (uint32_t done = 0; done < count;)
        {
            const uint32_t n = std::min(kStep, count - done);
            values.resize(done + n);
            const uint32_t bytes = n * static_cast<uint32_t>(sizeof(T));
            if (stream.read(values.data() + done, bytes) != bytes)
                return false;
            done += n;
        }
        return true;
    }

    // stride is the number of bytes from the start of one point to the next, so points may sit
    // inside larger vertex records. They are copied with memcpy because such a record need not be
    // aligned for a Vec3.
    std::vector<Vec3> GatherPoints(const void* points, uint32_t count, uint32_t stride)
    {
        std::vector<Vec3> result(count);
        const auto* bytes = static_cast<const unsigned char*>(points);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(&result[i], bytes + static_cast<size_t>(i) * stride, sizeof(Vec3));
        return result;
    }

    // The triangle mesh of a description; cleaning drops triangles that
    // repeat a vertex or have no area, and the remap keeps their sources.
    TriangleMeshImpl* BuildTriangleMesh(AllocatorCallback& allocator, const TriangleMeshDesc& desc, bool clean)
    {
        if (desc.points == nullptr || desc.pointCount == 0 || desc.triangles == nullptr || desc.triangleCount == 0)
            return nullptr;
        TriangleMeshImpl* mesh = KitNew<TriangleMeshImpl>(allocator, "TriangleMesh", allocator);
        if (mesh == nullptr)
            return nullptr;
        // All points are kept, even those that no triangle uses, so the source indices can be
        // stored without renumbering.
        mesh->vertices = GatherPoints(desc.points, desc.pointCount, desc.pointStride);
        const auto* bytes = reinterpret_cast<const unsigned char*>(desc.triangles);
        for (uint32_t t = 0; t < desc.triangleCount; ++t)
        {
            uint32_t index[3];
            std::memcpy(index, bytes + static_cast<size_t>(t) * desc.triangleStride, sizeof(index));
            // The ray, overlap and sweep code reads vertices through these indices without a
            // check, so one index out of range refuses the whole mesh. The test must stay ahead of
            // the cleaning, which already reads the corners.
            if (index[0] >= desc.pointCount || index[1] >= desc.pointCount || index[2] >= desc.pointCount)
            {
                mesh->ReleaseReference();
                return nullptr;
            }
            if (clean)
            {
                const Vec3& a = mesh->vertices[index[0]];
                const Vec3& b = mesh->vertices[index[1]];
                const Vec3& c = mesh->vertices[index[2]];
                if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2] ||
                    Length(Cross(Sub(b, a), Sub(c, a))) == 0.0f)
                    continue;
            }
            // Swapping two corners turns the winding round, and with it the side on which a
            // one-sided ray can hit.
            if ((desc.flags & kMeshFlipNormals) != 0)
                std::swap(index[1], index[2]);
            mesh->indices.insert(mesh->indices.end(), index, index + 3);
            // One entry for each three indices, so the two arrays stay in step. If the middle one
            // of three source triangles is dropped, remap is {0, 2}, and a hit on stored triangle
            // 1 means source triangle 2.
            mesh->remap.push_back(t);
        }
        // Cleaning may have dropped each triangle. An empty mesh counts as a failure, and the
        // reference held here is given back.
        if (mesh->indices.empty())
        {
            mesh->ReleaseReference();
            return nullptr;
        }
        return mesh;
    }

    ConvexMeshImpl* BuildConvexFromDesc(AllocatorCallback& allocator, const ConvexMeshDesc& desc,
                                        ConvexCookingResult& result)
    {
        result = ConvexCookingResult::kFailure;
        if (desc.points == nullptr || desc.pointCount == 0)
            return nullptr;
        const std::vector<Vec3> points = GatherPoints(desc.points, desc.pointCount, desc.pointStride);
        return BuildConvexMesh(allocator, points.data(), desc.pointCount, result);
    }
}

// Bullet finds the corners and the face loops; each loop then gives one plane and a fan of
// triangles, and last the planes are turned outward. The planes serve the ray and inside tests,
// the triangles the search for closest points. When null is returned, result holds the reason.
ConvexMeshImpl* BuildConvexMesh(AllocatorCallback& allocator, const Vec3* points, uint32_t count,
                                ConvexCookingResult& result)
{
    result = ConvexCookingResult::kFailure;
    // NaN or infinity is turned away before the hull computation sees it, and result stays at
    // kFailure.
    for (uint32_t i = 0; i < count; ++i)
        if (!Finite(points[i]))
            return nullptr;
    if (count < 4)
    {
        result = ConvexCookingResult::kZeroAreaTestFailed;
        return nullptr;
    }
    btConvexHullComputer hull;
    // Three floats are read at each step of sizeof(Vec3), so x, y and z must come first in the
    // struct and in that order. The two zeros at the end ask for no shrinking of the hull.
    hull.compute(&points[0].x, static_cast<int>(sizeof(Vec3)), static_cast<int>(count), 0.0f, 0.0f);
    // A flat or lower-dimensional set has no volume.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
    {
        result = ConvexCookingResult::kZeroAreaTestFailed;
        return nullptr;
    }
    // A hull with more than 255 faces is refused, not simplified, so the caller has to come back
    // with fewer points.
    if (hull.faces.size() > 255)
    {
        result = ConvexCookingResult::kPolygonsLimitReached;
        return nullptr;
    }
    ConvexMeshImpl* mesh = KitNew<ConvexMeshImpl>(allocator, "ConvexMesh", allocator);
    if (mesh == nullptr)
        return nullptr;
    for (int i = 0; i < hull.vertices.size(); ++i)
        mesh->vertices.push_back(Vec3{hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()});
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        std::vector<uint32_t> loop;
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first;
        // Follows the links around one face until the first edge comes up again. The test on the
        // loop's size ends the walk if the links should fail to close.
        do
        {
            // The vertices were copied in the hull's own order, so its vertex numbers can be used
            // as indices into mesh->vertices.
            loop.push_back(static_cast<uint32_t>(edge->getSourceVertex()));
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && loop.size() <= static_cast<size_t>(hull.vertices.size()));
        // Newell's normal of the loop, pointing out.
        Vec3 normal, centre;
        for (size_t i = 0; i < loop.size(); ++i)
        {
            const Vec3& a = mesh->vertices[loop[i]];
            const Vec3& b = mesh->vertices[loop[(i + 1) % loop.size()]];
            // Each edge of the loop adds its share, so three corners in a line or a face that is
            // not perfectly flat do not spoil the normal as they could with a single cross
            // product.
            normal.x += (a.y - b.y) * (a.z + b.z);
            normal.y += (a.z - b.z) * (a.x + b.x);
            normal.z += (a.x - b.x) * (a.y + b.y);
            centre = Add(centre, a);
        }
        normal = Normalized(normal);
        centre = Mul(centre, 1.0f / static_cast<float>(loop.size()));
        mesh->planes.insert(mesh->planes.end(), {normal.x, normal.y, normal.z, -Dot(normal, centre)});
        // A fan from the first corner: a loop of five gives the corners 0-1-2, 0-2-3 and 0-3-4.
        // The winding stays as the hull has it, since ClosestOnTriangle() does not depend on it.
        for (size_t i = 1; i + 1 < loop.size(); ++i)
            mesh->faceTriangles.insert(mesh->faceTriangles.end(), {loop[0], loop[i], loop[i + 1]});
    }
    // The hull's own winding may face either way: the planes face away from
    // the centre of the points.
    Vec3 middle;
    for (const Vec3& v : mesh->vertices)
        middle = Add(middle, v);
    middle = Mul(middle, 1.0f / static_cast<float>(mesh->vertices.size()));
    for (size_t p = 0; p + 3 < mesh->planes.size(); p += 4)
    {
        float* plane = &mesh->planes[p];
        // The mean of the corners lies inside, so its signed distance to an outward plane is
        // negative. For a face at x = 2 with the plane (-1, 0, 0, 2) and a mean at the origin the
        // sum is 2, so all four numbers change sign and give (1, 0, 0, -2).
        if (plane[0] * middle.x + plane[1] * middle.y + plane[2] * middle.z + plane[3] > 0.0f)
            for (int k = 0; k < 4; ++k)
                plane[k] = -plane[k];
    }
    result = ConvexCookingResult::kSuccess;
    return mesh;
}

// Only the corner points are stored. The 12 is the size of three packed floats and must agree with
// sizeof(Vec3), which ReadArray() uses on the way back.
bool WriteCookedConvex(const ConvexMeshImpl& mesh, OutputStream& stream)
{
    const uint32_t count = mesh.getNbVertices();
    return WriteHeader(stream, kCookedConvex) && WriteWord(stream, count) &&
           stream.write(mesh.vertices.data(), count * 12) == count * 12;
}

// ReadCookedTriangles() has to read in this same order: header, vertex count, vertices, triangle
// count, indices, remap. The chain stops at the first short write, and what went out before it
// stays in the stream.
bool WriteCookedTriangles(const TriangleMeshImpl& mesh, OutputStream& stream)
{
    const uint32_t vertices = mesh.getNbVertices();
    const uint32_t triangles = mesh.getNbTriangles();
    return WriteHeader(stream, kCookedTriangles) && WriteWord(stream, vertices) &&
           stream.write(mesh.vertices.data(), vertices * 12) == vertices * 12 && WriteWord(stream, triangles) &&
           stream.write(mesh.indices.data(), triangles * 12) == triangles * 12 &&
           stream.write(mesh.remap.data(), triangles * 4) == triangles * 4;
}

ConvexMeshImpl* ReadCookedConvex(AllocatorCallback& allocator, InputStream& stream)
{
    // A count too small for a solid, zero included, passes the tests here and is turned down by
    // BuildConvexMesh().
    uint32_t count = 0;
    std::vector<Vec3> points;
    if (!ReadHeader(stream, kCookedConvex) || !ReadWord(stream, count) || count > kMaxCookedCount ||
        !ReadArray(stream, points, count))
        return nullptr;
    // The hull is made again from its points: planes never come from bytes.
    ConvexCookingResult result;
    return BuildConvexMesh(allocator, points.data(), count, result);
}

TriangleMeshImpl* ReadCookedTriangles(AllocatorCallback& allocator, InputStream& stream)
{
    uint32_t vertexCount = 0, triangleCount = 0;
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices, remap;
    // Each count is checked before it sizes an array. The limit also keeps the products in range:
    // 16777216 triangles times 3 is 50331648 indices, well within 32 bits.
    if (!ReadHeader(stream, kCookedTriangles) || !ReadWord(stream, vertexCount) || vertexCount == 0 ||
        vertexCount > kMaxCookedCount || !ReadArray(stream, vertices, vertexCount) || !ReadWord(stream, triangleCount) ||
        triangleCount == 0 || triangleCount > kMaxCookedCount || !ReadArray(stream, indices, triangleCount * 3) ||
        !ReadArray(stream, remap, triangleCount))
        return nullptr;
    for (const Vec3& v : vertices)
        if (!Finite(v))
            return nullptr;
    // The same rule as in BuildTriangleMesh(): the queries index the vertices without looking, so
    // a bad index has to be stopped here.
    for (uint32_t index : indices)
        if (index >= vertexCount)
            return nullptr;
    TriangleMeshImpl* mesh = KitNew<TriangleMeshImpl>(allocator, "TriangleMesh", allocator);
    if (mesh == nullptr)
        return nullptr;
    // The arrays move into the mesh only after all the checks, so bad data is dropped before there
    // is a mesh to release.
    mesh->vertices.swap(vertices);
    mesh->indices.swap(indices);
    mesh->remap.swap(remap);
    return mesh;
}

// The mesh outlives this call, so it is made with the allocator of the Physics that takes it,
// while the cook functions use m_Allocator for theirs. result may be null, and the reason is then
// lost.
ConvexMesh* CookingImpl::createConvexMesh(const ConvexMeshDesc& desc, Physics& insertion, ConvexCookingResult* result)
{
    ConvexCookingResult code;
    ConvexMeshImpl* mesh = BuildConvexFromDesc(insertion.getFoundation().getAllocatorCallback(), desc, code);
    if (result != nullptr)
        *result = code;
    return mesh;
}

TriangleMesh* CookingImpl::createTriangleMesh(const TriangleMeshDesc& desc, Physics& insertion)
{
    // The flag turns cleaning off, so its absence is what is tested. Indices are checked for range
    // either way.
    const bool clean = (m_Params.meshPreprocessParams & kMeshDisableCleanMesh) == 0;
    return BuildTriangleMesh(insertion.getFoundation().getAllocatorCallback(), desc, clean);
}

bool CookingImpl::cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream, ConvexCookingResult* result)
{
    ConvexCookingResult code;
    ConvexMeshImpl* mesh = BuildConvexFromDesc(m_Allocator, desc, code);
    bool written = false;
    if (mesh != nullptr)
    {
        written = WriteCookedConvex(*mesh, stream);
        // Building the hull has set the code to success by now. A failed write has to replace it,
        // so that result agrees with the returned value.
        if (!written)
            code = ConvexCookingResult::kFailure;
        // The mesh was needed only as the source of the write, so its reference is dropped whether
        // the write went well or not.
        mesh->ReleaseReference();
    }
    if (result != nullptr)
        *result = code;
    return written;
}

bool CookingImpl::cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream)
{
    const bool clean = (m_Params.meshPreprocessParams & kMeshDisableCleanMesh) == 0;
    TriangleMeshImpl* mesh = BuildTriangleMesh(m_Allocator, desc, clean);
    if (mesh == nullptr)
        return false;
    const bool written = WriteCookedTriangles(*mesh, stream);
    mesh->ReleaseReference();
    return written;
}

// Carries pose b, given relative to a, into the space that a is given in. Points go through b
// first and then a, so the order matters: callers pass the actor's pose first and the shape's
// local pose second. With a at (10, 0, 0), turned a quarter about z, and b at (1, 0, 0), the
// result lies at (10, 1, 0).
Pose Multiply(const Pose& a, const Pose& b)
{
    Pose result;
    result.p = Add(Rotate(a.q, b.p), a.p);
    const Quat& x = a.q;
    const Quat& y = b.q;
    result.q = Quat{x.w * y.x + x.x * y.w + x.y * y.z - x.z * y.y, x.w * y.y - x.x * y.z + x.y * y.w + x.z * y.x,
                    x.w * y.z + x.x * y.y - x.y * y.x + x.z * y.w, x.w * y.w - x.x * y.x - x.y * y.y - x.z * y.z};
    return result;
}

namespace GeometryQuery
{
    // Returns the square of the distance, 0 for a point inside, and -1 for geometry it cannot
    // measure, such as a triangle mesh. sweepSphere() relies on that sign. closest may be null.
    float pointDistance(const Vec3& point, const Geometry& geometry, const Pose& pose, Vec3* closest)
    {
        const Frame frame = FrameOf(geometry, pose);
        if (geometry.type == GeometryType::kBox)
        {
            const Vec3 local = frame.ToLocal(point);
            const Vec3& h = geometry.box.halfExtents;
            // Clamping along the box's own axes gives the nearest point. For (4, 0, 0) and a box
            // of half size 1 at the origin that is (1, 0, 0), and the result is 3 squared, 9.
            const Vec3 clamped{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
            const Vec3 world = frame.ToWorld(clamped);
            const Vec3 delta = Sub(world, point);
            const float squared = Dot(delta, delta);
            if (closest != nullptr)
                *closest = squared > 0.0f ? world : point;
            return squared;
        }
        if (geometry.type == GeometryType::kCapsule)
        {
            const Vec3 local = RotateInverse(pose.q, Sub(point, pose.p));
            const Vec3 axis{std::clamp(local.x, -geometry.capsule.halfHeight, geometry.capsule.halfHeight), 0.0f, 0.0f};
            const Vec3 away = Sub(local, axis);
            const float length = Length(away);
            // Leaving here for a point within the radius also keeps a length of zero out of the
            // division below.
            if (length <= geometry.capsule.radius)
            {
                if (closest != nullptr)
                    *closest = point;
                return 0.0f;
            }
            const Vec3 surface = Add(axis, Mul(away, geometry.capsule.radius / length));
            if (closest != nullptr)
                *closest = Add(Rotate(pose.q, surface), pose.p);
            const float gap = length - geometry.capsule.radius;
            return gap * gap;
        }
        if (geometry.type == GeometryType::kConvexMesh && geometry.convex.convexMesh != nullptr)
        {
            const auto& mesh = static_cast<const ConvexMeshImpl&>(*geometry.convex.convexMesh);
            const Vec3 local = frame.ToLocal(point);
            bool inside = true;
            // This can be settled in local space, because scaling does not change on which side of
            // a plane a point lies.
            for (size_t p = 0; p + 3 < mesh.planes.size() && inside; p += 4)
                inside = mesh.planes[p] * local.x + mesh.planes[p + 1] * local.y + mesh.planes[p + 2] * local.z +
                             mesh.planes[p + 3] <= 0.0f;
            if (inside)
            {
                if (closest != nullptr)
                    *closest = point;
                return 0.0f;
            }
            float best = std::numeric_limits<float>::infinity();
            Vec3 bestPoint = point;
            for (size_t t = 0; t + 2 < mesh.faceTriangles.size(); t += 3)
            {
                // The distances are measured in world space, because an uneven scale changes which
                // point is the nearest.
                const Vec3 c = ClosestOnTriangle(point, frame.ToWorld(mesh.vertices[mesh.faceTriangles[t]]),
                                                 frame.ToWorld(mesh.vertices[mesh.faceTriangles[t + 1]]),
                                                 frame.ToWorld(mesh.vertices[mesh.faceTriangles[t + 2]]));
                const Vec3 delta = Sub(c, point);
                if (Dot(delta, delta) < best)
                {
                    best = Dot(delta, delta);
                    bestPoint = c;
                }
            }
            if (closest != nullptr)
                *closest = bestPoint;
            return best;
        }
        if (closest != nullptr)
            *closest = point;
        return -1.0f;
    }

    // unitDir must have unit length for hit.distance to be a distance. The face index, u and v are
    // reset first, since only RayTriangles() fills them. After a false result hit has still been
    // written to and should not be read.
    bool raycast(const Vec3& origin, const Vec3& unitDir, float maxDistance, const Geometry& geometry, const Pose& pose,
                 uint32_t hitFlags, RaycastHit& hit)
    {
        const Frame frame = FrameOf(geometry, pose);
        hit.faceIndex = 0xFFFFFFFFu;
        hit.u = hit.v = 0.0f;
        hit.flags = hitFlags & (kHitPosition | kHitNormal | kHitDistance | kHitUv);
        if (geometry.type == GeometryType::kBox)
        {
            float planes[24];
            BoxPlanes(geometry.box.halfExtents, planes);
            return RayPlanes(planes, 6, frame, origin, unitDir, maxDistance, hit);
        }
        if (geometry.type == GeometryType::kCapsule)
            return RayCapsule(geometry.capsule, pose, origin, unitDir, maxDistance, hit);
        if (geometry.type == GeometryType::kConvexMesh && geometry.convex.convexMesh != nullptr)
        {
            const auto& mesh = static_cast<const ConvexMeshImpl&>(*geometry.convex.convexMesh);
            return RayPlanes(mesh.planes.data(), mesh.planes.size() / 4, frame, origin, unitDir, maxDistance, hit);
        }
        if (geometry.type == GeometryType::kTriangleMesh && geometry.triangles.triangleMesh != nullptr)
        {
            const auto& mesh = static_cast<const TriangleMeshImpl&>(*geometry.triangles.triangleMesh);
            // Either the query or the geometry itself can ask for hits from behind.
            const bool bothSides = (hitFlags & kHitMeshBothSides) != 0 || (geometry.triangles.meshFlags & kMeshDoubleSided) != 0;
            return RayTriangles(mesh, frame, origin, unitDir, maxDistance, bothSides, hit);
        }
        return false;
    }

    // Compares bounds first and then runs GJK, which takes convex solids only. A triangle mesh
    // given first is therefore swapped into second place, where it is tried triangle by triangle.
    // Two triangle meshes are not tested against each other and give false.
    bool overlap(const Geometry& geometry0, const Pose& pose0, const Geometry& geometry1, const Pose& pose1)
    {
        if (!BoundsTouch(getWorldBounds(geometry0, pose0), getWorldBounds(geometry1, pose1)))
            return false;
        ConvexProxy a;
        if (!MakeConvexProxy(geometry0, pose0, a))
        {
            if (geometry1.type == GeometryType::kTriangleMesh)
                return false;
            return overlap(geometry1, pose1, geometry0, pose0);
        }
        ConvexProxy b;
        if (MakeConvexProxy(geometry1, pose1, b))
            return ConvexOverlap(a, b);
        if (geometry1.type != GeometryType::kTriangleMesh || geometry1.triangles.triangleMesh == nullptr)
            return false;
        const auto& mesh = static_cast<const TriangleMeshImpl&>(*geometry1.triangles.triangleMesh);
        const Frame frame = FrameOf(geometry1, pose1);
        const Bounds3 queryBounds = getWorldBounds(geometry0, pose0);
        // The mesh counts as a surface, not a solid: a body that floats wholly within a closed
        // mesh touches no triangle and gives false. Comparing bounds first saves a GJK run for
        // triangles out of reach.
        for (uint32_t t = 0; t < mesh.getNbTriangles(); ++t)
        {
            const Vec3 p0 = frame.ToWorld(mesh.vertices[mesh.indices[t * 3]]);
            const Vec3 p1 = frame.ToWorld(mesh.vertices[mesh.indices[t * 3 + 1]]);
            const Vec3 p2 = frame.ToWorld(mesh.vertices[mesh.indices[t * 3 + 2]]);
            Bounds3 bounds;
            bounds.minimum = Vec3{std::min({p0.x, p1.x, p2.x}), std::min({p0.y, p1.y, p2.y}), std::min({p0.z, p1.z, p2.z})};
            bounds.maximum = Vec3{std::max({p0.x, p1.x, p2.x}), std::max({p0.y, p1.y, p2.y}), std::max({p0.z, p1.z, p2.z})};
            if (!BoundsTouch(bounds, queryBounds))
                continue;
            btTriangleShape triangle(Bt(p0), Bt(p1), Bt(p2));
            triangle.setMargin(0.0f);
            ConvexProxy proxy;
            proxy.shape = &triangle;
            proxy.transform.setIdentity();
            if (ConvexOverlap(a, proxy))
                return true;
        }
        return false;
    }

    // Reports the first contact on the way, with hit.distance the way covered by the sphere's
    // centre. A sphere that already touches at the start answers with distance 0 without any cast,
    // except against triangle meshes, which pointDistance() does not measure.
    bool sweepSphere(const Vec3& centre, float radius, const Vec3& unitDir, float distance, const Geometry& geometry,
                     const Pose& pose, RaycastHit& hit)
    {
        hit.faceIndex = 0xFFFFFFFFu;
        btSphereShape sphere(radius);
        const btTransform from(btQuaternion::getIdentity(), Bt(centre));
        const btTransform to(btQuaternion::getIdentity(), Bt(Add(centre, Mul(unitDir, distance))));
        // Fixes the sphere and its path and lets only the other shape vary. The outputs are
        // written on a hit alone.
        auto cast = [&](const btConvexShape& other, const btTransform& at, float& fraction, btVector3& normal, btVector3& point) {
            btVoronoiSimplexSolver simplex;
            btGjkConvexCast caster(&sphere, &other, &simplex);
            btConvexCast::CastResult result;
            result.m_fraction = 1.0f;
            if (!caster.calcTimeOfImpact(from, to, at, at, result) || result.m_fraction > 1.0f)
                return false;
            fraction = result.m_fraction;
            normal = result.m_normal;
            point = result.m_hitPoint;
            return true;
        };
        // Started inside (or touching): the contact at once.
        if (geometry.type != GeometryType::kTriangleMesh)
        {
            Vec3 closest;
            const float squared = pointDistance(centre, geometry, pose, &closest);
            // The distance comes as a square, so it is held against the square of the radius: a
            // centre 0.4 away gives 0.16, which a radius of 0.5 covers with 0.25. A negative value
            // marks geometry that could not be measured.
            if (squared >= 0.0f && squared <= radius * radius)
            {
                Vec3 away = Sub(centre, closest);
                // With the centre inside the shape, closest is the centre itself and there is no
                // direction between the two, so the reverse of the travel direction is used.
                hit.normal = Length(away) > 1e-6f ? Normalized(away) : Mul(unitDir, -1.0f);
                hit.position = closest;
                hit.distance = 0.0f;
                return true;
            }
        }
        bool found = false;
        // Larger than any fraction that cast() lets through, so the first hit is taken. Later ones
        // have to be strictly nearer.
        float best = 2.0f;
        btVector3 bestNormal, bestPoint;
        auto keep = [&](float fraction, const btVector3& normal, const btVector3& point, uint32_t face) {
            if (fraction >= best)
                return;
            best = fraction;
            bestNormal = normal;
            bestPoint = point;
            hit.faceIndex = face;
            found = true;
        };
        float fraction = 0.0f;
        btVector3 normal, point;
        if (geometry.type == GeometryType::kTriangleMesh && geometry.triangles.triangleMesh != nullptr)
        {
            const auto& mesh = static_cast<const TriangleMeshImpl&>(*geometry.triangles.triangleMesh);
            const Frame frame = FrameOf(geometry, pose);
            for (uint32_t t = 0; t < mesh.getNbTriangles(); ++t)
            {
                btTriangleShape triangle(Bt(frame.ToWorld(mesh.vertices[mesh.indices[t * 3]])),
                                         Bt(frame.ToWorld(mesh.vertices[mesh.indices[t * 3 + 1]])),
                                         Bt(frame.ToWorld(mesh.vertices[mesh.indices[t * 3 + 2]])));
                triangle.setMargin(0.0f);
                if (cast(triangle, btTransform::getIdentity(), fraction, normal, point))
                    keep(fraction, normal, point, t);
            }
        }
        else
        {
            ConvexProxy proxy;
            if (MakeConvexProxy(geometry, pose, proxy) && cast(*proxy.shape, proxy.transform, fraction, normal, point))
                keep(fraction, normal, point, 0xFFFFFFFFu);
        }
        if (!found)
            return false;
        Vec3 n = Vec3{bestNormal.x(), bestNormal.y(), bestNormal.z()};
        n = Length(n) > 1e-6f ? Normalized(n) : Mul(unitDir, -1.0f);
        // Callers get a normal that opposes the motion, whichever way the cast gave it.
        if (Dot(n, unitDir) > 0.0f)
            n = Mul(n, -1.0f);
        hit.normal = n;
        hit.position = Vec3{bestPoint.x(), bestPoint.y(), bestPoint.z()};
        // best is a fraction of the path: 0.25 of a distance of 8 is 2.
        hit.distance = best * distance;
        return true;
    }

    Bounds3 getWorldBounds(const Geometry& geometry, const Pose& pose)
    {
        const Frame frame = FrameOf(geometry, pose);
        if (geometry.type == GeometryType::kConvexMesh && geometry.convex.convexMesh != nullptr)
            return PointsBounds(static_cast<const ConvexMeshImpl&>(*geometry.convex.convexMesh).vertices, frame);
        if (geometry.type == GeometryType::kTriangleMesh && geometry.triangles.triangleMesh != nullptr)
            return PointsBounds(static_cast<const TriangleMeshImpl&>(*geometry.triangles.triangleMesh).vertices, frame);
        if (geometry.type == GeometryType::kCapsule)
        {
            // The turned half axis gives the reach of the end centres, and the radius adds the
            // same on each world axis. Half height 0.6 and radius 0.3, standing upright, give the
            // extents 0.3, 0.9 and 0.3.
            const Vec3 axis = Rotate(pose.q, Vec3{geometry.capsule.halfHeight, 0.0f, 0.0f});
            const float r = geometry.capsule.radius;
            const Vec3 extent{std::fabs(axis.x) + r, std::fabs(axis.y) + r, std::fabs(axis.z) + r};
            Bounds3 bounds;
            bounds.minimum = Sub(pose.p, extent);
            bounds.maximum = Add(pose.p, extent);
            return bounds;
        }
        const Vec3& h = geometry.box.halfExtents;
        // The absolute parts of the three turned half axes add up to the reach of the farthest
        // corner on each world axis. A box of half size 1, turned 45 degrees about z, reaches
        // 0.707 + 0.707 = 1.414 in x and y and 1 in z.
        const Vec3 ax = Rotate(pose.q, Vec3{h.x, 0, 0}), ay = Rotate(pose.q, Vec3{0, h.y, 0}), az = Rotate(pose.q, Vec3{0, 0, h.z});
        const Vec3 extent{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                          std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
        Bounds3 bounds;
        bounds.minimum = Sub(pose.p, extent);
        bounds.maximum = Add(pose.p, extent);
        return bounds;
    }
}

namespace
{
    // Any kind other than kStatic answers to the dynamic bit. With neither bit set no actor takes
    // part.
    bool ActorTakesPart(const RigidActor& actor, uint32_t queryFlags)
    {
        const uint32_t bit = actor.getKind() == ActorKind::kStatic ? kQueryStatic : kQueryDynamic;
        return (queryFlags & bit) != 0;
    }

    // A shape without kShapeSceneQuery is dropped before a callback sees it. If no prefilter runs,
    // the shape blocks. The callback gets hitFlags by reference and may change them for the shape
    // in question.
    QueryHitType PreFilter(const QueryFilterData& filterData, QueryFilterCallback* filter, const Shape& shape,
                           const RigidActor& actor, uint32_t& hitFlags)
    {
        if ((shape.getFlags() & kShapeSceneQuery) == 0)
            return QueryHitType::kNone;
        if (filter != nullptr && (filterData.flags & kQueryPrefilter) != 0)
            return filter->preFilter(filterData.data, &shape, &actor, hitFlags);
        return QueryHitType::kBlock;
    }

    // Runs on hits already found. Its answer replaces the earlier type, so it can turn a block
    // into a touch or drop the hit.
    QueryHitType PostFilter(const QueryFilterData& filterData, QueryFilterCallback* filter, QueryHitType type,
                            const QueryHit& hit)
    {
        if (filter != nullptr && (filterData.flags & kQueryPostfilter) != 0)
            return filter->postFilter(filterData.data, hit);
        return type;
    }

    // Adds a touch; false when the receiver stops the query.
    template<class Hit>
    bool AddTouch(HitCallback<Hit>& hits, const Hit& hit)
    {
        // A receiver without room for touches loses them, but the query goes on to look for a
        // block.
        if (hits.maxNbTouches == 0)
            return true;
        // The buffer is handed over and emptied as soon as it is full, so there is a free place
        // each time this line is reached. The last, partly filled batch is left for
        // finalizeQuery().
        hits.touches[hits.nbTouches++] = hit;
        if (hits.nbTouches < hits.maxNbTouches)
            return true;
        const bool again = hits.processTouches(hits.touches, hits.nbTouches);
        hits.nbTouches = 0;
        return again;
    }
}

bool RaycastActors(RigidActor* const* actors, size_t count, const Vec3& origin, const Vec3& unitDir, float distance,
                   HitCallback<RaycastHit>& hits, uint32_t hitFlags, const QueryFilterData& filterData,
                   QueryFilterCallback* filter)
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    bool go = true;
    for (size_t a = 0; a < count && go; ++a)
    {
        RigidActor& actor = *actors[a];
        if (!ActorTakesPart(actor, filterData.flags))
            continue;
        const Pose actorPose = actor.getGlobalPose();
        for (uint32_t s = 0; s < actor.getNbShapes() && go; ++s)
        {
            Shape& shape = *actor.getShape(s);
            // A fresh copy for each shape, so that a change made by the prefilter does not carry
            // over to the next one.
            uint32_t flags = hitFlags;
            QueryHitType type = PreFilter(filterData, filter, shape, actor, flags);
            if (type == QueryHitType::kNone)
                continue;
            // Once something blocks, later shapes are tested only up to it. This saves work and
            // leaves out touches that lie beyond.
            const float reach = hits.hasBlock ? hits.block.distance : distance;
            RaycastHit hit;
            if (!GeometryQuery::raycast(origin, unitDir, reach, shape.getGeometry(), Multiply(actorPose, shape.getLocalPose()),
                                        flags, hit))
                continue;
            hit.actor = &actor;
            hit.shape = &shape;
            type = PostFilter(filterData, filter, type, hit);
            if (type == QueryHitType::kNone)
                continue;
            // Comes after the postfilter, so that a block answered there becomes a touch as well.
            if ((filterData.flags & kQueryNoBlock) != 0)
                type = QueryHitType::kTouch;
            // The first hit of whatever type ends the query. It is stored as the block, though a
            // nearer one may exist.
            if ((filterData.flags & kQueryAnyHit) != 0)
            {
                hits.block = hit;
                hits.hasBlock = true;
                go = false;
            }
            else if (type == QueryHitType::kBlock)
            {
                if (!hits.hasBlock || hit.distance < hits.block.distance)
                {
                    hits.block = hit;
                    hits.hasBlock = true;
                }
            }
            else
                go = AddTouch(hits, hit);
        }
    }
    // Touches behind the closest block are not reported.
    if (hits.hasBlock && hits.nbTouches > 0)
    {
        // Needed because touches may have been stored before the closest block was known. The
        // survivors move forward in place and keep their order: with the block at 5, touches at 3,
        // 7 and 5 leave 3 and 5.
        uint32_t kept = 0;
        for (uint32_t i = 0; i < hits.nbTouches; ++i)
            if (hits.touches[i].distance <= hits.block.distance)
                hits.touches[kept++] = hits.touches[i];
        hits.nbTouches = kept;
    }
    // Comes after the pruning, so that the receiver sees the final list.
    hits.finalizeQuery();
    return hits.hasAnyHits();
}

// An overlap has no distance, so there is no closest block: a later one replaces an earlier one,
// and the search goes on for further touches unless kQueryAnyHit ends it.
bool OverlapActors(RigidActor* const* actors, size_t count, const Geometry& geometry, const Pose& pose,
                   HitCallback<OverlapHit>& hits, const QueryFilterData& filterData, QueryFilterCallback* filter)
{
    hits.hasBlock = false;
    hits.nbTouches = 0;
    bool go = true;
    for (size_t a = 0; a < count && go; ++a)
    {
        RigidActor& actor = *actors[a];
        if (!ActorTakesPart(actor, filterData.flags))
            continue;
        const Pose actorPose = actor.getGlobalPose();
        for (uint32_t s = 0; s < actor.getNbShapes() && go; ++s)
        {
            Shape& shape = *actor.getShape(s);
            // An overlap has no use for hit flags; the variable is there because the filter takes
            // a reference to one.
            uint32_t flags = 0;
            QueryHitType type = PreFilter(filterData, filter, shape, actor, flags);
            if (type == QueryHitType::kNone)
                continue;
            if (!GeometryQuery::overlap(geometry, pose, shape.getGeometry(), Multiply(actorPose, shape.getLocalPose())))
                continue;
            OverlapHit hit;
            hit.actor = &actor;
            hit.shape = &shape;
            type = PostFilter(filterData, filter, type, hit);
            if (type == QueryHitType::kNone)
                continue;
            if ((filterData.flags & kQueryAnyHit) != 0 || (type == QueryHitType::kBlock && (filterData.flags & kQueryNoBlock) == 0))
            {
                hits.block = hit;
                hits.hasBlock = true;
                go = (filterData.flags & kQueryAnyHit) == 0;
            }
            else
                go = AddTouch(hits, hit);
        }
    }
    hits.finalizeQuery();
    return hits.hasAnyHits();
}
}
