// The kit's character controllers, shared by both backends: an upright
// capsule on a kinematic body that moves by collide and slide over capsule
// sweeps. A move has three passes: up by the step offset (and any upward
// part of the displacement), sideways with up to four slides along what it
// meets (walkable slopes turn the slide upward, steeper ones act as walls),
// and down by what the up pass added plus any downward part. Each pass
// stops the contact offset short of what it hits. Candidates come from the
// scene's own overlap query; the sweeps are Bullet's GJK casts.

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Physics3D/KitInternal.h"

namespace kit3d
{
namespace
{
    // Upper bound on the sweeps of the sideways pass. Each contact uses up one of them, so a
    // corner of two walls takes two, and motion still left after the fourth is dropped.
    constexpr int kMaxSlides = 4;
    // An upright capsule: the kit's capsules lie along x.
    const Quat kUpright{0.0f, 0.0f, 0.70710677f, 0.70710677f};

    btVector3 CtBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
    Vec3 CtKit(const btVector3& v) { return Vec3{v.x(), v.y(), v.z()}; }
    btTransform CtPose(const Pose& pose)
    {
        return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), CtBt(pose.p));
    }

    class ControllerImpl;

    // Keeps a list of the controllers it made. release() empties the list to destroy what is left,
    // and ControllerOfShape() searches it so that a sweep can tell another controller's capsule
    // from a common shape. The physics and the scene are held by reference and must outlive the
    // manager.
    class ControllerManagerImpl : public ControllerManager
    {
    public:
        ControllerManagerImpl(Physics& physics, Scene& scene) : m_Physics(physics), m_Scene(scene) {}
        void release() override;
        Controller* createController(const CapsuleControllerDesc& desc) override;
        uint32_t getNbControllers() const override { return static_cast<uint32_t>(m_Controllers.size()); }

        ControllerImpl* ControllerOfShape(const Shape* shape) const;
        // Called from a controller's own release(), which is what brings the loop in the manager's
        // release() to an end. A pointer that is not in the list changes nothing.
        void Forget(ControllerImpl* controller)
        {
            m_Controllers.erase(std::remove(m_Controllers.begin(), m_Controllers.end(), controller), m_Controllers.end());
        }
        Physics& GetPhysics() { return m_Physics; }
        Scene& GetScene() { return m_Scene; }

    private:
        Physics& m_Physics;
        Scene& m_Scene;
        std::vector<ControllerImpl*> m_Controllers;
    };

    // The nearest contact of one sweep. distance runs along the path from its start, normal is a
    // unit vector facing the capsule, triangle stays 0xFFFFFFFF unless a mesh was hit, and
    // controller is null for ordinary shapes.
    struct SweepHit
    {
        float distance = 0.0f;
        Vec3 normal;
        Vec3 point;
        Shape* shape = nullptr;
        RigidActor* actor = nullptr;
        uint32_t triangle = 0xFFFFFFFFu;
        ControllerImpl* controller = nullptr;
    };

    // Collects the shapes a sweep may meet; applies the move's filters.
    class CandidateCollector : public HitCallback<OverlapHit>, public QueryFilterCallback
    {
    public:
        CandidateCollector(ControllerManagerImpl& manager, const ControllerImpl& self, const Shape* ownShape,
                           const ControllerFilters& filters)
            : HitCallback(m_Buffer, 32), m_Manager(manager), m_Self(self), m_OwnShape(ownShape), m_Filters(filters)
        {
        }
        // Takes a full buffer and returns true so that the query goes on. With 40 touching shapes,
        // 32 arrive here and finalizeQuery() picks up the last 8.
        bool processTouches(const OverlapHit* buffer, uint32_t count) override
        {
            found.insert(found.end(), buffer, buffer + count);
            return true;
        }
        void finalizeQuery() override
        {
            found.insert(found.end(), touches, touches + nbTouches);
            nbTouches = 0;
        }
        QueryHitType preFilter(const FilterData&, const Shape* shape, const RigidActor* actor, uint32_t& hitFlags) override;
        QueryHitType postFilter(const FilterData&, const QueryHit&) override { return QueryHitType::kTouch; }

        std::vector<OverlapHit> found;

    private:
        OverlapHit m_Buffer[32];
        ControllerManagerImpl& m_Manager;
        const ControllerImpl& m_Self;
        const Shape* m_OwnShape;
        const ControllerFilters& m_Filters;
    };

    // m_Position is the master copy of where the capsule's centre stands. The passes of move()
    // change it step by step, and Place() brings the actor into line once at the end. In between
    // the actor's pose lags behind; the sweeps do not depend on it, since they start from
    // m_Position and skip the controller's own shape.
    class ControllerImpl : public Controller
    {
    public:
        // A constructor cannot return failure, so m_Actor or m_Shape is left null and
        // createController() asks IsMade() afterwards. desc.material is dereferenced here and must
        // not be null.
        ControllerImpl(ControllerManagerImpl& manager, const CapsuleControllerDesc& desc) : m_Manager(manager), m_Desc(desc)
        {
            std::copy(desc.position, desc.position + 3, m_Position);
            m_Radius = desc.radius;
            m_Height = desc.height;
            Physics& physics = manager.GetPhysics();
            m_Actor = physics.createRigidDynamic(PoseAt());
            if (m_Actor == nullptr)
                return;
            // Kinematic, so that gravity and contacts do not push the body away from m_Position.
            m_Actor->setRigidBodyFlag(kBodyKinematic, true);
            // The height counts only the straight part between the round ends: height 1.2 with
            // radius 0.3 gives a half height of 0.6 and a character 1.8 tall.
            m_Shape = physics.createShape(Geometry::Capsule(CapsuleGeometry{m_Radius, m_Height * 0.5f}), *desc.material, true,
                                          kShapeSimulation | kShapeSceneQuery);
            if (m_Shape != nullptr)
            {
                Pose local;
                // A quarter turn about z, which carries the x axis onto y: (1, 0, 0) becomes (0,
                // 1, 0). The turn sits on the shape, so PoseAt() has only a position to set.
                local.q = kUpright;
                m_Shape->setLocalPose(local);
                m_Actor->attachShape(*m_Shape);
            }
            // Done even when the shape could not be made, because release() removes any non-null
            // actor from the scene.
            manager.GetScene().addActor(*m_Actor);
        }
        bool IsMade() const { return m_Actor != nullptr && m_Shape != nullptr; }

        // Frees the object itself, so the pointer is dead once this returns. Forget() has to come
        // before KitDelete, since m_Manager is read through this object.
        void release() override
        {
            if (m_Actor != nullptr)
            {
                m_Manager.GetScene().removeActor(*m_Actor);
                m_Actor->release();
            }
            m_Manager.Forget(this);
            KitDelete(m_Manager.GetPhysics().getFoundation().getAllocatorCallback(), this);
        }
        uint32_t move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters) override;
        void getPosition(double position[3]) const override { std::copy(m_Position, m_Position + 3, position); }
        // Puts the capsule at the new place without a sweep, so nothing in between stops it. The
        // position is that of the capsule's centre, not of its feet.
        bool setPosition(const double position[3]) override
        {
            std::copy(position, position + 3, m_Position);
            Place();
            return true;
        }
        RigidDynamic* getActor() const override { return m_Actor; }
        // Each sweep gathers its candidates anew, so there is nothing kept between moves to drop.
        void invalidateCache() override {}
        void setRadius(float radius) override
        {
            m_Radius = radius;
            Reshape();
        }
        void setHeight(float height) override
        {
            m_Height = height;
            Reshape();
        }
        float getRadius() const override { return m_Radius; }
        float getHeight() const override { return m_Height; }
        float getLastElapsedTime() const override { return m_LastElapsed; }
        void* getUserData() const override { return m_Desc.userData; }
        const Shape* GetShape() const { return m_Shape; }

    private:
        // Narrows to float for the physics side only. The running sum stays in double, so small
        // steps far from the origin are not lost to rounding.
        Pose PoseAt() const
        {
            Pose pose;
            pose.p = Vec3{static_cast<float>(m_Position[0]), static_cast<float>(m_Position[1]), static_cast<float>(m_Position[2])};
            return pose;
        }
        void Place()
        {
            if (m_Actor != nullptr)
                m_Actor->setGlobalPose(PoseAt());
        }
        // The capsule changes about its centre, and no test for room is made. Going from height
        // 1.2 to 1.0 lifts the bottom by 0.1, so a caller that wants the feet kept in place must
        // shift the position too.
        void Reshape()
        {
            if (m_Shape != nullptr)
                m_Shape->setGeometry(Geometry::Capsule(CapsuleGeometry{m_Radius, m_Height * 0.5f}));
        }
        Vec3 Centre() const { return PoseAt().p; }
        void MoveBy(const Vec3& delta)
        {
            m_Position[0] += delta.x;
            m_Position[1] += delta.y;
            m_Position[2] += delta.z;
        }
        // The first thing the capsule meets moving along the unit direction
        // within the distance.
        bool Sweep(const Vec3& dir, float distance, const ControllerFilters& filters, SweepHit& best);
        // One pass: up to the slides, stopping short by the contact offset;
        // the hits go to the report.
        Vec3 Pass(Vec3 motion, int slides, bool wallsOnly, const ControllerFilters& filters, uint32_t& flags, uint32_t hitFlag);
        void Report(const SweepHit& hit, const Vec3& dir, float length);

        ControllerManagerImpl& m_Manager;
        CapsuleControllerDesc m_Desc;
        RigidDynamic* m_Actor = nullptr;
        Shape* m_Shape = nullptr;
        double m_Position[3] = {0.0, 0.0, 0.0};
        float m_Radius = 0.0f;
        float m_Height = 0.0f;
        float m_LastElapsed = 0.0f;
    };

    // Decides which shapes a sweep gets to see. The controller's own capsule goes first, as it
    // lies around the start of each sweep and would stop it at once. Another controller's capsule
    // answers to cctFilterCallback alone, anything else to filterCallback if kQueryPrefilter is
    // set.
    QueryHitType CandidateCollector::preFilter(const FilterData&, const Shape* shape, const RigidActor* actor, uint32_t& hitFlags)
    {
        if (shape == m_OwnShape)
            return QueryHitType::kNone;
        if (ControllerImpl* other = m_Manager.ControllerOfShape(shape))
        {
            if (m_Filters.cctFilterCallback != nullptr && !m_Filters.cctFilterCallback->filter(m_Self, *other))
                return QueryHitType::kNone;
            return QueryHitType::kTouch;
        }
        if (m_Filters.filterCallback != nullptr && (m_Filters.filterFlags & kQueryPrefilter) != 0)
        {
            static const FilterData kNone;
            const FilterData& data = m_Filters.filterData != nullptr ? *m_Filters.filterData : kNone;
            if (m_Filters.filterCallback->preFilter(data, shape, actor, hitFlags) == QueryHitType::kNone)
                return QueryHitType::kNone;
        }
        // The user's filter can only leave a shape out: its block and touch answers both end up as
        // a touch, since Sweep() needs all the candidates to find the nearest by itself.
        return QueryHitType::kTouch;
    }

    // Moves one convex shape along a straight path while the other stands still, which is why its
    // transform is passed twice. fraction is the part of the path covered at first contact, at
    // most 1. The three outputs are written only when the result is true.
    bool CastAgainst(const btConvexShape& mover, const btTransform& from, const btTransform& to, const btConvexShape& other,
                     const btTransform& at, float& fraction, btVector3& normal, btVector3& point)
    {
        btVoronoiSimplexSolver simplex;
        btGjkConvexCast cast(&mover, &other, &simplex);
        btConvexCast::CastResult result;
        result.m_fraction = 1.0f;
        if (!cast.calcTimeOfImpact(from, to, at, at, result) || result.m_fraction > 1.0f)
            return false;
        fraction = result.m_fraction;
        normal = result.m_normal;
        point = result.m_hitPoint;
        return true;
    }

    // Works in two stages: one box overlap around the whole path gathers candidates, then each is
    // cast against on its own and consider() keeps the nearest. best describes a hit only when the
    // result is true.
    bool ControllerImpl::Sweep(const Vec3& dir, float distance, const ControllerFilters& filters, SweepHit& best)
    {
        // Written this way round so that NaN is refused along with zero and negative distances.
        if (!(distance > 0.0f))
            return false;
        const Vec3 start = Centre();
        const Vec3 end{start.x + dir.x * distance, start.y + dir.y * distance, start.z + dir.z * distance};
        // The box wraps the path from end to end, widened by the capsule and the contact offset.
        // For a path of 2 along x with radius 0.3, height 1.2 and offset 0.05 the half extents
        // come to 1.35, 0.95 and 0.35.
        const float half = m_Height * 0.5f + m_Radius + m_Desc.contactOffset;
        BoxGeometry box;
        box.halfExtents = Vec3{(std::fabs(end.x - start.x)) * 0.5f + m_Radius + m_Desc.contactOffset,
                               (std::fabs(end.y - start.y)) * 0.5f + half,
                               (std::fabs(end.z - start.z)) * 0.5f + m_Radius + m_Desc.contactOffset};
        Pose middle;
        middle.p = Vec3{(start.x + end.x) * 0.5f, (start.y + end.y) * 0.5f, (start.z + end.z) * 0.5f};
        CandidateCollector collector(m_Manager, *this, m_Shape, filters);
        QueryFilterData data;
        // Of the caller's bits only the choice between static and dynamic is passed on. The
        // prefilter bit is forced, for without it the own shape could not be left out, and the
        // no-block bit turns each shape found into a touch.
        data.flags = (filters.filterFlags & (kQueryStatic | kQueryDynamic)) | kQueryPrefilter | kQueryNoBlock;
        // The outcome is read from collector.found, not from the returned value.
        m_Manager.GetScene().overlap(Geometry::Box(box), middle, collector, data, &collector);

        // btCapsuleShape runs along y, so unlike the actor's shape this one needs no turning.
        btCapsuleShape capsule(m_Radius, m_Height);
        const btTransform from(btQuaternion::getIdentity(), CtBt(start));
        const btTransform to(btQuaternion::getIdentity(), CtBt(end));
        bool found = false;
        best.distance = distance;
        // A hit must be the first or strictly nearer, so of two at the same distance the earlier
        // one stays.
        auto consider = [&](float fraction, btVector3 normal, const btVector3& point, const OverlapHit& candidate, uint32_t triangle) {
            const float d = fraction * distance;
            if (found && d >= best.distance)
                return;
            // A normal of almost no length cannot be normalized, so the reverse of the travel
            // direction stands in for it.
            if (normal.length2() < 1e-12f)
                normal = -CtBt(dir);
            normal.normalize();
            // The normal faces the capsule.
            if (normal.dot(CtBt(dir)) > 0.0f)
                normal = -normal;
            found = true;
            best.distance = d;
            best.normal = CtKit(normal);
            best.point = CtKit(point);
            best.shape = candidate.shape;
            best.actor = candidate.actor;
            best.triangle = triangle;
            best.controller = m_Manager.ControllerOfShape(candidate.shape);
        };
        for (const OverlapHit& candidate : collector.found)
        {
            const Pose pose = Multiply(candidate.actor->getGlobalPose(), candidate.shape->getLocalPose());
            const Geometry& geometry = candidate.shape->getGeometry();
            float fraction = 0.0f;
            btVector3 normal, point;
            if (geometry.type == GeometryType::kTriangleMesh && geometry.triangles.triangleMesh != nullptr)
            {
                const TriangleMesh& mesh = *geometry.triangles.triangleMesh;
                const Vec3 s = geometry.triangles.scale.scale;
                const btTransform at = CtPose(pose);
                for (uint32_t t = 0; t < mesh.getNbTriangles(); ++t)
                {
                    btVector3 corner[3];
                    for (int k = 0; k < 3; ++k)
                    {
                        const Vec3& v = mesh.getVertices()[mesh.getTriangles()[t * 3 + k]];
                        // Scale first, then pose. The corners end up in world space, which is why
                        // the cast below uses the identity transform.
                        corner[k] = at * btVector3(v.x * s.x, v.y * s.y, v.z * s.z);
                    }
                    btTriangleShape triangle(corner[0], corner[1], corner[2]);
                    if (CastAgainst(capsule, from, to, triangle, btTransform::getIdentity(), fraction, normal, point))
                        consider(fraction, normal, point, candidate, t);
                }
                continue;
            }
            btBoxShape boxShape(CtBt(geometry.box.halfExtents));
            btCapsuleShapeX capsuleShape(geometry.capsule.radius, 2.0f * geometry.capsule.halfHeight);
            btConvexHullShape hull;
            const btConvexShape* shape = nullptr;
            btTransform at = CtPose(pose);
            if (geometry.type == GeometryType::kBox)
            {
                boxShape.setMargin(0.0f);
                shape = &boxShape;
            }
            else if (geometry.type == GeometryType::kCapsule)
                shape = &capsuleShape;
            else if (geometry.type == GeometryType::kConvexMesh && geometry.convex.convexMesh != nullptr)
            {
                const ConvexMesh& mesh = *geometry.convex.convexMesh;
                const Vec3 s = geometry.convex.scale.scale;
                for (uint32_t i = 0; i < mesh.getNbVertices(); ++i)
                {
                    const Vec3& v = mesh.getVertices()[i];
                    // Passing false puts off the update of the bounds; recalcLocalAabb() does it
                    // once after the last point and must not be left out.
                    hull.addPoint(btVector3(v.x * s.x, v.y * s.y, v.z * s.z), false);
                }
                hull.recalcLocalAabb();
                // Bullet adds the margin around a hull's points, so zero keeps the hull at its
                // real size.
                hull.setMargin(0.0f);
                shape = &hull;
            }
            if (shape != nullptr && CastAgainst(capsule, from, to, *shape, at, fraction, normal, point))
                consider(fraction, normal, point, candidate, 0xFFFFFFFFu);
        }
        return found;
    }

    // length is what the pass set out to travel, not the part it covered. The callback runs in the
    // middle of a pass that goes on using this object, so it must not release the controller.
    void ControllerImpl::Report(const SweepHit& hit, const Vec3& dir, float length)
    {
        if (m_Desc.reportCallback == nullptr)
            return;
        if (hit.controller != nullptr)
        {
            ControllersHit report;
            report.controller = this;
            report.other = hit.controller;
            report.worldPos[0] = hit.point.x;
            report.worldPos[1] = hit.point.y;
            report.worldPos[2] = hit.point.z;
            report.worldNormal = hit.normal;
            report.dir = dir;
            report.length = length;
            m_Desc.reportCallback->onControllerHit(report);
            return;
        }
        ControllerShapeHit report;
        report.controller = this;
        report.shape = hit.shape;
        report.actor = hit.actor;
        report.triangleIndex = hit.triangle;
        report.worldPos[0] = hit.point.x;
        report.worldPos[1] = hit.point.y;
        report.worldPos[2] = hit.point.z;
        report.worldNormal = hit.normal;
        report.dir = dir;
        report.length = length;
        m_Desc.reportCallback->onShapeHit(report);
    }

    // Changes m_Position itself and returns the sum of what it covered, from which move() learns
    // how much it really rose. flags is added to, not reset. For the up and down values of hitFlag
    // the first hit ends the pass; the sides value goes on to slide.
    Vec3 ControllerImpl::Pass(Vec3 motion, int slides, bool wallsOnly, const ControllerFilters& filters, uint32_t& flags,
                              uint32_t hitFlag)
    {
        Vec3 moved;
        const Vec3 up = m_Desc.upDirection;
        for (int i = 0; i < slides; ++i)
        {
            const float length = std::sqrt(motion.x * motion.x + motion.y * motion.y + motion.z * motion.z);
            // Stops when nothing is left to travel, and on NaN, before the division below.
            if (!(length > 1e-6f))
                break;
            const Vec3 dir{motion.x / length, motion.y / length, motion.z / length};
            SweepHit hit;
            // Looks further than the motion by the contact offset, so that a surface just past the
            // end still shortens the step. With length 1 and offset 0.1 the sweep covers 1.1: a
            // hit at 1.05 leaves a travel of 0.95, and one at 0.05 is clamped to none instead of
            // moving backwards.
            if (!Sweep(dir, length + m_Desc.contactOffset, filters, hit))
            {
                MoveBy(motion);
                moved = Vec3{moved.x + motion.x, moved.y + motion.y, moved.z + motion.z};
                break;
            }
            const float travel = std::max(0.0f, std::min(length, hit.distance - m_Desc.contactOffset));
            const Vec3 step{dir.x * travel, dir.y * travel, dir.z * travel};
            MoveBy(step);
            moved = Vec3{moved.x + step.x, moved.y + step.y, moved.z + step.z};
            Report(hit, dir, length);
            const float upness = hit.normal.x * up.x + hit.normal.y * up.y + hit.normal.z * up.z;
            // slopeLimit is held against the cosine of the slope's angle, so 0.707 admits slopes
            // of up to about 45 degrees.
            const bool walkable = upness >= m_Desc.slopeLimit;
            if (hitFlag == kControllerCollisionDown)
            {
                // Any face that looks upward at all counts as ground here, however steep. A sheer
                // wall, with upness 0, is noted as a side contact.
                flags |= upness > 0.0f ? kControllerCollisionDown : kControllerCollisionSides;
                break;
            }
            if (hitFlag == kControllerCollisionUp)
            {
                flags |= kControllerCollisionUp;
                break;
            }
            Vec3 n = hit.normal;
            if (!walkable || wallsOnly)
            {
                // A wall: slide across it, never up it.
                flags |= kControllerCollisionSides;
                // Takes the upward part out of the normal. With a limit of 0.7, the normal (-0.8,
                // 0.6, 0) has upness 0.6 and becomes (-1, 0, 0), so a rest of (1, 0, 0.5) goes on
                // as (0, 0, 0.5) and gains no height.
                n = Vec3{n.x - up.x * upness, n.y - up.y * upness, n.z - up.z * upness};
                const float nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                // Nothing remains of a normal that points straight along the up direction, such as
                // that of a flat underside. It offers no way to slide, so the pass ends.
                if (!(nl > 1e-6f))
                    break;
                n = Vec3{n.x / nl, n.y / nl, n.z / nl};
            }
            Vec3 rest{motion.x - step.x, motion.y - step.y, motion.z - step.z};
            const float into = rest.x * n.x + rest.y * n.y + rest.z * n.z;
            // Keeps the part of the rest that runs along the surface. On a walkable slope of
            // normal (-0.6, 0.8, 0), a rest of (1, 0, 0) gives into = -0.6 and goes on as (0.64,
            // 0.48, 0).
            motion = Vec3{rest.x - n.x * into, rest.y - n.y * into, rest.z - n.z * into};
        }
        return moved;
    }

    // The passes have to run in this order, since the fall depends on the rise that was really
    // achieved. The actor is placed after the last one, so it changes pose once for the whole
    // move.
    uint32_t ControllerImpl::move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters)
    {
        m_LastElapsed = elapsedTime;
        const float length = std::sqrt(displacement.x * displacement.x + displacement.y * displacement.y + displacement.z * displacement.z);
        // A NaN or infinite displacement is dropped, as adding it would spoil m_Position for good.
        if (!std::isfinite(length) || length < minDistance)
            return 0;
        const Vec3 up = m_Desc.upDirection;
        const float vertical = displacement.x * up.x + displacement.y * up.y + displacement.z * up.z;
        const Vec3 side{displacement.x - up.x * vertical, displacement.y - up.y * vertical, displacement.z - up.z * vertical};
        const bool sideways = side.x * side.x + side.y * side.y + side.z * side.z > 1e-12f;
        uint32_t flags = 0;
        // The lift over steps is added only when there is sideways motion, so a character that
        // just falls is not raised first.
        const float stepUp = sideways ? m_Desc.stepOffset : 0.0f;
        const float rise = std::max(vertical, 0.0f) + stepUp;
        float risen = 0.0f;
        if (rise > 0.0f)
        {
            uint32_t upFlags = 0;
            const Vec3 moved = Pass(Vec3{up.x * rise, up.y * rise, up.z * rise}, 1, false, filters, upFlags, kControllerCollisionUp);
            risen = moved.x * up.x + moved.y * up.y + moved.z * up.z;
            // Only the asked-for rise counts as a hit above.
            if (vertical > 0.0f)
                flags |= upFlags;
        }
        if (sideways)
            Pass(side, kMaxSlides, false, filters, flags, kControllerCollisionSides);
        // Takes back the lift, but no more than was gained. With step 0.3 and free space above, a
        // vertical part of -0.1 gives rise 0.3 and fall 0.1 + 0.3 = 0.4, net -0.1; a vertical part
        // of 0.2 gives rise 0.5 and fall 0.3, net 0.2.
        const float fall = std::max(-vertical, 0.0f) + std::min(risen, stepUp);
        if (fall > 0.0f)
            Pass(Vec3{-up.x * fall, -up.y * fall, -up.z * fall}, 1, false, filters, flags, kControllerCollisionDown);
        Place();
        return flags;
    }

    void ControllerManagerImpl::release()
    {
        while (!m_Controllers.empty())
            m_Controllers.back()->release();
        KitDelete(m_Physics.getFoundation().getAllocatorCallback(), this);
    }

    Controller* ControllerManagerImpl::createController(const CapsuleControllerDesc& desc)
    {
        if (!desc.isValid())
            return nullptr;
        AllocatorCallback& allocator = m_Physics.getFoundation().getAllocatorCallback();
        ControllerImpl* controller = KitNew<ControllerImpl>(allocator, "CapsuleController", *this, desc);
        if (controller == nullptr)
            return nullptr;
        m_Controllers.push_back(controller);
        // A half-made controller is torn down through the ordinary release(), which copes with a
        // null actor and takes the entry just added off the list again.
        if (!controller->IsMade())
        {
            controller->release();
            return nullptr;
        }
        return controller;
    }

    // A linear search by pointer, run for each shape that a sweep filters, so its cost grows with
    // the number of controllers. Null means that the shape belongs to none of them.
    ControllerImpl* ControllerManagerImpl::ControllerOfShape(const Shape* shape) const
    {
        for (ControllerImpl* controller : m_Controllers)
            if (controller->GetShape() == shape)
                return controller;
        return nullptr;
    }
}

ControllerManager* CreateControllerManager(Physics& physics, Scene& scene)
{
    return KitNew<ControllerManagerImpl>(physics.getFoundation().getAllocatorCallback(), "ControllerManager", physics, scene);
}
}
