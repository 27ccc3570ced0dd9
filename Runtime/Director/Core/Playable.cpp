/*
 * Implements a node's time, links, script notifications and teardown. A link is stored twice, as
 * an input entry on the destination and as an output pointer on the source, so the static helpers
 * work on both ends while the virtual connect and disconnect methods change one. Those methods
 * also flag the node and its graph as changed. SetTime and AdvanceTime cooperate through a flag:
 * an explicit time replaces the next advance. Destroy runs the script callbacks while the
 * behaviour is still held; the destructor hands the pooled storage back.
 */
#include "Runtime/Director/Core/Playable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimatedPropertyEvaluator.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Director/Core/PlayableFrameData.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Covers the eleven PlayableFlags bits from 0x1 to 0x400; a further flag would lie outside
    // this mask.
    constexpr uint32_t kConstructionClearedFlags = 0x7FF;
}

Playable::Playable(int32_t typeTag, mrt::ClassInfo* klass, mrt::Object* object)
    : m_Duration(DBL_MAX), m_TypeTag(typeTag)
{
    m_Flags = (m_Flags & ~kConstructionClearedFlags) | kPlayableConnectionsChanged;
    m_Connections = GetDirectorPools().Connections().Take(0);
    // One output port exists from the start, so a node can be connected without a call to
    // SetOutputCount.
    m_Connections->outputs.push_back(nullptr);
    m_LastVisitedFrame = ~uint64_t(0);
    if (object != nullptr)
    {
        m_Behaviour.AcquireStrong(object);
        // The object's own class replaces the klass argument, so the callbacks match the instance
        // that receives them.
        klass = ScriptingObjectGetClass(object);
    }
    else if (klass != nullptr)
    {
        m_Behaviour.AcquireStrong(ScriptingObjectNew(klass).Get());
    }
    else
    {
        // A native node leaves with callback index 0, and IsThreadSafe relies on that.
        return;
    }
    m_ScriptCallbacksIndex = GetScriptCallbackCache().ResolveScriptCallbacks(klass);
}

Playable::~Playable()
{
    // Neighbours are not unlinked here. Links that name this node must be gone before it is
    // deleted, or they would dangle.
    GetDirectorPools().Connections().Return(m_Connections);
    m_Behaviour.Release();
    if (m_HandleNode != nullptr)
        GetDirectorPools().ReleaseHandleNode(m_HandleNode, DirectorPools::kPlayableHandles);
}

bool Playable::IsThreadSafe() const
{
    return m_ScriptCallbacksIndex == 0;
}

void Playable::SetInputCount(int32_t count)
{
    if (count < 0)
        RaiseArgumentException("Playable Input Count cannot be a negative number.");
    // Dropped inputs let go of their sources first, so no source keeps a
    // port that names this node once the entry is gone.
    for (int32_t i = GetInputCount() - 1; i >= count; --i)
    {
        if (m_Connections->inputs[i].source != nullptr)
            DisconnectInputAndSource(this, i);
    }
    // New inputs start with weight 0, unlike those appended by ConnectInput, which start with 1.
    // Grow can hand back another block, so its result replaces m_Connections.
    while (GetInputCount() < count)
    {
        if (m_Connections->inputs.size() + 1 > m_Connections->inputs.capacity())
            m_Connections = GetDirectorPools().Connections().Grow(m_Connections);
        m_Connections->inputs.push_back(PlayableInput{0.0f, nullptr, 0});
    }
    // Leaves no uninitialized entries: after the loop above the size is at least count, so this
    // call can only shrink the list.
    m_Connections->inputs.resize_uninitialized(static_cast<size_t>(count));
}

void Playable::SetOutputCount(int32_t count)
{
    if (count < 0)
        RaiseArgumentException("Playable Output Count cannot be a negative number.");
    for (int32_t port = GetOutputCount() - 1; port >= count; --port)
    {
        if (Playable* destination = m_Connections->outputs[port])
        {
            // An output names just the destination node, so the matching input has to be searched
            // for. The port is compared as well, since two ports of this node may feed the same
            // destination.
            for (int32_t i = 0; i < destination->GetInputCount(); ++i)
            {
                const PlayableInput& in = destination->m_Connections->inputs[i];
                if (in.source == this && in.sourceOutputPort == port)
                {
                    DisconnectInputAndSource(destination, i);
                    break;
                }
            }
            // A destination that does not list this port as a source still
            // loses the link from this side.
            m_Connections->outputs[port] = nullptr;
        }
    }
    while (GetOutputCount() < count)
    {
        if (m_Connections->outputs.size() + 1 > m_Connections->outputs.capacity())
            m_Connections = GetDirectorPools().Connections().Grow(m_Connections);
        m_Connections->outputs.push_back(nullptr);
    }
    m_Connections->outputs.resize_uninitialized(static_cast<size_t>(count));
}

void Playable::SetInputWeight(int32_t index, float weight)
{
    // Bad indexes and negative weights are ignored without a message, and NaN fails the comparison
    // too. There is no upper limit.
    if (weight >= 0 && index >= 0 && index < GetInputCount())
        m_Connections->inputs[index].weight = weight;
}

float Playable::GetInputWeight(int32_t index) const
{
    // The -1 cannot be mistaken for a weight set through SetInputWeight, which refuses negative
    // values.
    if (index < 0 || index >= GetInputCount())
        return -1.0f;
    return m_Connections->inputs[index].weight;
}

// Behaviour callbacks come with the script-callback tables; a node without
// an animated-fields evaluator skips that step.
void Playable::PrepareData(PlayableTraversalState& state)
{
    InvokeScriptFrameCallback(*this, &ScriptCallbacks::prepareData, state);
}

void Playable::PrepareFrame(PlayableTraversalState& state)
{
    // Animated fields are written before the behaviour's own PrepareFrame,
    // also for a class that has no callbacks at all.
    if (m_AnimatedFields != nullptr && ::GetScriptCallbacksIndex(*this) != 0)
        if (mrt::Object* behaviour = GetBehaviourObject())
            m_AnimatedFields->Evaluate(behaviour, static_cast<float>(GetTime()));
    InvokeScriptFrameCallback(*this, &ScriptCallbacks::prepareFrame, state);
}

void Playable::ProcessFrame(void* playerData, const PlayableFrameData& data)
{
    ManagedFrameData frame{};
    FillManagedFrameData(*this, data, frame);
    InvokeScriptCallback(*this, &ScriptCallbacks::processFrame, &frame, static_cast<mrt::Object*>(playerData));
}

void Playable::SetLeadTime(float leadTime)
{
    if (leadTime < 0)
    {
        WarningString(FormatString("Can't set a negative lead time (%.2f), value clamped to 0.0f.", static_cast<double>(leadTime)));
        m_LeadTime = 0;
        return;
    }
    // Zero and NaN are what still fail this test, and both end up as 0.
    m_LeadTime = leadTime > 0 ? leadTime : 0.0f;
}

void Playable::SetTime(double time)
{
    // Only the first SetTime between two advances saves the old time. From time 2, SetTime(5)
    // followed by SetTime(7) leaves m_PreviousTime at 2 and m_Time at 7.
    if (!HasFlag(kPlayableTimeSetExplicitly))
        m_PreviousTime = m_Time;
    m_Time = time;
    SetFlag(kPlayableTimeSetExplicitly, true);
    if (HasFlag(kPlayablePropagateSetTime))
    {
        for (int32_t i = 0; i < GetInputCount(); ++i)
        {
            if (Playable* source = m_Connections->inputs[i].source)
                source->SetTime(time);
        }
    }
}

void Playable::BroadcastToInputs(void* a, void* b)
{
    // The base node only passes the call down. A source reached over two paths receives it twice.
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (Playable* source = m_Connections->inputs[i].source)
            source->BroadcastToInputs(a, b);
    }
}

mrt::ClassInfo* Playable::GetScriptingClass() const
{
    if (mrt::Object* behaviour = GetBehaviourObject())
        return ScriptingObjectGetClass(behaviour);
    const CoreScriptingClasses* core = GetCoreScriptingClassesIfFilled();
    return core != nullptr ? core->playable : nullptr;
}

void* Playable::GetDerivedPart()
{
    // The address right behind the last base field. A field added after m_TimeWrapMode would make
    // this point into the base class.
    return reinterpret_cast<char*>(&m_TimeWrapMode) + sizeof(m_TimeWrapMode);
}

void Playable::Destroy()
{
    // Has to run first: the callbacks need the behaviour and its callback index, and both are
    // dropped below.
    NotifyPlayableDestroy(*this);
    // The evaluator belongs to the animation module, which frees it.
    if (m_AnimatedFields != nullptr)
        if (IAnimation* animation = GetIAnimation())
            animation->DestroyAnimationData(m_AnimatedFields);
    m_AnimatedFields = nullptr;
    if (m_Behaviour.HasTarget())
    {
        m_Behaviour.Release();
        m_ScriptCallbacksIndex = 0;
        if (m_HandleNode != nullptr)
            DirectorPools::InvalidateHandles(m_HandleNode);
    }
}

// Graph start and stop reach a node once each per start.
void NotifyGraphStart(Playable& node)
{
    if (node.HasFlag(kPlayableGraphStartNotified))
        return;
    InvokeScriptCallback(node, &ScriptCallbacks::onGraphStart);
    node.SetFlag(kPlayableGraphStartNotified, true);
    // A restarted node no longer counts as done, and it can be told about a stop again.
    node.SetFlag(kPlayableGraphStopNotified | kPlayableDone, false);
}

void NotifyGraphStop(Playable& node)
{
    if (!node.HasFlag(kPlayableGraphStartNotified) || node.HasFlag(kPlayableGraphStopNotified))
        return;
    InvokeScriptCallback(node, &ScriptCallbacks::onGraphStop);
    node.SetFlag(kPlayableGraphStopNotified, true);
    // Without clearing this mark, the next graph start would be skipped for the node.
    node.SetFlag(kPlayableGraphStartNotified, false);
}

void NotifyPlayableDestroy(Playable& node)
{
    // A node that was started hears of the stop before it hears of its destruction.
    NotifyGraphStop(node);
    // The stored index: a destroyed node is not resolved anew.
    const uint16_t index = node.GetScriptCallbacksIndex();
    if (index < 1 || index == kNoScriptCallbacks)
        return;
    InvokeScriptCallback(node, &ScriptCallbacks::onPlayableDestroy);
}

double WrapPlayableTime(int32_t mode, double time, double delta, double duration)
{
    const double s = time + delta;
    if (mode == kTimeWrapHold)
        return s > duration ? duration : s;
    if (mode == kTimeWrapLoop)
    {
        // A sum below the duration passes unchanged, even a negative one. With duration 4, 3.5 + 1
        // gives 4.5 and wraps to 0.5, while exactly 4 wraps to 0. The test for a tiny duration
        // avoids fmod by 0, which yields NaN.
        if (s < duration)
            return s;
        return std::fabs(duration) <= 1e-6 ? 0.0 : std::fmod(s, duration);
    }
    return s;
}

void Playable::AdvanceTime(double delta)
{
    SetFlag(kPlayableLooped | kPlayableHeldAtEnd, false);
    if (!HasFlag(kPlayableTimeSetExplicitly))
    {
        m_PreviousTime = m_Time;
        if (m_TimeWrapMode == kTimeWrapStopAtEnd)
        {
            const double t = m_Time + delta;
            // Time is capped at the duration, and reaching it marks the node done. AdvanceTime
            // does not take that mark back; NotifyGraphStart does.
            m_Time = t < m_Duration ? t : m_Duration;
            if (std::fabs(m_Time - m_Duration) <= 1e-30)
                SetFlag(kPlayableDone, true);
        }
        else
        {
            const double t = WrapPlayableTime(m_TimeWrapMode, m_Time, delta, m_Duration);
            // The loop test needs the old time, so m_Time is assigned last. Equal counts as well:
            // with duration 4, a step of 4 from time 1 wraps back to 1.
            SetFlag(kPlayableLooped, m_TimeWrapMode == kTimeWrapLoop && t <= m_Time);
            SetFlag(kPlayableHeldAtEnd, m_TimeWrapMode == kTimeWrapHold && t == m_Duration);
            m_Time = t;
        }
    }
    // Has to be read before the next line clears it. An explicit time thus survives exactly one
    // advance, which is reported as not normal.
    SetFlag(kPlayableAdvancedNormally, !HasFlag(kPlayableTimeSetExplicitly));
    SetFlag(kPlayableTimeSetExplicitly, false);
}

void Playable::MarkConnectionsChanged()
{
    SetFlag(kPlayableConnectionsChanged, true);
    if (m_Graph != nullptr)
        m_Graph->SetFlag(kGraphTopologyChanged, true);
}

bool Playable::IsReachableFrom(Playable* source) const
{
    // Graphs share subtrees, so each node is looked at once; the nodes seen
    // are kept sorted by address.
    dynamic_array<Playable*> pending(kMemTempAlloc);
    dynamic_array<Playable*> seen(kMemTempAlloc);
    pending.push_back(source);
    while (!pending.empty())
    {
        Playable* node = pending.back();
        pending.pop_back();
        // Tested before any input is followed, so a node counts as reachable from itself and
        // cannot become its own input.
        if (node == this)
            return true;
        // The search also gives the insertion point, which keeps the list sorted for the next
        // lookup.
        Playable** at = std::lower_bound(seen.begin(), seen.end(), node);
        if (at != seen.end() && *at == node)
            continue;
        seen.insert(at, node);
        for (int32_t i = 0; i < node->GetInputCount(); ++i)
        {
            if (Playable* input = node->m_Connections->inputs[i].source)
                pending.push_back(input);
        }
    }
    return false;
}

bool Playable::ConnectInput(Playable* source, int32_t inputIndex, int32_t sourceOutputPort)
{
    // A source port of -1 means port 0, while an input index of -1 means a new input at the end.
    const int32_t port = sourceOutputPort == -1 ? 0 : sourceOutputPort;
    if (inputIndex < -1 || (inputIndex >= 0 && inputIndex >= GetInputCount()))
        return false;
    // If this node already feeds source, directly or through others, the link would close a loop,
    // and recursive walks such as BroadcastToInputs would not end.
    if (source != nullptr && IsReachableFrom(source))
    {
        ErrorString("Cannot connect playables: the connection would create a cycle.");
        return false;
    }
    if (inputIndex >= 0)
    {
        // The weight stays as it was, so an input made by SetInputCount remains at 0 until
        // SetInputWeight raises it.
        m_Connections->inputs[inputIndex].source = source;
        m_Connections->inputs[inputIndex].sourceOutputPort = port;
    }
    else
    {
        if (m_Connections->inputs.size() + 1 >= m_Connections->inputs.capacity())
            m_Connections = GetDirectorPools().Connections().Grow(m_Connections);
        m_Connections->inputs.push_back(PlayableInput{1.0f, source, port});
    }
    MarkConnectionsChanged();
    return true;
}

bool Playable::ConnectOutput(Playable* destination, int32_t outputPort)
{
    const int32_t port = outputPort == -1 ? 0 : outputPort;
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    // A port holds one destination, so a port in use is refused rather than overwritten.
    if (m_Connections->outputs[port] != nullptr)
    {
        ErrorString(FormatString("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", port));
        return false;
    }
    m_Connections->outputs[port] = destination;
    MarkConnectionsChanged();
    return true;
}

void Playable::DisconnectInput(int32_t inputIndex)
{
    // As unsigned, a negative index becomes a huge one, so a single comparison covers both ends of
    // the range.
    if (static_cast<uint32_t>(inputIndex) >= static_cast<uint32_t>(GetInputCount()))
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", inputIndex));
        return;
    }
    // The slot itself stays, so later inputs keep their indexes. Port -1 tells
    // DisconnectInputAndSource that there is no source port to clear.
    m_Connections->inputs[inputIndex] = PlayableInput{1.0f, nullptr, -1};
    MarkConnectionsChanged();
}

void Playable::DisconnectOutput(int32_t outputPort)
{
    if (static_cast<uint32_t>(outputPort) >= static_cast<uint32_t>(GetOutputCount()))
    {
        ErrorString(FormatString("Attempt to disconnect invalid output (%d)", outputPort));
        return;
    }
    m_Connections->outputs[outputPort] = nullptr;
    MarkConnectionsChanged();
}

HPlayable Playable::GetHandle()
{
    DirectorHandleNode* node = GetDirectorPools().AcquireHandleNode(m_HandleNode, this, DirectorPools::kPlayableHandles);
    return HPlayable{node, node->version, 0};
}

void Playable::Play()
{
    m_PlayState = kPlayStatePlaying;
    // A delay left over would keep GetPlayState reporting delayed.
    m_Delay = 0;
}

void Playable::Pause()
{
    m_PlayState = kPlayStatePaused;
    m_Delay = 0;
}

bool Playable::Connect(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationPort)
{
    if (destination == nullptr)
        return true;
    // Remembers the port that ConnectOutput fills for -1, since sourcePort may change before the
    // rollback below needs it.
    const int32_t filledPort = sourcePort == -1 ? 0 : sourcePort;
    if (source != nullptr)
    {
        if (!source->ConnectOutput(destination, sourcePort))
            return false;
        if (sourcePort == -1)
            sourcePort = source->GetOutputCount() - 1;
    }
    if (destination->ConnectInput(source, destinationPort, sourcePort))
        return true;
    // The output side was linked first. When the input side refuses, that half is undone, or the
    // port would stay taken.
    if (source != nullptr)
        source->m_Connections->outputs[filledPort] = nullptr;
    return false;
}

void Playable::DisconnectInputAndSource(Playable* node, int32_t inputIndex)
{
    if (node == nullptr)
        return;
    if (inputIndex < 0 || inputIndex >= node->GetInputCount())
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", inputIndex));
        return;
    }
    // Taken as a copy, because DisconnectInput resets the entry before the source side is handled.
    const PlayableInput input = node->m_Connections->inputs[inputIndex];
    node->DisconnectInput(inputIndex);
    if (input.source != nullptr && input.sourceOutputPort != -1)
        input.source->DisconnectOutput(input.sourceOutputPort);
}

void Playable::DisconnectAllInputs(Playable* node)
{
    for (int32_t i = 0; i < node->GetInputCount(); ++i)
    {
        if (node->m_Connections->inputs[i].source != nullptr)
            DisconnectInputAndSource(node, i);
    }
}

void Playable::DisconnectFromDestinations(Playable* node)
{
    for (int32_t port = 0; port < node->GetOutputCount(); ++port)
    {
        Playable* d = node->m_Connections->outputs[port];
        if (d == nullptr)
            continue;
        for (int32_t i = 0; i < d->GetInputCount(); ++i)
        {
            if (d->m_Connections->inputs[i].source == node)
            {
                DisconnectInputAndSource(d, i);
                break;
            }
        }
    }
}

double CountDownDelay(Playable& node, PlayableTraversalState& state)
{
    const double speed = state.frameData->effectiveParentSpeed;
    // With a delay of 0.5, a local delta of 0.4 and a speed of 2, remaining is 0.5 - 0.8 = -0.3,
    // and the node starts with 0.3 / 2 = 0.15 of the delta left. The delay must be above 0 on
    // entry: then a speed of 0 leaves remaining positive and the division is not reached.
    const double remaining = node.GetDelay() - state.localDelta * speed;
    if (remaining > 0)
    {
        node.SetDelay(remaining);
        return 0;
    }
    // Clears the delay and also turns a stored paused state into playing.
    node.Play();
    return -remaining / speed;
}
