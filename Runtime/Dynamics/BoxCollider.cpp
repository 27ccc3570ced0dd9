/*
 * Keeps a box shape of the physics kit in step with a size and a centre given in the object's
 * local space. The size is multiplied by the world scale and written into the shape's geometry,
 * while the centre is part of the pose and reaches the kit through PoseChanged, either on a static
 * actor or relative to a Rigidbody. The methods that change size, centre or pose complete pending
 * physics jobs before they touch the shape. The object also owns two warnings that are linked into
 * a deferred list, so they have to be unlinked before it is gone.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include <cmath>

#include "Runtime/2D/Common/Polygon2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(BoxCollider, &Collider::s_TypeRecord, "BoxCollider", "", 65, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

namespace
{
    // Above zero, so a box with size 0 on one axis still has some thickness.
    constexpr float kMinimumHalfExtent = 1.1920929e-7f;
    const char* const kNegativeScaleText =
        "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is likely "
        "to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the convex "
        "MeshCollider.";
    const char* const kStaticBatchText =
        "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined meshes "
        "cannot be expected to have the same size as the original Mesh.\nPlease either add the BoxColliders in the Editor "
        "or avoid setting the GameObject to Static.";

    // Without a physics manager there are no jobs to wait for, and the call does nothing.
    void BoxCompleteJobs()
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->CompletePendingJobs();
    }
}

BoxCollider::BoxCollider(MemLabelId label) : Collider(label), m_Center(0.0f, 0.0f, 0.0f), m_Size(1.0f, 1.0f, 1.0f)
{
    m_NegativeScaleWarning.message = kNegativeScaleText;
    m_NegativeScaleWarning.object = this;
    m_StaticBatchWarning.message = kStaticBatchText;
    m_StaticBatchWarning.object = this;
}

BoxCollider::~BoxCollider()
{
    // CleanupBeforeDestroy does this too. It is repeated here because an entry left linked would
    // point into freed memory.
    UnlinkDeferred(m_NegativeScaleWarning);
    UnlinkDeferred(m_StaticBatchWarning);
}

void BoxCollider::CleanupBeforeDestroy()
{
    BoxCompleteJobs();
    UnlinkDeferred(m_NegativeScaleWarning);
    UnlinkDeferred(m_StaticBatchWarning);
    Collider::CleanupBeforeDestroy();
}

void BoxCollider::AwakeAfterLoad(int mode)
{
    BoxCompleteJobs();
    if (m_Shape != nullptr)
    {
        // The loaded values are already in the members, so these calls change nothing there. They
        // are made for the second half of each setter, which brings the existing shape up to date.
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Collider::AwakeAfterLoad(mode);
}

void BoxCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

// Returns half of size times scale times factor for each axis, without the sign, and renews the
// negative scale warning as it goes. Size 2 with scale -3 and factor 1 gives e = -6, so the half
// extent becomes 3 and the warning applies.
Vector3f BoxCollider::GetGlobalExtents(const Vector3f& factor)
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f half;
    bool negative = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float e = m_Size[axis] * (scale[axis] * factor[axis]);
        half[axis] = e * 0.5f;
        if (half[axis] < 0.0f)
        {
            half[axis] = e * -0.5f;
            negative = true;
        }
    }
    // Taken off first, so the entry is not linked twice and disappears once the scale is positive
    // again. It needs a shape, so the first Create does not link it; a later geometry rewrite
    // does.
    UnlinkDeferred(m_NegativeScaleWarning);
    if (m_Shape != nullptr && negative)
        LinkDeferred(m_NegativeScaleWarning);
    // Damaged data may hold sizes or scales that are not finite: the kit
    // never gets such a box, it takes the smallest one.
    for (int axis = 0; axis < 3; ++axis)
        half[axis] = std::isfinite(half[axis]) ? std::fmax(half[axis], kMinimumHalfExtent) : kMinimumHalfExtent;
    return half;
}

void BoxCollider::Create(Rigidbody* ignore)
{
    BoxCompleteJobs();
    // A second call replaces the shape, so the old one is taken down before the new one is made.
    if (m_Shape != nullptr)
        Cleanup();
    kit3d::BoxGeometry box;
    box.halfExtents = ToKit(GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)));
    CreateShapeAndActor(kit3d::Geometry::Box(box), ignore);
}

void BoxCollider::Cleanup()
{
    UnlinkDeferred(m_NegativeScaleWarning);
    UnlinkDeferred(m_StaticBatchWarning);
    Collider::Cleanup();
}

// Needs a shape, which the callers check. The geometry is a copy, so the new extents take effect
// only through setGeometry, and the body's mass is updated last because it has to see the new
// size.
void BoxCollider::RewriteGeometry()
{
    kit3d::BoxGeometry box = m_Shape->getBoxGeometry();
    box.halfExtents = ToKit(GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)));
    m_Shape->setGeometry(box);
    UpdateBodyMass();
}

void BoxCollider::SetSize(const Vector3f& size)
{
    BoxCompleteJobs();
    if (size.x != m_Size.x || size.y != m_Size.y || size.z != m_Size.z)
        m_Size = size;
    // Rewritten even when the size did not change.
    if (m_Shape != nullptr)
        RewriteGeometry();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    BoxCompleteJobs();
    if (center.x != m_Center.x || center.y != m_Center.y || center.z != m_Center.z)
        m_Center = center;
    // The mass update is forced because a moved centre shifts the mass even when collider and body
    // share a GameObject.
    if (m_Shape != nullptr)
        PoseChanged(true);
}

void BoxCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    BoxCompleteJobs();
    RewriteGeometry();
}

void BoxCollider::PoseChanged(bool forceMassUpdate)
{
    BoxCompleteJobs();
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    // The actor's user data holds the Rigidbody. If it is null, the actor is a static one and is
    // moved as a whole; otherwise the actor stays and only the shape's pose relative to the body
    // changes.
    auto* body = static_cast<Rigidbody*>(m_Shape->getActor()->userData);
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    Matrix4x4f relative;
    if (Transform* bodyTransform = body->GetTransformPtr(); bodyTransform != nullptr && ComputeRelativePose(*bodyTransform, relative))
        SetLocalPoseAndWake(relative);
    // A collider on the body's own GameObject moves along with it, so its mass share stays the
    // same unless the caller knows better. On another GameObject it may have moved against the
    // body.
    if (body->GetGameObjectPtr() != GetGameObjectPtr() || forceMassUpdate)
        UpdateBodyMass();
}

// Holds only position and rotation. The scale is already part of the half extents and would count
// twice if it were in the matrix as well.
Matrix4x4f BoxCollider::GetShapeWorldMatrix(const Transform& transform) const
{
    Matrix4x4f m;
    m.SetTR(transform.TransformPoint(m_Center), transform.GetRotation());
    return m;
}

void BoxCollider::UpdateStaticActorPose()
{
    BoxCompleteJobs();
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr || transform == nullptr)
        return;
    // The actor sits at the centre of the box and not at the transform's position, so the centre
    // is included here.
    const Vector3f position = transform->TransformPoint(m_Center);
    // A pose that is not finite keeps the previous one.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    m_Shape->getActor()->setGlobalPose(ToKitPose(position, transform->GetRotation()));
}

// Without a shape the result is an empty box at the transform's position. Otherwise only the
// extent comes from the base class, and the centre is computed from the transform passed in.
AABB BoxCollider::GetBoundsAtTransform(const Transform& transform)
{
    if (m_Shape == nullptr)
        return AABB(transform.GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    const AABB rotated = Collider::GetBoundsAtTransform(transform);
    return AABB(transform.TransformPoint(m_Center), rotated.m_Extent);
}

// Takes size and centre from the renderer's local bounds, or falls back to a unit box at the
// origin when there is no GameObject, renderer or bounds.
void BoxCollider::FitToRenderer()
{
    BoxCompleteJobs();
    GameObject* go = GetGameObjectPtr();
    Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
    AABB local;
    if (go == nullptr || renderer == nullptr || !GetRendererLocalBounds(*go, local))
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    // The bounds store half sizes, so an extent of 0.5 becomes a size of 1.
    SetSize(local.m_Extent * 2.0f);
    SetCenter(local.m_Center);
    // Unlinked before the test, so the warning goes away once the renderer is no longer part of a
    // static batch.
    UnlinkDeferred(m_StaticBatchWarning);
    if (m_Shape != nullptr && renderer->IsPartOfStaticBatch())
        LinkDeferred(m_StaticBatchWarning);
}

// Collider is registered without a function to produce it, since only concrete colliders such as
// BoxCollider are created. It comes first because BoxCollider's type record names it as its base.
void RegisterColliderTypes()
{
    RegisterTypeWithModule(Collider::s_TypeRecord, "Physics", nullptr, &Collider::InitializeClass);
    RegisterTypeWithModule(BoxCollider::s_TypeRecord, "Physics", ProduceHelper<BoxCollider>);
}
