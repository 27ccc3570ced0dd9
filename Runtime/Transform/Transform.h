/*
 * Keeps one node's local rotation, position and scale together with its links to father and
 * children, and moves both through a single serialization routine. The local values have two
 * homes: the fields of the object and, once a hierarchy is attached, a slot in shared storage.
 * Whether the hierarchy pointer is null decides which of the two counts. Transfer bridges them,
 * pulling from the hierarchy before a write and pushing back after a read. Links travel as object
 * ids and are turned back into pointers, and loaded links must be settled before a hierarchy is
 * built on them.
 */
#pragma once

// The component that places a game object in space and in the scene tree.
// Local values live in the tree's TransformHierarchy; the object keeps
// (hierarchy, index) and serialized copies used while no hierarchy exists.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/DynamicArray.h"

class SceneRecord;
// An alias, not a separate type, so both names can be mixed freely. The forward declaration is
// enough here because scenes are handled only through pointers.
typedef SceneRecord RuntimeScene;

class Transform : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(Transform, Vezoz::Component)
public:
    DECLARE_OBJECT_SERIALIZE()
    enum SetParentOption
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
    };
    // The largest 32-bit signed value, so no int sibling index can compare greater than it.
    static constexpr int kLastSibling = 0x7fffffff;

    explicit Transform(MemLabelId label);
    ~Transform() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    virtual void ResetForReplacement() {}

    // Storage.
    TransformAccess GetTransformAccess()
    {
        // Sync has to come before the pair is handed out, since the caller will go straight to the
        // shared storage with it. Without a hierarchy there is nothing to sync, and the pair is
        // returned with its null pointer.
        if (m_TransformData.hierarchy)
            m_TransformData.hierarchy->Sync();
        return m_TransformData;
    }
    // Returns a copy of the pair without calling Sync, so the caller must know that the storage is
    // ready to use. A copy kept across SetTransformAccessInternal still names the old slot.
    TransformAccess GetTransformAccessNoSync() const { return m_TransformData; }
    // Replaces only the stored pair. No local values are copied in either direction, so whoever
    // moves the transform to another slot must carry them over.
    void SetTransformAccessInternal(const TransformAccess& access) { m_TransformData = access; }
    bool HasHierarchy() const { return m_TransformData.hierarchy != nullptr; }
    void CopyLocalValuesFromHierarchy();
    void CopyLocalValuesToHierarchy();
    void QueueHierarchyChange();

    // Local values.
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    void SetLocalPositionNotify(const Vector3f& position);
    void SetLocalRotationNotify(const Quaternionf& rotation);
    void SetLocalScaleNotify(const Vector3f& scale);
    // These leave queueing to the caller.
    bool SetLocalPosition(const Vector3f& position, uint64_t extraBits = 0);
    bool SetLocalRotation(const Quaternionf& rotation, uint64_t extraBits = 0);
    bool SetLocalScale(const Vector3f& scale, uint64_t extraBits = 0);
    bool SetLocalPositionExcluding(const Vector3f& position, uint64_t excludedBits);
    bool GetHasChanged() const;
    void SetHasChanged(bool on);
    static uint64_t GetHasChangedBit();

    // World values.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    void GetLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f GetWorldScaleLossy() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    int32_t GetWorldTransformType() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    Vector3f CalculatePositionWithLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint) const;
    void SetPositionWithLocalPoint(const Vector3f& worldPoint, const Vector3f& localPoint);
    void LookAt(const Vector3f& target, const Vector3f& up);

    // Tree.
    Transform* GetParent() const { return m_Father; }
    bool SetParent(Transform* newParent, SetParentOption option = kWorldPositionStays);
    void DetachChildren();
    size_t GetChildrenCount() const { return m_Children.size(); }
    // Null outside 0..count-1.
    Transform* GetChild(int index) const;
    const dynamic_array<Transform*>& GetChildren() const { return m_Children; }
    // Gives write access to one side of the link only. An edit here must be matched with
    // SetParentInternal on the child concerned, or the list and the father pointer disagree.
    dynamic_array<Transform*>& GetChildrenInternal() { return m_Children; }
    // A bare pointer store: neither the old nor the new father's child list is changed.
    void SetParentInternal(Transform* father) { m_Father = father; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index, bool notify = true);
    Transform& GetRoot();
    int GetDepth() const;
    bool IsChildOrSameTransform(const Transform* other) const;
    RuntimeScene* GetScene() const;
    int32_t GetLastDescendantIndex() const;
    static uint32_t CountSubtree(const Transform& transform);
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);

    // Component notifications.
    void OnComponentAdded(Vezoz::Component* component);
    void OnComponentRemoved(Vezoz::Component* component);
    void RecomputeSystemInterests();

    // Whole-tree storage operations.
    static void RebuildTransformHierarchy(Transform& transform);
    // Makes the stored links of a tree read from a file agree before its
    // hierarchy is built: a father that does not list the transform is
    // dropped, as is the father link that closes a cycle, and child entries
    // that are null, the parent itself, repeats or name another father go.
    static void SettleLoadedLinks(Transform& transform);
    static void ReleaseTransformHierarchy(Transform& transform);
    static void EnsureHierarchyCapacity(Transform& transform, uint32_t incoming);
    static void SetHierarchyCapacity(Transform& transform, uint32_t capacity);
    static uint64_t GetChangeDispatchTypedMask();
    static uint32_t GetHierarchyDispatchTypedMask();

    // Detaches the transform for destruction (before its game object goes).
    void RemoveFromParentForDestroy();

    // Scene roots.
    ListNode<Transform>& GetSceneRootNode() { return m_SceneRootNode; }
    RuntimeScene* GetSceneStored() const { return m_Scene; }
    // Stores the pointer only; linking m_SceneRootNode into a list is a separate step.
    void SetSceneStored(RuntimeScene* scene) { m_Scene = scene; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // Serialized copies (authoritative while there is no hierarchy).
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;

private:
    friend struct TransformHierarchy;
    void MoveSubtreeInStorage(Transform* oldParent, Transform* newParent, uint32_t& interest);
    void MoveRunAfter(int32_t after);
    static Transform* ResolveTransform(InstanceID id, uint32_t transferFlags = 0);

    TransformAccess m_TransformData;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father;
    ListNode<Transform> m_SceneRootNode;
    RuntimeScene* m_Scene;
};

void RegisterTransformTypes();

// Serialized form: rotation, position, scale, then (unless links are
// ignored) the children and the parent. The reading visitor checks the child
// count against the bytes left before anything is allocated.
template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Refreshes the copies first, because the lines below serialize the fields and not the
    // hierarchy. Without this a write could store outdated values.
    if (transfer.IsWriting() && m_TransformData.hierarchy)
        CopyLocalValuesFromHierarchy();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    transfer.Transfer(m_LocalPosition, "m_LocalPosition");
    transfer.Transfer(m_LocalScale, "m_LocalScale");
    // With the flag set, m_Children and m_Father keep their present values and only the local
    // values are transferred.
    if (!(transfer.GetFlags() & kIgnoreObjectLinks))
    {
        dynamic_array<PPtr<Transform> > children(kMemTempAlloc);
        // Covers every pass that is not a read, so a remapping pass also sees the current child
        // ids. A read starts from an empty list.
        if (!transfer.IsReading())
        {
            children.reserve(m_Children.size());
            for (Transform* child : m_Children)
                children.push_back(PPtr<Transform>(ObjectIDOf(child)));
        }
        // The result tells whether the field was present. Data that lacks it leaves the existing
        // children alone instead of emptying the list.
        const bool foundChildren = transfer.Transfer(children, "m_Children", kOwnedReferenceMetaFlags);
        transfer.Align();
        // Seeded with the current father, which is what a write or remapping pass needs to send.
        PPtr<Transform> father(ObjectIDOf(m_Father));
        const bool foundFather = transfer.Transfer(father, "m_Father", kFieldMetaRecorded);
        // A plain write skips this block, as its pointers have not changed. A remapping pass
        // enters it because the visitor may have replaced ids in the temporary list.
        if ((transfer.IsReading() && foundChildren) || TransferFunction::IsRemapPPtrTransfer())
        {
            // The new slots hold no defined values until the loop has written them. Three ids give
            // three slots, filled at 0, 1 and 2, so the serialized sibling order is kept.
            m_Children.resize_uninitialized(children.size());
            // The transfer flags are passed on only for a read; a remapping pass resolves with 0.
            for (size_t i = 0; i < children.size(); ++i)
                m_Children[i] = ResolveTransform(children[i].GetInstanceID(), transfer.IsReading() ? transfer.GetFlags() : 0);
        }
        // Sets this side of the link only and does not add the transform to the father's list.
        // SettleLoadedLinks later drops a father that does not list it.
        if ((transfer.IsReading() && foundFather) || TransferFunction::IsRemapPPtrTransfer())
            m_Father = ResolveTransform(father.GetInstanceID(), transfer.IsReading() ? transfer.GetFlags() : 0);
    }
    // The values just read went into the fields, which do not count while a hierarchy is attached,
    // so they are pushed into it. This stands outside the link block because local values are read
    // even when links are ignored.
    if (transfer.IsReading() && m_TransformData.hierarchy)
        CopyLocalValuesToHierarchy();
}
