/*
 * Holds a node's local state and links, along with the hooks the graph walk drives. Inputs and
 * outputs live in a pooled block behind m_Connections. Delayed is a derived state: a positive
 * m_Delay outranks the stored play state, both in GetPlayState and in EffectivePlayState, which
 * also takes the parent into account.
 */
#pragma once

// A node of a playable graph: local time, play state, speed, delay and
// weighted inputs. Subclasses (the animation nodes and others) override the
// virtual operations; the graph walk calls them once per frame.

#include <cstdint>

#include "Runtime/Director/Core/DirectorHandles.h"
#include "Runtime/Director/Core/DirectorList.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class IAnimatedPropertyEvaluator;
class PlayableGraph;
class PlayableOutput;
struct PlayableFrameData;
struct PlayableTraversalState;
namespace mrt { class ClassInfo; }

// Play and Pause store only the first two values; delayed is reported while m_Delay is above 0.
enum NodePlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
    kPlayStateDelayed = 2,
};

// Hold and stop-at-end both cap the time at the duration, but only stop-at-end marks the node
// done. Any other value lets the time run on without a limit.
enum TimeWrapMode : int32_t
{
    kTimeWrapHold = 0,
    kTimeWrapLoop = 1,
    kTimeWrapStopAtEnd = 2,
};

enum PlayableFlags : uint32_t
{
    kPlayableQueuedForDestruction = 0x1,
    // Raised by SetTime and cleared by the next AdvanceTime, which then leaves the time alone.
    kPlayableTimeSetExplicitly = 0x2,
    kPlayablePropagateSetTime = 0x4,
    // The start and stop marks exclude each other: each notification sets one and clears the
    // other. Both are clear before the first start.
    kPlayableGraphStartNotified = 0x8,
    kPlayableGraphStopNotified = 0x10,
    kPlayableDone = 0x20,
    kPlayableAdvancedNormally = 0x40,
    kPlayableConnectionsChanged = 0x80,
    // This flag and the next are cleared at the top of AdvanceTime, so they describe the latest
    // advance only.
    kPlayableLooped = 0x100,
    kPlayableHeldAtEnd = 0x200,
    kPlayablePassthrough = 0x400,
};

class Playable
{
public:
    // A null class and object make a native node.
    explicit Playable(int32_t typeTag, mrt::ClassInfo* klass = nullptr, mrt::Object* object = nullptr);
    virtual ~Playable();

    virtual bool IsThreadSafe() const;
    virtual void SetInputCount(int32_t count);
    virtual void SetOutputCount(int32_t count);
    virtual void SetInputWeight(int32_t index, float weight);
    virtual float GetInputWeight(int32_t index) const;
    virtual void PrepareData(PlayableTraversalState& state);
    virtual void PrepareFrame(PlayableTraversalState& state);
    virtual void SetLeadTime(float leadTime);
    virtual float GetLeadTime() const { return m_LeadTime; }
    virtual void SetTime(double time);
    virtual double GetTime() const { return m_Time; }
    virtual void* GetPlayedAsset() const { return nullptr; }
    virtual void BroadcastToInputs(void* a, void* b);
    virtual void ProcessFrame(void* argument, const PlayableFrameData& data);
    virtual mrt::ClassInfo* GetScriptingClass() const;
    // An exact match only: a base class of the node's class does not count.
    virtual bool IsOfScriptingClass(mrt::ClassInfo* klass) const { return klass == GetScriptingClass(); }
    virtual void SetApplicationPaused(bool) {}
    virtual void* GetDerivedPart();
    virtual void OnPlayStateChanged(int32_t) {}
    virtual void Destroy();
    virtual void AdvanceTime(double delta);
    virtual bool ConnectInput(Playable* source, int32_t inputIndex, int32_t sourceOutputPort);
    virtual bool ConnectOutput(Playable* destination, int32_t outputPort);
    virtual void DisconnectInput(int32_t inputIndex);
    virtual void DisconnectOutput(int32_t outputPort);

    HPlayable GetHandle();
    void Play();
    void Pause();
    NodePlayState GetPlayState() const { return m_Delay > 0 ? kPlayStateDelayed : static_cast<NodePlayState>(m_PlayState); }

    // A null destination is accepted and nothing happens. A destinationPort of -1 appends an input
    // with weight 1. When the result is false, the new link exists on neither side.
    static bool Connect(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationPort);
    static void DisconnectInputAndSource(Playable* node, int32_t inputIndex);
    static void DisconnectAllInputs(Playable* node);
    static void DisconnectFromDestinations(Playable* node);

    int32_t GetInputCount() const { return static_cast<int32_t>(m_Connections->inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Connections->outputs.size()); }
    // The index is not checked. Do not keep the reference while inputs or outputs are added, since
    // growing can replace the whole block.
    const PlayableInput& GetInput(int32_t index) const { return m_Connections->inputs[index]; }
    Playable* GetOutput(int32_t port) const { return m_Connections->outputs[port]; }
    int32_t GetSizeClass() const { return m_Connections->sizeClass; }
    size_t GetInputCapacity() const { return m_Connections->inputs.capacity(); }

    // With several bits passed at once, one that is set is enough for true.
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    uint32_t GetFlags() const { return m_Flags; }

    double GetDelay() const { return m_Delay; }
    // A positive delay makes the node delayed whatever play state is stored. CountDownDelay works
    // it off and then starts the node.
    void SetDelay(double delay) { m_Delay = delay; }
    double GetPreviousTime() const { return m_PreviousTime; }
    double GetDuration() const { return m_Duration; }
    void SetDuration(double duration) { m_Duration = duration; }
    double GetSpeed() const { return m_Speed; }
    void SetSpeed(double speed) { m_Speed = speed; }
    int32_t GetStoredPlayState() const { return m_PlayState; }
    int32_t GetTypeTag() const { return m_TypeTag; }
    TimeWrapMode GetTimeWrapMode() const { return static_cast<TimeWrapMode>(m_TimeWrapMode); }
    void SetTimeWrapMode(int32_t mode) { m_TimeWrapMode = mode; }
    PlayableGraph* GetGraph() const { return m_Graph; }
    uint16_t GetScriptCallbacksIndex() const { return m_ScriptCallbacksIndex; }
    void SetScriptCallbacksIndex(uint16_t index) { m_ScriptCallbacksIndex = index; }
    bool HasBehaviour() const { return m_Behaviour.HasTarget(); }
    mrt::Object* GetBehaviourObject() const { return m_Behaviour.Resolve().Get(); }
    // The evaluator that animates the behaviour's fields (the animation module owns it).
    void SetAnimatedFields(IAnimatedPropertyEvaluator* evaluator) { m_AnimatedFields = evaluator; }
    IAnimatedPropertyEvaluator* GetAnimatedFields() const { return m_AnimatedFields; }
    // Set by the node factories after construction.
    void SetCreationDescriptor(void* descriptor) { m_CreationDescriptor = descriptor; }
    void* GetCreationDescriptor() const { return m_CreationDescriptor; }

    // The frame id of the last walk that visited the node, and the states of its
    // last play-state notification (-1 before the first).
    uint64_t m_LastVisitedFrame;
    int8_t m_LastEffectivePlayState = -1;
    int8_t m_LastNotifiedPlayState = -1;

    DirectorListLink m_GraphLink;

private:
    friend class PlayableGraph;

    void MarkConnectionsChanged();
    // True when walking down the inputs of source reaches this node.
    bool IsReachableFrom(Playable* source) const;

    // Taken from the director pools in the constructor and returned in the destructor, so it is
    // valid for the node's whole life.
    PlayableConnections* m_Connections;
    IAnimatedPropertyEvaluator* m_AnimatedFields = nullptr;
    double m_Delay = 0;
    double m_Time = 0;
    // The time before the last advance, or before the first SetTime since then.
    double m_PreviousTime = 0;
    // Starts at DBL_MAX, so a node has no practical end until SetDuration gives it one.
    double m_Duration;
    double m_Speed = 1.0;
    float m_LeadTime = 0;
    int32_t m_PlayState = kPlayStatePlaying;
    int32_t m_TypeTag;
    DirectorHandleNode* m_HandleNode = nullptr;
    uint16_t m_ScriptCallbacksIndex = 0;
    ScriptingGCHandle m_Behaviour;
    void* m_CreationDescriptor = nullptr;
    // No method of this class assigns it; PlayableGraph can, as a friend.
    PlayableGraph* m_Graph = nullptr;
    uint32_t m_Flags = kPlayableConnectionsChanged;
    // Has to stay the last field, because GetDerivedPart returns the address right behind it.
    int32_t m_TimeWrapMode = kTimeWrapStopAtEnd;
};

// The effective play state of a node below a parent in state parentState;
// inline, since the walk asks it twice per node.
inline NodePlayState EffectivePlayState(int32_t parentState, const Playable& node)
{
    // A paused parent does not hide a pending delay. Without one the node is paused, even if its
    // own stored state is playing.
    if (parentState == kPlayStatePaused)
        return node.GetDelay() > 0 ? kPlayStateDelayed : kPlayStatePaused;
    if (parentState == kPlayStatePlaying)
    {
        if (node.GetDelay() > 0)
            return kPlayStateDelayed;
        return node.GetStoredPlayState() == kPlayStatePaused ? kPlayStatePaused : kPlayStatePlaying;
    }
    // Below a delayed parent the node is delayed, whatever its own state and delay are.
    return kPlayStateDelayed;
}
// Counts the node's delay down by the time that reaches it; the local delta left.
double CountDownDelay(Playable& node, PlayableTraversalState& state);
// Gives the plain sum for stop-at-end, because AdvanceTime caps that mode itself.
double WrapPlayableTime(int32_t mode, double time, double delta, double duration);
