/*
 * Declares a dispatcher that reports changes to one element, to its chain of ancestors or to its
 * whole subtree. Systems register once for a set of event types, and interest bits stored in the
 * hierarchy then pick the elements they hear about. Typed systems get those bits from the
 * components on an object, untyped ones through SetSystemInterested.
 */
#pragma once

// Synchronous notice of structural changes of transforms (storage slot moved,
// parent changed, children changed, destroyed, transform replaced, hierarchy
// dissolved) to up to 31 systems, one interest bit per system per transform.

#include <cstdint>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DenseHashMap.h"

// Slot number in m_Systems and bit number in hierarchyInterest; -1 means no system, and the
// methods that take a handle ignore it.
typedef int32_t TransformHierarchyChangeSystemHandle;

enum TransformHierarchyChangeInterest : uint32_t
{
    kHierarchyAccessChanged = 1,
    kHierarchyChildrenChanged = 2,
    kHierarchyParentChanged = 4,
    kHierarchyDestroyed = 8,
    kHierarchyTransformReplaced = 16,
    kHierarchyCleared = 32,
};

class TransformHierarchyChangeDispatch
{
public:
    static constexpr int kMaxSystems = 31;
    // The array is scratch memory of the running dispatch, so entries needed later must be copied.
    typedef void (*Callback)(const TransformAccess* accesses, uint32_t count);

    TransformHierarchyChangeDispatch();
    ~TransformHierarchyChangeDispatch();

    TransformHierarchyChangeSystemHandle RegisterSystem(const char* name, uint32_t interestTypes, Callback callback);
    TransformHierarchyChangeSystemHandle RegisterSystemForType(const char* name, const RuntimeTypeRecord* type,
                                                               uint32_t interestTypes, Callback callback);
    void UnregisterSystem(TransformHierarchyChangeSystemHandle& handle);
    uint32_t GetTypedSystems() const { return m_TypedSystems; }
    bool HasTypeMask(const RuntimeTypeRecord* type) const;

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t index, TransformHierarchyChangeSystemHandle system,
                             bool on);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t index,
                            TransformHierarchyChangeSystemHandle system) const;
    void OnComponentAdded(TransformHierarchy& hierarchy, uint32_t index, const RuntimeTypeRecord* type);
    void OnComponentRemoved(TransformHierarchy& hierarchy, uint32_t index, const RuntimeTypeRecord* type);
    void RecomputeInterest(TransformHierarchy& hierarchy, uint32_t index);

    void DispatchSelf(TransformHierarchy& hierarchy, int32_t index, uint32_t interestTypes);
    void DispatchParentChain(TransformHierarchy& hierarchy, int32_t index, uint32_t interestTypes);
    void DispatchSubtree(TransformHierarchy& hierarchy, int32_t index, uint32_t interestTypes);

private:
    struct System
    {
        // Event types the system listens to; 0 marks the slot as free.
        uint32_t interestTypes;
        Callback callback;
        core::string name;
    };
    uint32_t TypeMaskOf(const RuntimeTypeRecord* type) const;

    System m_Systems[kMaxSystems];
    // One bit for each system registered for a type; RecomputeInterest rebuilds these bits and
    // keeps the others.
    uint32_t m_TypedSystems;
    // Runtime type index to the bits of the systems that follow that type.
    IntKeyHashMap<uint32_t> m_TypeMasks;
};

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch();
void CreateTransformHierarchyChangeDispatch();
void DestroyTransformHierarchyChangeDispatch();
