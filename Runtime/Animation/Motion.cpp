#include "Runtime/Animation/Motion.h"

RUNTIME_TYPE_RECORD(Motion, &NamedObject::s_TypeRecord, "Motion", "", 207, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);

Motion::Motion(MemLabelId label) : NamedObject(label), m_DestructionCallbacks(label), m_Users(this) {}

Motion::~Motion()
{
    m_Users.Clear();
    m_DestructionCallbacks.clear_dealloc();
}

void Motion::CleanupBeforeDestroy()
{
    m_Users.Clear();
    // Taken out first: a callback may register again.
    dynamic_array<Callback> callbacks(kMemTempAlloc);
    callbacks.swap(m_DestructionCallbacks);
    for (const Callback& c : callbacks)
        c.callback(c.userData, 1);
    Super::CleanupBeforeDestroy();
}

void Motion::NotifyUsers(const MessageIdentifier& message) { m_Users.NotifyAll(message); }

void Motion::AddDestructionCallback(MotionDestructionCallback callback, void* userData)
{
    m_DestructionCallbacks.push_back(Callback{callback, userData});
}

void RegisterMotionType()
{
    RegisterTypeWithModule(Motion::s_TypeRecord, "Animation", nullptr);
}
