#include "Runtime/Animation/Motion.h"

#include <cmath>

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

void Motion::InvokeDependants(int code)
{
    // Over a copy: a callback may register again.
    dynamic_array<Callback> callbacks(kMemTempAlloc);
    callbacks.assign(m_DestructionCallbacks.begin(), m_DestructionCallbacks.end());
    for (const Callback& c : callbacks)
        c.callback(c.userData, code);
}

float Motion::GetSpeedEstimate()
{
    const Vector3f speed = GetAverageSpeed();
    const float s = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
    const float w = GetAverageAngularSpeed() * 0.5f;
    return (float)((double)s * (double)(w * w + 1.0f));
}

void RegisterMotionType()
{
    RegisterTypeWithModule(Motion::s_TypeRecord, "Animation", nullptr);
}
