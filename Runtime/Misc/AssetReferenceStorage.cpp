/*
 * Counts references to instance ids and reports each held id to the garbage collector as a root. A
 * static registrar hands a create and destroy pair to the runtime's initialisation; creation
 * builds the table in the lazy holder and then hooks up root marking, and destruction undoes this
 * in reverse. Handles reach the table through the global pointer, which is null while no storage
 * exists.
 */
#include "Runtime/Misc/AssetReferenceStorage.h"

#include <new>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollector.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    LazyStatic s_Holder(kMemAssetReference, 16);
    InitCleanupNode s_AssetReferenceStorageNode;

    void CreateStorage(void* holder)
    {
        LazyStatic& lazy = *static_cast<LazyStatic*>(holder);
        LazyStatic::SetNames(lazy, "Managers", "AssetReferenceStorage");
        void* storage = LazyStatic::Create(lazy, sizeof(AssetReferenceStorage), [](void* memory, MemLabelId) -> void* {
            return new (memory) AssetReferenceStorage();
        });
        // DestroyStorage must pass the same function and storage pointer to undo this
        // registration.
        GetGlobalCallbacks().Get<kGlobalCallbackMarkGarbageCollectorRoots>().Register(&AssetReferenceStorage::MarkRoots,
                                                                                      storage);
    }

    void DestroyStorage(void* holder)
    {
        LazyStatic& lazy = *static_cast<LazyStatic*>(holder);
        AssetReferenceStorage* storage = static_cast<AssetReferenceStorage*>(lazy.Get());
        if (storage == nullptr)
            return;
        // Before the table goes, so that no collection can reach it.
        GetGlobalCallbacks().Get<kGlobalCallbackMarkGarbageCollectorRoots>().Unregister(&AssetReferenceStorage::MarkRoots,
                                                                                        storage);
        // The object was built by placement new, so its destructor is called by hand before the
        // holder gives up the memory.
        storage->~AssetReferenceStorage();
        LazyStatic::Release(lazy);
    }

    struct NodeRegistrar
    {
        // Runs during static initialisation; the holder and node stand above it because it hands
        // out their addresses.
        NodeRegistrar() { RegisterInitCleanupNode(&s_AssetReferenceStorageNode, &CreateStorage, &DestroyStorage, kInitOrderDefault, &s_Holder); }
    } s_NodeRegistrar;
}

AssetReferenceStorage::AssetReferenceStorage() : m_Table(kMemAssetReference) {}

void AssetReferenceStorage::Retain(InstanceID id)
{
    if (id == 0)
        return;
    auto it = m_Table.Find(id);
    if (it != m_Table.end())
        ++it->second;
    else
        m_Table.Insert(id, 1);
}

void AssetReferenceStorage::Release(InstanceID id)
{
    auto it = m_Table.Find(id);
    if (it == m_Table.end())
        return;
    // A count of 2 drops to 1 and stays; a count of 1 drops to 0 and the id stops being a root.
    if (--it->second <= 0)
        m_Table.erase(it);
}

int32_t AssetReferenceStorage::GetCount(InstanceID id) const
{
    auto it = m_Table.Find(id);
    return it != m_Table.end() ? it->second : 0;
}

void AssetReferenceStorage::MarkRoots(void* storage, GarbageCollectorThreadState& state)
{
    // The count plays no part: an id held once is marked just like one held many times.
    for (auto& bucket : static_cast<AssetReferenceStorage*>(storage)->m_Table)
        state.MarkInstanceID(bucket.first);
}

AssetReferenceStorage* GetAssetReferenceStoragePtr() { return static_cast<AssetReferenceStorage*>(s_Holder.Get()); }

AssetReferenceHandle::~AssetReferenceHandle()
{
    if (m_InstanceID == 0)
        return;
    // A handle may outlive the storage, and then there is no count left to lower.
    if (AssetReferenceStorage* storage = GetAssetReferenceStoragePtr())
        storage->Release(m_InstanceID);
}
