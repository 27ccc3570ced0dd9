#pragma once

// Facts that script classes declare through attributes, asked of the core
// module's AttributeHelperEngine once per class and kept: the parent that
// disallows multiple inclusion, the required components and the default
// execution order. Null and empty answers are kept too. Main thread only.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

class ManagedAttributeManager
{
public:
    // Registers its clearing function in the global list above.
    explicit ManagedAttributeManager(MemLabelId label = kMemManagedAttributeManager);
    ~ManagedAttributeManager();
    ManagedAttributeManager(const ManagedAttributeManager&) = delete;
    ManagedAttributeManager& operator=(const ManagedAttributeManager&) = delete;

    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
    // The classes of the non-null elements of the managed answer; `out` is emptied first.
    void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);
    int32_t GetDefaultExecutionOrder(ScriptingClassPtr klass);

    void ClearCaches();

private:
    struct PointerHasher
    {
        uint32_t operator()(const mrt::ClassInfo* p) const
        {
            uint64_t v = reinterpret_cast<uintptr_t>(p);
            v ^= v >> 33;
            v *= 0xff51afd7ed558ccdull;
            v ^= v >> 33;
            return static_cast<uint32_t>(v);
        }
    };
    struct RequiredList
    {
        uint32_t first;
        uint32_t count;
    };
    static void ClearCachesCallback(void* self);

    MemLabelId m_Label;
    DenseHashMap<const mrt::ClassInfo*, ScriptingClassPtr, PointerHasher> m_DisallowMultiple;
    DenseHashMap<const mrt::ClassInfo*, RequiredList, PointerHasher> m_Required;
    dynamic_array<ScriptingClassPtr> m_RequiredStorage;
    DenseHashMap<const mrt::ClassInfo*, int32_t, PointerHasher> m_ExecutionOrder;
};

// Created by engine start-up, destroyed by engine clean-up; null otherwise.
void CreateManagedAttributeManager();
void DestroyManagedAttributeManager();
ManagedAttributeManager* GetManagedAttributeManager();
