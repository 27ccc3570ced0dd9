/*
 * Finds where moving particles, each a circle on a straight path over one step, meet the fixtures
 * of a 2D scene, and what they push. One box query gathers candidate shapes for the whole call,
 * boxes narrow them for each block of four particles, a time of impact picks the earliest, and a
 * manifold at that moment gives normal and depth. Pushes are only recorded here as force records;
 * ApplyParticleForces turns those into forces on the bodies afterwards. The segment test stands
 * apart: it ignores radii and looks only at the colliders it is handed.
 */
#include "Modules/Physics2D/ParticleCollisions2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Modules/Physics2D/PhysicsSceneData2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2Collision.h"
#include "Modules/Physics2D/solver/b2Distance.h"
#include "Modules/Physics2D/solver/b2Settings.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Compared with !(r > limit), so a NaN radius is left out along with the tiny ones.
    constexpr float kMinParticleRadius = 1e-4f;
    constexpr float kQueryMargin = 1e-5f;
    constexpr float kMinTravel = 1e-5f;
    constexpr float kPushOutSeparation = 1.1920929e-6f;

    // One child of a fixture's shape, so a fixture with several children can appear several times.
    // The overlap flags belong to the block being worked on and are overwritten for the next one.
    struct Candidate
    {
        b2::b2AABB box;
        b2::b2Fixture* fixture;
        int32_t childIndex;
        int32_t overlaps[4];
    };

    // The box query's filter: solid fixtures of colliders on the layers
    // asked for, dynamic bodies only when asked, up to the shape limit.
    class CandidateQuery final : public b2::b2QueryProxyCallback
    {
    public:
        // Keeps references, so the parameters and the list have to outlive the query.
        CandidateQuery(const ParticleCollisionParams& params, dynamic_array<Candidate>& candidates)
            : m_Params(params), m_Candidates(candidates)
        {
        }
        // Returning true goes on with the query, whether or not the proxy was taken; false ends
        // it.
        bool ReportProxy(b2::b2FixtureProxy* proxy) override
        {
            b2::b2Fixture* fixture = proxy->fixture;
            if (fixture->IsSensor())
                return true;
            if (fixture->GetBody()->GetType() == b2::b2_dynamicBody && !m_Params.collidesWithDynamic)
                return true;
            // Proxies without a collider or game object are dropped here, which is why the hit
            // record can later read the collider without a null test.
            const auto* collider = static_cast<const Collider2D*>(fixture->GetUserData());
            const GameObject* go = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
            // The layer picks one bit of the mask: layer 8 tests 1 << 8 = 256. The & 31 keeps the
            // shift within the 32 bits.
            if (go == nullptr || (m_Params.collidesWith & (1u << (go->GetLayer() & 31))) == 0)
                return true;
            m_Candidates.push_back(Candidate{proxy->aabb, fixture, proxy->childIndex, {0, 0, 0, 0}});
            // The limit counts accepted candidates only, and is tested after the push: with a
            // limit of 1 the first one is stored and the query ends. Which shapes make it under
            // the limit depends on the order of the query, not on their distance.
            return static_cast<int32_t>(m_Candidates.size()) < m_Params.maxCollisionShapes;
        }

    private:
        const ParticleCollisionParams& m_Params;
        dynamic_array<Candidate>& m_Candidates;
    };

    // The manifold of a shape child against the particle's circle, the
    // collider's shape first (so its normal points at the particle). False
    // for shape kinds a particle does not meet.
    bool CollideWithParticle(b2::b2Manifold& manifold, const b2::b2Fixture& fixture, const b2::b2Transform& xf,
                             const b2::b2CircleShape& particle, const b2::b2Transform& particleXf)
    {
        const b2::b2Shape* shape = fixture.GetShape();
        switch (shape->GetType())
        {
            case b2::b2Shape::e_circle:
                b2::b2CollideCircles(&manifold, static_cast<const b2::b2CircleShape*>(shape), xf, &particle, particleXf);
                return true;
            case b2::b2Shape::e_polygon:
                b2::b2CollidePolygonAndCircle(&manifold, static_cast<const b2::b2PolygonShape*>(shape), xf, &particle, particleXf);
                return true;
            case b2::b2Shape::e_edge:
                b2::b2CollideEdgeAndCircle(&manifold, static_cast<const b2::b2EdgeShape*>(shape), xf, &particle, particleXf);
                return true;
            default:
                return false;
        }
    }

    // The attached body's id, or the collider's own when there is no body: the cast of a null
    // pointer gives null and falls through.
    int32_t BodyInstanceID(const Collider2D& collider)
    {
        const Rigidbody2DLink* body = collider.GetAttachedRigidbody(false);
        if (const auto* object = dynamic_cast<const Object*>(body))
            return object->GetInstanceID();
        return collider.GetInstanceID();
    }

    // Start and end pose are the same, so the collider stands still during the time of impact and
    // only the particle moves, even when the body itself has a velocity.
    b2::b2Sweep StillSweep(const b2::b2Transform& xf)
    {
        b2::b2Sweep sweep;
        sweep.c0 = sweep.c = xf.p;
        sweep.a0 = sweep.a = xf.q.GetAngle();
        return sweep;
    }
}

namespace Physics2D
{
// Appends to both lists without clearing them: at most one hit per particle, in particle order,
// and a force only after a hit.
void FindParticleCollisions(PhysicsSceneData2D* scene, float timeStep, const ParticleCollisionBlock* blocks, int particleCount,
                            const ParticleCollisionParams& params, ParticleCollisionHitList& hits, ParticleColliderForceList& forces)
{
    if (scene == nullptr || scene->GetWorld() == nullptr || scene->IsEmpty() || params.maxCollisionShapes <= 0 || particleCount <= 0)
        return;
    // Rounded up to whole blocks: 5 particles give (5 + 3) / 4 = 2, the second block with one
    // particle in use. Loops over lanes therefore also check against particleCount.
    const int blockCount = (particleCount + 3) / 4;

    // One box over every path, widened by the largest radius.
    b2::b2AABB query;
    // Starts inside out, so the first finite path replaces both corners.
    query.lowerBound = b2::b2Vec2(FLT_MAX, FLT_MAX);
    query.upperBound = b2::b2Vec2(-FLT_MAX, -FLT_MAX);
    float largestRadius = 0.0f;
    for (int b = 0; b < blockCount; ++b)
        for (int i = 0; i < 4 && b * 4 + i < particleCount; ++i)
        {
            const ParticleCollisionBlock& block = blocks[b];
            query.lowerBound.x = std::min({query.lowerBound.x, block.startX[i], block.endX[i]});
            query.lowerBound.y = std::min({query.lowerBound.y, block.startY[i], block.endY[i]});
            query.upperBound.x = std::max({query.upperBound.x, block.startX[i], block.endX[i]});
            query.upperBound.y = std::max({query.upperBound.y, block.startY[i], block.endY[i]});
            largestRadius = std::max(largestRadius, block.radii[i]);
        }
    // Paths are those of centres, so the box grows by the largest radius: with radii 0.1 and 0.5
    // each side moves out by 0.50001.
    const b2::b2Vec2 margin(largestRadius + kQueryMargin, largestRadius + kQueryMargin);
    query.lowerBound -= margin;
    query.upperBound += margin;
    // An infinite coordinate in one particle makes the box invalid, and then the whole call
    // reports nothing.
    if (!query.lowerBound.IsValid() || !query.upperBound.IsValid())
        return;

    dynamic_array<Candidate> candidates(kMemTempAlloc);
    CandidateQuery filter(params, candidates);
    // The list is complete after this call and must not grow later, as the search below keeps a
    // pointer into it.
    scene->GetWorld()->QueryProxies(&filter, query);
    if (candidates.empty())
        return;

    const b2::b2SolverSettings& settings = scene->GetWorld()->GetSettings();
    for (int b = 0; b < blockCount; ++b)
    {
        const ParticleCollisionBlock& block = blocks[b];
        // One radius serves all four lanes of the block. That can only mark too many candidates,
        // never too few, and the time of impact uses each particle's own radius.
        float blockRadius = 0.0f;
        for (int i = 0; i < 4; ++i)
            if (b * 4 + i < particleCount)
                blockRadius = std::max(blockRadius, block.radii[i]);
        bool any[4] = {false, false, false, false};
        for (Candidate& candidate : candidates)
            for (int i = 0; i < 4; ++i)
            {
                b2::b2AABB swept;
                swept.lowerBound = b2::b2Vec2(std::min(block.startX[i], block.endX[i]) - blockRadius,
                                              std::min(block.startY[i], block.endY[i]) - blockRadius);
                swept.upperBound = b2::b2Vec2(std::max(block.startX[i], block.endX[i]) + blockRadius,
                                              std::max(block.startY[i], block.endY[i]) + blockRadius);
                // Assigned rather than combined, so nothing remains from the previous block.
                // Unused lanes of the last block are tested too, and passed over below.
                candidate.overlaps[i] = b2::b2TestOverlap(candidate.box, swept) ? 1 : 0;
                any[i] = any[i] || candidate.overlaps[i] != 0;
            }

        for (int i = 0; i < 4; ++i)
        {
            const float r = block.radii[i];
            if (b * 4 + i >= particleCount || !any[i] || !(r > kMinParticleRadius))
                continue;
            const b2::b2Vec2 start(block.startX[i], block.startY[i]);
            const b2::b2Vec2 end(block.endX[i], block.endY[i]);
            b2::b2CircleShape particle;
            particle.m_radius = r;
            b2::b2Sweep path;
            // The circle's centre is at start for time 0 and at end for time 1, so the result is a
            // fraction of the path.
            path.c0 = start;
            path.c = end;

            const Candidate* best = nullptr;
            float bestT = FLT_MAX;
            for (const Candidate& candidate : candidates)
            {
                if (!candidate.overlaps[i])
                    continue;
                b2::b2TOIInput input;
                input.proxyA.Set(&particle, 0);
                input.proxyB.Set(candidate.fixture->GetShape(), candidate.childIndex);
                input.sweepA = path;
                input.sweepB = StillSweep(candidate.fixture->GetBody()->GetTransform());
                input.tMax = 1.0f;
                b2::b2TOIOutput output;
                b2::b2TimeOfImpact(&output, input);
                const bool hit = output.state == b2::b2TOIOutput::e_overlapped || output.state == b2::b2TOIOutput::e_touching;
                // The earliest hit wins, and on a tie the later candidate: times 0.6, 0.25 and
                // 0.25 choose the third. A path that begins in overlap counts as a hit as well;
                // separated or failed results do not.
                if (hit && output.t <= bestT)
                {
                    best = &candidate;
                    bestT = output.t;
                }
            }
            if (best == nullptr)
                continue;

            const float t = std::clamp(bestT, 0.0f, 1.0f);
            // The centre at impact: from (0, 0) to (2, 0) with t = 0.25 it is (0.5, 0).
            const b2::b2Vec2 position = (1.0f - t) * start + t * end;
            b2::b2Transform particleXf;
            particleXf.Set(position, 0.0f);
            const b2::b2Transform& colliderXf = best->fixture->GetBody()->GetTransform();
            // The manifold straight from the collide routine: no contact
            // object (which would wake the particle's missing body).
            b2::b2Manifold manifold;
            // Without a manifold point there is no normal to report, so the particle gets no hit.
            if (!CollideWithParticle(manifold, *best->fixture, colliderXf, particle, particleXf) ||
                manifold.pointCount == 0)
                continue;
            b2::b2WorldManifold world;
            // The collider goes first here as in CollideWithParticle. Swapping them in one place
            // only would break the normal, on which the push-out, the angle factor and the contact
            // point depend.
            world.Initialize(&manifold, colliderXf, best->fixture->GetShape()->m_radius, particleXf, r);
            const b2::b2Vec2 normal = world.normal;
            // The deepest point decides; index 0 exists because empty manifolds were turned away
            // above.
            float separation = world.separations[0];
            for (int p = 1; p < manifold.pointCount; ++p)
                separation = std::min(separation, world.separations[p]);
            b2::b2Vec2 pushed = position;
            if (separation < kPushOutSeparation)
            {
                // Negative or zero: a share of the depth beyond the slop, capped by the largest
                // correction. With a slop of 0.005, a baumgarte of 0.2 and a separation of -0.105
                // it is -0.1 * 0.2 = -0.02, which moves the particle 0.02 along the normal.
                // Overlap within the slop gives 0 and no move.
                const float correction =
                    std::max(std::min((separation + b2::b2_linearSlopMeters) * settings.baumgarte, 0.0f), -settings.maxLinearCorrectionMeters);
                pushed = position - correction * normal;
            }

            const auto* collider = static_cast<const Collider2D*>(best->fixture->GetUserData());
            b2::b2Vec2 direction = end - start;
            // A path this short has no dependable direction, so the zero vector is reported.
            if (direction.Length() > kMinTravel)
                direction.Normalize();
            else
                direction.SetZero();
            // The reported position is the pushed one, and z passes through unchanged from the
            // particle.
            hits.push_back(ParticleCollisionHit{block.indices[i],
                                                {start.x, start.y, block.z[i]},
                                                {direction.x, direction.y, 0.0f},
                                                {normal.x, normal.y, 0.0f},
                                                {pushed.x, pushed.y, block.z[i]},
                                                collider->GetInstanceID(),
                                                BodyInstanceID(*collider)});

            // The push on the collider's body; a step of no length pushes nothing.
            Rigidbody2DLink* body = collider->GetAttachedRigidbody(false);
            // Written as !(x > 0) so that a NaN force or time step is refused too. The hit is
            // already stored; only the push is skipped.
            if (body == nullptr || body->m_Body == nullptr || body->m_Body->GetType() != b2::b2_dynamicBody ||
                !(params.colliderForce > 0.0f) || !(timeStep > 0.0f))
                continue;
            // Taken from the whole path, not the part before the impact: 0.2 units in 0.02 s is a
            // speed of 10.
            const b2::b2Vec2 velocity = (1.0f / timeStep) * (end - start);
            const float speed = velocity.Length();
            const b2::b2Vec2 u = speed > 0.0f ? (1.0f / speed) * velocity : b2::b2Vec2();
            float magnitude = params.colliderForce;
            // The normal points at the particle, so a head-on path gives 1, one at 60 degrees to
            // the normal 0.5, and one leaving the surface 0 instead of a pull.
            if (params.multiplyColliderForceByCollisionAngle)
                magnitude *= std::max(0.0f, -b2::b2Dot(u, normal));
            if (params.multiplyColliderForceByParticleSpeed)
                magnitude *= speed;
            // The circle's area. The factors multiply: a force of 2, head-on, at speed 10 with
            // radius 0.5 gives 2 * 1 * 10 * 0.785, about 15.7.
            if (params.multiplyColliderForceByParticleSize)
                magnitude *= 3.14159265f * r * r;
            // The rim point facing the surface at the moment of impact, so from position and not
            // from the pushed centre.
            const b2::b2Vec2 point = position - r * normal;
            forces.push_back(ParticleColliderForce2D{{u.x * magnitude, u.y * magnitude, 0.0f}, {point.x, point.y, 0.0f}, body});
        }
    }
}

// Flags are only ever set, and a lane that arrives with its flag set is skipped, so the caller
// clears them first. All four lanes of each block are tested, as no particle count is passed.
void SegmentHitsColliders(ParticleSegmentBlock* blocks, int blockCount, Collider2D* const* colliders, int colliderCount)
{
    for (int b = 0; b < blockCount; ++b)
    {
        ParticleSegmentBlock& block = blocks[b];
        for (int i = 0; i < 4; ++i)
        {
            const b2::b2Vec2 start(block.startX[i], block.startY[i]);
            b2::b2RayCastInput ray;
            ray.p1 = start;
            ray.p2 = b2::b2Vec2(block.endX[i], block.endY[i]);
            // Ends the ray at the end point of the path.
            ray.maxFraction = 1.0f;
            for (int c = 0; c < colliderCount && !block.hits[i]; ++c)
            {
                const Collider2D* collider = colliders[c];
                if (collider == nullptr || collider->GetIsTrigger())
                    continue;
                for (const b2::b2Fixture* fixture : collider->GetFixtures())
                {
                    const b2::b2Transform& xf = fixture->GetBody()->GetTransform();
                    const b2::b2Shape* shape = fixture->GetShape();
                    b2::b2RayCastOutput output;
                    bool hit = false;
                    for (int32_t child = 0; child < shape->GetChildCount() && !hit; ++child)
                        hit = shape->TestPoint(xf, start) || shape->RayCast(&output, ray, xf, child);
                    if (hit)
                    {
                        block.hits[i] = 1;
                        // Leaves the fixture loop; the flag then ends the collider loop through
                        // its condition.
                        break;
                    }
                }
            }
        }
    }
}

void ApplyParticleForces(const ParticleColliderForce2D* forces, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleColliderForce2D& f = forces[i];
        // Looked up again, since the record holds the link and its body may be gone or no longer
        // dynamic.
        b2::b2Body* body = f.rigidbody != nullptr ? f.rigidbody->m_Body : nullptr;
        if (body == nullptr || body->GetType() != b2::b2_dynamicBody)
            continue;
        // Before the force, as Box2D ignores forces on a sleeping body.
        body->SetAwake();
        const b2::b2Vec2 force(f.force[0], f.force[1]);
        const b2::b2Vec2 point(f.point[0], f.point[1]);
        body->ApplyForceToCenter(force);
        // With the centre force this equals a force at the point: an arm of (1, 0) and a force of
        // (0, 2) give a torque of 2.
        body->ApplyTorque(b2::b2Cross(point - body->GetWorldCenter(), force));
    }
}
}
