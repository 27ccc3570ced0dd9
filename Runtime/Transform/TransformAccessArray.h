#pragma once

// Arrays of transforms handed to jobs by (hierarchy, index). Structural
// changes move elements between slots and hierarchies, so three
// hierarchy-change systems keep every array's entries current: a
// process-wide multimap from a transform's instance id to the arrays (and
// user indices) that hold it.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/DynamicArray.h"

class Transform;

class TransformAccessArray
{
public:
    explicit TransformAccessArray(MemLabelId label = kMemTransform);
    ~TransformAccessArray();
    TransformAccessArray(const TransformAccessArray&) = delete;
    TransformAccessArray& operator=(const TransformAccessArray&) = delete;

    // Appends the transform (its storage is built when missing); returns
    // its user index.
    int32_t Add(Transform& transform);
    size_t GetLength() const { return m_UserToSlot.size(); }
    // The empty access (null hierarchy) once the transform is gone.
    TransformAccess Get(int32_t userIndex) const { return m_Accesses[(size_t)m_UserToSlot[(size_t)userIndex]]; }

    bool IsDirty() const { return m_Dirty; }
    void ClearDirty() { m_Dirty = false; }

    // Bookkeeping of the change systems.
    void SetAccess(int32_t userIndex, const TransformAccess& access)
    {
        m_Accesses[(size_t)m_UserToSlot[(size_t)userIndex]] = access;
    }
    void MarkDirty() { m_Dirty = true; }

private:
    dynamic_array<TransformAccess> m_Accesses;
    dynamic_array<int32_t> m_UserToSlot;
    bool m_Dirty;
};

// The three systems ("kTransformAccessArrayChangeHandle" interest 1,
// "kTransformAccessArrayDestroyHandle" 8, "kTransformAccessArrayClearHandle"
// 32). Registered by an init/clean-up node; explicit for programs that do
// not run the init list. Both are idempotent.
void RegisterTransformAccessArraySystems();
void UnregisterTransformAccessArraySystems();
TransformHierarchyChangeSystemHandle GetTransformAccessArraySystem(uint32_t interest);
// Entries of the multimap for a transform instance id.
size_t CountTransformAccessArrayEntries(InstanceID transformID);
