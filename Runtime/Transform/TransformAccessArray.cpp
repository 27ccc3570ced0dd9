/*
 * Keeps arrays of transform accesses current while hierarchies are restructured, destroyed or
 * cleared. Add records the array and user index under the transform's instance id in one shared
 * multimap, then marks the transform as interesting to three hierarchy-change systems. When the
 * dispatch reports accesses, the callbacks map each one back to an id, look up its entries, write
 * the new or the empty access into the arrays and set their dirty flag. The systems have to be
 * registered before Add runs for the interest flags to be set, because Add skips handles that are
 * still -1.
 */
#include "Runtime/Transform/TransformAccessArray.h"

#include <functional>
#include <map>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    struct ArrayEntry
    {
        TransformAccessArray* array;
        // Index into the array's m_UserToSlot, not into m_Accesses; SetAccess and Get do the
        // translation.
        int32_t userIndex;
    };
    typedef std::multimap<InstanceID, ArrayEntry, std::less<InstanceID>,
                          stl_allocator<std::pair<const InstanceID, ArrayEntry>, kMemTransformId> >
        EntryMap;

    // Created by the first Add and freed when the systems are unregistered, so null means that
    // there are no entries and readers test for it.
    EntryMap* s_Entries = nullptr;
    TransformHierarchyChangeSystemHandle s_ChangeHandle = -1;
    TransformHierarchyChangeSystemHandle s_DestroyHandle = -1;
    TransformHierarchyChangeSystemHandle s_ClearHandle = -1;
    InitCleanupNode s_TransformAccessSystemsNode;

    EntryMap& Entries()
    {
        if (s_Entries == nullptr)
            s_Entries = new (AllocateWithLabel(sizeof(EntryMap), kMemTransform, alignof(EntryMap))) EntryMap();
        return *s_Entries;
    }

    InstanceID IDAt(const TransformAccess& access)
    {
        // An element without a transform gives id 0, which the callbacks look up like any other
        // id.
        Transform* t = access.hierarchy->transforms[access.index];
        return t ? t->GetInstanceID() : 0;
    }

    void OnAccessChanged(const TransformAccess* accesses, uint32_t count)
    {
        if (s_Entries == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Several arrays can hold one transform, and one array can hold it twice, so the whole
            // range of equal ids is updated.
            auto range = s_Entries->equal_range(IDAt(accesses[i]));
            for (auto it = range.first; it != range.second; ++it)
            {
                it->second.array->SetAccess(it->second.userIndex, accesses[i]);
                it->second.array->MarkDirty();
            }
        }
    }

    // Destroyed and dissolved transforms leave every array empty-handed; a
    // destroyed one also leaves the multimap.
    void ForgetAccesses(const TransformAccess* accesses, uint32_t count, bool erase)
    {
        if (s_Entries == nullptr)
            return;
        TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
        for (uint32_t i = 0; i < count; ++i)
        {
            auto range = s_Entries->equal_range(IDAt(accesses[i]));
            if (range.first == range.second)
                continue;
            // Copied before the loop below empties the entries, since it names the element whose
            // interest flags are switched off. An entry that was emptied earlier has a null
            // hierarchy and skips that step.
            const TransformAccess current = range.first->second.array->Get(range.first->second.userIndex);
            if (current.hierarchy != nullptr && dispatch != nullptr)
                for (TransformHierarchyChangeSystemHandle h : {s_ChangeHandle, s_DestroyHandle, s_ClearHandle})
                    if (h != -1)
                        dispatch->SetSystemInterested(*current.hierarchy, current.index, h, false);
            for (auto it = range.first; it != range.second; ++it)
            {
                it->second.array->SetAccess(it->second.userIndex, TransformAccess{nullptr, 0});
                it->second.array->MarkDirty();
            }
            // After a clear the entries stay, so a later change report for the same id can fill
            // the arrays again.
            if (erase)
                s_Entries->erase(range.first, range.second);
        }
    }

    void OnDestroyed(const TransformAccess* accesses, uint32_t count) { ForgetAccesses(accesses, count, true); }
    void OnCleared(const TransformAccess* accesses, uint32_t count) { ForgetAccesses(accesses, count, false); }

    void InitSystems(void*) { RegisterTransformAccessArraySystems(); }
    void CleanupSystems(void*) { UnregisterTransformAccessArraySystems(); }

    // The constructor runs during static initialization. The object is defined after
    // s_TransformAccessSystemsNode, so that node is constructed before its address is handed on.
    struct RegisterTransformAccessSystemsNode
    {
        RegisterTransformAccessSystemsNode() { RegisterInitCleanupNode(&s_TransformAccessSystemsNode, InitSystems, CleanupSystems, kInitOrderDefault, nullptr); }
    } s_RegisterTransformAccessSystemsNode;
}

void RegisterTransformAccessArraySystems()
{
    CreateTransformHierarchyChangeDispatch();
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    if (s_ChangeHandle == -1)
        s_ChangeHandle = dispatch.RegisterSystem("kTransformAccessArrayChangeHandle", kHierarchyAccessChanged,
                                                 OnAccessChanged);
    if (s_DestroyHandle == -1)
        s_DestroyHandle =
            dispatch.RegisterSystem("kTransformAccessArrayDestroyHandle", kHierarchyDestroyed, OnDestroyed);
    if (s_ClearHandle == -1)
        s_ClearHandle = dispatch.RegisterSystem("kTransformAccessArrayClearHandle", kHierarchyCleared, OnCleared);
}

void UnregisterTransformAccessArraySystems()
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        dispatch->UnregisterSystem(s_ChangeHandle);
        dispatch->UnregisterSystem(s_DestroyHandle);
        dispatch->UnregisterSystem(s_ClearHandle);
    }
    // With the handles back at -1, a later register call takes new ones instead of keeping stale
    // values.
    s_ChangeHandle = s_DestroyHandle = s_ClearHandle = -1;
    if (s_Entries != nullptr)
    {
        // The map was built by placement new, so it needs an explicit destructor call before its
        // memory goes back under the same label.
        s_Entries->~EntryMap();
        FreeWithLabel(s_Entries, kMemTransform);
        s_Entries = nullptr;
    }
}

TransformHierarchyChangeSystemHandle GetTransformAccessArraySystem(uint32_t interest)
{
    // Matches a single interest flag; a combination of flags ends in the default and gives -1.
    switch (interest)
    {
        case kHierarchyAccessChanged: return s_ChangeHandle;
        case kHierarchyDestroyed: return s_DestroyHandle;
        case kHierarchyCleared: return s_ClearHandle;
        default: return -1;
    }
}

size_t CountTransformAccessArrayEntries(InstanceID transformID)
{
    return s_Entries ? s_Entries->count(transformID) : 0;
}

TransformAccessArray::TransformAccessArray(MemLabelId label)
    : m_Accesses(label), m_UserToSlot(label), m_Dirty(false)
{
}

TransformAccessArray::~TransformAccessArray()
{
    // An array can outlive the shared multimap, and then there is nothing left to remove.
    if (s_Entries == nullptr)
        return;
    // The key is the transform id, so this array's entries can only be found by a full scan. An
    // entry left behind would let a callback write through a dangling array pointer.
    for (auto it = s_Entries->begin(); it != s_Entries->end();)
    {
        if (it->second.array == this)
            it = s_Entries->erase(it);
        else
            ++it;
    }
}

int32_t TransformAccessArray::Add(Transform& transform)
{
    // The access is read from the hierarchy storage, so that storage has to be built first.
    if (!transform.HasHierarchy())
        Transform::RebuildTransformHierarchy(transform);
    const TransformAccess access = transform.GetTransformAccess();
    // Taken before the push: with two elements present, the user index and the slot are both 2 and
    // the length becomes 3.
    const int32_t userIndex = (int32_t)m_UserToSlot.size();
    m_UserToSlot.push_back((int32_t)m_Accesses.size());
    m_Accesses.push_back(access);
    Entries().insert(std::make_pair(transform.GetInstanceID(), ArrayEntry{this, userIndex}));
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        for (TransformHierarchyChangeSystemHandle h : {s_ChangeHandle, s_DestroyHandle, s_ClearHandle})
            if (h != -1 && access.hierarchy != nullptr)
                dispatch->SetSystemInterested(*access.hierarchy, access.index, h, true);
    m_Dirty = true;
    return userIndex;
}
