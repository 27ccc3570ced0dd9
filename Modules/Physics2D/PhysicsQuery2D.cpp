/*
 * Answers point, ray and 3D ray questions against a scene's solver world. The public functions
 * empty their result list, let SceneAnswers reject scenes with nothing to hit and bring bodies up
 * to date, then work on a normalised filter. RunOverlapPoint and RunRayQuery hand a callback
 * object to the world; the callback puts a reported fixture through PassesFilter and gathers
 * colliders or hits, merging the fixtures of one collider. The 3D ray reuses the flat ray query to
 * find candidates, then confirms them with ColliderOverlapPoint at the collider's own z.
 */
#include "Modules/Physics2D/PhysicsQuery2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    constexpr float kFloatMax = 3.4028235e38f;
    // Stands in for an infinite distance, because an end point at infinity could not be cast or
    // scaled.
    constexpr float kUnboundedLength = 100000.0f;
    // Compared with squared lengths, so a segment of about 1.19e-7 or shorter counts as having no
    // direction.
    constexpr float kMinSegmentSquared = 1.4210855e-14f;

    // Without a settings object both switches read as off.
    bool QueriesHitTriggers() { return GetPhysics2DSettingsPtr() != nullptr && GetPhysics2DSettings().m_QueriesHitTriggers; }
    bool QueriesStartInColliders() { return GetPhysics2DSettingsPtr() != nullptr && GetPhysics2DSettings().m_QueriesStartInColliders; }

    // A collider has no depth of its own in the solver, so its transform's world z serves for
    // filtering and sorting; without a transform it is 0.
    float ColliderDepth(const Collider2D& collider)
    {
        const Transform* t = collider.GetGameObject().QueryComponent<Transform>();
        return t != nullptr ? t->GetPosition().z : 0.0f;
    }

    // A zero vector stays zero instead of dividing by zero; the comparison also sends a NaN length
    // to the zero result.
    Vector2f Normalised(const Vector2f& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        return length > 0.0f ? Vector2f(v.x / length, v.y / length) : Vector2f(0.0f, 0.0f);
    }

    // What every query asks of a candidate before its own test.
    bool PassesFilter(const ContactFilter2D& filter, const b2::b2Fixture& fixture, const Collider2D* ignore, const Collider2D*& collider)
    {
        // Triggers need both consents: the filter's flag and the global setting. Either one alone
        // still leaves sensor fixtures out.
        if (fixture.IsSensor() && !(filter.useTriggers && QueriesHitTriggers()))
            return false;
        // Written before the remaining tests, so the caller may use the collider only when the
        // function returns true.
        collider = static_cast<const Collider2D*>(fixture.GetUserData());
        if (collider == nullptr || collider == ignore || collider->GetGameObjectPtr() == nullptr)
            return false;
        // The layer number picks one bit of the mask: layer 5 tests bit value 32, so a mask of 33
        // lets layers 0 and 5 through.
        if (filter.useLayerMask && (filter.layerMask & (1 << (collider->GetGameObject().GetLayer() & 31))) == 0)
            return false;
        if (filter.useDepth)
        {
            const float z = ColliderDepth(*collider);
            const bool inside = z >= filter.minDepth && z <= filter.maxDepth;
            // Equal flags mean rejection: inside the range when the outside is wanted, or outside
            // when the inside is wanted. With range 0 to 10, z = 4 passes only if useOutsideDepth
            // is false. Both ends belong to the range.
            if (inside == filter.useOutsideDepth)
                return false;
        }
        return true;
    }

    // Collects the colliders holding one point. It keeps references to the filter and the output
    // list, so both must outlive the world query.
    class OverlapPointQuery final : public b2::b2QueryCallback
    {
    public:
        OverlapPointQuery(const ContactFilter2D& filter, const Collider2D* ignore, const b2::b2Vec2& point, std::vector<Collider2D*>& out)
            : m_Filter(filter), m_Ignore(ignore), m_Point(point), m_Out(out)
        {
        }

        bool ReportFixture(b2::b2Fixture* fixture) override
        {
            const Collider2D* collider = nullptr;
            if (!PassesFilter(m_Filter, *fixture, m_Ignore, collider))
                return true;
            // A collider may own several fixtures. Once one of them has matched, the rest are
            // skipped, while a fixture that missed leaves the others their chance.
            if (std::find(m_Out.begin(), m_Out.end(), collider) != m_Out.end())
                return true;
            // The world reports fixtures by bounding box, so the exact shape test has to decide.
            if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), m_Point))
                m_Out.push_back(const_cast<Collider2D*>(collider));
            return true;
        }

    private:
        const ContactFilter2D& m_Filter;
        const Collider2D* m_Ignore;
        b2::b2Vec2 m_Point;
        std::vector<Collider2D*>& m_Out;
    };

    // Gathers ray crossings, at most one entry per collider. The output list may already hold
    // start-inside hits, which take part in the same merging.
    class RaycastQuery final : public b2::b2RayCastCallback
    {
    public:
        RaycastQuery(const ContactFilter2D& filter, const b2::b2Vec2& origin, std::vector<RaycastHit2D>& out)
            : m_Filter(filter), m_Origin(origin), m_Out(out)
        {
        }

        float ReportFixture(b2::b2Fixture* fixture, const b2::b2Vec2& point, const b2::b2Vec2& normal, float fraction) override
        {
            const Collider2D* collider = nullptr;
            if (!PassesFilter(m_Filter, *fixture, nullptr, collider))
                return 1.0f;
            if (m_Filter.useNormalAngle)
            {
                float angle = std::atan2(normal.y, normal.x) * 57.29578f;
                // Wraps the angle from -180..180 into the range the filter uses: -90 has
                // floor(-0.25) = -1, so one turn of 359.9999 is added and gives 269.9999.
                angle -= kMaxNormalAngle2D * std::floor(angle / kMaxNormalAngle2D);
                const float lo = std::clamp(m_Filter.minNormalAngle, 0.0f, kMaxNormalAngle2D);
                const float hi = std::clamp(m_Filter.maxNormalAngle, 0.0f, kMaxNormalAngle2D);
                const bool inside = angle >= lo && angle <= hi;
                // Same rule as for depth: the hit is dropped when being inside the angle range is
                // the opposite of what the filter asks.
                if (inside == m_Filter.useOutsideNormalAngle)
                    return 1.0f;
            }
            RaycastHit2D hit;
            hit.centroid = hit.point = Vector2f(point.x, point.y);
            hit.normal = Vector2f(normal.x, normal.y);
            hit.fraction = fraction;
            hit.distance = fraction == 0.0f ? 0.0f : std::sqrt(b2::b2DistanceSquared(point, m_Origin));
            hit.collider = collider->GetInstanceID();
            // Several fixtures of one collider can be crossed, in no promised order, so the
            // smallest fraction wins. A start-inside hit has fraction 0 and can't be replaced,
            // since no crossing has a smaller one.
            for (RaycastHit2D& earlier : m_Out)
                if (earlier.collider == hit.collider)
                {
                    if (fraction < earlier.fraction)
                        earlier = hit;
                    return 1.0f;
                }
            m_Out.push_back(hit);
            // The ray is never shortened: every crossing is found.
            return 1.0f;
        }

    private:
        const ContactFilter2D& m_Filter;
        b2::b2Vec2 m_Origin;
        std::vector<RaycastHit2D>& m_Out;
    };

    // Decides whether a query is worth running and, if so, pushes pending transform changes into
    // the bodies first, so that the results match where game code has put the objects.
    bool SceneAnswers(PhysicsSceneData2D* scene)
    {
        if (scene == nullptr || scene->GetWorld() == nullptr || scene->IsEmpty())
            return false;
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->SyncTransforms();
        return true;
    }

    int RunOverlapPoint(PhysicsSceneData2D& scene, const Vector2f& point, const ContactFilter2D& filter, const Collider2D* ignore,
                        std::vector<Collider2D*>& colliders)
    {
        const b2::b2Vec2 p(point.x, point.y);
        OverlapPointQuery query(filter, ignore, p, colliders);
        b2::b2AABB box;
        // A box of zero size is enough to find the fixtures whose bounds cover the point.
        box.lowerBound = box.upperBound = p;
        scene.GetWorld()->QueryAABB(&query, box);
        // Lowest z comes first; the stable sort keeps the world's reporting order among equal
        // depths. The whole list is sorted, so callers pass it in empty.
        std::stable_sort(colliders.begin(), colliders.end(), [](Collider2D* a, Collider2D* b) { return ColliderDepth(*a) < ColliderDepth(*b); });
        return static_cast<int>(colliders.size());
    }

    // Fills the list with start-inside hits and then crossings, ordered along the segment. The
    // caller passes an empty list and a normalised filter.
    int RunRayQuery(PhysicsSceneData2D& scene, const Vector2f& origin, const Vector2f& end, const ContactFilter2D& filter, bool startInside,
                    std::vector<RaycastHit2D>& hits)
    {
        // Points from the end back to the origin, so a start-inside hit gets a normal facing
        // against the ray.
        const Vector2f d(origin.x - end.x, origin.y - end.y);
        const float length2 = d.x * d.x + d.y * d.y;
        if (startInside || QueriesStartInColliders())
        {
            std::vector<Collider2D*> inside;
            RunOverlapPoint(scene, origin, filter, nullptr, inside);
            const Vector2f normal = length2 > kMinSegmentSquared ? Normalised(d) : Vector2f(0.0f, 0.0f);
            for (Collider2D* collider : inside)
            {
                // Distance and fraction keep their default of 0, which puts these hits ahead of
                // crossings farther along.
                RaycastHit2D hit;
                hit.centroid = hit.point = origin;
                hit.normal = normal;
                hit.collider = collider->GetInstanceID();
                hits.push_back(hit);
            }
        }
        // A segment without length is not cast, but the start-inside hits gathered above still
        // count. A 3D ray running straight along z depends on this.
        if (length2 > kMinSegmentSquared)
        {
            RaycastQuery query(filter, b2::b2Vec2(origin.x, origin.y), hits);
            scene.GetWorld()->RayCast(&query, b2::b2Vec2(origin.x, origin.y), b2::b2Vec2(end.x, end.y));
            std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
        }
        return static_cast<int>(hits.size());
    }
}

// Must run before the filter reaches PassesFilter or the ray callback, whose range tests expect
// ordered limits.
void ContactFilter2D::Normalise()
{
    // An infinity of either sign opens this end of the range fully; the upper limit is treated
    // likewise.
    if (std::isinf(minDepth))
        minDepth = -kFloatMax;
    if (std::isinf(maxDepth))
        maxDepth = kFloatMax;
    // Reversed limits are accepted: 5 and 2 become 2 and 5.
    if (minDepth > maxDepth)
        std::swap(minDepth, maxDepth);
    // A non-finite limit falls back to its own end of the circle, 0 for the minimum and 359.9999
    // for the maximum, so two NaN angles leave the full range.
    minNormalAngle = (!std::isfinite(minNormalAngle) || minNormalAngle < 0.0f) ? 0.0f : std::min(minNormalAngle, kMaxNormalAngle2D);
    maxNormalAngle = !std::isfinite(maxNormalAngle) ? kMaxNormalAngle2D : maxNormalAngle < 0.0f ? 0.0f : std::min(maxNormalAngle, kMaxNormalAngle2D);
    if (minNormalAngle > maxNormalAngle)
        std::swap(minNormalAngle, maxNormalAngle);
}

namespace Physics2DQueries
{
    int Raycast(PhysicsSceneData2D* scene, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter2D& filterIn,
                int maxHits, std::vector<RaycastHit2D>& hits)
    {
        hits.clear();
        if (maxHits <= 0 || !SceneAnswers(scene))
            return 0;
        ContactFilter2D filter = filterIn;
        filter.Normalise();
        const Vector2f dir = Normalised(direction);
        const bool unbounded = distance == INFINITY;
        const float length = unbounded ? kUnboundedLength : distance;
        Vector2f end(origin.x + dir.x * length, origin.y + dir.y * length);
        const float dx = end.x - origin.x, dy = end.y - origin.y;
        // A huge finite distance overflows when squared: 1e30 gives infinity here. The cast then
        // falls back to the unbounded length.
        if (!std::isfinite(std::sqrt(dx * dx + dy * dy)))
            end = Vector2f(origin.x + dir.x * kUnboundedLength, origin.y + dir.y * kUnboundedLength);
        RunRayQuery(*scene, origin, end, filter, false, hits);
        // The hits are sorted by now, so cutting the tail drops the farthest ones.
        if (static_cast<int>(hits.size()) > maxHits)
            hits.resize(static_cast<size_t>(maxHits));
        // Turns the fraction of the long segment back into units: a crossing 25 units away has
        // fraction 0.00025 and becomes 25.
        if (unbounded)
            for (RaycastHit2D& hit : hits)
                hit.fraction *= kUnboundedLength;
        return static_cast<int>(hits.size());
    }

    // Casts the ray's shadow on the xy plane to find candidates, then works out where the ray
    // pierces the z level of each one and keeps those containing that point.
    int GetRayIntersection(PhysicsSceneData2D* scene, const Vector3f& origin, const Vector3f& directionIn, float distance, int32_t layerMask,
                           std::vector<RaycastHit2D>& hits)
    {
        hits.clear();
        if (!SceneAnswers(scene))
            return 0;
        const float dl = std::sqrt(directionIn.x * directionIn.x + directionIn.y * directionIn.y + directionIn.z * directionIn.z);
        const Vector3f d = dl > 0.0f ? Vector3f(directionIn.x / dl, directionIn.y / dl, directionIn.z / dl) : Vector3f(0, 0, 0);
        const bool unbounded = distance == INFINITY;
        const float length = unbounded ? kUnboundedLength : distance;
        const float endZ = origin.z + d.z * length;
        // A ray that hardly changes z pierces no level. The negated comparison also turns away
        // NaN.
        if (!(std::fabs(origin.z - endZ) > 1e-6f))
            return 0;
        ContactFilter2D filter;
        filter.useTriggers = QueriesHitTriggers();
        filter.useLayerMask = true;
        filter.layerMask = layerMask;
        filter.useDepth = true;
        // A ray towards negative z gives these limits in reverse; Normalise swaps them.
        filter.minDepth = origin.z;
        filter.maxDepth = endZ;
        filter.minNormalAngle = 0.0f;
        filter.maxNormalAngle = kMaxNormalAngle2D;
        filter.Normalise();
        std::vector<RaycastHit2D> found;
        // Start-inside hits are forced on here whatever the setting says, as a collider around the
        // ray's xy origin may still be pierced at its level.
        RunRayQuery(*scene, Vector2f(origin.x, origin.y), Vector2f(origin.x + d.x * length, origin.y + d.y * length), filter, true, found);

        struct Candidate
        {
            RaycastHit2D hit;
            const Collider2D* collider;
            float z;
        };
        std::vector<Candidate> candidates;
        for (const RaycastHit2D& hit : found)
        {
            // Hits carry instance ids only, so the collider is looked up again and an id that no
            // longer resolves to one is skipped.
            const Object* object = PPtr<Object>(hit.collider).Resolve();
            if (object == nullptr || !object->Is<Collider2D>())
                continue;
            const Collider2D* collider = static_cast<const Collider2D*>(object);
            candidates.push_back({hit, collider, ColliderDepth(*collider)});
        }
        // Levels are visited in the order the ray meets them: rising z for an upward ray, falling
        // z otherwise.
        const bool forward = endZ > origin.z;
        std::stable_sort(candidates.begin(), candidates.end(),
                         [forward](const Candidate& a, const Candidate& b) { return forward ? a.z < b.z : a.z > b.z; });
        for (const Candidate& c : candidates)
        {
            // The ray meets the collider's level ahead of its origin.
            if (!(std::fabs(d.z) > 1e-6f))
                continue;
            // Distance along the unit direction to the collider's level. From (0, 0, -10) along
            // (0.6, 0, 0.8), a collider at z = -2 gives t = 8 / 0.8 = 10 and the point (6, 0).
            const float t = (c.z - origin.z) / d.z;
            if (!(t > 0.0f))
                continue;
            const Vector2f at(origin.x + d.x * t, origin.y + d.y * t);
            // Crossing the shadow somewhere is not enough; the collider must hold the very point
            // where the ray reaches its level.
            if (!ColliderOverlapPoint(*c.collider, at))
                continue;
            // Centroid and normal stay those of the flat query, while point, distance and fraction
            // are replaced. With t = 10 and a distance of 20 the fraction is 0.5.
            RaycastHit2D hit = c.hit;
            hit.point = at;
            hit.distance = t;
            hit.fraction = unbounded ? t : t / distance;
            hits.push_back(hit);
        }
        return static_cast<int>(hits.size());
    }

    int OverlapPoint(PhysicsSceneData2D* scene, const Vector2f& point, const ContactFilter2D& filterIn, const Collider2D* ignore,
                     std::vector<Collider2D*>& colliders)
    {
        colliders.clear();
        if (!SceneAnswers(scene))
            return 0;
        ContactFilter2D filter = filterIn;
        filter.Normalise();
        return RunOverlapPoint(*scene, point, filter, ignore, colliders);
    }

    // Tests the shapes directly, without trigger, layer or depth filtering. It synchronises
    // transforms itself because it can be called outside a scene query; a collider without
    // fixtures holds no point.
    bool ColliderOverlapPoint(const Collider2D& collider, const Vector2f& point)
    {
        if (PhysicsManager2D* manager = GetPhysicsManager2D())
            manager->SyncTransforms();
        const b2::b2Vec2 p(point.x, point.y);
        for (const b2::b2Fixture* fixture : collider.GetFixtures())
            if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), p))
                return true;
        return false;
    }
}
