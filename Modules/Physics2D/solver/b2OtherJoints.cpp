// The joints without an axis: weld, distance, rope, pulley, mouse, friction
// and motor.

#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2JointSolve.h"
#include "Modules/Physics2D/solver/b2JointTypes.h"
#include "Modules/Physics2D/solver/b2World.h"

namespace b2
{
namespace
{
    // The length of v, and v made a unit vector when the length reaches epsilon (else 0 length).
    float JointNormalizeOrZero(b2Vec2& v)
    {
        const float length = v.Length();
        // A shorter vector keeps its tiny value and is not zeroed, so an impulse along it stays
        // negligible; the callers then work out their error from a length of 0.
        if (length < b2_epsilon)
            return 0.0f;
        v *= 1.0f / length;
        return length;
    }

    // The angle first, then the point, each accumulated impulse held
    // within its maximum over the step; the biases steer towards a target.
    void SolvePointAndAngle(b2JointVelocities& v, float h, const b2JointAnchors& k, const b2Mat22& linearMass, float angularMass,
                            float maxForce, float maxTorque, const b2Vec2& linearBias, float angularBias, b2Vec2& linear,
                            float& angular)
    {
        {
            // The angular row changes wA and wB, and the point row below reads them back. Solving
            // the point last leaves the anchors, rather than the angle, with the smaller error
            // after each pass.
            const float Cdot = v.wB - v.wA + angularBias;
            ApplyAngularImpulse(v, k, AccumulateClamped(angular, -angularMass * Cdot, h * maxTorque));
        }
        {
            const b2Vec2 Cdot = v.vB + b2Cross(v.wB, k.rB) - v.vA - b2Cross(v.wA, k.rA) + linearBias;
            // The limit is force times time and bounds the running total, not this increment: with
            // h = 0.02 and maxForce = 50 the total is held to a length of 1, so a later pass may
            // take back what an earlier one added.
            ApplyAnchorImpulse(v, k, AccumulateClampedLength(linear, -b2Mul(linearMass, Cdot), h * maxForce));
        }
    }
}

// ---------------------------------------------------------------------------
// Weld

b2WeldJoint::b2WeldJoint(const b2WeldJointDef* def)
    : b2SolvedJoint(def), m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio), m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB), m_referenceAngle(def->referenceAngle)
{
}

b2Vec2 b2WeldJoint::GetAnchorA() const { return b2Mul(GetBodyA()->GetTransform(), m_localAnchorA); }
b2Vec2 b2WeldJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }

// Caches the arms, the inverse mass matrix and the spring terms once per step, then warm starts.
// SolveVelocityConstraints reuses them without rebuilding, so this has to run first.
void b2WeldJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    // Arms start at the centre of mass, because that is the point p.cA tracks: a local anchor (1,
    // 0) with a local centre (0.25, 0) gives the arm (0.75, 0), turned by aA.
    m_rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    const float iA = m_invIA, iB = m_invIB;
    const b2Mat33 K = PointAndAngleMass(Anchors());

    // A positive frequency softens the angle only. The two point rows stay rigid through the 2x2
    // inverse, and the angular mass goes into ez.z after GetInverse22 has written the same matrix.
    if (m_frequencyHz > 0.0f)
    {
        K.GetInverse22(&m_mass);
        const float invM = iA + iB;
        // When neither body can turn, invM is 0 and the spring is given zero inertia rather than a
        // division by zero. With iA = 0 and iB = 0.5, m is 2.
        const float m = invM > 0.0f ? 1.0f / invM : 0.0f;
        const b2SoftConstraint soft = SoftConstraint(m_frequencyHz, m_dampingRatio, m, data.step.dt, p.aB - p.aA - m_referenceAngle);
        m_gamma = soft.gamma;
        m_bias = soft.bias;
        // Adding gamma to the inverse mass makes the row yield: invM = 0.5 and gamma = 0.5 give 1
        // where the rigid row would have 2.
        m_mass.ez.z = SafeInverse(invM + m_gamma);
    }
    else if (K.ez.z == 0.0f)
    {
        // With no rotational freedom in either body the 3x3 matrix is singular, so just the point
        // block is inverted.
        K.GetInverse22(&m_mass);
        m_gamma = 0.0f;
        m_bias = 0.0f;
    }
    else
    {
        K.GetSymInverse33(&m_mass);
        m_gamma = 0.0f;
        m_bias = 0.0f;
    }

    // Last step's impulse is a good first guess for this one. It is applied to v straight away
    // because m_impulse must equal the total already felt by the bodies when the iterations add to
    // it.
    if (WarmStartImpulses(data.step, m_impulse))
        ApplyAnchorImpulse(v, Anchors(), b2Vec2(m_impulse.x, m_impulse.y), m_impulse.z);
    v.Store();
}

void b2WeldJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);
    if (m_frequencyHz > 0.0f)
    {
        const float Cdot2 = v.wB - v.wA;
        // The row settles when Cdot2 + m_bias + m_gamma * m_impulse.z reaches 0. The gamma term
        // needs the total from before this increment, hence the addition on the next line.
        const float impulse2 = -m_mass.ez.z * (Cdot2 + m_bias + m_gamma * m_impulse.z);
        m_impulse.z += impulse2;
        ApplyAngularImpulse(v, Anchors(), impulse2);
        // Measured after the angular impulse, so that the point rows also cancel the anchor motion
        // which that impulse has just caused.
        const b2Vec2 Cdot1 = v.vB + b2Cross(v.wB, m_rB) - v.vA - b2Cross(v.wA, m_rA);
        const b2Vec2 impulse1 = -b2Mul22(m_mass, Cdot1);
        m_impulse.x += impulse1.x;
        m_impulse.y += impulse1.y;
        ApplyAnchorImpulse(v, Anchors(), impulse1);
    }
    else
    {
        // The rigid weld solves point and angle as one block of three rows, so neither correction
        // disturbs the other within a pass.
        const b2Vec2 Cdot1 = v.vB + b2Cross(v.wB, m_rB) - v.vA - b2Cross(v.wA, m_rA);
        const b2Vec3 impulse = -b2Mul(m_mass, b2Vec3(Cdot1.x, Cdot1.y, v.wB - v.wA));
        m_impulse += impulse;
        ApplyAnchorImpulse(v, Anchors(), b2Vec2(impulse.x, impulse.y), impulse.z);
    }
    v.Store();
}

// Corrects the drift left by the velocity phase. Arms and mass matrix are rebuilt from the current
// positions on each call, because earlier corrections have moved and turned the bodies.
bool b2WeldJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2JointPositions p(data, m_indexA, m_indexB);
    const b2Vec2 rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    const b2JointAnchors k = Anchors(rA, rB);
    const b2Mat33 K = PointAndAngleMass(k);
    const b2Vec2 C1 = p.cB + rB - p.cA - rA;
    const float positionError = C1.Length();
    float angularError = 0.0f;
    if (m_frequencyHz > 0.0f)
    {
        // The spring owns the angle through m_bias, so only the point is corrected here, and
        // angularError stays 0 and cannot hold back the result.
        ApplyAnchorImpulse(p, k, -K.Solve22(C1));
    }
    else
    {
        const float C2 = p.aB - p.aA - m_referenceAngle;
        angularError = std::fabs(C2);
        b2Vec3 impulse;
        // The same singular case as in InitVelocityConstraints: if neither body can turn, the
        // angle cannot be corrected and gets a zero impulse.
        if (K.ez.z > 0.0f)
            impulse = -K.Solve33(b2Vec3(C1.x, C1.y, C2));
        else
        {
            const b2Vec2 impulse2 = -K.Solve22(C1);
            impulse = b2Vec3(impulse2.x, impulse2.y, 0.0f);
        }
        ApplyAnchorImpulse(p, k, b2Vec2(impulse.x, impulse.y), impulse.z);
    }
    p.Store();
    // Both errors were measured before this call's correction, so a call that removes a large
    // error still returns false, and the next one confirms the result.
    return positionError <= b2_linearSlopMeters && angularError <= b2_angularSlopRadians;
}

// ---------------------------------------------------------------------------
// Distance

b2DistanceJoint::b2DistanceJoint(const b2DistanceJointDef* def)
    : b2SolvedJoint(def), m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio), m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB), m_length(def->length)
{
}

b2Vec2 b2DistanceJoint::GetAnchorA() const { return b2Mul(GetBodyA()->GetTransform(), m_localAnchorA); }
b2Vec2 b2DistanceJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }

// Reduces the joint to one row along m_u, the unit direction from anchor A to anchor B, and caches
// its mass and spring terms for the velocity iterations.
void b2DistanceJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    m_rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    m_u = p.cB + m_rB - p.cA - m_rA;
    const float length = m_u.Length();
    // Anchors this close give no dependable direction. A zero m_u turns the joint's velocity
    // impulses into zero vectors for this step.
    if (length > b2_linearSlopMeters)
        m_u *= 1.0f / length;
    else
        m_u.SetZero();
    const float crA = b2Cross(m_rA, m_u), crB = b2Cross(m_rB, m_u);
    // The inverse mass felt along m_u. Each cross product adds the share that goes into turning:
    // with inverse masses 1 and 1 and both arms parallel to m_u, the crosses are 0, invMass is 2
    // and m_mass is 0.5.
    const float invMass = m_invMassA + m_invIA * crA * crA + m_invMassB + m_invIB * crB * crB;
    m_mass = SafeInverse(invMass);
    if (m_frequencyHz > 0.0f)
    {
        // The spring terms are derived from the rigid m_mass, which is why m_mass is replaced by
        // its softened value only afterwards.
        const b2SoftConstraint soft = SoftConstraint(m_frequencyHz, m_dampingRatio, m_mass, data.step.dt, length - m_length);
        m_gamma = soft.gamma;
        m_bias = soft.bias;
        m_mass = SafeInverse(invMass + m_gamma);
    }
    else
    {
        m_gamma = 0.0f;
        m_bias = 0.0f;
    }
    if (WarmStartImpulses(data.step, m_impulse))
        ApplyAnchorImpulse(v, Anchors(), m_impulse * m_u);
    v.Store();
}

void b2DistanceJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);
    const b2Vec2 vpA = v.vA + b2Cross(v.wA, m_rA);
    const b2Vec2 vpB = v.vB + b2Cross(v.wB, m_rB);
    // Positive when the anchors move apart, which makes the impulse below negative and pulls them
    // together.
    const float Cdot = b2Dot(m_u, vpB - vpA);
    // For a rigid joint bias and gamma are 0, so this only stops the relative speed along m_u; an
    // error in length is left to SolvePositionConstraints.
    const float impulse = -m_mass * (Cdot + m_bias + m_gamma * m_impulse);
    m_impulse += impulse;
    ApplyAnchorImpulse(v, Anchors(), impulse * m_u);
    v.Store();
}

bool b2DistanceJoint::SolvePositionConstraints(const b2SolverData& data)
{
    // A spring has no position correction.
    if (m_frequencyHz > 0.0f)
        return true;
    b2JointPositions p(data, m_indexA, m_indexB);
    const b2Vec2 rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    b2Vec2 u = p.cB + rB - p.cA - rA;
    const float length = JointNormalizeOrZero(u);
    const float maxCorrection = GetBodyA()->GetWorld()->GetSettings().maxLinearCorrectionMeters;
    // The cap stops a badly stretched joint from snapping back in one go: at the default 0.2 an
    // error of 0.5 is corrected by 0.2 in this call, and the clamped value still fails the slop
    // test below.
    const float C = std::clamp(length - m_length, -maxCorrection, maxCorrection);
    // The direction and arms are fresh, but m_mass is the one cached by InitVelocityConstraints,
    // unlike the pulley, which rebuilds its mass here.
    const float impulse = -m_mass * C;
    ApplyAnchorImpulse(p, Anchors(rA, rB), impulse * u);
    p.Store();
    return std::fabs(C) < b2_linearSlopMeters;
}

// ---------------------------------------------------------------------------
// Rope

b2RopeJoint::b2RopeJoint(const b2RopeJointDef* def)
    : b2SolvedJoint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB), m_maxLength(def->maxLength)
{
}

b2Vec2 b2RopeJoint::GetAnchorA() const { return b2Mul(GetBodyA()->GetTransform(), m_localAnchorA); }
b2Vec2 b2RopeJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }

void b2RopeJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    m_rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    m_u = p.cB + m_rB - p.cA - m_rA;
    m_length = m_u.Length();
    // Records whether the rope is overstretched at the start of the step. The velocity solve does
    // not branch on it, as it handles slack and taut ropes from m_length itself.
    m_state = m_length - m_maxLength > 0.0f ? e_atUpperLimit : e_inactiveLimit;
    if (m_length <= b2_linearSlopMeters)
    {
        // Coinciding anchors: no direction, nothing to hold.
        m_u.SetZero();
        // A zero mass makes the velocity and position passes of this step compute zero impulses,
        // and clearing m_impulse keeps an old pull from being warm started later. Nothing was
        // applied to v, so there is nothing to store.
        m_mass = 0.0f;
        m_impulse = 0.0f;
        return;
    }
    m_u *= 1.0f / m_length;
    const float crA = b2Cross(m_rA, m_u), crB = b2Cross(m_rB, m_u);
    m_mass = SafeInverse(m_invMassA + m_invIA * crA * crA + m_invMassB + m_invIB * crB * crB);
    if (WarmStartImpulses(data.step, m_impulse))
        ApplyAnchorImpulse(v, Anchors(), m_impulse * m_u);
    v.Store();
}

void b2RopeJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);
    const b2Vec2 vpA = v.vA + b2Cross(v.wA, m_rA);
    const b2Vec2 vpB = v.vB + b2Cross(v.wB, m_rB);
    // Negative while slack. With C = -0.1 and a step of 0.02, 5 is taken off Cdot: anchors parting
    // at 4 need no impulse, while at 7 they are slowed to 5, which uses up the slack exactly.
    const float C = m_length - m_maxLength;
    float Cdot = b2Dot(m_u, vpB - vpA);
    // Slack: only the closing speed that would use it up within the step counts.
    if (C < 0.0f)
        Cdot += data.step.inv_dt * C;
    float impulse = -m_mass * Cdot;
    const float old = m_impulse;
    // A rope can pull but not push, so the running total may not rise above 0. The clamp is on the
    // total: from -3 an increment of +5 gives 0, and only +3 is applied.
    m_impulse = std::min(0.0f, m_impulse + impulse);
    impulse = m_impulse - old;
    ApplyAnchorImpulse(v, Anchors(), impulse * m_u);
    v.Store();
}

bool b2RopeJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2JointPositions p(data, m_indexA, m_indexB);
    const b2Vec2 rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    b2Vec2 u = p.cB + rB - p.cA - rA;
    const float length = JointNormalizeOrZero(u);
    // The lower bound of 0 leaves a slack rope alone; the upper one limits how far a single call
    // may pull the bodies.
    const float C = std::clamp(length - m_maxLength, 0.0f, GetBodyA()->GetWorld()->GetSettings().maxLinearCorrectionMeters);
    const float impulse = -m_mass * C;
    ApplyAnchorImpulse(p, Anchors(rA, rB), impulse * u);
    p.Store();
    // Compared without the clamp, so any slack length passes.
    return length - m_maxLength < b2_linearSlopMeters;
}

// ---------------------------------------------------------------------------
// Pulley

namespace
{
    // Ten linear slops as a float sum gives one unit in the last place below 0.05.
    constexpr float kPulleyMinLength = 0.049999997f;

    // Near its ground anchor a side has no dependable direction. A zero vector gives that body no
    // impulse, while its plain inverse mass still counts in the pulley's mass.
    void NormalizePulleyDirection(b2Vec2& u)
    {
        const float length = u.Length();
        if (length > kPulleyMinLength)
            u *= 1.0f / length;
        else
            u.SetZero();
    }

    // The rope's impulse pulls each body towards its ground anchor, body B's
    // by the ratio; on velocities, or on positions in the position phase.
    void ApplyPulleyImpulse(const b2JointAnchors& k, float impulse, float ratio, const b2Vec2& uA, const b2Vec2& uB,
                            b2Vec2& vA, float& wA, b2Vec2& vB, float& wB)
    {
        // uA and uB point from the ground anchors to the bodies, hence the minus signs. With
        // impulse 2 and ratio 3, body A is pulled by 2 and body B by 6.
        const b2Vec2 PA = -impulse * uA;
        const b2Vec2 PB = (-ratio * impulse) * uB;
        vA += k.mA * PA;
        wA += k.iA * b2Cross(k.rA, PA);
        vB += k.mB * PB;
        wB += k.iB * b2Cross(k.rB, PB);
    }
}

// m_constant is the total that the position phase restores. Lengths 4 and 3 with ratio 2 give 10,
// so when side A grows by 2 to 6, side B has to shrink by 1 to 2.
b2PulleyJoint::b2PulleyJoint(const b2PulleyJointDef* def)
    : b2SolvedJoint(def), m_groundAnchorA(def->groundAnchorA), m_groundAnchorB(def->groundAnchorB), m_lengthA(def->lengthA),
      m_lengthB(def->lengthB), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_constant(def->lengthA + def->ratio * def->lengthB), m_ratio(def->ratio)
{
}

b2Vec2 b2PulleyJoint::GetAnchorA() const { return b2Mul(GetBodyA()->GetTransform(), m_localAnchorA); }
b2Vec2 b2PulleyJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }

// Ground anchors are world points and must follow a shift of the origin. The body anchors are
// local and the lengths are differences, so they stay as they are.
void b2PulleyJoint::ShiftOrigin(const b2Vec2& newOrigin)
{
    m_groundAnchorA -= newOrigin;
    m_groundAnchorB -= newOrigin;
}

void b2PulleyJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    m_rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    m_uA = p.cA + m_rA - m_groundAnchorA;
    m_uB = p.cB + m_rB - m_groundAnchorB;
    NormalizePulleyDirection(m_uA);
    NormalizePulleyDirection(m_uB);
    const float ruA = b2Cross(m_rA, m_uA), ruB = b2Cross(m_rB, m_uB);
    const float mA = m_invMassA + m_invIA * ruA * ruA;
    const float mB = m_invMassB + m_invIB * ruB * ruB;
    // The ratio counts twice, once in the speed of side B and once in the impulse it receives: mA
    // = 1, mB = 1 and ratio 2 give 1 + 4 = 5, so a mass of 0.2.
    m_mass = PositiveInverse(mA + m_ratio * m_ratio * mB);
    if (WarmStartImpulses(data.step, m_impulse))
        ApplyPulleyImpulse(Anchors(), m_impulse, m_ratio, m_uA, m_uB, v.vA, v.wA, v.vB, v.wB);
    v.Store();
}

void b2PulleyJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);
    const b2Vec2 vpA = v.vA + b2Cross(v.wA, m_rA);
    const b2Vec2 vpB = v.vB + b2Cross(v.wB, m_rB);
    // The rate of change of m_constant - lengthA - m_ratio * lengthB. The accumulated impulse is
    // not clamped as in the rope joint, so the total length is held against shortening as well as
    // stretching.
    const float Cdot = -b2Dot(m_uA, vpA) - m_ratio * b2Dot(m_uB, vpB);
    const float impulse = -m_mass * Cdot;
    m_impulse += impulse;
    ApplyPulleyImpulse(Anchors(), impulse, m_ratio, m_uA, m_uB, v.vA, v.wA, v.vB, v.wB);
    v.Store();
}

bool b2PulleyJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2JointPositions p(data, m_indexA, m_indexB);
    const b2Vec2 rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    b2Vec2 uA = p.cA + rA - m_groundAnchorA;
    b2Vec2 uB = p.cB + rB - m_groundAnchorB;
    // The lengths must be taken before the vectors are normalized, since C needs them.
    const float lengthA = uA.Length(), lengthB = uB.Length();
    NormalizePulleyDirection(uA);
    NormalizePulleyDirection(uB);
    const float ruA = b2Cross(rA, uA), ruB = b2Cross(rB, uB);
    const float mA = m_invMassA + m_invIA * ruA * ruA;
    const float mB = m_invMassB + m_invIB * ruB * ruB;
    const float mass = PositiveInverse(mA + m_ratio * m_ratio * mB);
    // Negative when the total is too long, which gives a positive impulse towards the ground
    // anchors: constant 10, lengths 5 and 3 and ratio 2 give C = -1.
    const float C = m_constant - lengthA - m_ratio * lengthB;
    const float impulse = -mass * C;
    // The velocity helper is reused with centres and angles in place of speeds, so the impulse
    // moves the bodies directly.
    ApplyPulleyImpulse(Anchors(rA, rB), impulse, m_ratio, uA, uB, p.cA, p.aA, p.cB, p.aB);
    p.Store();
    return std::fabs(C) < b2_linearSlopMeters;
}

// ---------------------------------------------------------------------------
// Mouse

b2MouseJoint::b2MouseJoint(const b2MouseJointDef* def)
    : b2SolvedJoint(def), m_localAnchorB(def->localAnchorB), m_targetA(def->target), m_frequencyHz(def->frequencyHz),
      m_dampingRatio(def->dampingRatio), m_maxForce(def->maxForce)
{
}

b2Vec2 b2MouseJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }

// Drags body B's anchor towards the world point m_targetA with a soft, force-limited spring. Body
// A's position and velocity are neither read nor written by the solve.
void b2MouseJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2Vec2 cB = data.positions[m_indexB].c;
    const float aB = data.positions[m_indexB].a;
    b2Vec2 vB = data.velocities[m_indexB].v;
    float wB = data.velocities[m_indexB].w;

    // The floor under the frequency keeps a zero setting from producing a spring with no stiffness
    // at all.
    const b2SpringCoefficients spring =
        SpringCoefficients(std::max(m_frequencyHz, 0.0001f), m_dampingRatio, GetBodyB()->GetMass());
    const float d = spring.damping;
    float k = spring.stiffness;
    const float h = data.step.dt;
    // Raising k keeps the divisor of m_gamma above zero when stiffness and damping both come out
    // near zero.
    if (d + h * k <= b2_epsilon)
        k = b2_epsilon;
    m_gamma = SafeInverse(h * (d + h * k));
    // With h = 0.02, k = 100 and d = 2, gamma is 1 / 0.08 = 12.5 and beta is 25, so an anchor 0.1
    // off target is steered back at a speed of 2.5.
    m_beta = h * k * m_gamma;

    m_rB = b2Mul(b2Rot(aB), m_localAnchorB - m_localCenterB);
    b2Mat22 K;
    K.ex.x = m_invMassB + m_invIB * m_rB.y * m_rB.y + m_gamma;
    K.ex.y = -m_invIB * m_rB.x * m_rB.y;
    K.ey.x = K.ex.y;
    K.ey.y = m_invMassB + m_invIB * m_rB.x * m_rB.x + m_gamma;
    m_mass = K.GetInverse();
    // The steering speed is fixed for the step; the velocity iterations reuse m_C and do not
    // measure the distance again.
    m_C = m_beta * (cB + m_rB - m_targetA);
    // A little rotational damping keeps a dragged body from spinning up.
    wB *= 0.98f;
    if (WarmStartImpulses(data.step, m_impulse))
        ApplyImpulseToB(m_impulse, vB, wB);
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2MouseJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2Vec2 vB = data.velocities[m_indexB].v;
    float wB = data.velocities[m_indexB].w;
    const b2Vec2 Cdot = vB + b2Cross(wB, m_rB);
    const b2Vec2 impulse = b2Mul(m_mass, -(Cdot + m_C + m_gamma * m_impulse));
    // The total is limited to the step's share of m_maxForce, so a heavy body lags behind the
    // target instead of being thrown at it. Only the part that survives the limit is applied.
    ApplyImpulseToB(AccumulateClampedLength(m_impulse, impulse, data.step.dt * m_maxForce), vB, wB);
    data.velocities[m_indexB].v = vB;
    data.velocities[m_indexB].w = wB;
}

void b2MouseJoint::ApplyImpulseToB(const b2Vec2& impulse, b2Vec2& vB, float& wB) const
{
    vB += m_invMassB * impulse;
    wB += m_invIB * b2Cross(m_rB, impulse);
}

// ---------------------------------------------------------------------------
// Friction

b2FrictionJoint::b2FrictionJoint(const b2FrictionJointDef* def)
    : b2SolvedJoint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB), m_maxForce(def->maxForce),
      m_maxTorque(def->maxTorque)
{
}

b2Vec2 b2FrictionJoint::GetAnchorA() const { return b2Mul(GetBodyA()->GetTransform(), m_localAnchorA); }
b2Vec2 b2FrictionJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }

// Prepares masses and arms but no position error: this joint resists motion and does not remember
// where the bodies were.
void b2FrictionJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    m_rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    m_linearMass = PointMass(Anchors()).GetInverse();
    m_angularMass = PositiveInverse(m_invIA + m_invIB);
    if (WarmStartImpulses(data.step, m_linearImpulse, m_angularImpulse))
        ApplyAnchorImpulse(v, Anchors(), m_linearImpulse, m_angularImpulse);
    v.Store();
}

void b2FrictionJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);
    // Zero biases ask for no relative motion at the anchors. Once the needed impulse exceeds the
    // force or torque limit the remainder is left, and the bodies slip.
    SolvePointAndAngle(v, data.step.dt, Anchors(), m_linearMass, m_angularMass, m_maxForce, m_maxTorque, b2Vec2(), 0.0f,
                       m_linearImpulse, m_angularImpulse);
    v.Store();
}

// ---------------------------------------------------------------------------
// Motor

b2MotorJoint::b2MotorJoint(const b2MotorJointDef* def)
    : b2SolvedJoint(def), m_linearOffset(def->linearOffset), m_angularOffset(def->angularOffset), m_maxForce(def->maxForce),
      m_maxTorque(def->maxTorque), m_correctionFactor(def->correctionFactor)
{
}

b2Vec2 b2MotorJoint::GetAnchorA() const { return GetBodyA()->GetPosition(); }
b2Vec2 b2MotorJoint::GetAnchorB() const { return GetBodyB()->GetPosition(); }

void b2MotorJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    const b2Rot qA(p.aA);
    // The anchors are the bodies' origins.
    m_rA = b2Mul(qA, -m_localCenterA);
    m_rB = b2Mul(b2Rot(p.aB), -m_localCenterB);
    m_linearMass = PointMass(Anchors()).GetInverse();
    m_angularMass = PositiveInverse(m_invIA + m_invIB);
    // The offset is given in body A's frame: with A at the origin and turned by 90 degrees, an
    // offset of (1, 0) wants body B's origin at (0, 1).
    m_linearError = p.cB + m_rB - p.cA - m_rA - b2Mul(qA, m_linearOffset);
    m_angularError = p.aB - p.aA - m_angularOffset;
    if (WarmStartImpulses(data.step, m_linearImpulse, m_angularImpulse))
        ApplyAnchorImpulse(v, Anchors(), m_linearImpulse, m_angularImpulse);
    v.Store();
}

void b2MotorJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);
    // Turns the errors into speeds. A factor of 0.3 at 50 steps per second gives 15, so an error
    // of 0.1 asks for 1.5, which covers 0.03, or 30 percent of it, in the step.
    const float correction = data.step.inv_dt * m_correctionFactor;
    SolvePointAndAngle(v, data.step.dt, Anchors(), m_linearMass, m_angularMass, m_maxForce, m_maxTorque,
                       correction * m_linearError, correction * m_angularError, m_linearImpulse, m_angularImpulse);
    v.Store();
}
}
