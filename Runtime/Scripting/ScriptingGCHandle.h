#pragma once

// The record by which native code keeps a managed object reachable. Every
// engine object embeds one for its managed wrapper.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

enum ScriptingGCHandleWeakness : int32_t
{
    GCHANDLE_STRONG = 0,
    GCHANDLE_WEAK = 1,
    // Strong, with the object pointer cached so reading needs no runtime call.
    GCHANDLE_STRONG_CACHED = 2,
};

class ScriptingGCHandle
{
public:
    static constexpr uint64_t kNoHandle = ~uint64_t(0);

    ScriptingGCHandle() = default;
    // The record owns a runtime handle: it is not copied by accident.
    ScriptingGCHandle(const ScriptingGCHandle&) = delete;
    ScriptingGCHandle& operator=(const ScriptingGCHandle&) = delete;

    // Stores the weakness; a null object leaves {-1, weakness, null}. Weak
    // takes a weak reference and keeps no pointer; any other weakness takes a
    // strong handle and keeps the pointer. A held handle is released first.
    void Acquire(mrt::Object* object, ScriptingGCHandleWeakness weakness);
    void AcquireWeak(mrt::Object* object) { Acquire(object, GCHANDLE_WEAK); }
    void AcquireStrong(mrt::Object* object) { Acquire(object, GCHANDLE_STRONG_CACHED); }

    // Frees a held handle and resets the record to {-1, 0, null}.
    void Release();
    // Frees the handle without resetting, for records that die with their owner.
    void FreeHandle();

    // The object: the cached pointer for weakness 2, otherwise the runtime's
    // target of the handle (null once a weakly held object has died).
    ScriptingObjectPtr Resolve() const;
    static ScriptingObjectPtr GetTarget(uint64_t handle);

    uint64_t GetHandle() const { return m_Handle; }
    ScriptingGCHandleWeakness GetWeakness() const { return m_Weakness; }
    bool HasTarget() const { return m_Handle != kNoHandle; }
    // The cached pointer (null for weak records).
    mrt::Object* GetCachedObject() const { return m_Object; }

    uint64_t m_Handle = kNoHandle;
    ScriptingGCHandleWeakness m_Weakness = GCHANDLE_STRONG;
    mrt::Object* m_Object = nullptr;
};
