#pragma once

// Reference counts by instance id of assets that something outside the object
// graph keeps in use. Every id held here is a root of each unused-asset
// collection, so its object survives although nothing refers to it.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/DenseHashMap.h"

class GarbageCollectorThreadState;

class AssetReferenceStorage
{
public:
    AssetReferenceStorage();

    // Holds the id once more (a new id starts at 1). 0 is never stored.
    void Retain(InstanceID id);
    // Lowers the id's count; at 0 the id leaves the table. An id the table
    // does not hold changes nothing.
    void Release(InstanceID id);
    // 0 for an id the table does not hold.
    int32_t GetCount(InstanceID id) const;
    size_t GetSize() const { return m_Table.size(); }

    // The collector's root marking: every held id.
    static void MarkRoots(void* storage, GarbageCollectorThreadState& state);

    IntKeyHashMap<int32_t>& GetTable() { return m_Table; }

private:
    IntKeyHashMap<int32_t> m_Table;
};

// Null before the start-up's static initialisation and after the final
// clean-up.
AssetReferenceStorage* GetAssetReferenceStoragePtr();

// Releases its id when it goes; a handle of 0 holds nothing.
class AssetReferenceHandle
{
public:
    AssetReferenceHandle() : m_InstanceID(0) {}
    ~AssetReferenceHandle();
    AssetReferenceHandle(const AssetReferenceHandle&) = delete;
    AssetReferenceHandle& operator=(const AssetReferenceHandle&) = delete;

    InstanceID GetInstanceID() const { return m_InstanceID; }

private:
    InstanceID m_InstanceID;
};
