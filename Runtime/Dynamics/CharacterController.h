#pragma once

// The collider that moves a game object as an upright capsule which slides
// along walls, climbs steps and keeps to a slope limit, without forces. Its
// kit object is a capsule controller of the scene's controller manager, not
// a shape on a body. The component sizes the capsule from its settings and
// the transform's scale, chooses what blocks it, turns the kit's hit reports
// into "OnControllerColliderHit" with a managed hit record, keeps the
// transform with the capsule and applies root motion with its own fall speed.

#include "Runtime/Dynamics/Collider.h"

struct RootMotionData;

class CharacterController : public Collider
{
    DECLARE_RUNTIME_TYPE(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 2;

    explicit CharacterController(MemLabelId label);
    ~CharacterController() override;

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void ResetFromContext() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void SetIsTrigger(bool trigger) override;
    AABB GetWorldBounds() override;
    AABB GetBoundsAtTransform(const Transform& transform) override;
    void Create(Rigidbody* ignore) override;
    void Cleanup() override;
    bool ReattachIfRigidbodyChanged() override { return false; }
    void ScaleChanged() override;
    void PoseChanged(bool forceMassUpdate) override;
    Quaternionf ClosestPointRotation(const Quaternionf&) const override { return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f); }

    // The collision flags of the move: 1 sides, 2 above, 4 below.
    uint32_t Move(const Vector3f& displacement);
    void ApplyRootMotion(RootMotionData& motion);
    void SetRadius(float radius);
    void SetHeight(float height);
    // The capsule as the kit takes it: radius and cylinder height.
    void GetScaledRadiusAndHeight(float& radius, float& height) const;
    // Logs what is wrong with the settings; true when nothing was.
    bool ReportInvalidSettings();

    kit3d::Controller* GetKitController() const { return m_Controller; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    void SetCenter(const Vector3f& centre) { m_Center = centre; }
    float GetFallSpeed() const { return m_FallSpeed; }
    void SetFallSpeed(float speed) { m_FallSpeed = speed; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    void SetDetectCollisions(bool detect);

    static void InitializeClass();

private:
    Vector3f CapsuleCentre(const Transform& transform) const;
    void ApplyCapsuleSize();

    kit3d::Controller* m_Controller = nullptr;
    float m_MinMoveDistance = 0.001f;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45.0f;
    float m_StepOffset = 0.3f;
    float m_Height = 2.0f;
    float m_Radius = 0.3f;
    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    bool m_DetectCollisions = true;
    float m_FallSpeed = 0.0f;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    uint32_t m_CollisionFlags = 0;
    double m_LastMoveTime = 0.0;
};

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
    // Old data allowed steeper slopes than the controller climbs now.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1) && m_SlopeLimit > 45.0f)
        m_SlopeLimit = 45.0f;
}

void RegisterCharacterControllerType();
