#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "Platform/ManagedRuntime/GCHandle.h"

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
    if (m_Handle != kNoHandle)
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
