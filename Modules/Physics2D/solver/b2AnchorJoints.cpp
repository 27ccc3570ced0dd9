// The joints along an anchor with limits and motors: revolute, prismatic
// and wheel; and the bodies' scratch every joint kind loads.

#include <algorithm>
#include <cmath>
#include <new>

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2JointSolve.h"
#include "Modules/Physics2D/solver/b2JointTypes.h"
#include "Modules/Physics2D/solver/b2Memory.h"
#include "Modules/Physics2D/solver/b2World.h"

namespace b2
{
// Copies both bodies' mass data into the joint. The Init methods here call this first, and the
// velocity and position passes read the copies, so a change to a body's mass reaches the joint at
// the next Init.
void b2SolvedJoint::LoadBodies()
{
    m_localCenterA = GetBodyA()->GetLocalCenter();
    m_localCenterB = GetBodyB()->GetLocalCenter();
    m_invMassA = GetBodyA()->GetInverseMass();
    m_invMassB = GetBodyB()->GetInverseMass();
    m_invIA = GetBodyA()->GetInverseInertia();
    m_invIB = GetBodyB()->GetInverseInertia();
}

// Turns a world-space anchor and axis into body space. The anchor is a point and goes through the
// full inverse transform; the axis is a direction and is only rotated. Both local anchors name the
// same world point, so the joint starts without stretch.
void b2WheelJointDef::Initialize(b2Body* a, b2Body* b, const b2Vec2& anchor, const b2Vec2& axis)
{
    bodyA = a;
    bodyB = b;
    localAnchorA = b2MulT(a->GetTransform(), anchor);
    localAnchorB = b2MulT(b->GetTransform(), anchor);
    localAxisA = b2MulT(a->GetTransform().q, axis);
}

// ---------------------------------------------------------------------------
// Revolute

b2RevoluteJoint::b2RevoluteJoint(const b2RevoluteJointDef* def)
    : b2SolvedJoint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB),
      m_enableMotor(def->enableMotor), m_maxMotorTorque(def->maxMotorTorque), m_motorSpeed(def->motorSpeed),
      m_enableLimit(def->enableLimit), m_referenceAngle(def->referenceAngle), m_lowerAngle(def->lowerAngle),
      m_upperAngle(def->upperAngle)
{
}

b2Vec2 b2RevoluteJoint::GetAnchorA() const { return b2Mul(GetBodyA()->GetTransform(), m_localAnchorA); }
b2Vec2 b2RevoluteJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }

// Prepares lever arms, effective masses and the limit state, then warm starts. The velocity pass
// relies on the members left here, and the position pass on m_limitState and m_motorMass.
void b2RevoluteJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    const float aA = p.aA, aB = p.aB;
    // Arms run from the centre of mass, because the solver's positions are those of the centres,
    // not of the body origins.
    m_rA = b2Mul(b2Rot(aA), m_localAnchorA - m_localCenterA);
    m_rB = b2Mul(b2Rot(aB), m_localAnchorB - m_localCenterB);

    const float iA = m_invIA, iB = m_invIB;
    // When neither body can turn, an angular impulse has no effect, so motor and limit are left
    // out here and in both solve passes.
    const bool fixedRotation = iA + iB == 0.0f;
    m_mass = PointAndAngleMass(Anchors());
    m_motorMass = PositiveInverse(iA + iB);

    if (!m_enableMotor || fixedRotation)
        m_motorImpulse = 0.0f;

    if (m_enableLimit && !fixedRotation)
    {
        const float angle = aB - aA - m_referenceAngle;
        // Limits this close would both be within tolerance at once, so they are treated as one
        // locked angle that may push either way.
        if (std::fabs(m_upperAngle - m_lowerAngle) < 2.0f * b2_angularSlopRadians)
            m_limitState = e_equalLimits;
        else if (angle <= m_lowerAngle)
        {
            // Compared with the state left by the previous step. A lower limit holds m_impulse.z
            // at zero or above and an upper limit at zero or below, so an impulse carried across a
            // change, say -2 from the upper limit, would start with the wrong sign.
            if (m_limitState != e_atLowerLimit)
                m_impulse.z = 0.0f;
            m_limitState = e_atLowerLimit;
        }
        else if (angle >= m_upperAngle)
        {
            if (m_limitState != e_atUpperLimit)
                m_impulse.z = 0.0f;
            m_limitState = e_atUpperLimit;
        }
        else
        {
            m_limitState = e_inactiveLimit;
            m_impulse.z = 0.0f;
        }
    }
    else
        m_limitState = e_inactiveLimit;

    if (WarmStartImpulses(data.step, m_impulse, m_motorImpulse))
    {
        const b2Vec2 P(m_impulse.x, m_impulse.y);
        ApplyImpulse(v, Anchors(), P, b2Cross(m_rA, P) + m_motorImpulse + m_impulse.z,
                     b2Cross(m_rB, P) + m_motorImpulse + m_impulse.z);
    }
    // v is a working copy of both bodies' velocities; without Store the impulses would be lost.
    v.Store();
}

// Solves the motor first and the anchor rows last, so that the anchors, which matter more than the
// motor speed, are what holds best at the end of an iteration.
void b2RevoluteJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);
    const bool fixedRotation = m_invIA + m_invIB == 0.0f;

    if (m_enableMotor && m_limitState != e_equalLimits && !fixedRotation)
    {
        const float Cdot = v.wB - v.wA - m_motorSpeed;
        // The clamp is on the sum over the iterations, not on a single impulse: with dt = 0.02 and
        // a torque of 50 the sum stays between -1 and 1. The result is the part actually added,
        // which is what the bodies get.
        const float impulse = AccumulateClamped(m_motorImpulse, -m_motorMass * Cdot, data.step.dt * m_maxMotorTorque);
        ApplyAngularImpulse(v, Anchors(), impulse);
    }

    if (m_enableLimit && m_limitState != e_inactiveLimit && !fixedRotation)
    {
        const b2Vec2 Cdot1 = v.vB + b2Cross(v.wB, m_rB) - v.vA - b2Cross(v.wA, m_rA);
        const float Cdot2 = v.wB - v.wA;
        b2Vec3 impulse = -m_mass.Solve33(b2Vec3(Cdot1.x, Cdot1.y, Cdot2));
        if (m_limitState == e_equalLimits)
            m_impulse += impulse;
        else
        {
            const bool atLower = m_limitState == e_atLowerLimit;
            const float newImpulse = m_impulse.z + impulse.z;
            // At a lower limit the total may push but not pull. With a total of 0.3 and a new part
            // of -0.5 it would reach -0.2, so the three-row answer is dropped: the limit gives
            // back its 0.3 and the anchor rows are solved alone.
            if (atLower ? newImpulse < 0.0f : newImpulse > 0.0f)
            {
                // Taking m_impulse.z away also shifts the anchor velocity, by that amount times
                // the third column, so the two-row solve has to make up for it.
                const b2Vec2 rhs = -Cdot1 + m_impulse.z * b2Vec2(m_mass.ez.x, m_mass.ez.y);
                const b2Vec2 reduced = m_mass.Solve22(rhs);
                impulse.x = reduced.x;
                impulse.y = reduced.y;
                impulse.z = -m_impulse.z;
                m_impulse.x += reduced.x;
                m_impulse.y += reduced.y;
                m_impulse.z = 0.0f;
            }
            else
                m_impulse += impulse;
        }
        ApplyAnchorImpulse(v, Anchors(), b2Vec2(impulse.x, impulse.y), impulse.z);
    }
    else
    {
        const b2Vec2 Cdot = v.vB + b2Cross(v.wB, m_rB) - v.vA - b2Cross(v.wA, m_rA);
        const b2Vec2 impulse = m_mass.Solve22(-Cdot);
        m_impulse.x += impulse.x;
        m_impulse.y += impulse.y;
        ApplyAnchorImpulse(v, Anchors(), impulse);
    }
    v.Store();
}

// Corrects the angle limit, then the anchors, directly on the positions. It returns true when the
// errors found before the correction were already within the slop, so a pass that had to fix a
// larger error reports false and its result is judged by a later call.
bool b2RevoluteJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2JointPositions p(data, m_indexA, m_indexB);
    const bool fixedRotation = m_invIA + m_invIB == 0.0f;
    const b2SolverSettings& settings = GetBodyA()->GetWorld()->GetSettings();

    float angularError = 0.0f;
    if (m_enableLimit && m_limitState != e_inactiveLimit && !fixedRotation)
    {
        const float angle = p.aB - p.aA - m_referenceAngle;
        float C = 0.0f;
        if (m_limitState == e_equalLimits)
        {
            C = std::clamp(angle - m_lowerAngle, -settings.maxAngularCorrectionRadians, settings.maxAngularCorrectionRadians);
            angularError = std::fabs(C);
        }
        else if (m_limitState == e_atLowerLimit)
        {
            C = angle - m_lowerAngle;
            angularError = -C;
            // The slop is left uncorrected so the joint keeps resting against its limit instead of
            // flickering in and out of it. With the lower limit at 0 and the angle at -0.1, C
            // becomes -0.1 plus the slop before the cap, while angularError stays the whole 0.1.
            C = std::clamp(C + b2_angularSlopRadians, -settings.maxAngularCorrectionRadians, 0.0f);
        }
        else
        {
            C = angle - m_upperAngle;
            angularError = C;
            C = std::clamp(C - b2_angularSlopRadians, 0.0f, settings.maxAngularCorrectionRadians);
        }
        ApplyAngularImpulse(p, Anchors(), -m_motorMass * C);
    }

    // Computed after the limit has turned the bodies; arms taken earlier would point at the old
    // anchors.
    const b2Vec2 rA = b2Mul(b2Rot(p.aA), m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(b2Rot(p.aB), m_localAnchorB - m_localCenterB);
    const b2Vec2 C = p.cB + rB - p.cA - rA;
    const float positionError = C.Length();
    const b2JointAnchors k = Anchors(rA, rB);
    const b2Vec2 impulse = -b2Mul(PointMass(k).GetInverse(), C);
    ApplyAnchorImpulse(p, k, impulse);
    p.Store();
    return positionError <= b2_linearSlopMeters && angularError <= b2_angularSlopRadians;
}

// ---------------------------------------------------------------------------
// Prismatic

b2PrismaticJoint::b2PrismaticJoint(const b2PrismaticJointDef* def)
    : b2SolvedJoint(def), m_localAnchorA(def->localAnchorA), m_localAnchorB(def->localAnchorB), m_localXAxisA(def->localAxisA),
      m_referenceAngle(def->referenceAngle), m_lowerTranslation(def->lowerTranslation), m_upperTranslation(def->upperTranslation),
      m_maxMotorForce(def->maxMotorForce), m_motorSpeed(def->motorSpeed), m_enableLimit(def->enableLimit),
      m_enableMotor(def->enableMotor)
{
    // Translation, motor speed and force are measured along this axis, so it has to have unit
    // length. The second axis is the first turned by 90 degrees: (1, 0) gives (0, 1).
    m_localXAxisA.Normalize();
    m_localYAxisA = b2Cross(1.0f, m_localXAxisA);
}

b2Vec2 b2PrismaticJoint::GetAnchorA() const { return b2Mul(GetBodyA()->GetTransform(), m_localAnchorA); }
b2Vec2 b2PrismaticJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }
b2Vec2 b2PrismaticJoint::GetReactionForce(float inv_dt) const
{
    // Impulse times inverse step is force. Motor and limit share the axis; m_impulse.y is left out
    // because it is angular.
    return inv_dt * (m_impulse.x * m_perp + (m_motorImpulse + m_impulse.z) * m_axis);
}

void b2PrismaticJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    const b2Rot qA(p.aA), qB(p.aB);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = (p.cB - p.cA) + rB - rA;
    const float mA = m_invMassA, mB = m_invMassB, iA = m_invIA, iB = m_invIB;

    m_axis = b2Mul(qA, m_localXAxisA);
    // The axis turns with A while the impulse acts at B's anchor, so A's arm reaches from its
    // centre to that anchor: d + rA.
    m_a1 = b2Cross(d + rA, m_axis);
    m_a2 = b2Cross(rB, m_axis);
    m_motorMass = PositiveInverse(mA + mB + iA * m_a1 * m_a1 + iB * m_a2 * m_a2);
    m_perp = b2Mul(qA, m_localYAxisA);
    m_s1 = b2Cross(d + rA, m_perp);
    m_s2 = b2Cross(rB, m_perp);

    // Entries of a symmetric matrix with three rows: offset across the axis, relative angle,
    // travel along the axis. The two-row solves use its upper left part.
    const float k11 = mA + mB + iA * m_s1 * m_s1 + iB * m_s2 * m_s2;
    const float k12 = iA * m_s1 + iB * m_s2;
    const float k13 = iA * m_s1 * m_a1 + iB * m_s2 * m_a2;
    float k22 = iA + iB;
    // Neither body can turn, which also makes k12 and k23 zero. A diagonal of 1 keeps the matrix
    // invertible and leaves the angle row cut off from the others.
    if (k22 == 0.0f)
        k22 = 1.0f;
    const float k23 = iA * m_a1 + iB * m_a2;
    const float k33 = mA + mB + iA * m_a1 * m_a1 + iB * m_a2 * m_a2;
    m_K.ex = b2Vec3(k11, k12, k13);
    m_K.ey = b2Vec3(k12, k22, k23);
    m_K.ez = b2Vec3(k13, k23, k33);

    if (m_enableLimit)
    {
        const float translation = b2Dot(m_axis, d);
        // With equal limits m_impulse.z is kept, since either sign is allowed. Otherwise it is
        // cleared on entering a limit: bounds of 0 and 2 with a translation of 2.3 give
        // e_atUpperLimit, and a joint that was already there keeps its impulse.
        if (std::fabs(m_upperTranslation - m_lowerTranslation) < 2.0f * b2_linearSlopMeters)
            m_limitState = e_equalLimits;
        else if (translation <= m_lowerTranslation)
        {
            if (m_limitState != e_atLowerLimit)
            {
                m_limitState = e_atLowerLimit;
                m_impulse.z = 0.0f;
            }
        }
        else if (translation >= m_upperTranslation)
        {
            if (m_limitState != e_atUpperLimit)
            {
                m_limitState = e_atUpperLimit;
                m_impulse.z = 0.0f;
            }
        }
        else
        {
            m_limitState = e_inactiveLimit;
            m_impulse.z = 0.0f;
        }
    }
    else
    {
        m_limitState = e_inactiveLimit;
        m_impulse.z = 0.0f;
    }
    if (!m_enableMotor)
        m_motorImpulse = 0.0f;

    if (WarmStartImpulses(data.step, m_impulse, m_motorImpulse))
    {
        const float axial = m_motorImpulse + m_impulse.z;
        const b2Vec2 P = m_impulse.x * m_perp + axial * m_axis;
        const float LA = m_impulse.x * m_s1 + m_impulse.y + axial * m_a1;
        const float LB = m_impulse.x * m_s2 + m_impulse.y + axial * m_a2;
        ApplyImpulse(v, Anchors(), P, LA, LB);
    }
    v.Store();
}

void b2PrismaticJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);

    if (m_enableMotor && m_limitState != e_equalLimits)
    {
        const float Cdot = b2Dot(m_axis, v.vB - v.vA) + m_a2 * v.wB - m_a1 * v.wA;
        const float impulse =
            AccumulateClamped(m_motorImpulse, m_motorMass * (m_motorSpeed - Cdot), data.step.dt * m_maxMotorForce);
        ApplyAxisImpulse(v, Anchors(), impulse, m_axis, m_a1, m_a2);
    }

    const b2Vec2 Cdot1(b2Dot(m_perp, v.vB - v.vA) + m_s2 * v.wB - m_s1 * v.wA, v.wB - v.wA);
    if (m_enableLimit && m_limitState != e_inactiveLimit)
    {
        const float Cdot2 = b2Dot(m_axis, v.vB - v.vA) + m_a2 * v.wB - m_a1 * v.wA;
        const b2Vec3 Cdot(Cdot1.x, Cdot1.y, Cdot2);
        const b2Vec3 f1 = m_impulse;
        b2Vec3 df = m_K.Solve33(-Cdot);
        m_impulse += df;
        if (m_limitState == e_atLowerLimit)
            m_impulse.z = std::max(m_impulse.z, 0.0f);
        else if (m_limitState == e_atUpperLimit)
            m_impulse.z = std::min(m_impulse.z, 0.0f);
        // The clamp may have changed the limit's share, so the other two rows are solved again for
        // the z change that remains. At a lower limit a total of 0.2 with a part of -0.5 is
        // clamped from -0.3 to 0, so the change used here is -0.2, not -0.5. Adding f1 turns the
        // solution into a new total.
        const b2Vec2 b = -Cdot1 - (m_impulse.z - f1.z) * b2Vec2(m_K.ez.x, m_K.ez.y);
        const b2Vec2 f2r = m_K.Solve22(b) + b2Vec2(f1.x, f1.y);
        m_impulse.x = f2r.x;
        m_impulse.y = f2r.y;
        df = m_impulse - f1;
        const b2Vec2 P = df.x * m_perp + df.z * m_axis;
        const float LA = df.x * m_s1 + df.y + df.z * m_a1;
        const float LB = df.x * m_s2 + df.y + df.z * m_a2;
        ApplyImpulse(v, Anchors(), P, LA, LB);
    }
    else
    {
        const b2Vec2 df = m_K.Solve22(-Cdot1);
        m_impulse.x += df.x;
        m_impulse.y += df.y;
        const b2Vec2 P = df.x * m_perp;
        const float LA = df.x * m_s1 + df.y;
        const float LB = df.x * m_s2 + df.y;
        ApplyImpulse(v, Anchors(), P, LA, LB);
    }
    v.Store();
}

// Works from the current positions and rebuilds axes, arms and matrix, because corrections may
// have moved the bodies since the velocity pass. The limit is also tested afresh instead of
// reading m_limitState.
bool b2PrismaticJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2JointPositions p(data, m_indexA, m_indexB);
    const b2Rot qA(p.aA), qB(p.aB);
    const float mA = m_invMassA, mB = m_invMassB, iA = m_invIA, iB = m_invIB;
    const b2SolverSettings& settings = GetBodyA()->GetWorld()->GetSettings();

    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = p.cB + rB - p.cA - rA;
    const b2Vec2 axis = b2Mul(qA, m_localXAxisA);
    const float a1 = b2Cross(d + rA, axis), a2 = b2Cross(rB, axis);
    const b2Vec2 perp = b2Mul(qA, m_localYAxisA);
    const float s1 = b2Cross(d + rA, perp), s2 = b2Cross(rB, perp);

    const b2Vec2 C1(b2Dot(perp, d), p.aB - p.aA - m_referenceAngle);
    float linearError = std::fabs(C1.x);
    const float angularError = std::fabs(C1.y);
    bool active = false;
    float C2 = 0.0f;
    if (m_enableLimit)
    {
        const float translation = b2Dot(axis, d);
        if (std::fabs(m_upperTranslation - m_lowerTranslation) < 2.0f * b2_linearSlopMeters)
        {
            C2 = std::clamp(translation, -settings.maxLinearCorrectionMeters, settings.maxLinearCorrectionMeters);
            linearError = std::max(linearError, std::fabs(translation));
            active = true;
        }
        else if (translation <= m_lowerTranslation)
        {
            C2 = std::clamp(translation - m_lowerTranslation + b2_linearSlopMeters, -settings.maxLinearCorrectionMeters, 0.0f);
            // The error is the full overshoot, while C2 has the slop taken off and a cap put on.
            // At a lower limit of 0 and a translation of -0.1 the error is 0.1, and C2 is -0.1
            // plus the slop unless the cap is nearer to 0.
            linearError = std::max(linearError, m_lowerTranslation - translation);
            active = true;
        }
        else if (translation >= m_upperTranslation)
        {
            C2 = std::clamp(translation - m_upperTranslation - b2_linearSlopMeters, 0.0f, settings.maxLinearCorrectionMeters);
            linearError = std::max(linearError, translation - m_upperTranslation);
            active = true;
        }
    }

    b2Vec3 impulse;
    const float k11 = mA + mB + iA * s1 * s1 + iB * s2 * s2;
    const float k12 = iA * s1 + iB * s2;
    float k22 = iA + iB;
    if (k22 == 0.0f)
        k22 = 1.0f;
    if (active)
    {
        const float k13 = iA * s1 * a1 + iB * s2 * a2;
        const float k23 = iA * a1 + iB * a2;
        const float k33 = mA + mB + iA * a1 * a1 + iB * a2 * a2;
        const b2Mat33 K(b2Vec3(k11, k12, k13), b2Vec3(k12, k22, k23), b2Vec3(k13, k23, k33));
        impulse = K.Solve33(-b2Vec3(C1.x, C1.y, C2));
    }
    else
    {
        b2Mat22 K;
        K.ex = b2Vec2(k11, k12);
        K.ey = b2Vec2(k12, k22);
        const b2Vec2 impulse1 = b2Mul(K.GetInverse(), -C1);
        impulse = b2Vec3(impulse1.x, impulse1.y, 0.0f);
    }
    const b2Vec2 P = impulse.x * perp + impulse.z * axis;
    const float LA = impulse.x * s1 + impulse.y + impulse.z * a1;
    const float LB = impulse.x * s2 + impulse.y + impulse.z * a2;
    ApplyImpulse(p, Anchors(rA, rB), P, LA, LB);
    p.Store();
    return linearError <= b2_linearSlopMeters && angularError <= b2_angularSlopRadians;
}

// ---------------------------------------------------------------------------
// Wheel

b2WheelJoint::b2WheelJoint(const b2WheelJointDef* def)
    : b2SolvedJoint(def), m_frequencyHz(def->frequencyHz), m_dampingRatio(def->dampingRatio), m_localAnchorA(def->localAnchorA),
      m_localAnchorB(def->localAnchorB), m_localXAxisA(def->localAxisA), m_maxMotorTorque(def->maxMotorTorque),
      m_motorSpeed(def->motorSpeed), m_enableMotor(def->enableMotor)
{
    m_localYAxisA = b2Cross(1.0f, m_localXAxisA);
}

b2Vec2 b2WheelJoint::GetAnchorA() const { return b2Mul(GetBodyA()->GetTransform(), m_localAnchorA); }
b2Vec2 b2WheelJoint::GetAnchorB() const { return b2Mul(GetBodyB()->GetTransform(), m_localAnchorB); }

void b2WheelJoint::InitVelocityConstraints(const b2SolverData& data)
{
    LoadBodies();
    const float mA = m_invMassA, mB = m_invMassB, iA = m_invIA, iB = m_invIB;
    const b2JointPositions p(data, m_indexA, m_indexB);
    b2JointVelocities v(data, m_indexA, m_indexB);
    const b2Rot qA(p.aA), qB(p.aB);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = p.cB + rB - p.cA - rA;

    // The rigid row works across the axis. Travel along it is left to the spring, and rotation to
    // the motor.
    m_ay = b2Mul(qA, m_localYAxisA);
    m_sAy = b2Cross(d + rA, m_ay);
    m_sBy = b2Cross(rB, m_ay);
    m_mass = PositiveInverse(mA + mB + iA * m_sAy * m_sAy + iB * m_sBy * m_sBy);

    m_springMass = 0.0f;
    m_bias = 0.0f;
    m_gamma = 0.0f;
    if (m_frequencyHz > 0.0f)
    {
        m_ax = b2Mul(qA, m_localXAxisA);
        m_sAx = b2Cross(d + rA, m_ax);
        m_sBx = b2Cross(rB, m_ax);
        const float invMass = mA + mB + iA * m_sAx * m_sAx + iB * m_sBx * m_sBx;
        if (invMass > 0.0f)
        {
            const b2SoftConstraint soft =
                SoftConstraint(m_frequencyHz, m_dampingRatio, 1.0f / invMass, data.step.dt, b2Dot(d, m_ax), true);
            m_gamma = soft.gamma;
            m_bias = soft.bias;
            // Gamma acts as extra give in the row, so it has to be part of the effective mass as
            // well as of the impulse formula in the velocity pass.
            m_springMass = PositiveInverse(invMass + m_gamma);
        }
    }
    else
        m_springImpulse = 0.0f;

    if (m_enableMotor)
        m_motorMass = PositiveInverse(iA + iB);
    else
    {
        m_motorMass = 0.0f;
        m_motorImpulse = 0.0f;
    }

    // With neither spring nor motor in use, the impulses of the last step are dropped, the one
    // across the axis included.
    const bool carried = m_frequencyHz > 0.0f || m_enableMotor;
    if (carried ? WarmStartImpulses(data.step, m_impulse, m_springImpulse, m_motorImpulse)
                : ForgetImpulses(m_impulse, m_springImpulse, m_motorImpulse))
    {
        // When the spring is off, m_ax is not refreshed, but m_springImpulse is 0, so an old
        // direction has no effect.
        const b2Vec2 P = m_impulse * m_ay + m_springImpulse * m_ax;
        const float LA = m_impulse * m_sAy + m_springImpulse * m_sAx + m_motorImpulse;
        const float LB = m_impulse * m_sBy + m_springImpulse * m_sBx + m_motorImpulse;
        ApplyImpulse(v, Anchors(), P, LA, LB);
    }
    v.Store();
}

// Goes from soft to rigid: spring, motor, then the row across the axis, so that the rigid row has
// the last word in each iteration.
void b2WheelJoint::SolveVelocityConstraints(const b2SolverData& data)
{
    b2JointVelocities v(data, m_indexA, m_indexB);
    const b2JointAnchors k = Anchors();

    if (m_frequencyHz > 0.0f)
    {
        const float Cdot = b2Dot(m_ax, v.vB - v.vA) + m_sBx * v.wB - m_sAx * v.wA;
        // Feeding back m_springImpulse makes the row give way under load. With a mass of 0.5, Cdot
        // 2, bias 1, gamma 0.1 and a total of 10, the impulse is -0.5 * (2 + 1 + 1) = -2. Nothing
        // is clamped, as the spring may push or pull.
        const float impulse = -m_springMass * (Cdot + m_bias + m_gamma * m_springImpulse);
        m_springImpulse += impulse;
        ApplyAxisImpulse(v, k, impulse, m_ax, m_sAx, m_sBx);
    }
    if (m_enableMotor)
    {
        const float Cdot = v.wB - v.wA - m_motorSpeed;
        const float impulse = AccumulateClamped(m_motorImpulse, -m_motorMass * Cdot, data.step.dt * m_maxMotorTorque);
        ApplyAngularImpulse(v, k, impulse);
    }
    {
        const float Cdot = b2Dot(m_ay, v.vB - v.vA) + m_sBy * v.wB - m_sAy * v.wA;
        const float impulse = -m_mass * Cdot;
        m_impulse += impulse;
        ApplyAxisImpulse(v, k, impulse, m_ay, m_sAy, m_sBy);
    }
    v.Store();
}

// Corrects the offset across the axis alone; the spring's stretch is not an error, so it is left
// to the velocity pass.
bool b2WheelJoint::SolvePositionConstraints(const b2SolverData& data)
{
    b2JointPositions p(data, m_indexA, m_indexB);
    const b2Rot qA(p.aA), qB(p.aB);
    const b2Vec2 rA = b2Mul(qA, m_localAnchorA - m_localCenterA);
    const b2Vec2 rB = b2Mul(qB, m_localAnchorB - m_localCenterB);
    const b2Vec2 d = (p.cB - p.cA) + rB - rA;
    const b2Vec2 ay = b2Mul(qA, m_localYAxisA);
    const float sAy = b2Cross(d + rA, ay);
    const float sBy = b2Cross(rB, ay);
    const float C = b2Dot(d, ay);
    // The effective mass uses the lever arms of the velocity phase.
    const float k = m_invMassA + m_invMassB + m_invIA * m_sAy * m_sAy + m_invIB * m_sBy * m_sBy;
    // k is 0 when neither body can move; there is then nothing to correct, and the division has to
    // be avoided.
    const float impulse = k != 0.0f ? -C / k : 0.0f;
    ApplyAxisImpulse(p, Anchors(rA, rB), impulse, ay, sAy, sBy);
    p.Store();
    return std::fabs(C) <= b2_linearSlopMeters;
}
}
