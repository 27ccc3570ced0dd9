// The transform component, in this order:
//   type registration and the change-system bits (RegisterTransformTypes .. Reset)
//   local values and their copy to and from the hierarchy's storage
//   world values, matrices and point conversion (GetPosition .. InverseTransformDirection)
//   setting world values (SetPositionWithoutNotification .. LookAt)
//   family queries (GetChild .. GetLastDescendantIndex)
//   reparenting and sibling order (MoveSubtreeInStorage .. SetSiblingIndex)
//   components added and removed, and system interests
//   hierarchy storage after a load: links, rebuild, capacity
//   destruction, AwakeAfterLoad and the consistency check

#include "Runtime/Transform/Transform.h"

#include <algorithm>

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/StringFormat.h"

RUNTIME_TYPE_RECORD(Transform, &Vezoz::Component::s_TypeRecord, "Transform", "", 4, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(Transform)

namespace
{
    // -1 means that no system is registered. InitializeClass fills it, CleanupClass resets it, and
    // GetHasChangedBit turns it into a mask.
    TransformChangeSystemHandle s_HasChangedSystem = -1;

    TransformChangeDispatch* ChangeDispatch() { return GetTransformChangeDispatch(); }
    TransformHierarchyChangeDispatch* HierarchyDispatch() { return GetTransformHierarchyChangeDispatch(); }

    // Without storage or without a dispatcher there is nobody to tell, so the call does nothing.
    void DispatchSubtree(TransformHierarchy* h, int32_t index, uint32_t interest)
    {
        if (h && HierarchyDispatch())
            HierarchyDispatch()->DispatchSubtree(*h, index, interest);
    }

    // Starts at t's own element. SetParent passes the old and the new parent here, either of which
    // may be null.
    void DispatchParentChain(Transform* t, uint32_t interest)
    {
        if (t == nullptr || !HierarchyDispatch())
            return;
        TransformAccess a = t->GetTransformAccess();
        if (a.hierarchy)
            HierarchyDispatch()->DispatchParentChain(*a.hierarchy, (int32_t)a.index, interest);
    }

    void SendToGameObject(Transform* t, const MessageIdentifier& message)
    {
        if (t == nullptr || t->GetGameObjectPtr() == nullptr)
            return;
        MessageData data;
        t->GetGameObjectPtr()->SendMessageAny(message, data);
    }

    bool IsBeingDestroyed(const Transform* t)
    {
        return t && t->GetGameObjectPtr() && t->GetGameObjectPtr()->IsBeingDestroyed();
    }

    bool IsActivating(const Transform* t)
    {
        return t && t->GetGameObjectPtr() && t->GetGameObjectPtr()->IsActivating();
    }

    const char* NameOf(const Transform* t) { return t ? t->GetName() : ""; }

    // An exponent with all bits set marks infinity or NaN. 1.0f has the bits 0x3f800000 and
    // passes; infinity has 0x7f800000 and fails. The bits are copied with memcpy because reading a
    // float through an integer pointer is undefined behavior.
    bool IsFiniteBits(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return (bits & 0x7f800000u) != 0x7f800000u;
    }

    // The message carries the component as an untyped pointer, so the cast relies on the sender
    // having stored a Vezoz::Component there.
    void OnDidAddComponentHandler(void* receiver, int, MessageData& data)
    {
        static_cast<Transform*>(receiver)->OnComponentAdded(static_cast<Vezoz::Component*>(data.value.pointerValue));
    }

    void OnDidRemoveComponentHandler(void* receiver, int, MessageData& data)
    {
        static_cast<Transform*>(receiver)->OnComponentRemoved(static_cast<Vezoz::Component*>(data.value.pointerValue));
    }

    void PostInitializeTransformClass()
    {
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(Transform::GetTypeStatic(), kMsgOnDidAddComponent, OnDidAddComponentHandler,
                                        Vezoz::Component::GetTypeStatic());
        handler.RegisterMessageCallback(Transform::GetTypeStatic(), kMsgOnDidRemoveComponent,
                                        OnDidRemoveComponentHandler, Vezoz::Component::GetTypeStatic());
    }
}

void RegisterTransformTypes()
{
    RegisterTypeWithModule(Transform::s_TypeRecord, "Core", ProduceHelper<Transform>, Transform::InitializeClass,
                           PostInitializeTransformClass, Transform::CleanupClass);
}

// The dispatchers must exist before a system can be registered with them. The test for -1 keeps a
// second call from registering the system twice.
void Transform::InitializeClass()
{
    CreateTransformChangeDispatch();
    CreateTransformHierarchyChangeDispatch();
    if (s_HasChangedSystem == -1)
    {
        s_HasChangedSystem = ChangeDispatch()->RegisterSystemForType(
            "gHasChangedDeprecatedSystem", Transform::GetTypeStatic(),
            kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
        ChangeDispatch()->SetPollOnlySystem(s_HasChangedSystem, true);
    }
}

// Resetting the handle makes GetHasChangedBit answer 0 and lets a later InitializeClass register
// again.
void Transform::CleanupClass()
{
    if (ChangeDispatch())
        ChangeDispatch()->UnregisterSystem(s_HasChangedSystem);
    s_HasChangedSystem = -1;
}

// Handle 3 gives the mask 8. An unregistered system gives 0, so tests against the mask are false
// and no bit is set by mistake; shifting by -1 would be undefined.
uint64_t Transform::GetHasChangedBit() { return s_HasChangedSystem == -1 ? 0 : 1ull << s_HasChangedSystem; }

uint64_t Transform::GetChangeDispatchTypedMask() { return ChangeDispatch() ? ChangeDispatch()->GetTypeBoundSystems() : 0; }

uint32_t Transform::GetHierarchyDispatchTypedMask()
{
    return HierarchyDispatch() ? HierarchyDispatch()->GetTypedSystems() : 0;
}

// A new transform has no storage: until a hierarchy is built, its local values live in the member
// fields, and the index has no meaning while the hierarchy is null.
Transform::Transform(MemLabelId label)
    : Vezoz::Component(label), m_TransformData{nullptr, 0}, m_Children(label), m_Father(nullptr),
      m_SceneRootNode(this), m_Scene(nullptr)
{
}

Transform::~Transform() {}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

Transform* Transform::ResolveTransform(InstanceID id, uint32_t transferFlags)
{
    return static_cast<Transform*>(ResolveReadReference(id, Transform::GetTypeStatic(), transferFlags));
}

// Storage ----------------------------------------------------------------------

void Transform::CopyLocalValuesFromHierarchy()
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
        return;
    const TransformTRS& x = a.hierarchy->localTransforms[a.index];
    m_LocalPosition = x.GetPosition();
    m_LocalRotation = x.q;
    m_LocalScale = x.GetScale();
}

// The opposite direction, used after a load, when the fields hold the newer values. It marks
// nothing as changed; the caller has to do that.
void Transform::CopyLocalValuesToHierarchy()
{
    TransformAccess a = GetTransformAccess();
    if (a.hierarchy)
        a.hierarchy->SetLocalTRS((int32_t)a.index, m_LocalPosition, m_LocalRotation, m_LocalScale);
}

// Setting change bits and queueing are separate steps. Bits written without this call stay in the
// storage, but the hierarchy isn't put in the dispatcher's queue by them.
void Transform::QueueHierarchyChange()
{
    if (m_TransformData.hierarchy && ChangeDispatch())
        ChangeDispatch()->QueueHierarchy(*m_TransformData.hierarchy);
}

// Local values -------------------------------------------------------------------

Vector3f Transform::GetLocalPosition() const
{
    TransformAccess a = m_TransformData;
    if (!a.hierarchy)
        return m_LocalPosition;
    // The read comes after Sync(), as it does in the other getters, so that pending work on the
    // hierarchy is finished before its arrays are read.
    a.hierarchy->Sync();
    return a.hierarchy->localTransforms[a.index].GetPosition();
}

Quaternionf Transform::GetLocalRotation() const
{
    TransformAccess a = m_TransformData;
    if (!a.hierarchy)
        return m_LocalRotation;
    a.hierarchy->Sync();
    return a.hierarchy->localTransforms[a.index].q;
}

Vector3f Transform::GetLocalScale() const
{
    TransformAccess a = m_TransformData;
    if (!a.hierarchy)
        return m_LocalScale;
    a.hierarchy->Sync();
    return a.hierarchy->localTransforms[a.index].GetScale();
}

// Returns whether a value was stored, which the Notify variant uses to decide on queueing. Bound
// transforms compare first, so setting the same position again marks nothing and returns false.
// Without storage the field is written and the answer is true in any case.
bool Transform::SetLocalPosition(const Vector3f& position, uint64_t extraBits)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalPosition = position;
        return true;
    }
    TransformTRS& x = a.hierarchy->localTransforms[a.index];
    if (x.GetPosition() == position)
        return false;
    x.SetPosition(position);
    a.hierarchy->MarkPositionChanged((int32_t)a.index, extraBits);
    return true;
}

// Works as SetLocalPosition does, but lets a caller keep chosen systems from seeing its own write.
bool Transform::SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedBits)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalPosition = position;
        return true;
    }
    TransformHierarchy& h = *a.hierarchy;
    TransformTRS& x = h.localTransforms[a.index];
    if (x.GetPosition() == position)
        return false;
    x.SetPosition(position);
    // The excluded bits are cleared from both masks. With a positionMask of 6 and excludedBits of
    // 2, the position bits that remain are 4.
    h.MarkChanged((int32_t)a.index, (h.selfOnlyMask | h.positionMask) & ~excludedBits, h.positionMask & ~excludedBits);
    return true;
}

bool Transform::SetLocalRotation(const Quaternionf& rotation, uint64_t extraBits)
{
    // Normalized before the comparison, because the stored value is normalized too. Comparing the
    // raw input would report a change for a rotation that differs in length alone.
    const Quaternionf q = NormalizeSafe(rotation);
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalRotation = q;
        return true;
    }
    TransformTRS& x = a.hierarchy->localTransforms[a.index];
    if (x.q == q)
        return false;
    x.q = q;
    a.hierarchy->MarkRotationChanged((int32_t)a.index, extraBits);
    return true;
}

bool Transform::SetLocalScale(const Vector3f& scale, uint64_t extraBits)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalScale = scale;
        return true;
    }
    TransformTRS& x = a.hierarchy->localTransforms[a.index];
    if (x.GetScale() == scale)
        return false;
    x.SetScale(scale);
    // The transform type is derived from the scale, so it has to follow the new value before the
    // change is marked. A stale type would describe the old scale.
    a.hierarchy->UpdateTransformType((int32_t)a.index);
    a.hierarchy->MarkScaleChanged((int32_t)a.index, extraBits);
    return true;
}

// The three Notify setters queue the hierarchy when the plain setter reports a change, so repeated
// writes of one value cost no dispatch.
void Transform::SetLocalPositionNotify(const Vector3f& position)
{
    if (SetLocalPosition(position))
        QueueHierarchyChange();
}

void Transform::SetLocalRotationNotify(const Quaternionf& rotation)
{
    if (SetLocalRotation(rotation))
        QueueHierarchyChange();
}

void Transform::SetLocalScaleNotify(const Vector3f& scale)
{
    if (SetLocalScale(scale))
        QueueHierarchyChange();
}

// False without storage, and also while the system is unregistered, since the mask is then 0.
bool Transform::GetHasChanged() const
{
    TransformAccess a = m_TransformData;
    if (!a.hierarchy)
        return false;
    a.hierarchy->Sync();
    return (a.hierarchy->changedSystems[a.index] & GetHasChangedBit()) != 0;
}

void Transform::SetHasChanged(bool on)
{
    TransformAccess a = GetTransformAccess();
    if (a.hierarchy)
        a.hierarchy->SetChangedBits((int32_t)a.index, GetHasChangedBit(), on);
}

// World values -------------------------------------------------------------------

#define WITH_ELEMENT(fallback)                   \
    TransformAccess a = m_TransformData;         \
    if (!a.hierarchy)                            \
        return fallback;                         \
    a.hierarchy->Sync();                         \
    const TransformHierarchy& h = *a.hierarchy;  \
    const int32_t i = (int32_t)a.index;

Vector3f Transform::GetPosition() const
{
    // The macro returns the fallback when there is no storage; otherwise it syncs and defines h
    // and i for the lines below. In that case the answer is the local value, and a father is not
    // taken into account.
    WITH_ELEMENT(m_LocalPosition)
    return h.GetWorldPosition(i);
}

Quaternionf Transform::GetRotation() const
{
    WITH_ELEMENT(m_LocalRotation)
    return h.GetWorldRotation(i);
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    // The outputs are filled first because the macro is used with an empty fallback: without
    // storage it simply returns, and these local values are the result.
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    WITH_ELEMENT()
    h.GetWorldPositionAndRotation(i, position, rotation);
}

void Transform::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    TransformAccess a = m_TransformData;
    if (!a.hierarchy)
    {
        // The same matrix that a root would have, built from the fields.
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
        return;
    }
    a.hierarchy->Sync();
    a.hierarchy->GetLocalToWorldMatrix((int32_t)a.index, out);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    WITH_ELEMENT(m)
    h.GetWorldToLocalMatrix(i, m);
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Matrix4x4f m;
    WITH_ELEMENT(m)
    h.GetLocalToWorldMatrixNoScale(i, m);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Matrix4x4f m;
    WITH_ELEMENT(m)
    h.GetWorldToLocalMatrixNoScale(i, m);
    return m;
}

Vector3f Transform::GetWorldScaleLossy() const
{
    WITH_ELEMENT(m_LocalScale)
    return h.GetWorldScaleLossy(i);
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    WITH_ELEMENT(Matrix3x3f())
    return h.GetWorldScaleMatrix(i);
}

int32_t Transform::GetWorldTransformType() const
{
    WITH_ELEMENT(0)
    return h.GetWorldTransformType(i);
}

Vector3f Transform::TransformPoint(const Vector3f& p) const
{
    // Without storage the input comes back unchanged here and in the four conversions that follow;
    // the local fields are not applied.
    WITH_ELEMENT(p)
    return h.TransformPoint(i, p);
}

Vector3f Transform::TransformDirection(const Vector3f& d) const
{
    WITH_ELEMENT(d)
    return h.TransformDirection(i, d);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& p) const
{
    WITH_ELEMENT(p)
    return h.InverseTransformPoint(i, p);
}

Vector3f Transform::InverseTransformVector(const Vector3f& v) const
{
    WITH_ELEMENT(v)
    return h.InverseTransformVector(i, v);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& d) const
{
    WITH_ELEMENT(d)
    return h.InverseTransformDirection(i, d);
}

#undef WITH_ELEMENT

// Converts the world position into the parent's space and stores it as a local one. The change
// bits are set, but the hierarchy is not queued, so a caller that wants dispatch must queue it.
void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalPosition = position;
        return;
    }
    SetLocalPosition(a.hierarchy->WorldToLocalPosition((int32_t)a.index, position));
}

void Transform::SetPosition(const Vector3f& position)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalPosition = position;
        return;
    }
    // Goes through the local setter, so a world position that converts to the stored local one
    // marks and queues nothing.
    SetLocalPositionNotify(a.hierarchy->WorldToLocalPosition((int32_t)a.index, position));
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalRotation = NormalizeSafe(rotation);
        return;
    }
    SetLocalRotation(a.hierarchy->WorldToLocalRotation((int32_t)a.index, rotation));
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalRotation = NormalizeSafe(rotation);
        return;
    }
    SetLocalRotationNotify(a.hierarchy->WorldToLocalRotation((int32_t)a.index, rotation));
}

// Sets both values with one conversion and one marking, where separate calls to SetPosition and
// SetRotation would convert and mark twice.
void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
        return;
    }
    TransformHierarchy& h = *a.hierarchy;
    const int32_t i = (int32_t)a.index;
    // Copies, because the conversion rewrites its arguments from world to local values in place.
    Vector3f p = position;
    Quaternionf q = rotation;
    h.WorldToLocalPositionAndRotation(i, p, q);
    // Normalized before the comparison below, in line with SetLocalRotation, so that rounding in
    // the conversion doesn't build up in the stored rotation.
    q = NormalizeSafe(q);
    TransformTRS& x = h.localTransforms[i];
    const bool positionChanged = x.GetPosition() != p;
    const bool rotationChanged = x.q != q;
    if (!positionChanged && !rotationChanged)
        return;
    x.SetPosition(p);
    x.q = q;
    // Both flags are passed on, so a pure move does not count as a rotation as well.
    h.MarkPositionRotationChanged(i, positionChanged, rotationChanged);
    QueueHierarchyChange();
}

// Finds the position at which localPoint lands on worldPoint. Moving leaves the offset between
// position and point as it is, so the missing distance is added to the position. Example: at (1,
// 0, 0), unrotated and unscaled, the local point (0, 2, 0) lies at (1, 2, 0); to bring it to (5,
// 5, 0) the result is (5, 3, 0).
Vector3f Transform::CalculatePositionWithLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint) const
{
    return worldPoint - TransformPoint(localPoint) + GetPosition();
}

void Transform::SetPositionWithLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint)
{
    SetPosition(CalculatePositionWithLocalPoint(worldPoint, localPoint));
}

// Turns the z axis towards the target. If no rotation can be made from the direction and up, the
// fallback turns z onto the direction and ignores up.
void Transform::LookAt(const Vector3f& target, const Vector3f& up)
{
    const Vector3f d = target - GetPosition();
    Quaternionf q;
    if (LookRotationToQuaternion(d, up, &q))
    {
        SetRotation(q);
        return;
    }
    const float length = Magnitude(d);
    // With the target practically at the own position there is no direction to divide out, and the
    // rotation stays as it is.
    if (length > 1e-5f)
    {
        Matrix3x3f m;
        FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), d / length, m);
        MatrixToQuaternion(m, q);
        SetRotation(q);
    }
}

// Tree -----------------------------------------------------------------------------

Transform* Transform::GetChild(int index) const
{
    // An index out of range yields null, so callers can probe without asking for the count first.
    if (index < 0 || (size_t)index >= m_Children.size())
        return nullptr;
    return m_Children[index];
}

// A root answers 0. A transform that its father doesn't list gets the number of siblings, one past
// the last valid index.
int Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    const dynamic_array<Transform*>& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this)
            return (int)i;
    return (int)siblings.size();
}

Transform& Transform::GetRoot()
{
    // Element 0 is the root of its hierarchy: PlaceDepthFirst puts the root there, and a detached
    // subtree starts its new storage at 0.
    if (m_TransformData.hierarchy)
        return *m_TransformData.hierarchy->transforms[0];
    Transform* t = this;
    while (t->m_Father)
        t = t->m_Father;
    return *t;
}

// A root has depth 0 and its direct child 1. The count follows the father links, not the storage.
int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = m_Father; t; t = t->m_Father)
        ++depth;
    return depth;
}

// Climbs from this transform, so the transform counts as its own child. SetParent relies on that
// to refuse both itself and its descendants as a new parent.
bool Transform::IsChildOrSameTransform(const Transform* other) const
{
    for (const Transform* t = this; t; t = t->m_Father)
        if (t == other)
            return true;
    return false;
}

RuntimeScene* Transform::GetScene() const
{
    // A listed root knows its scene. Other transforms ask their root, so a scene change has to be
    // written to the root alone and not through the whole tree.
    if (m_SceneRootNode.IsInList())
        return m_Scene;
    const Transform* t = this;
    if (m_TransformData.hierarchy)
        t = m_TransformData.hierarchy->transforms[0];
    else
        while (t->m_Father)
            t = t->m_Father;
    return t->m_Scene;
}

// The storage is linked in depth-first order, so the end of a subtree is reached by taking the
// last child repeatedly. For P with children A and B, where B has a child C, the answer is the
// index of C. A transform without children answers with its own index.
int32_t Transform::GetLastDescendantIndex() const
{
    const Transform* t = this;
    while (!t->m_Children.empty())
        t = t->m_Children.back();
    return (int32_t)t->m_TransformData.index;
}

namespace
{
    // A child entry that names this transform as its father. The objects of a
    // damaged file awake before every one of them has been checked, so the
    // hierarchy is built over these links only: no missing children, none
    // listed under two parents.
    bool IsLinkedChild(const Transform& parent, const Transform* child)
    {
        return child != nullptr && child->GetParent() == &parent;
    }
}

// Counts the transform itself too. PlaceDepthFirst follows the same links by the same test, so the
// count matches the number of slots it fills; a change to one needs the same change in the other.
uint32_t Transform::CountSubtree(const Transform& transform)
{
    uint32_t n = 1;
    for (const Transform* child : transform.m_Children)
        if (IsLinkedChild(transform, child))
            n += CountSubtree(*child);
    return n;
}

void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject)
        m_GameObject->SendMessageAny(message, data);
    // The own object hears the message before its descendants. The size is read again on each
    // pass, since a handler may change the children.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessageAny(message, data);
}

namespace
{
    void RemoveFromChildren(dynamic_array<Transform*>& children, Transform* child)
    {
        for (size_t i = 0; i < children.size(); ++i)
        {
            if (children[i] == child)
            {
                children.erase(children.begin() + i);
                return;
            }
        }
    }
}

// Moves the elements of this subtree to their place under newParent and reports through interest
// what changed. The caller must have set m_Father, removed this transform from the old children,
// synced both hierarchies and made room in the target. The subtree is the run from h to d along
// the next links, n elements with the root of the subtree included.
void Transform::MoveSubtreeInStorage(Transform* oldParent, Transform* newParent, uint32_t& interest)
{
    TransformHierarchy* H = m_TransformData.hierarchy;
    const int32_t h = (int32_t)m_TransformData.index;
    const uint32_t n = H->deepChildCounts[h];
    const int32_t d = H->GetLastInSubtree(h);
    TransformHierarchy::CopyMasks normal;

    if (newParent == nullptr)
    {
        // Detached to a root: a hierarchy of exactly the subtree.
        TransformHierarchy* G = TransformHierarchy::Create(n, GetMemoryLabel());
        G->CopySubtreeToNewHierarchy(*H, h, normal);
        // Read while the subtree is still linked, because the counts of the old ancestors have to
        // be lowered by n afterwards.
        const int32_t oldParentIndex = H->parentIndices[h];
        H->UnlinkRange(h, d);
        H->FreeRange(h, d);
        H->AddToDeepChildCounts(oldParentIndex, -(int32_t)n);
        // Rebinding points the moved transforms at G; until then they would still refer to slots
        // that H has just given up.
        G->RebindSubtree(0);
        (void)oldParent;
        interest = kHierarchyAccessChanged | kHierarchyParentChanged;
        return;
    }

    TransformHierarchy* G = newParent->m_TransformData.hierarchy;
    const int32_t newParentIndex = (int32_t)newParent->m_TransformData.index;
    // The insertion point: the last element of the new parent's subtree, from
    // the children arrays (this transform is not yet listed there).
    int32_t f = newParent->GetLastDescendantIndex();
    // Within one hierarchy the elements keep their slots and are merely linked elsewhere. Access
    // data held by others therefore stays valid, and interest reports a new parent but no access
    // change.
    if (G == H)
    {
        const int32_t oldParentIndex = H->parentIndices[h];
        H->UnlinkRange(h, d);
        // The counts include the subtree itself, so a run of 3 elements takes 3 from the old
        // ancestors and adds 3 to the new ones. The cast comes before the minus because n is
        // unsigned.
        H->AddToDeepChildCounts(oldParentIndex, -(int32_t)n);
        H->LinkRangeAfter(f, h, d);
        H->AddToDeepChildCounts(newParentIndex, (int32_t)n);
        H->RebindSubtree(h);
        interest = kHierarchyParentChanged;
        return;
    }

    // The ends of the copied run in G, whose slot numbers have nothing to do with those in H.
    int32_t first, last;
    if (oldParent == nullptr)
    {
        // A root joins a parent: its whole hierarchy moves.
        G->CopySubtreeIntoFreeSlots(*H, 0, normal, first, last);
        G->LinkRangeAfter(f, first, last);
        G->AddToDeepChildCounts(newParentIndex, (int32_t)n);
        G->RebindSubtree(first);
        // Destroyed last: the copy reads from H, and until the rebinding the transforms still
        // point into it.
        TransformHierarchy::Destroy(H);
    }
    else
    {
        G->CopySubtreeIntoFreeSlots(*H, h, normal, first, last);
        const int32_t oldParentIndex = H->parentIndices[h];
        H->UnlinkRange(h, d);
        H->AddToDeepChildCounts(oldParentIndex, -(int32_t)n);
        // The slots are given back after the copy and the unlinking. H lives on, since the old
        // parent and its other descendants stay in it.
        H->FreeRange(h, d);
        G->LinkRangeAfter(f, first, last);
        G->AddToDeepChildCounts(newParentIndex, (int32_t)n);
        G->RebindSubtree(first);
    }
    // The elements now live in another hierarchy, so systems that keep hierarchy and index must
    // fetch them again.
    interest = kHierarchyAccessChanged | kHierarchyParentChanged;
}

// Checks first, then changes children arrays, father link and storage, and informs systems and
// objects at the end. False means that nothing was moved. The order matters, because the steps in
// the middle read each other's state.
bool Transform::SetParent(Transform* newParent, SetParentOption option)
{
    if (m_TransformData.hierarchy)
        m_TransformData.hierarchy->Sync();
    if (newParent && newParent->m_TransformData.hierarchy)
        newParent->m_TransformData.hierarchy->Sync();
    // Already there counts as success, with no messages and no change in sibling order.
    if (newParent == m_Father)
        return true;

    if (IsBeingDestroyed(this))
    {
        ErrorStringWithInstanceID(
            FormatString("Cannot set the parent of the GameObject '%s' while it is being destroyed.", GetName()),
            GetInstanceID());
        return false;
    }
    if (IsBeingDestroyed(newParent))
    {
        ErrorStringWithInstanceID(
            FormatString("Cannot set the parent of the GameObject '%s' while its new parent '%s' is being destroyed",
                         GetName(), NameOf(newParent)),
            GetInstanceID());
        return false;
    }
    // Either parent may be in the middle of switching its objects on or off; changing its children
    // at that point is refused.
    if (IsActivating(m_Father) || IsActivating(newParent))
    {
        const Transform* busy = IsActivating(m_Father) ? m_Father : newParent;
        ErrorStringWithInstanceID(
            FormatString("Cannot set the parent of the GameObject '%s' while activating or deactivating the parent "
                         "GameObject '%s'.",
                         GetName(), NameOf(busy)),
            GetInstanceID());
        return false;
    }
    // Refuses to create a cycle. With A as parent of B, A->SetParent(B) climbs from B to A and
    // stops here, without logging an error.
    if (newParent && newParent->IsChildOrSameTransform(this))
        return false;

    // Trees without storage yet get it now, so that storage and children
    // arrays move together.
    if (!m_TransformData.hierarchy)
        RebuildTransformHierarchy(*this);
    if (newParent && !newParent->m_TransformData.hierarchy)
        RebuildTransformHierarchy(*newParent);

    {
        // Sent while the old parent is still in place, so handlers can look at the previous state.
        MessageData data;
        BroadcastMessageAny(kMsgOnBeforeTransformParentChanged, data);
    }

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    // A rect transform also keeps its world placement and rect size.
    UI::RectTransform* rect =
        GetTypeRecord() == UI::RectTransform::GetTypeStatic() ? static_cast<UI::RectTransform*>(this) : nullptr;
    Vector3f rectPosition;
    Vector2f rectSize;
    // The world values have to be taken now, because after the move the same local values give a
    // different world placement.
    if (option == kWorldPositionStays)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScaleMatrix();
        if (rect)
            rect->GetWorldPositionAndSize(rectPosition, rectSize);
    }

    // Read before the links change, because a child finds its scene through its root, and that
    // root may be another one later.
    RuntimeScene* oldScene = GetScene();
    Transform* oldParent = m_Father;
    // Must precede the storage move: if the new parent is an ancestor of the old one, the walk to
    // its last descendant could otherwise end inside the subtree being moved.
    if (oldParent)
        RemoveFromChildren(oldParent->m_Children, this);
    if (newParent)
    {
        // A move within one hierarchy reuses its slots and needs no extra room. Growing replaces
        // the target's storage, so it has to be done before MoveSubtreeInStorage reads the
        // hierarchy and index of the new parent.
        if (newParent->m_TransformData.hierarchy != m_TransformData.hierarchy)
            EnsureHierarchyCapacity(*newParent, m_TransformData.hierarchy->deepChildCounts[m_TransformData.index]);
    }

    // The storage move reads the insertion point from the new parent's
    // children before this transform is listed there, and rebinds from m_Father.
    m_Father = newParent;
    uint32_t interest = 0;
    MoveSubtreeInStorage(oldParent, newParent, interest);
    // The transform joins as the last sibling, which matches the insertion point behind the new
    // parent's last descendant.
    if (newParent)
        newParent->m_Children.push_back(this);

    // Fetched again, since the move may have bound this transform to another hierarchy and index.
    TransformHierarchy* hierarchy = m_TransformData.hierarchy;
    const int32_t index = (int32_t)m_TransformData.index;
    if (ChangeDispatch())
    {
        // A new parent can change the world position, rotation and scale without any local write,
        // so systems interested in one of these are marked along with those that watch the parent.
        const uint64_t bits = ChangeDispatch()->GetSystemMaskForInterests(kTransformChangePosition |
                                                                          kTransformChangeRotation |
                                                                          kTransformChangeScale | kTransformChangeParent);
        hierarchy->MarkChanged(index, bits, bits);
    }
    QueueHierarchyChange();

    if (option == kWorldPositionStays)
    {
        // Computes new local values under the new parent that restore the recorded placement.
        // Without this option the local values stay and the object may jump in the world.
        hierarchy->SetWorldPositionRotationAndScale(index, worldPosition, worldRotation, worldScale);
        if (rect)
            rect->SetWorldPositionAndSize(rectPosition, rectSize, true);
        QueueHierarchyChange();
    }

    // The systems are told after the placement is restored, so they see the final values.
    DispatchSubtree(hierarchy, index, interest);
    DispatchParentChain(oldParent, kHierarchyChildrenChanged);
    DispatchParentChain(newParent, kHierarchyChildrenChanged);

    if (m_GameObject && m_GameObject->IsActiveCached())
        m_GameObject->RefreshActivation();

    {
        MessageData data;
        BroadcastMessageAny(kMsgOnTransformParentChanged, data);
    }
    SendToGameObject(oldParent, kMsgOnTransformChildrenChanged);
    SendToGameObject(newParent, kMsgOnTransformChildrenChanged);

    // A former root leaves the list of scene roots because it has a parent now.
    if (oldParent == nullptr)
        RemoveTransformFromSceneRoots(*this);
    // A detached transform becomes a root of the scene it was in before. m_Father is read again
    // because message handlers have run in the meantime and may have given it another parent.
    if (newParent == nullptr && m_Father == nullptr && oldScene != nullptr && !IsPersistent())
        AddTransformToSceneRoots(oldScene, *this);

    RuntimeScene* newScene = GetScene();
    // Moving under a parent in another scene takes the object along, so its scene is compared with
    // the one recorded at the start.
    if (newScene != oldScene && m_GameObject)
        NotifyGameObjectSceneChanged(*m_GameObject, newScene, oldScene);
    return true;
}

// Each success shortens the array, so the first child is taken every time. A refused child would
// stay first and the loop would not end, hence the break.
void Transform::DetachChildren()
{
    while (!m_Children.empty())
    {
        if (!m_Children[0]->SetParent(nullptr, kWorldPositionStays))
            break;
    }
}

// Requires storage, and an element after that lies outside the moved run, as the run is taken out
// of the chain before it is linked again. Father links and counts are not touched.
void Transform::MoveRunAfter(int32_t after)
{
    TransformHierarchy* h = m_TransformData.hierarchy;
    const int32_t first = (int32_t)m_TransformData.index;
    const int32_t last = h->GetLastInSubtree(first);
    h->UnlinkRange(first, last);
    h->LinkRangeAfter(after, first, last);
}

// An index below 0 or past the end means the last place. Both the children array and the storage
// chain are reordered, because the depth-first order of the storage must match the array.
void Transform::SetSiblingIndex(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    const int count = (int)siblings.size();
    if (index >= 0 && index < count && siblings[index] == this)
        return;
    int target = index;
    if (target < 0 || target > count - 1)
        target = count - 1;
    // The target is the index in the finished array. Moving A to 2 in A B C D leaves B C D after
    // the removal, and inserting at 2 gives B C A D.
    RemoveFromChildren(siblings, this);
    siblings.insert(siblings.begin() + target, this);

    TransformHierarchy* h = m_TransformData.hierarchy;
    if (h)
    {
        h->Sync();
        const int32_t first = (int32_t)m_TransformData.index;
        const int32_t last = h->GetLastInSubtree(first);
        h->UnlinkRange(first, last);
        int32_t after;
        // The first child follows directly behind its father's element. Any other one follows the
        // whole subtree of the sibling before it; in the example above that is the last element
        // under C.
        if (target == 0)
            after = (int32_t)m_Father->m_TransformData.index;
        else
        {
            const Transform* preceding = siblings[target - 1];
            after = h->GetLastInSubtree((int32_t)preceding->m_TransformData.index);
        }
        h->LinkRangeAfter(after, first, last);
    }

    // Without notify the order has changed, but no system is marked and no message is sent.
    if (!notify)
        return;
    DispatchParentChain(m_Father, kHierarchyChildrenChanged);
    if (h && ChangeDispatch())
    {
        const uint64_t bits = ChangeDispatch()->GetSystemMaskForInterests(kTransformChangeSiblingOrder);
        h->MarkChanged((int32_t)m_TransformData.index, bits, bits);
        QueueHierarchyChange();
    }
    SendToGameObject(m_Father, kMsgOnTransformChildrenChanged);
}

// Component notifications ----------------------------------------------------------

void Transform::OnComponentAdded(Vezoz::Component* component)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy || component == nullptr)
        return;
    if (ChangeDispatch())
        ChangeDispatch()->OnComponentAdded(*a.hierarchy, a.index, component->GetTypeRecord());
    if (HierarchyDispatch())
        HierarchyDispatch()->OnComponentAdded(*a.hierarchy, a.index, component->GetTypeRecord());
}

void Transform::OnComponentRemoved(Vezoz::Component* component)
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy || component == nullptr)
        return;
    if (ChangeDispatch())
        ChangeDispatch()->OnComponentRemoved(*a.hierarchy, a.index, component->GetTypeRecord());
    if (HierarchyDispatch())
        HierarchyDispatch()->OnComponentRemoved(*a.hierarchy, a.index, component->GetTypeRecord());
}

// Works out the interests from scratch through both dispatchers. The transform must be bound
// already, since they reach it through its element.
void Transform::RecomputeSystemInterests()
{
    TransformAccess a = GetTransformAccess();
    if (!a.hierarchy)
        return;
    if (ChangeDispatch())
        ChangeDispatch()->RecomputeInterest(*a.hierarchy, a.index);
    if (HierarchyDispatch())
        HierarchyDispatch()->RecomputeInterest(*a.hierarchy, a.index);
}

// Whole-tree storage ---------------------------------------------------------------

namespace
{
    // Fills one slot per transform, parent before children, with siblings in array order. Values
    // come from the old storage when there is one, otherwise from the fields. nextIndex is shared
    // by the whole recursion and is the next unused slot; rootOld returns the root's previous
    // storage for the caller to destroy.
    void PlaceDepthFirst(TransformHierarchy& G, Transform& t, int32_t parentIndex, int32_t& nextIndex,
                         TransformHierarchy*& rootOld)
    {
        const int32_t i = nextIndex++;
        const TransformAccess old = t.GetTransformAccessNoSync();
        if (parentIndex == -1)
            rootOld = old.hierarchy;
        G.parentIndices[i] = parentIndex;
        G.transforms[i] = &t;
        if (old.hierarchy)
        {
            // Pending work on the old storage is finished before its values are copied.
            old.hierarchy->Sync();
            const TransformHierarchy& H = *old.hierarchy;
            G.localTransforms[i] = H.localTransforms[old.index];
            G.transformTypes[i] = H.transformTypes[old.index];
            G.changedSystems[i] = H.changedSystems[old.index];
            G.interestedSystems[i] = H.interestedSystems[old.index];
            G.hierarchyInterest[i] = H.hierarchyInterest[old.index];
            G.externalSlots[i] = H.externalSlots[old.index];
        }
        else
        {
            G.SetLocalTRS(i, t.m_LocalPosition, t.m_LocalRotation, t.m_LocalScale);
            // A new element starts out as changed, so GetHasChanged answers true until the flag is
            // cleared, provided that the system is registered.
            G.changedSystems[i] = Transform::GetHasChangedBit();
            G.interestedSystems[i] = Transform::GetHasChangedBit();
            G.hierarchyInterest[i] = 0;
            G.externalSlots[i] = -1;
        }
        // Bind before the interests are recomputed (they read the element's transform).
        TransformAccess bound{&G, (uint32_t)i};
        t.SetTransformAccessInternal(bound);
        if (!old.hierarchy)
            t.RecomputeSystemInterests();
        // Collected after the interests are recomputed, so that the sums for the hierarchy include
        // what the new element has just registered.
        G.combinedChanged |= G.changedSystems[i];
        G.combinedInterested |= G.interestedSystems[i];
        for (Transform* child : t.GetChildren())
            if (IsLinkedChild(t, child))
                PlaceDepthFirst(G, *child, i, nextIndex, rootOld);
        // Set after the children are placed, when nextIndex has moved past the subtree. For R with
        // children A and C, and B under A, the slots are R 0, A 1, B 2, C 3: A gets 3 - 1 = 2 and
        // R gets 4.
        G.deepChildCounts[i] = (uint32_t)(nextIndex - i);
    }
}

namespace
{
    // The father a loaded transform may climb to: only one that lists it.
    Transform* ListingFather(const Transform& transform)
    {
        Transform* father = transform.GetParent();
        if (father == nullptr)
            return nullptr;
        const dynamic_array<Transform*>& siblings = father->GetChildren();
        return std::find(siblings.begin(), siblings.end(), &transform) != siblings.end() ? father : nullptr;
    }

    // Cleans the children arrays from parent downwards and keeps their order. Dropped are null
    // entries, the parent itself, children that name another father, and repeats: A, null, A, B
    // becomes A, B.
    void SettleChildren(Transform& parent)
    {
        dynamic_array<Transform*>& children = parent.GetChildrenInternal();
        size_t kept = 0;
        for (size_t i = 0; i < children.size(); ++i)
        {
            Transform* child = children[i];
            if (child == nullptr || child == &parent || child->GetParent() != &parent ||
                std::find(children.begin(), children.begin() + kept, child) != children.begin() + kept)
                continue;
            // The kept entries are packed at the front of the same array, which works because kept
            // never runs ahead of i.
            children[kept++] = child;
        }
        children.resize_uninitialized(kept);
        // Every kept child names this parent, so the walk down is a tree.
        for (Transform* child : children)
            SettleChildren(*child);
    }
}

// Makes the links around a loaded transform a proper tree before storage is built, so that
// climbing and counting come to an end. It finds the root, or chooses one where the fathers form a
// cycle, cuts the link above it and then cleans the children below.
void Transform::SettleLoadedLinks(Transform& transform)
{
    // A cycle of listing fathers is found with two walkers, so that a long
    // chain costs no memory.
    Transform* slow = &transform;
    Transform* fast = &transform;
    bool cycle = false;
    // fast takes two steps for each step of slow. It either runs out of fathers, so there is no
    // cycle, or meets slow inside the cycle. slow needs no null test, as fast has already passed
    // the same fathers.
    while (!cycle && (fast = ListingFather(*fast)) != nullptr && (fast = ListingFather(*fast)) != nullptr)
    {
        slow = ListingFather(*slow);
        cycle = slow == fast;
    }
    Transform* root = &transform;
    if (cycle)
    {
        // The first transform of the cycle on the way up; the transform whose
        // father it is closes the cycle and becomes the root.
        Transform* entry = &transform;
        // One walker restarts at the beginning, the other goes on from the meeting point, and with
        // equal steps they meet at the entry. Example with fathers T to A to B to C and back to A:
        // the first loop meets at C, then one step takes both to A.
        while (entry != slow)
        {
            entry = ListingFather(*entry);
            slow = ListingFather(*slow);
        }
        root = entry;
        // In the example this goes from A by way of B to C, whose father is A. C becomes the root,
        // and T is still reached through C, B and A.
        while (ListingFather(*root) != entry)
            root = ListingFather(*root);
    }
    else
    {
        while (Transform* father = ListingFather(*root))
            root = father;
    }
    // A father that does not list the root, or that closes a cycle, is no
    // father: a stale one would dangle once it is destroyed.
    root->m_Father = nullptr;
    // Done after the link is cut, so the entry that lists the root as a child no longer matches
    // its father and is dropped as well.
    SettleChildren(*root);
}

void Transform::RebuildTransformHierarchy(Transform& transform)
{
    // Up only through fathers that list the child, so that the transform
    // itself is always placed.
    Transform* root = &transform;
    while (root->m_Father && std::find(root->m_Father->m_Children.begin(), root->m_Father->m_Children.end(), root) !=
                                 root->m_Father->m_Children.end())
        root = root->m_Father;
    // The whole tree is counted from its root, because storage is built for a tree at once,
    // whichever transform asked for it.
    const uint32_t n = CountSubtree(*root);
    TransformHierarchy* G = TransformHierarchy::Create(n, root->GetMemoryLabel());
    // Slots 0 to n - 1 are taken up front, since PlaceDepthFirst writes them in that order and
    // sets no next links itself.
    G->TakeFreeSlotsThrough((int32_t)n - 1);
    int32_t nextIndex = 0;
    TransformHierarchy* rootOld = nullptr;
    PlaceDepthFirst(*G, *root, -1, nextIndex, rootOld);
    if (ChangeDispatch())
        ChangeDispatch()->QueueHierarchy(*G);
    // The old values have been copied and the transforms bound to G, so the root's former storage
    // is no longer needed. rootOld is null when the root had none.
    TransformHierarchy::Destroy(rootOld);
    DispatchSubtree(G, 0, kHierarchyAccessChanged);
}

// Takes the storage away from the whole tree, whichever member is passed, and leaves its
// transforms working from their fields.
void Transform::ReleaseTransformHierarchy(Transform& transform)
{
    TransformHierarchy* h = transform.m_TransformData.hierarchy;
    if (!h)
        return;
    h->Sync();
    // Sent while the elements are still bound, so that systems can read them one last time.
    DispatchSubtree(h, 0, kHierarchyCleared);
    int32_t i = 0;
    for (uint32_t n = h->deepChildCounts[0]; n > 0; --n, i = h->next[i])
    {
        Transform* t = h->transforms[i];
        // The copy comes before the unbinding, because it finds its values through the binding and
        // does nothing without one.
        t->CopyLocalValuesFromHierarchy();
        t->m_TransformData = TransformAccess{nullptr, 0};
    }
    TransformHierarchy::Destroy(h);
}

// Doubles what is needed, so that a series of added children doesn't reallocate each time. With 6
// elements, 3 incoming and a capacity of 8, the new capacity is 18; with 2 incoming, 8 is enough.
void Transform::EnsureHierarchyCapacity(Transform& transform, uint32_t incoming)
{
    TransformHierarchy* h = transform.m_TransformData.hierarchy;
    if (!h)
        return;
    const uint32_t needed = h->deepChildCounts[0] + incoming;
    if (h->capacity < needed)
        SetHierarchyCapacity(transform, needed * 2);
}

// Replaces the storage by a copy of another size. The capacity must hold the present elements,
// which is not tested here. Pointers to the old hierarchy end here; the binding of the transforms
// is renewed, and systems are told that their access has changed.
void Transform::SetHierarchyCapacity(Transform& transform, uint32_t capacity)
{
    TransformHierarchy* old = transform.m_TransformData.hierarchy;
    if (!old || capacity == old->capacity)
        return;
    old->Sync();
    TransformHierarchy* G = TransformHierarchy::Create(capacity, old->transforms[0]->GetMemoryLabel());
    G->CopySubtreeToNewHierarchy(*old, 0, TransformHierarchy::CopyMasks());
    // Comes before the destruction, so that no transform is left bound to the old storage.
    G->RebindSubtree(0);
    TransformHierarchy::Destroy(old);
    if (ChangeDispatch())
        ChangeDispatch()->QueueHierarchy(*G);
    DispatchSubtree(G, 0, kHierarchyAccessChanged);
}

// Takes the subtree out of its parent and unbinds it without giving it new storage, since it is
// about to go. Unlike SetParent it neither records nor restores a placement.
void Transform::RemoveFromParentForDestroy()
{
    TransformHierarchy* h = m_TransformData.hierarchy;
    const int32_t index = (int32_t)m_TransformData.index;
    if (h)
    {
        h->Sync();
        // Systems are informed first, while the elements and their transforms can still be looked
        // up.
        DispatchSubtree(h, index, kHierarchyDestroyed);
        h->ReleaseExternalSlots(index);
    }
    Transform* parent = m_Father;
    if (parent)
    {
        RemoveFromChildren(parent->m_Children, this);
        if (h)
        {
            // Count, end and parent index are read before the range is unlinked, since they
            // describe the linked state. The walk below follows the next links and has to come
            // before the unlinking too.
            const uint32_t n = h->deepChildCounts[index];
            const int32_t last = h->GetLastInSubtree(index);
            const int32_t parentIndex = h->parentIndices[index];
            int32_t i = index;
            for (uint32_t k = 0; k < n; ++k, i = h->next[i])
            {
                h->transforms[i]->m_TransformData = TransformAccess{nullptr, 0};
                h->transforms[i] = nullptr;
            }
            h->UnlinkRange(index, last);
            h->FreeRange(index, last);
            h->AddToDeepChildCounts(parentIndex, -(int32_t)n);
        }
        if (parent->m_TransformData.hierarchy)
            parent->m_TransformData.hierarchy->Sync();
        DispatchParentChain(parent, kHierarchyChildrenChanged);
        SendToGameObject(parent, kMsgOnTransformChildrenChanged);
        // Destroy-time walkers must not climb to a parent that no longer
        // lists this transform.
        m_Father = nullptr;
    }
    else if (h)
    {
        // A transform without a father owns the whole hierarchy, so the complete tree is unbound
        // and the storage destroyed.
        int32_t i = 0;
        for (uint32_t n = h->deepChildCounts[0]; n > 0; --n, i = h->next[i])
        {
            h->transforms[i]->m_TransformData = TransformAccess{nullptr, 0};
            h->transforms[i] = nullptr;
        }
        TransformHierarchy::Destroy(h);
    }
}

// A root leaves the scene's list, a child leaves its parent. The second part then serves roots:
// for a child the binding has been cleared by RemoveFromParentForDestroy, so h is null there.
void Transform::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_Father == nullptr)
        RemoveTransformFromSceneRoots(*this);
    else if (m_TransformData.hierarchy)
        RemoveFromParentForDestroy();
    TransformHierarchy* h = m_TransformData.hierarchy;
    if (h)
    {
        h->Sync();
        DispatchSubtree(h, 0, kHierarchyDestroyed);
        int32_t i = 0;
        for (uint32_t n = h->deepChildCounts[0]; n > 0; --n, i = h->next[i])
        {
            // Descendants are unbound here as well, since they would otherwise point into
            // destroyed storage when their own cleanup runs.
            if (h->transforms[i])
                h->transforms[i]->m_TransformData = TransformAccess{nullptr, 0};
            h->transforms[i] = nullptr;
        }
        TransformHierarchy::Destroy(h);
    }
}

// The first transform of a tree to wake builds the storage for the whole tree; the others placed
// with it find themselves bound and skip that step.
void Transform::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!m_TransformData.hierarchy)
    {
        // Has to run before the rebuild, which climbs the fathers without looking for cycles and
        // would not end on one.
        SettleLoadedLinks(*this);
        RebuildTransformHierarchy(*this);
    }
    TransformHierarchy* h = m_TransformData.hierarchy;
    h->Sync();
    if (mode == 0)
    {
        // Matters when storage existed before the load: its values are older than the freshly read
        // fields. After a rebuild from the fields this writes the same values again.
        CopyLocalValuesToHierarchy();
        h->MarkChanged((int32_t)m_TransformData.index, h->selfOnlyMask | h->positionMask | h->rotationMask | h->scaleMask,
                       h->positionMask | h->rotationMask | h->scaleMask);
        QueueHierarchyChange();
    }
    // A root that is already listed keeps its scene, so waking again doesn't add it twice.
    if (m_SceneRootNode.IsInList())
        return;
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    RuntimeScene* scene = nullptr;
    if (manager)
        scene = manager->GetSceneForNewRoots();
    // Children reach their scene through the root and persistent objects are left out, so neither
    // is added to the list.
    if (m_Father == nullptr && scene != nullptr && !IsPersistent())
    {
        AddTransformToSceneRoots(scene, *this);
        if (m_GameObject)
            NotifyGameObjectSceneChanged(*m_GameObject, scene, nullptr);
    }
}

// Repairs the loaded fields and links and does not touch the storage.
void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    for (int k = 0; k < 4; ++k)
        if (!IsFiniteBits(m_LocalRotation[k]))
            m_LocalRotation[k] = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        if (!IsFiniteBits(m_LocalPosition[k]))
            m_LocalPosition[k] = 0.0f;
        if (!IsFiniteBits(m_LocalScale[k]))
            m_LocalScale[k] = 0.0f;
    }
    // Runs after broken components became 0, so the length is finite input's length. A rotation of
    // nearly zero length can't be scaled and becomes the identity; (0, 0, 0, 2) is divided by 2 to
    // (0, 0, 0, 1).
    const float length = Magnitude(m_LocalRotation);
    if (length < 1e-5f)
        m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    else if (!(std::fabs(length - 1.0f) < 1e-5f))
        m_LocalRotation = m_LocalRotation / length;

    // If the father doesn't list this transform, it is added as the last child, so that both
    // directions of the link agree.
    if (m_Father)
    {
        bool listed = false;
        for (Transform* child : m_Father->m_Children)
            listed = listed || child == this;
        if (!listed)
            m_Father->m_Children.push_back(this);
    }

    // There is no step in the loop header: after an erase the next entry moves into place i and
    // must be looked at without advancing.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringWithInstanceID("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this)
        {
            ErrorStringWithInstanceID("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removed = false;
        // Later repeats go and the first entry stays, which preserves the child's place in the
        // order. The error is logged once per child, however many repeats there were.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
                ++j;
        }
        if (removed)
            ErrorStringWithInstanceID(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from "
                "parent",
                child->GetInstanceID());
        ++i;
    }
}
