#pragma once

// The collider kind whose shape is a kit box: a centre and a size in the
// game object's local space, made half extents under the transform's lossy
// world scale. It fits itself to the game object's renderer when added at
// run time and reports negative scale or size and use on statically
// combined meshes at the next step.

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
    DECLARE_RUNTIME_TYPE(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 2;

    explicit BoxCollider(MemLabelId label);
    ~BoxCollider() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    // Added at run time: the box takes the renderer's local bounds.
    void ResetFromContext() override { FitToRenderer(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Create(Rigidbody* ignore) override;
    void Cleanup() override;
    void ScaleChanged() override;
    void PoseChanged(bool forceMassUpdate) override;
    Matrix4x4f GetShapeWorldMatrix(const Transform& transform) const override;
    void UpdateStaticActorPose() override;
    AABB GetBoundsAtTransform(const Transform& transform) override;

    void SetCenter(const Vector3f& center);
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    // The kit half extents; queues the negative-scale warning while a shape exists.
    Vector3f GetGlobalExtents(const Vector3f& factor);
    void FitToRenderer();

    const DeferredPhysicsMessage& GetNegativeScaleWarning() const { return m_NegativeScaleWarning; }
    const DeferredPhysicsMessage& GetStaticBatchWarning() const { return m_StaticBatchWarning; }

private:
    void RewriteGeometry();

    Vector3f m_Center;
    Vector3f m_Size;
    DeferredPhysicsMessage m_NegativeScaleWarning;
    DeferredPhysicsMessage m_StaticBatchWarning;
};

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        Vector3f extents = m_Size * 0.5f;
        if (transfer.Transfer(extents, "m_Extents"))
            m_Size = extents * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}
