/*
 * Implements the output side of a graph: its source node, its topology flag and the notifications
 * it passes to managed receivers. The source is held as a handle and resolved on use, so a
 * destroyed node reads as null. Notifications collect in a queue until DeliverNotifications offers
 * them to each receiver and empties it. Release must run before the destructor, as
 * DestroyAllOutputs does, to give up the handles.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"

PlayableOutput::PlayableOutput(uint32_t nameHash, PlayableGraph* graph)
    : m_Graph(graph), m_NameHash(nameHash), m_ReceiverMethods(kMemDirector)
{
}

PlayableOutput::~PlayableOutput() = default;

HPlayableOutput PlayableOutput::GetHandle()
{
    DirectorHandleNode* node = GetDirectorPools().AcquireHandleNode(m_HandleNode, this, DirectorPools::kOutputHandles);
    return HPlayableOutput{node, node->version, 0};
}

mrt::ClassInfo* PlayableOutput::GetScriptingClass() const
{
    // Gives null while the core scripting classes have not been filled in.
    const CoreScriptingClasses* core = GetCoreScriptingClassesIfFilled();
    return core != nullptr ? core->playableOutput : nullptr;
}

// Null clears the source and succeeds. A node is accepted if its type tag is 3 or the tag this
// output asks for; a refused node leaves the old source in place.
bool PlayableOutput::SetSourcePlayable(Playable* node)
{
    if (node == nullptr)
    {
        m_Source = HPlayable();
        return true;
    }
    if (node->GetTypeTag() != 3 && node->GetTypeTag() != GetAcceptedPlayableType())
        return false;
    m_Source = node->GetHandle();
    m_TopologyDirty = true;
    return true;
}

Playable* GetSourcePlayableUnchecked(const PlayableOutput& output)
{
    return output.GetSource().Resolve();
}

// Stricter than the unchecked lookup: a node marked for destruction still resolves there but
// counts as gone here.
Playable* ResolvePlayableHandle(const PlayableOutput& output)
{
    Playable* node = GetSourcePlayableUnchecked(output);
    return node != nullptr && !node->HasFlag(kPlayableQueuedForDestruction) ? node : nullptr;
}

void PlayableOutput::ValidateSource()
{
    if (ResolvePlayableHandle(*this) == nullptr)
        SetSourcePlayable(nullptr);
}

void PlayableOutput::FlushTopologyChange()
{
    if (!m_TopologyDirty)
        return;
    OnTopologyChanged();
    m_TopologyDirty = false;
}

// OnOutputDestroyed runs first, while the handle node, receivers and queue are still there for an
// override to use.
void PlayableOutput::Release()
{
    OnOutputDestroyed();
    if (m_HandleNode != nullptr)
    {
        GetDirectorPools().ReleaseHandleNode(m_HandleNode, DirectorPools::kOutputHandles);
        m_HandleNode = nullptr;
    }
    m_ReferenceObject.Release();
    ClearNotifications();
    for (MovableGCHandle& receiver : m_Receivers)
        receiver.Release();
    m_Receivers.clear();
    m_ReceiverMethods.clear();
}

void AppendStageCallback(dynamic_array<StageCallbackEntry>& list, const StageCallbackEntry& entry)
{
    // Doubles the capacity when full, so it grows 1, 2, 4, 8 and repeated appends seldom
    // reallocate.
    if (list.size() == list.capacity())
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    list.push_back(entry);
}

// Strong handles keep both objects alive until delivery. The graph flag has to be set as well,
// since PlayableGraph::DeliverNotifications returns early without it.
void PlayableOutput::QueueNotification(HPlayable origin, mrt::Object* notification, mrt::Object* context)
{
    OutputNotification& entry = m_QueuedNotifications.emplace_back();
    entry.origin = origin;
    entry.notification.AcquireStrong(notification);
    entry.context.AcquireStrong(context);
    m_Graph->SetFlag(kGraphNotificationsPending, true);
}

// Receivers and methods are parallel lists matched by index, so each addition or removal must
// touch both.
void PlayableOutput::AddReceiver(mrt::Object* receiver, ScriptingGCHandleWeakness weakness, ScriptingMethodPtr method)
{
    m_Receivers.emplace_back().Acquire(receiver, weakness);
    m_ReceiverMethods.push_back(method);
}

void PlayableOutput::ClearNotifications()
{
    for (OutputNotification& entry : m_QueuedNotifications)
    {
        entry.notification.Release();
        entry.context.Release();
    }
    m_QueuedNotifications.clear();
}

void PlayableOutput::RemoveReceiver(size_t index)
{
    m_Receivers[index].Release();
    m_Receivers.erase(m_Receivers.begin() + index);
    m_ReceiverMethods.erase(m_ReceiverMethods.begin() + index);
}

// Gives each receiver the whole queue before moving to the next: with receivers R and S and
// notifications 1 and 2, the order is R1, R2, S1, S2. The index advances only when a receiver
// stays, because a removal shifts the next one into its place.
void PlayableOutput::DeliverNotifications()
{
    ScriptingClassPtr componentClass = GetCoreScriptingClasses().component;
    for (size_t i = 0; i < m_Receivers.size();)
    {
        ScriptingObjectPtr object = m_Receivers[i].Resolve();
        if (!object)
        {
            RemoveReceiver(i);
            continue;
        }
        if (componentClass != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object.Get()), componentClass))
        {
            Vezoz::Component* component = static_cast<Vezoz::Component*>(ScriptingObjectGetCachedPtr(object.Get()));
            // A managed component can outlive its native object; such a receiver is removed for
            // good.
            if (component == nullptr)
            {
                RemoveReceiver(i);
                continue;
            }
            GameObject* gameObject = component->GetGameObjectPtr();
            // A disabled component or inactive object stays registered but misses this batch,
            // since the queue is emptied at the end.
            if (!component->GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            {
                ++i;
                continue;
            }
        }
        for (OutputNotification& entry : m_QueuedNotifications)
        {
            ScriptingInvocation invocation(object, m_ReceiverMethods[i]);
            // The invocation takes the address of this copy, which must live until the call. A
            // receiver that writes to it leaves the queued entry unchanged for the next one.
            HPlayable origin = entry.origin;
            invocation.AddStruct(&origin);
            invocation.AddObject(entry.notification.Resolve());
            invocation.AddObject(entry.context.Resolve());
            // An exception is logged by the invocation and the loop goes on; a
            // method that does not take the three arguments is not called.
            ScriptingExceptionPtr exception;
            invocation.InvokeChecked(&exception);
        }
        ++i;
    }
    // Entries are dropped even if no receiver took them, which also releases their strong handles.
    ClearNotifications();
}
