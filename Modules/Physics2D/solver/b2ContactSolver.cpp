/*
 * Solves the touching contacts of one island by repeated passes, each reading the velocities or
 * poses that the contacts before it just wrote. Constraints are first filled from the manifolds in
 * body-local form; the world-space normal, lever arms and effective masses are added later from
 * the current poses, and this must precede warm starting and the velocity passes. Velocity passes
 * accumulate impulses per point and clamp the totals, which can then be stored in the manifolds
 * for the next step. Position passes work on poses alone and re-measure the separation as bodies
 * move. Bodies are reached through island indices into arrays the caller owns.
 */
#include "Modules/Physics2D/solver/b2ContactSolver.h"

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2Memory.h"

#include <algorithm>

namespace b2
{
namespace
{
// The correction stops pushing once a point is within one slop, so a pass can only approach a
// depth of one slop. The limits therefore lie deeper than that; a limit of one slop or less might
// never be met and every iteration would be spent.
constexpr float kDiscreteTolerance = -3.0f * b2_linearSlopMeters;
constexpr float kTOITolerance = -1.5f * b2_linearSlopMeters;
constexpr float kMaxConditionNumber = 1000.0f;

// The solver moves centres of mass, while shapes are placed relative to the body origin, so the
// rotated local centre is taken off again. With c = (5, 0), a local centre of (1, 0) and a quarter
// turn, the origin comes out at (5, -1).
b2Transform TransformAt(const b2Position& position, const b2Vec2& localCenter)
{
    b2Transform xf;
    xf.q.Set(position.a);
    xf.p = position.c - b2Mul(xf.q, localCenter);
    return xf;
}

// The normal turned clockwise: (0, 1) gives (1, 0). Stored tangent impulses are signed along this
// direction, so preparing, warm starting and solving must all share it.
b2Vec2 Tangent(const b2Vec2& n) { return b2Vec2(n.y, -n.x); }

b2Vec2 Mul(const b2Mat22& m, const b2Vec2& v) { return b2Vec2(m.ex.x * v.x + m.ey.x * v.y, m.ex.y * v.x + m.ey.y * v.y); }

// The matrix is held by columns, and a zero determinant gives the zero matrix rather than a
// division by zero. For columns (2, 1) and (1, 2), det is 3 and the result has 2/3 on the diagonal
// and -1/3 off it.
b2Mat22 Inverse(const b2Mat22& m)
{
    const float a = m.ex.x, b = m.ey.x, c = m.ex.y, d = m.ey.y;
    float det = a * d - b * c;
    if (det != 0.0f)
        det = 1.0f / det;
    b2Mat22 out;
    out.ex = b2Vec2(det * d, -det * c);
    out.ey = b2Vec2(-det * b, det * a);
    return out;
}

// P acts on B and its opposite on A, so a positive multiple of the normal, which points from A to
// B, drives the bodies apart. A body with zero inverse mass and inertia keeps its velocity.
void ApplyImpulse(b2Velocity& a, b2Velocity& b, const b2ContactVelocityConstraint& vc,
                  const b2VelocityConstraintPoint& point, const b2Vec2& P)
{
    a.v -= vc.invMassA * P;
    a.w -= vc.invIA * b2Cross(point.rA, P);
    b.v += vc.invMassB * P;
    b.w += vc.invIB * b2Cross(point.rB, P);
}

// Velocity of the contact point on B as seen from A. Along the normal, a negative value means the
// bodies are approaching.
b2Vec2 RelativeVelocity(const b2Velocity& a, const b2Velocity& b, const b2VelocityConstraintPoint& point)
{
    return b.v + b2Cross(b.w, point.rB) - a.v - b2Cross(a.w, point.rA);
}

// Both points of a two-point manifold corrected together, from the same
// pose: corrected one after the other, the first point's push turns the body
// before the second is measured, and a column of resting boxes gathers a
// lean from every step that the velocity solver then rocks into a sway. The
// pair is a small complementarity problem like the velocity block: both
// pushes, else one of them alone. False when the pair is too ill-conditioned
// to solve together (the caller then corrects the points in turn).
bool SolveTwoPointPositions(const b2ContactPositionConstraint& pc, float mA, float iA, float mB, float iB, float baumgarte,
                            float maxCorrectionMeters,
                            b2Vec2& cA, float& aA, b2Vec2& cB, float& aB, float& minSeparation)
{
    const b2Transform xfA = TransformAt(b2Position{cA, aA}, pc.localCenterA);
    const b2Transform xfB = TransformAt(b2Position{cB, aB}, pc.localCenterB);
    b2PositionSolverManifold first, second;
    first.Initialize(&pc, xfA, xfB, 0);
    second.Initialize(&pc, xfA, xfB, 1);
    // For the face types the normal does not depend on the point index, so the first point's
    // normal serves both.
    const b2Vec2 normal = first.normal;
    const b2Vec2 rA1 = first.point - cA, rB1 = first.point - cB;
    const b2Vec2 rA2 = second.point - cA, rB2 = second.point - cB;
    const float rn1A = b2Cross(rA1, normal), rn1B = b2Cross(rB1, normal);
    const float rn2A = b2Cross(rA2, normal), rn2B = b2Cross(rB2, normal);
    const float k11 = mA + mB + iA * rn1A * rn1A + iB * rn1B * rn1B;
    const float k22 = mA + mB + iA * rn2A * rn2A + iB * rn2B * rn2B;
    // The coupling term: how much a unit push at one point changes the separation at the other.
    const float k12 = mA + mB + iA * rn1A * rn2A + iB * rn1B * rn2B;
    const float det = k11 * k22 - k12 * k12;
    // The negated comparison also rejects a NaN, and two immovable bodies give k11 = 0 and end
    // here too. Nothing the caller passed in has been changed yet, so its point-by-point loop
    // starts from the untouched pose.
    if (!(k11 * k11 < kMaxConditionNumber * det) || k11 <= 0.0f || k22 <= 0.0f)
        return false;
    minSeparation = std::min(minSeparation, std::min(first.separation, second.separation));
    const float C1 = b2ContactSolver::PositionCorrection(first.separation, baumgarte, maxCorrectionMeters);
    const float C2 = b2ContactSolver::PositionCorrection(second.separation, baumgarte, maxCorrectionMeters);
    // K x = -C with x >= 0: both pushes, else the one that holds alone.
    float x1 = (-C1 * k22 + C2 * k12) / det;
    float x2 = (-C2 * k11 + C1 * k12) / det;
    // A negative push would pull the bodies together. With k11 = k22 = 2, k12 = 1, C1 = -0.03 and
    // C2 = 0, the joint solution is x1 = 0.02, x2 = -0.01 and is refused; the first point alone
    // then gives x1 = 0.015.
    if (x1 < 0.0f || x2 < 0.0f)
    {
        x1 = -C1 / k11;
        x2 = 0.0f;
        // k12 * x1 + C2 is what the first push leaves at the second point; at zero or above, that
        // point needs no push of its own.
        if (!(x1 >= 0.0f && k12 * x1 + C2 >= 0.0f))
        {
            x1 = 0.0f;
            x2 = -C2 / k22;
            // If neither single push holds, both stay zero and the pose is unchanged, yet the
            // function still returns true, so the caller does not try the points in turn.
            if (!(x2 >= 0.0f && k12 * x2 + C1 >= 0.0f))
                x2 = 0.0f;
        }
    }
    const b2Vec2 P1 = x1 * normal, P2 = x2 * normal;
    cA -= mA * (P1 + P2);
    aA -= iA * (b2Cross(rA1, P1) + b2Cross(rA2, P2));
    cB += mB * (P1 + P2);
    aB += iB * (b2Cross(rB1, P1) + b2Cross(rB2, P2));
    return true;
}

// One pass over the contacts, shared by the discrete and the time-of-impact form. The result rests
// on separations measured before each contact's own push, so true describes the poses as they were
// met, not as they were left.
bool SolvePositions(const b2ContactPositionConstraint* constraints, int32_t count, b2Position* positions,
                    float baumgarte, float maxCorrectionMeters, float tolerance, bool toi, int32_t toiIndexA,
                    int32_t toiIndexB)
{
    // Starting at zero means separated points cannot raise the minimum, and an empty list passes,
    // since both tolerances are negative.
    float minSeparation = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const b2ContactPositionConstraint& pc = constraints[i];
        const int32_t indexA = pc.indexA;
        const int32_t indexB = pc.indexB;
        float mA = pc.invMassA, iA = pc.invIA, mB = pc.invMassB, iB = pc.invIB;
        // In the time-of-impact form a body outside the impact pair gets zero inverse mass and
        // inertia: it still blocks the pair but is not moved itself.
        if (toi)
        {
            if (indexA != toiIndexA && indexA != toiIndexB)
                mA = 0.0f, iA = 0.0f;
            if (indexB != toiIndexA && indexB != toiIndexB)
                mB = 0.0f, iB = 0.0f;
        }
        // Worked on as copies and written back before the next contact, which may share either
        // body and must see the new pose.
        b2Vec2 cA = positions[indexA].c;
        float aA = positions[indexA].a;
        b2Vec2 cB = positions[indexB].c;
        float aB = positions[indexB].a;
        if (pc.pointCount == 2 && SolveTwoPointPositions(pc, mA, iA, mB, iB, baumgarte, maxCorrectionMeters, cA, aA, cB, aB, minSeparation))
        {
            positions[indexA].c = cA;
            positions[indexA].a = aA;
            positions[indexB].c = cB;
            positions[indexB].a = aB;
            continue;
        }
        for (int32_t j = 0; j < pc.pointCount; ++j)
        {
            // The pose is rebuilt for each point, so the second point is measured after the first
            // one's push.
            b2Position posA{cA, aA};
            b2Position posB{cB, aB};
            const b2Transform xfA = TransformAt(posA, pc.localCenterA);
            const b2Transform xfB = TransformAt(posB, pc.localCenterB);
            b2PositionSolverManifold psm;
            psm.Initialize(&pc, xfA, xfB, j);
            const b2Vec2 normal = psm.normal;
            const b2Vec2 rA = psm.point - cA;
            const b2Vec2 rB = psm.point - cB;
            minSeparation = std::min(minSeparation, psm.separation);
            const float C = b2ContactSolver::PositionCorrection(psm.separation, baumgarte, maxCorrectionMeters);
            const float rnA = b2Cross(rA, normal);
            const float rnB = b2Cross(rB, normal);
            const float K = mA + mB + iA * rnA * rnA + iB * rnB * rnB;
            // C is never positive, so the impulse never pulls. K is zero when neither body can
            // move, and the pair is then left as it is.
            const float impulse = K > 0.0f ? -C / K : 0.0f;
            const b2Vec2 P = impulse * normal;
            cA -= mA * P;
            aA -= iA * b2Cross(rA, P);
            cB += mB * P;
            aB += iB * b2Cross(rB, P);
        }
        positions[indexA].c = cA;
        positions[indexA].a = aA;
        positions[indexB].c = cB;
        positions[indexB].a = aB;
    }
    return minSeparation >= tolerance;
}
}

float b2ContactSolver::PositionCorrection(float separation, float baumgarte, float maxCorrectionMeters)
{
    return std::clamp(baumgarte * (separation + b2_linearSlopMeters), -maxCorrectionMeters, 0.0f);
}

// Rebuilds the world-space normal, point and separation from local data, so they follow the bodies
// as the position passes move them. In each case the normal ends up pointing from A to B, which
// the callers' signs rely on.
void b2PositionSolverManifold::Initialize(const b2ContactPositionConstraint* pc, const b2Transform& xfA,
                                          const b2Transform& xfB, int32_t index)
{
    switch (pc->type)
    {
    case b2Manifold::e_circles:
    {
        // Circles have one point, so the index is not used. Centres (0, 0) and (3, 0) with radii
        // of 2 each give normal (1, 0), point (1.5, 0) and separation 3 - 4 = -1.
        const b2Vec2 pointA = b2Mul(xfA, pc->localPoint);
        const b2Vec2 pointB = b2Mul(xfB, pc->localPoints[0]);
        normal = pointB - pointA;
        normal.Normalize();
        point = 0.5f * (pointA + pointB);
        separation = b2Dot(pointB - pointA, normal) - pc->radiusA - pc->radiusB;
        break;
    }
    case b2Manifold::e_faceA:
    {
        normal = b2Mul(xfA.q, pc->localNormal);
        const b2Vec2 planePoint = b2Mul(xfA, pc->localPoint);
        const b2Vec2 clipPoint = b2Mul(xfB, pc->localPoints[index]);
        separation = b2Dot(clipPoint - planePoint, normal) - pc->radiusA - pc->radiusB;
        point = clipPoint;
        break;
    }
    case b2Manifold::e_faceB:
    {
        normal = b2Mul(xfB.q, pc->localNormal);
        const b2Vec2 planePoint = b2Mul(xfB, pc->localPoint);
        const b2Vec2 clipPoint = b2Mul(xfA, pc->localPoints[index]);
        separation = b2Dot(clipPoint - planePoint, normal) - pc->radiusA - pc->radiusB;
        point = clipPoint;
        // Flipped only after the separation is taken: the distance is measured along B's outward
        // normal, and flipping first would reverse its sign.
        normal = -normal;
        break;
    }
    }
}

// Constraint i is built from contact i and no other element is written, so separate ranges can be
// filled independently. The contacts' island indices must be set beforehand, since they are copied
// here and later used to index the position and velocity arrays.
void b2ContactSolver::InitializeConstraints(const b2TimeStep& step, b2Contact* const* contacts, int32_t start,
                                            int32_t count, b2ContactPositionConstraint* positionConstraints,
                                            b2ContactVelocityConstraint* velocityConstraints)
{
    for (int32_t i = start; i < start + count; ++i)
    {
        const b2Contact* contact = contacts[i];
        const b2Body* bodyA = contact->GetFixtureA()->GetBody();
        const b2Body* bodyB = contact->GetFixtureB()->GetBody();
        const b2Manifold* manifold = contact->GetManifold();
        const int32_t pointCount = manifold->pointCount;

        b2ContactVelocityConstraint& vc = velocityConstraints[i];
        // The reset leaves the impulses at zero, which is what the solve starts from when warm
        // starting is off.
        vc = b2ContactVelocityConstraint();
        vc.friction = contact->GetFriction();
        vc.restitution = contact->GetRestitution();
        vc.tangentSpeed = contact->GetTangentSpeed();
        vc.indexA = contact->GetIslandIndexA();
        vc.indexB = contact->GetIslandIndexB();
        vc.invMassA = bodyA->GetInverseMass();
        vc.invMassB = bodyB->GetInverseMass();
        vc.invIA = bodyA->GetInverseInertia();
        vc.invIB = bodyB->GetInverseInertia();
        // Later passes find the contact, and through it the manifold, by this index.
        vc.contactIndex = i;
        vc.pointCount = pointCount;

        b2ContactPositionConstraint& pc = positionConstraints[i];
        pc = b2ContactPositionConstraint();
        pc.indexA = vc.indexA;
        pc.indexB = vc.indexB;
        pc.invMassA = vc.invMassA;
        pc.invMassB = vc.invMassB;
        pc.localCenterA = bodyA->GetLocalCenter();
        pc.localCenterB = bodyB->GetLocalCenter();
        pc.invIA = vc.invIA;
        pc.invIB = vc.invIB;
        pc.localNormal = manifold->localNormal;
        pc.localPoint = manifold->localPoint;
        // Kept apart from the velocity constraint's count, which may later drop to one; the
        // position passes still treat both points.
        pc.pointCount = pointCount;
        pc.radiusA = contact->GetRadiusA();
        pc.radiusB = contact->GetRadiusB();
        pc.type = manifold->type;

        for (int32_t j = 0; j < pointCount; ++j)
        {
            const b2ManifoldPoint& cp = manifold->points[j];
            b2VelocityConstraintPoint& vcp = vc.points[j];
            if (step.warmStarting)
            {
                // An impulse is force times time, so last step's value is scaled to the new step
                // length: with a ratio of 0.5, a stored 4 starts as 2.
                vcp.normalImpulse = step.dtRatio * cp.normalImpulse;
                vcp.tangentImpulse = step.dtRatio * cp.tangentImpulse;
            }
            pc.localPoints[j] = cp.localPoint;
        }
    }
}

// Keeps the caller's pointers, so the contacts, positions, velocities, settings and allocator must
// outlive the solver. Only the local data is ready afterwards: position passes may run at once,
// but velocity work needs InitializeVelocityConstraints first.
b2ContactSolver::b2ContactSolver(const b2ContactSolverDef* def)
    : m_step(def->step), m_settings(def->settings), m_positions(def->positions), m_velocities(def->velocities),
      m_allocator(def->allocator), m_contacts(def->contacts), m_count(def->count)
{
    m_positionConstraints = b2StackAllocate<b2ContactPositionConstraint>(m_allocator, m_count);
    m_velocityConstraints = b2StackAllocate<b2ContactVelocityConstraint>(m_allocator, m_count);
    InitializeConstraints(m_step, m_contacts, 0, m_count, m_positionConstraints, m_velocityConstraints);
}

b2ContactSolver::~b2ContactSolver()
{
    // Released in the reverse of the order they were allocated, as a stack allocator needs.
    m_allocator->Free(m_velocityConstraints);
    m_allocator->Free(m_positionConstraints);
}

// Fixes the contact geometry at the poses given, so the time-of-impact solve calls it after its
// position correction. It must come before WarmStart, because the approach speed for restitution
// is read from the velocities here.
void b2ContactSolver::InitializeVelocityConstraints(b2Contact* const* contacts, const b2Position* positions,
                                                    const b2Velocity* velocities,
                                                    const b2ContactPositionConstraint* positionConstraints,
                                                    b2ContactVelocityConstraint* velocityConstraints, int32_t start,
                                                    int32_t count, const b2SolverSettings& settings)
{
    const float velocityThreshold = settings.velocityThresholdMetersPerSecond;
    for (int32_t i = start; i < start + count; ++i)
    {
        b2ContactVelocityConstraint& vc = velocityConstraints[i];
        const b2ContactPositionConstraint& pc = positionConstraints[i];
        const b2Manifold* manifold = contacts[vc.contactIndex]->GetManifold();
        const float mA = vc.invMassA, mB = vc.invMassB, iA = vc.invIA, iB = vc.invIB;
        const b2Position& posA = positions[vc.indexA];
        const b2Position& posB = positions[vc.indexB];
        const b2Velocity& velA = velocities[vc.indexA];
        const b2Velocity& velB = velocities[vc.indexB];

        const b2Transform xfA = TransformAt(posA, pc.localCenterA);
        const b2Transform xfB = TransformAt(posB, pc.localCenterB);
        b2WorldManifold worldManifold;
        worldManifold.Initialize(manifold, xfA, pc.radiusA, xfB, pc.radiusB);
        vc.normal = worldManifold.normal;
        const b2Vec2 tangent = Tangent(vc.normal);

        for (int32_t j = 0; j < vc.pointCount; ++j)
        {
            b2VelocityConstraintPoint& vcp = vc.points[j];
            // Arms are measured from the centre of mass, about which the bodies rotate in the
            // solver, not from the body origin.
            vcp.rA = worldManifold.points[j] - posA.c;
            vcp.rB = worldManifold.points[j] - posB.c;
            const float rnA = b2Cross(vcp.rA, vc.normal);
            const float rnB = b2Cross(vcp.rB, vc.normal);
            const float kNormal = mA + mB + iA * rnA * rnA + iB * rnB * rnB;
            // The impulse needed per unit change of normal velocity. Two bodies of inverse mass 1
            // with no lever effect give k = 2 and a mass of 0.5; two immovable bodies give 0, so
            // no impulse arises.
            vcp.normalMass = kNormal > 0.0f ? 1.0f / kNormal : 0.0f;
            const float rtA = b2Cross(vcp.rA, tangent);
            const float rtB = b2Cross(vcp.rB, tangent);
            const float kTangent = mA + mB + iA * rtA * rtA + iB * rtB * rtB;
            vcp.tangentMass = kTangent > 0.0f ? 1.0f / kTangent : 0.0f;

            vcp.velocityBias = 0.0f;
            const float vRel = b2Dot(vc.normal, velB.v + b2Cross(velB.w, vcp.rB) - velA.v - b2Cross(velA.w, vcp.rA));
            // The bounce target is set once, from the speed before any impulse. With a threshold
            // of 1 and restitution 0.5, an approach at -4 asks for a separating speed of 2, while
            // one at -0.5 gets no bounce, which keeps resting contacts from jittering.
            if (vRel < -velocityThreshold)
                vcp.velocityBias = -vc.restitution * vRel;
        }

        if (vc.pointCount == 2)
        {
            const b2VelocityConstraintPoint& p1 = vc.points[0];
            const b2VelocityConstraintPoint& p2 = vc.points[1];
            const float rn1A = b2Cross(p1.rA, vc.normal);
            const float rn1B = b2Cross(p1.rB, vc.normal);
            const float rn2A = b2Cross(p2.rA, vc.normal);
            const float rn2B = b2Cross(p2.rB, vc.normal);
            const float k11 = mA + mB + iA * rn1A * rn1A + iB * rn1B * rn1B;
            const float k22 = mA + mB + iA * rn2A * rn2A + iB * rn2B * rn2B;
            const float k12 = mA + mB + iA * rn1A * rn2A + iB * rn1B * rn2B;
            // K serves to test the cases of the two-point solve and its inverse to solve the first
            // of them. Passing this test implies a positive determinant, so the inverse exists.
            if (k11 * k11 < kMaxConditionNumber * (k11 * k22 - k12 * k12))
            {
                vc.K.ex = b2Vec2(k11, k12);
                vc.K.ey = b2Vec2(k12, k22);
                vc.normalMass = Inverse(vc.K);
            }
            else
            {
                // Nearly redundant points: solve the first alone.
                vc.pointCount = 1;
            }
        }
    }
}

void b2ContactSolver::InitializeVelocityConstraints()
{
    InitializeVelocityConstraints(m_contacts, m_positions, m_velocities, m_positionConstraints, m_velocityConstraints,
                                  0, m_count, *m_settings);
}

// Applies the starting impulses to the velocities once. The totals in the constraints already
// count them, so leaving this out with nonzero totals, or running it twice, would make the
// velocities and the totals disagree.
void b2ContactSolver::WarmStart(const b2ContactVelocityConstraint* constraints, int32_t count, b2Velocity* velocities)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const b2ContactVelocityConstraint& vc = constraints[i];
        b2Velocity& a = velocities[vc.indexA];
        b2Velocity& b = velocities[vc.indexB];
        const b2Vec2 tangent = Tangent(vc.normal);
        for (int32_t j = 0; j < vc.pointCount; ++j)
        {
            const b2VelocityConstraintPoint& vcp = vc.points[j];
            ApplyImpulse(a, b, vc, vcp, vcp.normalImpulse * vc.normal + vcp.tangentImpulse * tangent);
        }
    }
}

void b2ContactSolver::WarmStart() { WarmStart(m_velocityConstraints, m_count, m_velocities); }

// One iteration, updating velocities and accumulated impulses in place; callers repeat it so that
// the contacts settle against one another.
void b2ContactSolver::SolveVelocityConstraints(b2ContactVelocityConstraint* constraints, int32_t count,
                                               b2Velocity* velocities)
{
    for (int32_t i = 0; i < count; ++i)
    {
        b2ContactVelocityConstraint& vc = constraints[i];
        b2Velocity& a = velocities[vc.indexA];
        b2Velocity& b = velocities[vc.indexB];
        const b2Vec2 normal = vc.normal;
        const b2Vec2 tangent = Tangent(normal);

        // Friction goes first so that the normal solve has the last word and penetration is
        // resisted best. Its limit uses the normal impulse gathered so far, so a cold start
        // applies no friction in the first pass.
        for (int32_t j = 0; j < vc.pointCount; ++j)
        {
            b2VelocityConstraintPoint& vcp = vc.points[j];
            const b2Vec2 dv = RelativeVelocity(a, b, vcp);
            const float vt = b2Dot(dv, tangent) - vc.tangentSpeed;
            const float lambda = vcp.tangentMass * (-vt);
            const float maxFriction = vc.friction * vcp.normalImpulse;
            // The total is clamped, not the increment. With friction 0.5 and a normal impulse of
            // 10 the limit is 5: a total of 4 plus a wanted 3 becomes 5, and only 1 is applied.
            const float newImpulse = std::clamp(vcp.tangentImpulse + lambda, -maxFriction, maxFriction);
            const float applied = newImpulse - vcp.tangentImpulse;
            vcp.tangentImpulse = newImpulse;
            ApplyImpulse(a, b, vc, vcp, applied * tangent);
        }

        if (vc.pointCount == 1)
        {
            b2VelocityConstraintPoint& vcp = vc.points[0];
            const float vn = b2Dot(RelativeVelocity(a, b, vcp), normal);
            const float lambda = -vcp.normalMass * (vn - vcp.velocityBias);
            // Clamping the total lets a pass take back earlier push without ever pulling. A total
            // of 3 with a change of -5 becomes 0, and -3 is applied.
            const float newImpulse = std::max(vcp.normalImpulse + lambda, 0.0f);
            const float applied = newImpulse - vcp.normalImpulse;
            vcp.normalImpulse = newImpulse;
            ApplyImpulse(a, b, vc, vcp, applied * normal);
            continue;
        }

        // Two points: the linear complementarity problem by total
        // enumeration, the first case that holds wins.
        b2VelocityConstraintPoint& cp1 = vc.points[0];
        b2VelocityConstraintPoint& cp2 = vc.points[1];
        const b2Vec2 accumulated(cp1.normalImpulse, cp2.normalImpulse);
        const float vn1 = b2Dot(RelativeVelocity(a, b, cp1), normal);
        const float vn2 = b2Dot(RelativeVelocity(a, b, cp2), normal);
        b2Vec2 rhs(vn1 - cp1.velocityBias, vn2 - cp2.velocityBias);
        // Removing the effect of the impulses already applied makes x the new total rather than an
        // increment, so the sign tests below apply to totals. K * x + rhs is then each point's
        // velocity error.
        rhs -= Mul(vc.K, accumulated);

        b2Vec2 x;
        bool solved = false;
        x = -Mul(vc.normalMass, rhs);
        // Both points push and both reach their target velocity. With K columns (2, 1) and (1, 2)
        // and rhs (-1, -1), x is (1/3, 1/3).
        if (x.x >= 0.0f && x.y >= 0.0f)
            solved = true;
        if (!solved)
        {
            x = b2Vec2(-cp1.normalMass * rhs.x, 0.0f);
            // Only the first point pushes, and the second must then separate at least as fast as
            // its target. With the same K and rhs (-2, 1), the joint case gives (5/3, -4/3) and
            // fails; here x is 1 and the second point is left with 1 + 1 = 2, which holds.
            if (x.x >= 0.0f && vc.K.ex.y * x.x + rhs.y >= 0.0f)
                solved = true;
        }
        if (!solved)
        {
            x = b2Vec2(0.0f, -cp2.normalMass * rhs.y);
            if (x.y >= 0.0f && vc.K.ey.x * x.y + rhs.x >= 0.0f)
                solved = true;
        }
        if (!solved)
        {
            x = b2Vec2(0.0f, 0.0f);
            // Neither point pushes: even with the accumulated impulses removed, both already meet
            // their targets.
            if (rhs.x >= 0.0f && rhs.y >= 0.0f)
                solved = true;
        }
        // When no case holds, velocities and totals both stay as they were and so still agree for
        // the next pass.
        if (!solved)
            continue;
        // The velocities already contain the old totals, so only the difference is applied.
        const b2Vec2 d = x - accumulated;
        ApplyImpulse(a, b, vc, cp1, d.x * normal);
        ApplyImpulse(a, b, vc, cp2, d.y * normal);
        cp1.normalImpulse = x.x;
        cp2.normalImpulse = x.y;
    }
}

void b2ContactSolver::SolveVelocityConstraints()
{
    SolveVelocityConstraints(m_velocityConstraints, m_count, m_velocities);
}

// Writes the totals to the manifolds, from which InitializeConstraints seeds a later warm start. A
// constraint reduced to one point writes the first point only.
void b2ContactSolver::StoreImpulses(b2Contact* const* contacts, const b2ContactVelocityConstraint* constraints,
                                    int32_t start, int32_t count)
{
    for (int32_t i = start; i < start + count; ++i)
    {
        const b2ContactVelocityConstraint& vc = constraints[i];
        b2Manifold* manifold = contacts[vc.contactIndex]->GetManifold();
        for (int32_t j = 0; j < vc.pointCount; ++j)
        {
            manifold->points[j].normalImpulse = vc.points[j].normalImpulse;
            manifold->points[j].tangentImpulse = vc.points[j].tangentImpulse;
        }
    }
}

void b2ContactSolver::StoreImpulses() { StoreImpulses(m_contacts, m_velocityConstraints, 0, m_count); }

bool b2ContactSolver::SolvePositionConstraints(const b2ContactPositionConstraint* constraints, int32_t count,
                                               b2Position* positions, const b2SolverSettings& settings)
{
    return SolvePositions(constraints, count, positions, settings.baumgarte, settings.maxLinearCorrectionMeters,
                          kDiscreteTolerance, false, -1, -1);
}

bool b2ContactSolver::SolvePositionConstraints()
{
    return SolvePositionConstraints(m_positionConstraints, m_count, m_positions, *m_settings);
}

// Takes the pair's indices within the island, not contact indices. It uses its own Baumgarte
// factor and the tighter tolerance, and makes a single pass, so the caller repeats it until it
// returns true or its iterations run out.
bool b2ContactSolver::SolveTOIPositionConstraints(int32_t toiIndexA, int32_t toiIndexB)
{
    return SolvePositions(m_positionConstraints, m_count, m_positions, m_settings->toiBaumgarte,
                          m_settings->maxLinearCorrectionMeters, kTOITolerance, true, toiIndexA, toiIndexB);
}
}
