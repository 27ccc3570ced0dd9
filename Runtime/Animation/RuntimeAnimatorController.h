#pragma once

// What animators and override controllers play: the base of the controller
// assets. It keeps who uses the controller (told when it changes), the links
// to the clips it depends on (so their change messages reach it) and the
// callbacks of runtime users that hold its derived data.

#include <cstdint>

#include "Runtime/Animation/ObjectCallbackList.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializedMap.h"

struct ControllerConstant;
struct ClipBindingSet;

// The clip classes sit beside this one and are registered later: a clip is
// held as an object reference under the clip reference's stored name.
struct AnimationClipPPtr : PPtr<Object>
{
    AnimationClipPPtr() = default;
    explicit AnimationClipPPtr(InstanceID id) : PPtr<Object>(id) {}
    static const char* GetTypeString() { return "PPtr<AnimationClip>"; }
};
typedef dynamic_array<AnimationClipPPtr> AnimationClipVector;

// The state machine behaviours are scripts, above this area.
struct StateMachineBehaviourPPtr : PPtr<Object>
{
    StateMachineBehaviourPPtr() = default;
    explicit StateMachineBehaviourPPtr(InstanceID id) : PPtr<Object>(id) {}
    static const char* GetTypeString() { return "PPtr<MonoBehaviour>"; }
};
typedef dynamic_array<StateMachineBehaviourPPtr> StateMachineBehaviourVector;

// Stored as "StateKey"; named apart from the render sorting's key of that name.
struct BehaviourStateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;

    static const char* GetTypeString() { return "StateKey"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

typedef SerializedPair<BehaviourStateKey, StateRange> StateMachineBehaviourRange;

// Which behaviours a (state, layer) runs: its range selects consecutive
// indices, each a position in the controller's behaviour list. Ranges keep
// the order they were stored in.
struct StateMachineBehaviourVectorDescription
{
    dynamic_array<StateMachineBehaviourRange> m_StateMachineBehaviourRanges{kMemAnimation};
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices{kMemAnimation};

    void Clear()
    {
        m_StateMachineBehaviourRanges.clear_dealloc();
        m_StateMachineBehaviourIndices.clear_dealloc();
    }
};

class RuntimeAnimatorController : public NamedObject
{
    DECLARE_RUNTIME_TYPE(RuntimeAnimatorController, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit RuntimeAnimatorController(MemLabelId label);
    ~RuntimeAnimatorController() override;

    // The controller interface.
    virtual ControllerConstant* GetControllerConstant(bool forEvaluation = false) = 0;
    virtual ClipBindingSet* GetClipBindings() = 0;
    virtual const AnimationClipVector& GetAnimationClips() const = 0;
    virtual core::string GetStringForID(uint32_t id) const = 0;
    virtual const StateMachineBehaviourVector& GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourDescription() const = 0;
    virtual bool IsStateMachineMultiThreaded() const = 0;
    // An override controller's table; none here.
    virtual const void* GetOverrideTable() const { return nullptr; }
    // Links the clip-dependency list to the user list of every clip of
    // GetAnimationClipsCopy that resolves, so the clips' change messages come here.
    virtual void RebuildClipDependencies();
    virtual AnimationClipVector GetAnimationClipsCopy() const = 0;

    // Tells every user (animators, override controllers), and clears every
    // link and callback.
    void CleanupBeforeDestroy() override;

    // Users link their own node; it is unlinked when the controller goes.
    List<Object>& GetUsers() { return m_Users; }
    void NotifyUsers(const MessageIdentifier& message);
    size_t GetClipDependencyCount() const { return m_ClipDependencies.size(); }

    // Runtime holders of the controller's derived data register here; they
    // hear 0 when that data goes away, 1 when the controller itself is
    // cleaned up (and are detached).
    ObjectCallbackList& GetChangeCallbacks() { return m_ChangeCallbacks; }
    void InvokeChangeCallbacks(int reason) { m_ChangeCallbacks.NotifyAll(reason); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    void UnlinkClipDependencies();

private:
    List<Object> m_Users;
    // One node per clip this controller listens to, linked into that clip's
    // user list.
    dynamic_array<ListNode<Object>*> m_ClipDependencies;
    ObjectCallbackList m_ChangeCallbacks;
};

// The user list of a motion (the clip classes answer it once registered);
// null for any other object, and for every object while unset.
typedef List<Object>* (*MotionUserListAccess)(Object& object);
void SetMotionUserListAccess(MotionUserListAccess access);

void RegisterRuntimeAnimatorControllerType();
