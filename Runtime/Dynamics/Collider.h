#pragma once

// The component that gives a game object a collision shape in its physics
// scene. It owns one kit shape and places it on the kit body of the nearest
// active rigid body on its game object or above it, or else on a static kit
// actor of its own; it keeps the shape's material, trigger state, layer,
// report bits, continuous-detection bits, pose and scale in step with the
// component and its transform. The kinds only build their geometry and
// answer their own scale and pose changes.

#include <cstdint>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class PhysicsSceneData;
class Rigidbody;
class Transform;

// A warning or error a collider reports at the next step rather than at
// once (the step logs each pending one once).
struct DeferredPhysicsMessage
{
    const char* message = nullptr;
    Object* object = nullptr;
    bool warning = true;
    bool linked = false;
};

class Collider : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(Collider, Vezoz::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Collider(MemLabelId label);
    ~Collider() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override { OnSupportedMessagesChanged(mask); }
    void Deactivate(int mode) override;
    bool HasEnabledState() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // The body the shape sits on; null without a shape or on a static actor.
    Rigidbody* GetAttachedRigidbody() const;
    // Centre and half extents in world space.
    virtual AABB GetWorldBounds();
    virtual AABB GetBoundsAtTransform(const Transform& transform);
    virtual void Create(Rigidbody* ignore) = 0;
    virtual void Cleanup();
    void Recreate();
    void CreateIfActive();
    virtual bool ReattachIfRigidbodyChanged();
    virtual void ScaleChanged() {}
    virtual void PoseChanged(bool forceMassUpdate) { (void)forceMassUpdate; }
    void TransformChanged(bool poseChanged, bool scaleChanged, bool forceMassUpdate);
    virtual Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const;
    virtual void UpdateStaticActorPose();

    void SetMaterial(PhysicMaterialPPtr material);
    PhysicMaterialPPtr GetMaterial() const { return m_Material; }
    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignore) const;
    bool ComputeRelativePose(const Transform& bodyTransform, Matrix4x4f& out) const;
    void SetLocalPoseAndWake(const Matrix4x4f& pose);
    void UpdateBodyMass();
    void SetCollisionsDisabledBit(bool disabled);
    void SetCollisionDetectionBits(int32_t mode);
    void RecreateIgnoringRigidbody(Rigidbody* body);
    void ForceRecreate();
    void OnSupportedMessagesChanged(uint32_t mask);
    void ApplyLayer();
    void SetIgnoreCollision(Collider* other, bool ignore);
    bool IsIgnoring(const Collider* other) const;

    // The point itself when it is inside or on the collider, else the
    // closest point of the collider's shape.
    Vector3f ClosestPoint(const Vector3f& point);
    // Concave mesh colliders have no closest point.
    virtual bool SupportsClosestPoint() const { return true; }
    // The rotation the closest-point query gives the shape.
    virtual Quaternionf ClosestPointRotation(const Quaternionf& worldRotation) const { return worldRotation; }

    kit3d::Shape* GetShape() const { return m_Shape; }
    PhysicsSceneData* GetScene() const { return m_Scene; }
    bool CountsForTransformInterest() const { return m_TransformInterest; }

    // The report bits of word 0 for a supported-message mask.
    static uint32_t ContactReportBits(uint32_t mask);
    // The collider a shape's filter words name (words 1 and 3), null for none.
    static Collider* FromFilterData(const kit3d::FilterData& data);

    static void InitializeClass();

protected:
    // Places a new shape of the geometry on the body, or on a static actor.
    void CreateShapeAndActor(const kit3d::Geometry& geometry, Rigidbody* ignore);
    Transform* GetTransformPtr() const;
    bool IsActiveAndEnabled() const;
    void LinkDeferred(DeferredPhysicsMessage& message);
    static void UnlinkDeferred(DeferredPhysicsMessage& message);

    PhysicMaterialPPtr m_Material;
    kit3d::Shape* m_Shape = nullptr;
    PhysicsSceneData* m_Scene = nullptr;
    dynamic_array<Collider*> m_IgnoreList;
    float m_ContactOffset = 0.0f;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    bool m_TransformInterest = false;

private:
    kit3d::Shape* CreateShapeOnActor(const kit3d::Geometry& geometry, kit3d::RigidActor& actor, int32_t detectionMode,
                                     bool collisionsDisabled);
    kit3d::Material* ResolveKitMaterial() const;
    void CountIn();
    void CountOut();
};

// The pose of a rotation-translation matrix as the kit takes it.
kit3d::Pose PoseFromMatrix(const Matrix4x4f& matrix);

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}

void RegisterColliderTypes();
