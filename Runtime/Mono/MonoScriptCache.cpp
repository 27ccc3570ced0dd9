/*
 * Starts a class's cache off with its key and one reference, and tears it down, command lists
 * included, in the Release that drops the last reference.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"

MonoScriptCache::MonoScriptCache(ScriptingClassPtr klass_)
    : klass(klass_), methods(kMemDynamicArray), key(ScriptCacheKeyForClass(klass_))
{
}

int32_t MonoScriptCache::Release()
{
    const int32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
    {
        // The managed-field command lists live as long as the class's cache.
        ManagedFieldCommandCache::Destroy(static_cast<ManagedFieldCommandCache*>(transferCommands.exchange(nullptr)));
        this->~MonoScriptCache();
        FreeWithLabel(this, kMemScriptManager);
    }
    // The count was copied to a local, so nothing of the freed cache is read here.
    return left;
}
