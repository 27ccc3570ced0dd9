#pragma once

// The per-class table that script components read their message methods
// from. One per managed class in use, shared by every holder; the manager
// keeps one reference of its own while it files the cache.

#include <atomic>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

enum MonoScriptType : int32_t
{
    kScriptTypeClassMissing = -7,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassNotFound = -3,
    kScriptTypeNotInherited = -2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
};

struct MonoScriptCache
{
    static constexpr int kFixedMethodCount = 28;

    explicit MonoScriptCache(ScriptingClassPtr klass_);

    std::atomic<int32_t> refCount{1};
    ScriptingClassPtr klass;
    dynamic_array<ScriptingMethodPtr> methods;
    int32_t scriptType = kScriptTypeNotInitialized;
    uint64_t key;
    bool isStateMachine = false;
    bool isSharedBetweenAnimators = false;
    int32_t executionOrder = 0;
    // The frame messages (a bit per method index) marked as serving only the
    // canvases: not sent while the player skips the canvases' updates.
    uint32_t canvasFrameOnly = 0;
    std::atomic<void*> transferCommands{nullptr};

    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; frees the cache at zero. Returns the count left.
    int32_t Release();
};

// The key the manager files a cache under: the complement of the class address.
inline uint64_t ScriptCacheKeyForClass(ScriptingClassPtr klass)
{
    return ~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass));
}
