/*
 * Detaches a motion's users and dependants when it goes away, and reduces its average velocities
 * to one speed figure.
 */
#include "Runtime/Animation/Motion.h"

#include <cmath>

RUNTIME_TYPE_RECORD(Motion, &NamedObject::s_TypeRecord, "Motion", "", 207, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);

Motion::Motion(MemLabelId label) : NamedObject(label), m_Users(this) {}

Motion::~Motion()
{
    // Nothing is called here: CleanupBeforeDestroy is the step that tells the dependants.
    m_Users.Clear();
    m_DestructionCallbacks.Destroy();
}

void Motion::CleanupBeforeDestroy()
{
    m_Users.Clear();
    m_DestructionCallbacks.NotifyAndDetachAll();
    Super::CleanupBeforeDestroy();
}

void Motion::NotifyUsers(const MessageIdentifier& message) { m_Users.NotifyAll(message); }

float Motion::GetSpeedEstimate()
{
    const Vector3f speed = GetAverageSpeed();
    const float s = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
    // Speed (3, 0, 4) and angular speed 2 give s = 5 and w = 1, so the result is 5 x (1 + 1) = 10.
    const float w = GetAverageAngularSpeed() * 0.5f;
    return (float)((double)s * (double)(w * w + 1.0f));
}

void RegisterMotionType()
{
    RegisterTypeWithModule(Motion::s_TypeRecord, "Animation", nullptr);
}
