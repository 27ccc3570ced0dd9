/*
 * Declares what a caller fills in to ask for a joint and the classes that solve it. Each
 * definition's constructor stamps its own type tag, and the joint class of that kind is built from
 * the finished definition. The classes derive from b2SolvedJoint, which caches the data of both
 * bodies and hands it on as a b2JointAnchors bundle. State flows through the members: the velocity
 * set-up prepares masses and directions, the velocity solve reads them and adds to the impulses,
 * and the reaction getters scale those impulses by inv_dt into a force and a torque.
 */
#pragma once

// The joint kinds of the solver, their definitions and the factory's
// numbers. Every kind keeps its accumulated impulses between steps (the warm
// start of the next one) and the scratch values its velocity phase computes.

#include "Modules/Physics2D/solver/b2Joint.h"
#include "Modules/Physics2D/solver/b2JointMath.h"
#include "Modules/Physics2D/solver/b2Math.h"

namespace b2
{
class b2Body;

enum b2JointType : int32_t
{
    e_unknownJoint = 0,
    e_revoluteJoint = 1,
    e_prismaticJoint = 2,
    e_distanceJoint = 3,
    e_pulleyJoint = 4,
    e_mouseJoint = 5,
    // Numbered, but no class exists: the factory makes nothing.
    e_gearJoint = 6,
    e_wheelJoint = 7,
    e_weldJoint = 8,
    e_frictionJoint = 9,
    e_ropeJoint = 10,
    e_motorJoint = 11,
};

// Which bound, if any, currently holds a limited joint. The revolute, prismatic and rope joints
// each keep one, and all three begin inactive until a solve decides otherwise.
enum b2LimitState : int32_t
{
    e_inactiveLimit = 0,
    e_atLowerLimit = 1,
    e_atUpperLimit = 2,
    e_equalLimits = 3,
};

struct b2RevoluteJointDef : b2JointDef
{
    b2RevoluteJointDef() { type = e_revoluteJoint; }
    b2Vec2 localAnchorA, localAnchorB;
    // The angle of B minus that of A which counts as zero for the joint, in radians. With a
    // reference of 0.5, bodies at 0.2 and 0.9 stand at joint angle 0.9 - 0.2 - 0.5 = 0.2.
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    float lowerAngle = 0.0f, upperAngle = 0.0f;
    bool enableMotor = false;
    float motorSpeed = 0.0f, maxMotorTorque = 0.0f;
};

struct b2PrismaticJointDef : b2JointDef
{
    b2PrismaticJointDef() { type = e_prismaticJoint; }
    b2Vec2 localAnchorA, localAnchorB;
    b2Vec2 localAxisA{1.0f, 0.0f};
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    float lowerTranslation = 0.0f, upperTranslation = 0.0f;
    bool enableMotor = false;
    float maxMotorForce = 0.0f, motorSpeed = 0.0f;
};

struct b2WheelJointDef : b2JointDef
{
    b2WheelJointDef() { type = e_wheelJoint; }
    // The bodies and the anchors and axis in their local frames (the axis as
    // given, not normalised).
    void Initialize(b2Body* a, b2Body* b, const b2Vec2& anchor, const b2Vec2& axis);
    b2Vec2 localAnchorA, localAnchorB;
    b2Vec2 localAxisA{1.0f, 0.0f};
    bool enableMotor = false;
    float maxMotorTorque = 0.0f, motorSpeed = 0.0f;
    // Spring along the axis: oscillations per second and a damping ratio, where 1 is critical
    // damping. The wheel starts out sprung, while the weld and distance definitions start at 0 Hz.
    float frequencyHz = 2.0f, dampingRatio = 0.7f;
};

struct b2WeldJointDef : b2JointDef
{
    b2WeldJointDef() { type = e_weldJoint; }
    b2Vec2 localAnchorA, localAnchorB;
    float referenceAngle = 0.0f, frequencyHz = 0.0f, dampingRatio = 0.0f;
};

struct b2DistanceJointDef : b2JointDef
{
    b2DistanceJointDef() { type = e_distanceJoint; }
    b2Vec2 localAnchorA, localAnchorB;
    float length = 1.0f, frequencyHz = 0.0f, dampingRatio = 0.0f;
};

struct b2RopeJointDef : b2JointDef
{
    b2RopeJointDef() { type = e_ropeJoint; }
    b2Vec2 localAnchorA{-1.0f, 0.0f}, localAnchorB{1.0f, 0.0f};
    float maxLength = 0.0f;
};

struct b2PulleyJointDef : b2JointDef
{
    b2PulleyJointDef()
    {
        type = e_pulleyJoint;
        // Runs after the base constructor, so it overrides the base's choice. This is the one
        // definition here that touches the flag.
        collideConnected = true;
    }
    b2Vec2 groundAnchorA{-1.0f, 1.0f}, groundAnchorB{1.0f, 1.0f};
    b2Vec2 localAnchorA{-1.0f, 0.0f}, localAnchorB{1.0f, 0.0f};
    float lengthA = 0.0f, lengthB = 0.0f, ratio = 1.0f;
};

struct b2MouseJointDef : b2JointDef
{
    b2MouseJointDef() { type = e_mouseJoint; }
    b2Vec2 target, localAnchorB;
    float maxForce = 0.0f, frequencyHz = 5.0f, dampingRatio = 0.7f;
};

struct b2FrictionJointDef : b2JointDef
{
    b2FrictionJointDef() { type = e_frictionJoint; }
    b2Vec2 localAnchorA, localAnchorB;
    float maxForce = 0.0f, maxTorque = 0.0f;
};

struct b2MotorJointDef : b2JointDef
{
    b2MotorJointDef() { type = e_motorJoint; }
    b2Vec2 linearOffset;
    // Unlike the friction definition, the caps start above zero. The correction factor is the
    // share of the position error to remove per step: with 0.3, an error of 1.0 asks for 0.3 in
    // the next step.
    float angularOffset = 0.0f, maxForce = 1.0f, maxTorque = 1.0f, correctionFactor = 0.3f;
};

// What every kind reads of its two bodies at the start of a solve.
class b2SolvedJoint : public b2Joint
{
public:
    // Only passes the definition to the base. The cached values below stay zero until LoadBodies
    // runs, so a solve has to call it before using Anchors().
    explicit b2SolvedJoint(const b2JointDef* def) : b2Joint(def) {}

protected:
    // Local centres, inverse masses and inertias from the bodies.
    void LoadBodies();

    b2Vec2 m_localCenterA, m_localCenterB;
    float m_invMassA = 0.0f, m_invMassB = 0.0f;
    float m_invIA = 0.0f, m_invIB = 0.0f;
    b2Vec2 m_rA, m_rB;

    // Filled by position, so the order has to match the members of b2JointAnchors; swapped floats
    // would still compile.
    b2JointAnchors Anchors() const { return {m_invMassA, m_invMassB, m_invIA, m_invIB, m_rA, m_rB}; }
    // The same with the lever arms of the position phase.
    b2JointAnchors Anchors(const b2Vec2& rA, const b2Vec2& rB) const
    {
        // Poses shift while positions are being corrected, so the caller passes fresh arms, and
        // m_rA and m_rB keep the values of the velocity phase.
        return {m_invMassA, m_invMassB, m_invIA, m_invIB, rA, rB};
    }
};

class b2RevoluteJoint final : public b2SolvedJoint
{
public:
    explicit b2RevoluteJoint(const b2RevoluteJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    // x and y hold the impulse that keeps the anchors together, z the one about the angle. An
    // impulse of (2, 0, 0.5) at inv_dt 60 reads as a force of (120, 0) and, below, a torque of 30.
    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * b2Vec2(m_impulse.x, m_impulse.y); }
    // The motor's share is kept apart in m_motorImpulse and is not part of this torque;
    // GetMotorImpulse gives it, unscaled.
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_impulse.z; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    b2LimitState GetLimitState() const { return m_limitState; }
    const b2Vec3& GetImpulse() const { return m_impulse; }
    float GetMotorImpulse() const { return m_motorImpulse; }

private:
    b2Vec2 m_localAnchorA, m_localAnchorB;
    b2Vec3 m_impulse;
    float m_motorImpulse = 0.0f;
    // Scalars without an initialiser here are settings that the constructor has to take from the
    // definition. Those with one are solver state that starts at zero or inactive.
    bool m_enableMotor;
    float m_maxMotorTorque, m_motorSpeed;
    bool m_enableLimit;
    float m_referenceAngle, m_lowerAngle, m_upperAngle;
    b2Mat33 m_mass;
    float m_motorMass = 0.0f;
    b2LimitState m_limitState = e_inactiveLimit;
};

class b2PrismaticJoint final : public b2SolvedJoint
{
public:
    explicit b2PrismaticJoint(const b2PrismaticJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(float inv_dt) const override;
    // y is the angular part here, not z as in the revolute and weld joints, because x belongs to
    // the direction across the axis and z to the limit along it.
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_impulse.y; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    const b2Vec2& GetLocalAxisA() const { return m_localXAxisA; }
    b2LimitState GetLimitState() const { return m_limitState; }

private:
    b2Vec2 m_localAnchorA, m_localAnchorB;
    // The axis and its perpendicular in body A's frame. They stay fixed, while m_axis and m_perp
    // hold their world directions, which turn with A and are worked out again for each solve.
    b2Vec2 m_localXAxisA, m_localYAxisA;
    float m_referenceAngle;
    b2Vec3 m_impulse;
    float m_motorImpulse = 0.0f;
    float m_lowerTranslation, m_upperTranslation;
    float m_maxMotorForce, m_motorSpeed;
    bool m_enableLimit, m_enableMotor;
    b2LimitState m_limitState = e_inactiveLimit;
    b2Vec2 m_axis, m_perp;
    float m_s1 = 0.0f, m_s2 = 0.0f, m_a1 = 0.0f, m_a2 = 0.0f;
    b2Mat33 m_K;
    float m_motorMass = 0.0f;
};

class b2WheelJoint final : public b2SolvedJoint
{
public:
    explicit b2WheelJoint(const b2WheelJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    // The rigid part acts across the axis and the spring along it. With m_ay (0, 1), m_ax (1, 0),
    // impulses of 3 and 2 and inv_dt 60, the force is (120, 180).
    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * (m_impulse * m_ay + m_springImpulse * m_ax); }
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_motorImpulse; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    const b2Vec2& GetLocalAxisA() const { return m_localXAxisA; }
    float GetImpulse() const { return m_impulse; }
    float GetSpringImpulse() const { return m_springImpulse; }
    float GetMotorImpulse() const { return m_motorImpulse; }

private:
    float m_frequencyHz, m_dampingRatio;
    b2Vec2 m_localAnchorA, m_localAnchorB;
    b2Vec2 m_localXAxisA, m_localYAxisA;
    float m_impulse = 0.0f, m_motorImpulse = 0.0f, m_springImpulse = 0.0f;
    float m_maxMotorTorque, m_motorSpeed;
    bool m_enableMotor;
    // World directions left from the latest velocity set-up. GetReactionForce reads them after the
    // step, so they can't be local variables.
    b2Vec2 m_ax, m_ay;
    float m_sAx = 0.0f, m_sBx = 0.0f, m_sAy = 0.0f, m_sBy = 0.0f;
    float m_mass = 0.0f, m_motorMass = 0.0f, m_springMass = 0.0f;
    float m_bias = 0.0f, m_gamma = 0.0f;
};

class b2WeldJoint final : public b2SolvedJoint
{
public:
    explicit b2WeldJoint(const b2WeldJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * b2Vec2(m_impulse.x, m_impulse.y); }
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_impulse.z; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

private:
    float m_frequencyHz, m_dampingRatio;
    float m_bias = 0.0f;
    b2Vec2 m_localAnchorA, m_localAnchorB;
    float m_referenceAngle;
    float m_gamma = 0.0f;
    b2Vec3 m_impulse;
    b2Mat33 m_mass;
};

class b2DistanceJoint final : public b2SolvedJoint
{
public:
    explicit b2DistanceJoint(const b2DistanceJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(float inv_dt) const override { return (inv_dt * m_impulse) * m_u; }
    // The impulse runs along the line through both anchors, so the joint doesn't constrain the
    // angle and has no torque to report.
    float GetReactionTorque(float) const override { return 0.0f; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    const b2Vec2& GetDirection() const { return m_u; }

private:
    float m_frequencyHz, m_dampingRatio;
    float m_bias = 0.0f;
    b2Vec2 m_localAnchorA, m_localAnchorB;
    float m_gamma = 0.0f;
    float m_impulse = 0.0f;
    // The rest length asked for by the definition. The member of the same name in b2RopeJoint is
    // the measured distance instead, and the setting there is m_maxLength.
    float m_length;
    b2Vec2 m_u;
    float m_mass = 0.0f;
};

class b2RopeJoint final : public b2SolvedJoint
{
public:
    explicit b2RopeJoint(const b2RopeJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(float inv_dt) const override { return (inv_dt * m_impulse) * m_u; }
    float GetReactionTorque(float) const override { return 0.0f; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    float GetImpulse() const { return m_impulse; }
    float GetMass() const { return m_mass; }
    const b2Vec2& GetDirection() const { return m_u; }
    b2LimitState GetLimitState() const { return m_state; }

private:
    b2Vec2 m_localAnchorA, m_localAnchorB;
    float m_maxLength;
    float m_length = 0.0f;
    float m_impulse = 0.0f;
    b2Vec2 m_u;
    float m_mass = 0.0f;
    b2LimitState m_state = e_inactiveLimit;
};

class b2PulleyJoint final : public b2SolvedJoint
{
public:
    explicit b2PulleyJoint(const b2PulleyJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(float inv_dt) const override { return (inv_dt * m_impulse) * m_uB; }
    float GetReactionTorque(float) const override { return 0.0f; }
    // Ground anchors are world points that no body carries along, so they have to move with the
    // origin. Only this joint and the mouse joint override it here.
    void ShiftOrigin(const b2Vec2& newOrigin) override;
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    bool SolvePositionConstraints(const b2SolverData& data) override;

    float GetImpulse() const { return m_impulse; }
    // The rope lengths the definition gave (their weighted sum is the constant).
    float GetLengthA() const { return m_lengthA; }
    float GetLengthB() const { return m_lengthB; }
    const b2Vec2& GetGroundAnchorA() const { return m_groundAnchorA; }
    const b2Vec2& GetGroundAnchorB() const { return m_groundAnchorB; }

private:
    b2Vec2 m_groundAnchorA, m_groundAnchorB;
    float m_lengthA, m_lengthB;
    b2Vec2 m_localAnchorA, m_localAnchorB;
    // m_constant is lengthA + ratio * lengthB at creation. With lengths 3 and 2 and a ratio of 2
    // it is 7, so if A's side shortens to 1, B's side becomes 3.
    float m_constant, m_ratio;
    float m_impulse = 0.0f;
    b2Vec2 m_uA, m_uB;
    float m_mass = 0.0f;
};

class b2MouseJoint final : public b2SolvedJoint
{
public:
    explicit b2MouseJoint(const b2MouseJointDef* def);
    // Body A has no anchor of its own, so the target stands in for it.
    b2Vec2 GetAnchorA() const override { return m_targetA; }
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * m_impulse; }
    float GetReactionTorque(float) const override { return 0.0f; }
    // The target is in world coordinates: (105, 3) becomes (5, 3) when the origin moves to (100,
    // 0).
    void ShiftOrigin(const b2Vec2& newOrigin) override { m_targetA -= newOrigin; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    // Returns true so that this joint doesn't hold up the position phase; the pull towards the
    // target comes from the velocity phase alone.
    bool SolvePositionConstraints(const b2SolverData&) override { return true; }

    const b2Vec2& GetTarget() const { return m_targetA; }
    float GetGamma() const { return m_gamma; }
    float GetBeta() const { return m_beta; }

private:
    // An impulse on body B at its anchor; body A only holds the target.
    void ApplyImpulseToB(const b2Vec2& impulse, b2Vec2& vB, float& wB) const;

    b2Vec2 m_localAnchorB;
    b2Vec2 m_targetA;
    float m_frequencyHz, m_dampingRatio;
    float m_beta = 0.0f;
    b2Vec2 m_impulse;
    float m_maxForce;
    float m_gamma = 0.0f;
    b2Mat22 m_mass;
    b2Vec2 m_C;
};

class b2FrictionJoint final : public b2SolvedJoint
{
public:
    explicit b2FrictionJoint(const b2FrictionJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * m_linearImpulse; }
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_angularImpulse; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    // Friction opposes motion and remembers no place to return to, so there is no position error
    // to remove.
    bool SolvePositionConstraints(const b2SolverData&) override { return true; }

private:
    b2Vec2 m_localAnchorA, m_localAnchorB;
    b2Vec2 m_linearImpulse;
    float m_angularImpulse = 0.0f;
    float m_maxForce, m_maxTorque;
    b2Mat22 m_linearMass;
    float m_angularMass = 0.0f;
};

class b2MotorJoint final : public b2SolvedJoint
{
public:
    explicit b2MotorJoint(const b2MotorJointDef* def);
    b2Vec2 GetAnchorA() const override;
    b2Vec2 GetAnchorB() const override;
    b2Vec2 GetReactionForce(float inv_dt) const override { return inv_dt * m_linearImpulse; }
    float GetReactionTorque(float inv_dt) const override { return inv_dt * m_angularImpulse; }
    void InitVelocityConstraints(const b2SolverData& data) override;
    void SolveVelocityConstraints(const b2SolverData& data) override;
    // Reports done at once, since the offset error is fed into the velocity phase, scaled by
    // m_correctionFactor.
    bool SolvePositionConstraints(const b2SolverData&) override { return true; }

private:
    b2Vec2 m_linearOffset;
    float m_angularOffset;
    b2Vec2 m_linearImpulse;
    float m_angularImpulse = 0.0f;
    float m_maxForce, m_maxTorque, m_correctionFactor;
    b2Vec2 m_linearError;
    float m_angularError = 0.0f;
    b2Mat22 m_linearMass;
    float m_angularMass = 0.0f;
};
}
