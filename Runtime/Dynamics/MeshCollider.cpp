/*
 * Supplies the mesh geometry for a collider, convex or concave, and rebuilds it when the mesh,
 * convexity or scale changes. Create obtains a kit mesh from AcquireKitMesh, either shared by the
 * Mesh or cooked privately for this collider, and CreateMeshShape wraps it in a geometry for the
 * base class to place. m_Shared records which sort is in use and so whether this code has a
 * reference to release. Concave meshes are refused as triggers and on non-kinematic bodies; Create
 * reports that through a deferred message, the setters at once.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(MeshCollider, &Collider::s_TypeRecord, "MeshCollider", "", 64, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

namespace
{
    const char* const kConcaveBodyText =
        "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Vezoz 5.\nIf you want to use a "
        "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";
    const char* const kConcaveTriggerText =
        "Non-convex MeshCollider cannot be used as a trigger since Vezoz 5.\nIf you want to use this mesh as a trigger you "
        "have to make the MeshCollider convex.";
    const char* const kConcaveTriggerRefused = "Triggers on concave MeshColliders are not supported";

    void MeshColliderCompleteJobs()
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->CompletePendingJobs();
    }

    // A deleted mesh takes the shape with it, while a modified one only marks the collider.
    void OnMeshColliderMeshDeleted(void* receiver, int, MessageData&) { static_cast<MeshCollider*>(receiver)->Cleanup(); }
    void OnMeshColliderMeshModified(void* receiver, int, MessageData&) { static_cast<MeshCollider*>(receiver)->MarkDirty(); }

    bool MeshHasPrimitives(const Mesh& mesh) { return mesh.GetVertexCount() > 0 && mesh.GetPrimitiveCount() > 0; }
}

MeshCollider::MeshCollider(MemLabelId label) : Collider(label), m_MeshUserNode(this), m_CookingOptions(kCookingOptionsDefault)
{
    m_ConcaveWarning.object = this;
    // False makes this an error rather than a warning.
    m_ConcaveWarning.warning = false;
}

// The user node sits in a list of the Mesh and the message may be linked at the manager; both are
// members of this object and must leave before it is freed.
MeshCollider::~MeshCollider()
{
    UnlinkDeferred(m_ConcaveWarning);
    m_MeshUserNode.RemoveFromList();
}

void MeshCollider::CleanupBeforeDestroy()
{
    m_MeshUserNode.RemoveFromList();
    UnlinkDeferred(m_ConcaveWarning);
    // A refused concave mesh is attached to its body without having a shape, and the base cleanup
    // detaches from a body only through a shape. This call covers that case.
    if (Rigidbody* body = FindNewAttachedRigidbody(nullptr))
        body->DetachCollider(this);
    Collider::CleanupBeforeDestroy();
}

Mesh* MeshCollider::GetSharedMesh() const
{
    return m_Mesh;
}

// A refusal leaves the current trigger state as it was.
void MeshCollider::SetIsTrigger(bool trigger)
{
    MeshColliderCompleteJobs();
    if (trigger && !m_Convex)
    {
        ErrorStringWithInstanceID(kConcaveTriggerRefused, GetInstanceID());
        return;
    }
    Collider::SetIsTrigger(trigger);
}

// Tells whether the scale must be cooked into the vertices because three per-axis factors cannot
// carry it: a convex mesh mirrored on some axis, or a sheared scale. A non-uniform scale matrix
// with 0.5 off the diagonal is baked, while one with 0.005 counts as rounding noise.
bool MeshCollider::NeedsBakedTransform(const Matrix3x3f& scale, int32_t transformType) const
{
    if (m_Convex && (scale.Get(0, 0) < 0.0f || scale.Get(1, 1) < 0.0f || scale.Get(2, 2) < 0.0f))
        return true;
    if ((transformType & kNonUniformScaleTransformType) != 0)
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (row != column && std::fabs(scale.Get(row, column)) > 0.01f)
                    return true;
    }
    return false;
}

// Returns a borrowed pointer: no reference is added, and a shared mesh gives null.
void* MeshCollider::GetPrivateKitMesh() const
{
    if (m_Shape == nullptr || m_Shared)
        return nullptr;
    const kit3d::Geometry& geometry = m_Shape->getGeometry();
    if (geometry.type == kit3d::GeometryType::kConvexMesh)
        return geometry.convex.convexMesh;
    if (geometry.type == kit3d::GeometryType::kTriangleMesh)
        return geometry.triangles.triangleMesh;
    return nullptr;
}

// The flag must match the real kind of the mesh, since the untyped pointer is cast by it alone.
void MeshCollider::ReleaseKitMesh(void* kitMesh, bool convex)
{
    if (kitMesh == nullptr)
        return;
    if (convex)
        static_cast<kit3d::ConvexMesh*>(kitMesh)->release();
    else
        static_cast<kit3d::TriangleMesh*>(kitMesh)->release();
}

// Returns null when there is nothing to build from, and an early return leaves both outputs
// untouched. With shared false the caller owns a reference and must release it; with shared true
// it must not.
void* MeshCollider::AcquireKitMesh(kit3d::Vec3& scale, bool& shared)
{
    Mesh* mesh = m_Mesh;
    Transform* transform = GetTransformPtr();
    if (mesh == nullptr || transform == nullptr || !MeshHasPrimitives(*mesh))
        return nullptr;
    const int32_t transformType = transform->GetWorldTransformType();
    const Matrix3x3f worldScale = transform->GetWorldScaleMatrix();
    // A private kit mesh belongs to the shapes that use it: the kit counts
    // them, so the one a shape leaves goes with it.
    void* kitMesh = nullptr;
    // Any of these three rules out the Mesh's shared kit mesh: cooking options of its own, a scale
    // that must be baked, or a modified collision mesh.
    if (m_CookingOptions != kCookingOptionsDefault || NeedsBakedTransform(worldScale, transformType) ||
        IsCollisionMeshModified(*mesh))
    {
        if (!mesh->GetIsReadable())
        {
            core::string text("This MeshCollider (GameObject: '");
            text += GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "";
            text += "' Mesh: '";
            text += mesh->GetName();
            text += "') requires the mesh to be marked as readable in order to be usable with the given transform.";
            ErrorStringWithInstanceID(text.c_str(), GetInstanceID());
            return nullptr;
        }
        kitMesh = CreateKitMeshWithOptions(*mesh, m_Convex, m_CookingOptions, Matrix4x4f(worldScale), transformType);
        // The scale is already in the cooked vertices, so the geometry must not apply it again.
        scale = kit3d::Vec3{1.0f, 1.0f, 1.0f};
        shared = false;
    }
    else
    {
        // Only the diagonal is used, which suffices because NeedsBakedTransform has ruled out real
        // shear. A world scale of (2, 3, 1) goes to the geometry as it is.
        scale = kit3d::Vec3{worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2)};
        kitMesh = m_Convex ? static_cast<void*>(GetSharedConvexMesh(*mesh)) : static_cast<void*>(GetSharedTriangleMesh(*mesh));
        shared = true;
    }
    return kitMesh;
}

void MeshCollider::Create(Rigidbody* ignore)
{
    MeshColliderCompleteJobs();
    if (m_Shape != nullptr)
        Cleanup();
    // Records which mesh this build was made from; SetSharedMesh compares against it.
    m_MeshInUse = m_Mesh.GetInstanceID();
    if (Mesh* mesh = m_Mesh)
    {
        // The node can be in one list at a time, so it leaves the old mesh before it joins the new
        // one. It joins even if no kit mesh can be acquired below.
        m_MeshUserNode.RemoveFromList();
        mesh->GetUsers().push_back(m_MeshUserNode);
    }
    kit3d::Vec3 scale;
    bool shared = false;
    void* kitMesh = AcquireKitMesh(scale, shared);
    if (kitMesh == nullptr)
        return;
    // CreateMeshShape reads this to decide on releasing, so it has to be set first.
    m_Shared = shared;
    CreateMeshShape(kitMesh, ignore, scale);
    m_Dirty = false;
}

// Takes over the caller's reference on a private mesh and gives it up on both paths out, refused
// or built.
void MeshCollider::CreateMeshShape(void* kitMesh, Rigidbody* ignore, const kit3d::Vec3& scale)
{
    MeshColliderCompleteJobs();
    // A refusal from an earlier build no longer applies; it is linked again below if the new one
    // is refused too.
    UnlinkDeferred(m_ConcaveWarning);
    kit3d::Geometry geometry;
    if (m_Convex)
    {
        kit3d::ConvexMeshGeometry convex;
        convex.scale.scale = scale;
        convex.convexMesh = static_cast<kit3d::ConvexMesh*>(kitMesh);
        geometry = kit3d::Geometry::Convex(convex);
    }
    else
    {
        const char* refusal = nullptr;
        if (Rigidbody* body = FindNewAttachedRigidbody(ignore))
        {
            // Attached before the kinematic test, so the body knows of this collider even when its
            // shape is refused.
            body->AttachCollider(this);
            if (!body->GetIsKinematic())
                refusal = kConcaveBodyText;
        }
        if (refusal == nullptr && m_IsTrigger)
            refusal = kConcaveTriggerText;
        if (refusal != nullptr)
        {
            // Both texts are string constants, so the pointer is still valid when the message is
            // logged at a later step.
            m_ConcaveWarning.message = refusal;
            LinkDeferred(m_ConcaveWarning);
            // No shape holds a private mesh cooked for a refused shape.
            if (!m_Shared)
                ReleaseKitMesh(kitMesh, false);
            return;
        }
        kit3d::TriangleMeshGeometry triangles;
        triangles.scale.scale = scale;
        triangles.triangleMesh = static_cast<kit3d::TriangleMesh*>(kitMesh);
        geometry = kit3d::Geometry::Triangles(triangles);
    }
    CreateShapeAndActor(geometry, ignore);
    // The shape holds its own reference on a private mesh.
    if (!m_Shared)
        ReleaseKitMesh(kitMesh, m_Convex);
}

void MeshCollider::Cleanup()
{
    MeshColliderCompleteJobs();
    m_MeshUserNode.RemoveFromList();
    // This finds the body by the present hierarchy and works without a shape; the base cleanup
    // then detaches from the body the shape really sits on, which can be a different one after a
    // reparenting.
    if (Rigidbody* body = FindNewAttachedRigidbody(nullptr))
        body->DetachCollider(this);
    UnlinkDeferred(m_ConcaveWarning);
    Collider::Cleanup();
    m_Dirty = false;
}

// Swaps the geometry inside the existing shape, so actor, pose and filter words survive. When no
// kit mesh can be acquired, the shape and m_Shared stay as they were.
void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    MeshColliderCompleteJobs();
    kit3d::Vec3 scale;
    bool shared = false;
    void* kitMesh = AcquireKitMesh(scale, shared);
    if (kitMesh == nullptr)
    {
        WarningStringWithInstanceID("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.",
                                    GetInstanceID());
        return;
    }
    m_Shared = shared;
    kit3d::Geometry geometry = m_Shape->getGeometry();
    if (geometry.type == kit3d::GeometryType::kConvexMesh)
    {
        geometry.convex.convexMesh = static_cast<kit3d::ConvexMesh*>(kitMesh);
        geometry.convex.scale.scale = scale;
    }
    else if (geometry.type == kit3d::GeometryType::kTriangleMesh)
    {
        geometry.triangles.triangleMesh = static_cast<kit3d::TriangleMesh*>(kitMesh);
        geometry.triangles.scale.scale = scale;
    }
    // Must precede the release: the shape takes its own reference here, and releasing first would
    // free a private mesh still needed.
    m_Shape->setGeometry(geometry);
    if (!shared)
        ReleaseKitMesh(kitMesh, geometry.type == kit3d::GeometryType::kConvexMesh);
    // A new scale changes the volume the body's mass distribution is computed from.
    UpdateBodyMass();
}

void MeshCollider::PoseChanged(bool forceMassUpdate)
{
    // Without a shape, a move is another chance to build one, for instance after the body that
    // caused a refusal became kinematic.
    if (m_Shape == nullptr)
    {
        if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy() && GetEnabled())
            Create(nullptr);
        return;
    }
    kit3d::RigidActor* actor = m_Shape->getActor();
    if (actor == nullptr)
        return;
    auto* body = static_cast<Rigidbody*>(actor->userData);
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    Matrix4x4f relative;
    if (Transform* bodyTransform = body->GetTransformPtr(); bodyTransform != nullptr && ComputeRelativePose(*bodyTransform, relative))
        SetLocalPoseAndWake(relative);
    // On the body's own game object the collider moves with it and the relative pose stays the
    // same, so the mass is recomputed only for a collider on a child or when forced.
    if (body->GetGameObjectPtr() != GetGameObjectPtr() || forceMassUpdate)
        UpdateBodyMass();
}

// Turning convex off would make a trigger concave, so that is refused and the old setting stays.
// Otherwise the shape is rebuilt, since the two kinds use different kit meshes.
void MeshCollider::SetConvex(bool convex)
{
    MeshColliderCompleteJobs();
    if (!convex && m_IsTrigger)
    {
        ErrorStringWithInstanceID(kConcaveTriggerRefused, GetInstanceID());
        return;
    }
    m_Convex = convex;
    if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(InstanceID mesh)
{
    MeshColliderCompleteJobs();
    // Compares with the mesh of the last build, not with m_Mesh: after a load m_Mesh already holds
    // the new value, and AwakeAfterLoad passes that same value in. A dirty collider rebuilds even
    // for the same mesh.
    if (mesh == m_MeshInUse && !m_Dirty)
        return;
    m_Mesh = PPtr<Mesh>(mesh);
    if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActiveInHierarchy() && GetEnabled())
        Create(nullptr);
}

void MeshCollider::AwakeAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // The loaded m_Convex may disagree with the shape built earlier, so the shape's real
        // geometry type is the measure.
        const bool shapeConvex = m_Shape->getGeometryType() == kit3d::GeometryType::kConvexMesh;
        if (shapeConvex != m_Convex)
        {
            SetConvex(m_Convex);
            if (m_Shape == nullptr)
                return;
        }
        SetSharedMesh(m_Mesh.GetInstanceID());
    }
    Collider::AwakeAfterLoad(mode);
}

void MeshCollider::Reset()
{
    MeshColliderCompleteJobs();
    Collider::Reset();
    GameObject* go = GetGameObjectPtr();
    // An empty mesh reference is filled from the MeshFilter on the same object; a mesh already
    // assigned is kept.
    if (MeshFilter* filter = go != nullptr ? go->QueryComponent<MeshFilter>() : nullptr; filter != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        const InstanceID mesh = filter->GetSharedMeshID();
        if (mesh != m_Mesh.GetInstanceID())
        {
            m_Mesh = PPtr<Mesh>(mesh);
            if (go->IsActiveInHierarchy())
                Create(nullptr);
        }
    }
    m_Convex = false;
    m_CookingOptions = kCookingOptionsDefault;
    // Set last because Create clears it. The next SetSharedMesh then rebuilds even if the mesh is
    // the same.
    m_Dirty = true;
}

void MeshCollider::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnDidModifyMeshDelete, OnMeshColliderMeshDeleted, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kMsgOnDidModifyMesh, OnMeshColliderMeshModified, nullptr);
}

void RegisterMeshColliderType()
{
    RegisterTypeWithModule(MeshCollider::s_TypeRecord, "Physics", ProduceHelper<MeshCollider>, &MeshCollider::InitializeClass);
}
