/*
 * Owns a runtime handle on a managed object and keeps the object alive while a pinned call on it
 * is still running. Acquire and Release both free the old handle through FreeHandle, which first
 * lets ScriptingCallPin look for such calls on this thread. Resolve turns the handle back into an
 * object reference.
 */
#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Runtime/Scripting/ScriptingCallPin.h"

void ScriptingGCHandle::Acquire(mrt::Object* object, ScriptingGCHandleWeakness weakness)
{
    if (m_Handle != kNoHandle)
        FreeHandle();
    m_Weakness = weakness;
    m_Handle = kNoHandle;
    m_Object = nullptr;
    if (object == nullptr)
        return;
    ScriptingObjectPtr ref(object);
    uint32_t handle = weakness == GCHANDLE_WEAK ? mrt::GCHandle::NewWeak(ref) : mrt::GCHandle::NewStrong(ref);
    if (handle == mrt::GCHandle::kNone)
        return;
    m_Handle = handle;
    // A weak handle does not keep its object alive, so no raw pointer is stored for it; FreeHandle
    // then skips the pin check.
    if (weakness != GCHANDLE_WEAK)
        m_Object = object;
}

void ScriptingGCHandle::Release()
{
    FreeHandle();
    m_Handle = kNoHandle;
    m_Weakness = GCHANDLE_STRONG;
    m_Object = nullptr;
}

void ScriptingGCHandle::FreeHandle()
{
    if (m_Handle == kNoHandle)
        return;
    // This must precede Free, since the handle may hold the last reference to the object.
    if (m_Object != nullptr && g_InnermostScriptingCallPin != nullptr)
        ScriptingCallPin::KeepIfPinned(m_Object);
    mrt::GCHandle::Free(static_cast<uint32_t>(m_Handle));
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Weakness == GCHANDLE_STRONG_CACHED)
        return ScriptingObjectPtr(m_Object);
    return GetTarget(m_Handle);
}

ScriptingObjectPtr ScriptingGCHandle::GetTarget(uint64_t handle)
{
    if (handle == kNoHandle)
        return nullptr;
    return mrt::GCHandle::GetTarget(static_cast<uint32_t>(handle));
}

__thread ScriptingCallPin* g_InnermostScriptingCallPin = nullptr;

void ScriptingCallPin::KeepIfPinned(mrt::Object* object)
{
    // The outermost call on the object is the last to return: an inner one
    // letting go would leave the outer call running on a freed object.
    ScriptingCallPin* outermost = nullptr;
    for (ScriptingCallPin* pin = g_InnermostScriptingCallPin; pin != nullptr; pin = pin->m_Outer)
        if (pin->m_Target == object)
            outermost = pin;
    // One kept reference is enough, even if several handles on the object are freed during the
    // call.
    if (outermost != nullptr && !outermost->m_Kept)
        outermost->m_Kept = ScriptingObjectPtr(object);
}
