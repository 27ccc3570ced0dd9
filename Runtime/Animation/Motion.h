#pragma once

// The base of what animators play (clips derive from it): it keeps the list
// of the controllers, playables and animators that use it, so that a change
// or its deletion can be told to each of them, and the callbacks of runtime
// holders of its derived data. Never created by itself.

#include "Runtime/Animation/ObjectCallbackList.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/UsageList.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class Motion : public NamedObject
{
    DECLARE_RUNTIME_TYPE(Motion, NamedObject)
public:
    explicit Motion(MemLabelId label);
    ~Motion() override;

    // Detaches every user, then calls and forgets every destruction
    // callback.
    void CleanupBeforeDestroy() override;

    UsageList& GetUsers() { return m_Users; }
    // Sends the message to every user, last to first; a user may unlink
    // itself while it runs without another being skipped or told twice.
    void NotifyUsers(const MessageIdentifier& message);

    // Dependants register here; they hear 1 when the motion is cleaned up
    // before destruction (and are detached), 0 when its compiled data is
    // released.
    ObjectCallbackList& GetDestructionCallbacks() { return m_DestructionCallbacks; }
    // Tells every registration the code and keeps them.
    void InvokeDependants(int code) { m_DestructionCallbacks.NotifyAll(code); }

    // What a player asks of any motion; a clip answers from its compiled
    // form. A motion with nothing compiled answers zeros and false.
    virtual float GetDuration() { return 0; }
    virtual float GetAverageAngularSpeed() { return 0; }
    virtual Vector3f GetAverageSpeed() { return Vector3f(0, 0, 0); }
    // |average speed| x (1 + (angular speed / 2)^2): a turning motion covers
    // more ground than its straight line.
    float GetSpeedEstimate();
    virtual bool IsHumanClip() { return false; }
    virtual bool GetLoopTime() { return false; }
    // The clips the motion plays, each once.
    virtual AnimationClipVector CollectClips() { return AnimationClipVector(kMemDynamicArray); }
    virtual bool IsLegacy() { return false; }

private:
    ObjectCallbackList m_DestructionCallbacks;
    UsageList m_Users;
};

// Registers the abstract type with the clip classes that derive from it.
void RegisterMotionType();
