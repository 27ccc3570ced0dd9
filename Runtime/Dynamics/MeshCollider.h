#pragma once

// The collider kind whose shape is a kit convex or triangle mesh made from a
// Mesh. Unscaled, uniformly scaled and axis-aligned colliders with the
// default cooking options use the mesh's shared kit mesh with the scale as
// the kit mesh scale; the others cook a private kit mesh with the transform
// baked in. A concave (triangle) collider is never a trigger and never the
// shape of a non-kinematic body; the collider follows its mesh through the
// mesh's change and delete messages. A private kit mesh is held by its shape
// alone (the kit counts a mesh's users), so it goes with the shape.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/Math/Matrix3x3.h"

class Mesh;

class MeshCollider : public Collider
{
    DECLARE_RUNTIME_TYPE(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 3;

    explicit MeshCollider(MemLabelId label);
    ~MeshCollider() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void SetIsTrigger(bool trigger) override;
    void Create(Rigidbody* ignore) override;
    void Cleanup() override;
    void ScaleChanged() override;
    void PoseChanged(bool forceMassUpdate) override;
    bool SupportsClosestPoint() const override { return m_Convex; }

    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSharedMesh(InstanceID mesh);
    Mesh* GetSharedMesh() const;
    InstanceID GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    void SetCookingOptions(int32_t options) { m_CookingOptions = options; }
    int32_t GetCookingOptions() const { return m_CookingOptions; }
    // Whether the current shape uses the mesh's shared kit mesh.
    bool UsesSharedKitMesh() const { return m_Shared; }
    bool IsDirty() const { return m_Dirty; }
    void MarkDirty() { m_Dirty = true; }
    const DeferredPhysicsMessage& GetConcaveWarning() const { return m_ConcaveWarning; }

    static void InitializeClass();

private:
    // The kit mesh for the current transform, with its scale and whether it
    // is the mesh's shared one; null for none.
    void* AcquireKitMesh(kit3d::Vec3& scale, bool& shared);
    bool NeedsBakedTransform(const Matrix3x3f& scale, int32_t transformType) const;
    void CreateMeshShape(void* kitMesh, Rigidbody* ignore, const kit3d::Vec3& scale);
public:
    // The collider's own cooked kit mesh of its shape; null for a shared one.
    void* GetPrivateKitMesh() const;

private:
    static void ReleaseKitMesh(void* kitMesh, bool convex);

    PPtr<Mesh> m_Mesh;
    InstanceID m_MeshInUse = 0;
    ListNode<Object> m_MeshUserNode;
    DeferredPhysicsMessage m_ConcaveWarning;
    int32_t m_CookingOptions;
    bool m_Convex = false;
    bool m_Shared = false;
    bool m_Dirty = true;
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_CookingOptions, "m_CookingOptions", 0x800000);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

void RegisterMeshColliderType();
