/*
 * Copies an engine object, with its transform subtree where it has one, in two phases:
 * default-valued clones are produced and paired with their sources in a remap table, then source
 * data is passed through memory blocks into the clones and references are redirected through the
 * table. CloneObjectData runs both phases but leaves the clones unawakened, so AwakeClonedObjects
 * has to follow with the same table. Naming and posing fall between those two calls, which lets
 * awakening see the final name and pose. Pairs hold instance ids, not pointers, so an object
 * destroyed meanwhile is noticed at its next lookup.
 */
#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/File/FileCacherRead.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/Utilities/CoreString.h"

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t oldInstanceID, uint32_t)
{
    // The binary search needs the table sorted by source id, which CollectAndProduceClones leaves
    // it. With pairs (10, 70) and (20, 80), id 20 gives 80, while id 15 lands on the pair of 20,
    // fails the equality test and comes back as 15.
    const CloneRemapPair* end = m_Table.data() + m_Table.size();
    const CloneRemapPair* it = std::lower_bound(
        m_Table.data(), end, oldInstanceID, [](const CloneRemapPair& pair, InstanceID id) { return pair.source < id; });
    return (it != end && it->source == oldInstanceID) ? it->clone : oldInstanceID;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Length(0), m_LockedBlocks(0), m_Label(label), m_Blocks(label)
{
    // Reserves pointers only; the blocks themselves are allocated in LockBlock. 256 pointers cover
    // 64 KiB of data before the pointer array has to grow.
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    // The writer owns the blocks and readers get bare pointers to them, so it must outlive any
    // reader built on GetBlocks.
    for (uint8_t* block : m_Blocks)
        FreeWithLabel(block, m_Label);
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t length)
{
    m_Length = length;
    // Keeps one block more than the number of full ones: 600 bytes keep 3 blocks, 512 bytes also
    // keep 3, and an empty write keeps 1. What an earlier, longer write needed beyond that is
    // released.
    const size_t keep = (size_t)(length / kBlockSize + 1);
    while (m_Blocks.size() > keep)
    {
        FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    return true;
}

void BlockMemoryCacheWriter::LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    // Fills the array up to the requested index, so index 3 on an empty writer allocates four
    // blocks. Growth moves only the pointer array, and addresses handed out earlier stay valid. A
    // reused block still holds the previous object's bytes.
    while (m_Blocks.size() < (size_t)blockIndex + 1)
        m_Blocks.push_back(static_cast<uint8_t*>(AllocateWithLabel(kBlockSize, m_Label, 16)));
    begin = m_Blocks[(size_t)blockIndex];
    end = begin + kBlockSize;
    ++m_LockedBlocks;
}

void BlockMemoryCacheWriter::UnlockBlock(int32_t)
{
    --m_LockedBlocks;
}

namespace
{
    CloneScriptHooks s_ScriptHooks;

    void SortTable(CloneRemapTable& table)
    {
        // GenerateInstanceID searches by this order. It also means that the data and awake passes
        // visit the pairs by source id, not in hierarchy order.
        std::sort(table.begin(), table.end(),
                  [](const CloneRemapPair& a, const CloneRemapPair& b) { return a.source < b.source; });
    }

    // Scratch of the subtree copy: on the stack up to a size, else from the
    // temporary allocator.
    template<class T, size_t StackCount>
    class ScratchArray
    {
    public:
        // A count equal to StackCount still fits the stack array. The elements start unset in both
        // cases, so an entry must be written before it is read.
        explicit ScratchArray(size_t count)
            : m_Heap(count > StackCount ? static_cast<T*>(AllocateWithLabel(sizeof(T) * count, kMemTempAlloc, 16))
                                        : nullptr)
        {
        }
        ~ScratchArray()
        {
            if (m_Heap)
                FreeWithLabel(m_Heap, kMemTempAlloc);
        }
        // A copy would free the same heap block a second time.
        ScratchArray(const ScratchArray&) = delete;
        ScratchArray& operator=(const ScratchArray&) = delete;
        T* Get() { return m_Heap ? m_Heap : m_Stack; }

    private:
        T m_Stack[StackCount];
        T* m_Heap;
    };

    Transform* TransformOfObject(Object* object)
    {
        if (object == nullptr)
            return nullptr;
        // Tested first so that a transform without a game object still yields itself.
        if (object->Is<Transform>())
            return static_cast<Transform*>(object);
        if (object->Is<GameObject>())
            return static_cast<GameObject*>(object)->QueryTransform();
        if (object->Is<Vezoz::Component>())
            if (GameObject* go = static_cast<Vezoz::Component*>(object)->GetGameObjectPtr())
                return go->QueryTransform();
        return nullptr;
    }

    UI::RectTransform* AsRectTransform(Transform* t)
    {
        return t && t->Is<UI::RectTransform>() ? static_cast<UI::RectTransform*>(t) : nullptr;
    }

    void AppendCloneName(Object& clone)
    {
        // The suffix is added on every copy: cloning "Tree(Clone)" gives "Tree(Clone)(Clone)".
        core::string name(clone.GetName());
        name += "(Clone)";
        clone.SetName(name.c_str());
    }

    void CollectAndProduceClones(Object& source, Transform* parent, CloneRemapTable& table)
    {
        table.reserve(64);
        {
            // Held across the whole production because the clones are created in the no-lock mode,
            // which leaves the registry locking to the caller.
            ScopedMutexLock lock(GetObjectRegistryMutex());
            Transform* subtree = nullptr;
            if (source.Is<GameObject>())
                subtree = static_cast<GameObject&>(source).QueryTransform();
            else if (source.Is<Vezoz::Component>())
                if (GameObject* go = static_cast<Vezoz::Component&>(source).GetGameObjectPtr())
                    subtree = go->QueryTransform();
            // A component source takes this branch too, so cloning one component copies its game
            // object and all descendants. An object without a transform is cloned alone, and if
            // that fails the table stays empty.
            if (subtree != nullptr)
                CloneTransformSubtree(*subtree, parent, table);
            else if (Object* clone = ProduceClone(source))
                table.push_back(CloneRemapPair{source.GetInstanceID(), clone->GetInstanceID()});
        }
        SortTable(table);
    }
}

void SetCloneScriptHooks(const CloneScriptHooks& hooks)
{
    s_ScriptHooks = hooks;
}

Object* ProduceClone(Object& source)
{
    // The type record comes from the source object itself, so the clone gets its actual type even
    // when the caller holds it as a plain Object.
    Object* clone = ProduceObjectOfType(Object::GetTypeStatic(), source.GetTypeRecord(), 0, kMemBaseObject,
                                        kCreateObjectDefaultNoLock);
    if (clone != nullptr && s_ScriptHooks.assignScript != nullptr)
        s_ScriptHooks.assignScript(source, *clone);
    return clone;
}

void CloneTransformSubtree(Transform& source, Transform* parent, CloneRemapTable& table)
{
    // The hierarchy may not be built yet, and the count below is read from it. That count includes
    // the source: a transform with two leaf children gives 3.
    if (!source.HasHierarchy())
        Transform::RebuildTransformHierarchy(source);
    const uint32_t n = source.GetTransformAccess().hierarchy->deepChildCounts[source.GetTransformAccess().index];

    TransformHierarchy::CopyMasks masks;
    masks.changeTypedMask = Transform::GetChangeDispatchTypedMask();
    masks.extraChangedBits = Transform::GetHasChangedBit();
    masks.hierarchyTypedMask = Transform::GetHierarchyDispatchTypedMask();
    masks.fresh = true;

    TransformHierarchy* target;
    int32_t first, last, insertAfter = -1;
    if (parent != nullptr)
    {
        if (!parent->HasHierarchy())
            Transform::RebuildTransformHierarchy(*parent);
        // Growing may reallocate the source's storage too (same tree), so the
        // source element is read afterwards.
        Transform::EnsureHierarchyCapacity(*parent, n);
        // The insertion point and the hierarchy pointer are both read after the growth, since it
        // may have replaced the storage. The copied slots are not linked behind this element until
        // their clones are complete.
        insertAfter = parent->GetLastDescendantIndex();
        target = parent->GetTransformAccess().hierarchy;
        const TransformAccess from = source.GetTransformAccess();
        target->CopySubtreeIntoFreeSlots(*from.hierarchy, (int32_t)from.index, masks, first, last);
    }
    else
    {
        target = TransformHierarchy::Create(n, kMemTransform);
        const TransformAccess from = source.GetTransformAccess();
        target->CopySubtreeToNewHierarchy(*from.hierarchy, (int32_t)from.index, masks);
        // A new hierarchy is filled from slot 0 without gaps, so three transforms take slots 0 to
        // 2.
        first = 0;
        last = (int32_t)n - 1;
    }
    const TransformHierarchy& sourceHierarchy = *source.GetTransformAccess().hierarchy;

    // Two lookups in opposite directions: oldTransform goes from a target slot to the source
    // transform, indexMap from a source slot to the target slot. An element copied from slot 7 to
    // slot 2 sets oldTransform[2] and indexMap[7] = 2. They are sized by capacity, not by n,
    // because slots in a shared hierarchy may be scattered.
    ScratchArray<Transform*, 249> oldTransform(target->capacity);
    ScratchArray<int32_t, 499> indexMap(sourceHierarchy.capacity);
    for (int32_t e = first; e != -1; e = target->next[e])
    {
        // After the bulk copy the element still points at the source transform. It is saved before
        // the clone's pointer overwrites it below.
        Transform* o = target->transforms[e];
        oldTransform.Get()[e] = o;
        indexMap.Get()[o->GetTransformAccessNoSync().index] = e;
        GameObject* sourceObject = o->GetGameObjectPtr();
        if (sourceObject == nullptr)
        {
            Object* clone = ProduceClone(*o);
            table.push_back(CloneRemapPair{o->GetInstanceID(), clone->GetInstanceID()});
            target->transforms[e] = static_cast<Transform*>(clone);
            continue;
        }
        GameObject* go = static_cast<GameObject*>(ProduceObjectOfType(
            Object::GetTypeStatic(), GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefaultNoLock));
        table.push_back(CloneRemapPair{sourceObject->GetInstanceID(), go->GetInstanceID()});
        go->CopyStateForClone(*sourceObject);
        dynamic_array<ComponentPair>& components = go->GetComponentContainerInternal();
        // The entries are unset until the loop writes them. A null component is written as well,
        // so each clone keeps the position of its source in the container.
        components.resize_uninitialized(sourceObject->GetComponentCount());
        for (size_t c = 0; c < sourceObject->GetComponentCount(); ++c)
        {
            Vezoz::Component* from = sourceObject->GetComponentAtIndex(c);
            Vezoz::Component* clone = from ? static_cast<Vezoz::Component*>(ProduceClone(*from)) : nullptr;
            components[c] = MakeComponentPair(clone);
            if (clone == nullptr)
                continue;
            clone->SetGameObject(go);
            table.push_back(CloneRemapPair{from->GetInstanceID(), clone->GetInstanceID()});
        }
        // Possible only now, since the new game object finds its transform among the components
        // just added.
        target->transforms[e] = go->QueryTransform();
    }

    // The source's own parent is outside the copied range, so the first element gets the new
    // parent's slot, or -1 as a root. The others go from their old parent's source slot through
    // indexMap: a child whose parent moved from slot 7 to slot 2 gets 2.
    target->parentIndices[first] = parent ? (int32_t)parent->GetTransformAccessNoSync().index : -1;
    for (int32_t e = target->next[first]; e != -1; e = target->next[e])
        target->parentIndices[e] =
            indexMap.Get()[oldTransform.Get()[e]->GetParent()->GetTransformAccessNoSync().index];
    target->RebindCopiedRange(oldTransform.Get(), indexMap.Get(), first);
    // Plain transforms get no data pass: their serialized copies come from
    // their elements, so that nothing ever reads them unset.
    for (int32_t e = first; e != -1; e = target->next[e])
        target->transforms[e]->CopyLocalValuesFromHierarchy();

    Transform* root = target->transforms[first];
    RuntimeScene* scene;
    if (parent != nullptr)
    {
        parent->GetChildrenInternal().push_back(root);
        // Linking waits until the loops above are done, because they stop at -1 and would
        // otherwise run on into the parent's following elements. Going behind the parent's former
        // last descendant matches the push to the end of its child list.
        target->LinkRangeAfter(insertAfter, first, last);
        target->AddToDeepChildCounts((int32_t)parent->GetTransformAccessNoSync().index, (int32_t)n);
        scene = parent->GetScene();
    }
    else
    {
        scene = source.GetScene();
        // A new root joins the source's scene now, so that awakening does not
        // count it into a second one.
        if (scene != nullptr && !root->IsPersistent())
            AddTransformToSceneRoots(scene, *root);
    }
    // Needs the root's scene settled above; a root without a game object has nothing to notify
    // for.
    if (scene != nullptr && root->GetGameObjectPtr() != nullptr)
        NotifyGameObjectSceneChanged(*root->GetGameObjectPtr(), scene, nullptr);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->QueueHierarchy(*target);
}

Object* CloneObjectData(Object& source, Transform* parent, CloneRemapTable& table)
{
    // Pass an empty table, since pairs already in it would be copied again by the loop below.
    CollectAndProduceClones(source, parent, table);

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapVisitor remap(0x4080, true);
    remap.SetFunctor(&functor);
    Object* result = nullptr;
    dynamic_array<Object*> readClones(kMemTempAlloc);
    for (const CloneRemapPair& pair : table)
    {
        // Both sides are looked up by id, and a pair with a missing side is skipped. If that is
        // the source's own pair, the result stays null.
        Object* from = PPtr<Object>(pair.source).Resolve();
        Object* clone = PPtr<Object>(pair.clone).Resolve();
        if (from == nullptr || clone == nullptr)
            continue;
        // Has to come before the type test, or cloning a game object would skip past it and return
        // null.
        if (pair.source == source.GetInstanceID())
            result = clone;
        // Game objects and plain transforms are complete after the subtree copy.
        const RuntimeTypeRecord* type = from->GetTypeRecord();
        // The types are compared exactly, so a RectTransform is not taken for a plain transform
        // and does get its data pass.
        if (type == GameObject::GetTypeStatic() || type == Transform::GetTypeStatic())
            continue;
        BinaryWriteVisitor write(0x4000);
        write.GetCachedWriter().Begin(&writer);
        from->TransferBinaryWrite(write);
        const uint64_t length = write.GetCachedWriter().GetPosition();
        write.GetCachedWriter().End();

        // The block pointers are fetched again for each object because writing may have grown or
        // trimmed the array. The length bounds the read: 600 bytes use two full blocks and 88
        // bytes of the third, and anything behind them is left over.
        MemoryCacherReadBlocks blocks(writer.GetBlocks(), (int32_t)length, BlockMemoryCacheWriter::kBlockSize);
        BinaryReadVisitor read(0x10004080, clone->GetMemoryLabel());
        read.Begin(&blocks, 0, length);
        clone->TransferBinaryRead(read);
        read.End();
        readClones.push_back(clone);
    }
    // Only once every clone is read: a reference to a cloned script
    // resolves through that clone's managed instance, which its read makes.
    for (Object* clone : readClones)
        clone->TransferRemapPPtrs(remap);
    return result;
}

void AwakeClonedObjects(Object*& clone, const CloneRemapTable& table)
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    for (const CloneRemapPair& pair : table)
        if (Object* object = FindObjectInRegistry(pair.clone))
        {
            object->SetHideFlags(0);
            queue.Add(*object);
        }
    // Without a main clone the remaining ones are still awakened; there is just no pointer to
    // refresh.
    if (clone == nullptr)
    {
        queue.AwakeAllInPlace(4);
        return;
    }
    // Awakening can run code that destroys the clone, so the ids are taken while the pointer is
    // still valid. gameObjectID stays 0 unless the clone is a transform with a game object.
    const InstanceID cloneID = clone->GetInstanceID();
    InstanceID gameObjectID = 0;
    if (clone->Is<Transform>())
        if (GameObject* go = static_cast<Transform*>(clone)->GetGameObjectPtr())
            gameObjectID = go->GetInstanceID();
    queue.AwakeAllInPlace(4);
    clone = FindObjectInRegistry(cloneID);
    if (clone == nullptr || gameObjectID == 0)
        return;
    // Awakening may have replaced the transform.
    if (GameObject* go = static_cast<GameObject*>(FindObjectInRegistry(gameObjectID)))
        clone = go->QueryTransform();
}

void CopyWorldPose(Object& source, Object& clone)
{
    Transform* from = TransformOfObject(&source);
    Transform* to = TransformOfObject(&clone);
    if (from == nullptr || to == nullptr || !to->HasHierarchy())
        return;
    Vector3f position;
    Quaternionf rotation;
    from->GetPositionAndRotation(position, rotation);
    // World scale is kept as a matrix because rotated parents with uneven scales can produce skew,
    // which three factors cannot express.
    const Matrix3x3f scale = from->GetWorldScaleMatrix();
    Vector3f rectPosition;
    Vector2f rectSize;
    UI::RectTransform* fromRect = AsRectTransform(from);
    // The rect values are set only for a rect source, which is why the write at the end requires
    // both sides to be rect transforms.
    if (fromRect)
        fromRect->GetWorldPositionAndSize(rectPosition, rectSize);
    const TransformAccess access = to->GetTransformAccess();
    access.hierarchy->SetWorldPositionRotationAndScale((int32_t)access.index, position, rotation, scale);
    to->QueueHierarchyChange();
    if (UI::RectTransform* toRect = AsRectTransform(to); toRect && fromRect)
        toRect->SetWorldPositionAndSize(rectPosition, rectSize, false);
}

Object* CloneObject(Object& source)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectData(source, nullptr, table);
    if (clone != nullptr)
        AppendCloneName(*clone);
    // Called even for a null clone, and it may set the pointer to null, so the return value is
    // valid only after this call.
    AwakeClonedObjects(clone, table);
    return clone;
}

Object* CloneObjectWithParent(Object& source, Transform& parent, bool keepWorld)
{
    if (parent.IsPersistent())
    {
        ErrorStringWithInstanceID("Cannot instantiate objects with a parent which is persistent. New object will be "
                                  "created without a parent.",
                                  parent.GetInstanceID());
        // keepWorld has no effect on this path, as the clone keeps its local values as a root.
        return CloneObject(source);
    }
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectData(source, &parent, table);
    if (clone != nullptr)
    {
        AppendCloneName(*clone);
        // Without this the copied local values apply relative to the new parent, and the clone
        // usually appears somewhere else than its source.
        if (keepWorld)
            CopyWorldPose(source, *clone);
    }
    AwakeClonedObjects(clone, table);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        // Read after awakening, which may have changed the parent's hierarchy.
        const TransformAccess access = parent.GetTransformAccess();
        if (access.hierarchy)
            dispatch->DispatchParentChain(*access.hierarchy, (int32_t)access.index, kHierarchyChildrenChanged);
    }
    MessageData data;
    parent.SendMessageAny(kMsgOnTransformChildrenChanged, data);
    return clone;
}

Object* InstantiateObject(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                          CloneRemapTable& table)
{
    // The table is filled for the caller, who passes it to AwakeClonedObjects once the placing is
    // done.
    Object* clone = CloneObjectData(source, parent, table);
    if (clone == nullptr)
        return nullptr;
    Transform* t = TransformOfObject(clone);
    AppendCloneName(*clone);
    if (t != nullptr)
    {
        UI::RectTransform* rect = AsRectTransform(t);
        if (rect)
            rect->AwakeAfterLoad(0);
        // These are world values even under a parent: with an unrotated, unscaled parent at x = 5,
        // a position of x = 8 ends as local x = 3. A rect transform is awakened before this and
        // has its pending changes applied after it.
        t->SetPosition(position);
        t->SetRotation(rotation);
        if (rect)
            UI::RectTransform::UpdateAllChanged();
    }
    return clone;
}

Object* InstantiateWithPositionAndRotation(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = InstantiateObject(source, nullptr, position, rotation, table);
    AwakeClonedObjects(clone, table);
    return clone;
}
