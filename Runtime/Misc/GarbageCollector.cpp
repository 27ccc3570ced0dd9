/*
 * Finds the objects nothing refers to any more and deletes them in batches. CollectUnusedAssets
 * lists the live objects, picks the roots, marks what the roots reach through a pending stack, and
 * hands the unmarked rest to SubmitDeleteCommand. That function unregisters a batch at once and
 * passes the pointers through a stream to a low-priority thread, or deletes them on the spot while
 * the thread is not running. Collector state lives for one call; the thread pointer, the command
 * observer and the collector mutex are shared by the whole file.
 */
#include "Runtime/Misc/GarbageCollector.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>

#include "Platform/ManagedRuntime/Object.h"
#include "Runtime/Utilities/PlatformSystemInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ScriptComponentHooks.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"

namespace
{
    // One collection at a time.
    Mutex s_CollectorMutex;

    // Called with the object count of a command before its objects are unregistered, on the thread
    // that submits it; null turns it off.
    BatchDeleteCommandObserver s_CommandObserver = nullptr;

    double Milliseconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
    {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }

    // ------------------------------------------------------------ deletion thread

    struct BatchDeleteThread
    {
        Thread thread;
        ThreadedStreamBuffer stream;
        // Both counters count commands, not objects: a command of 300 objects raises each by one.
        // The submitting side writes the first and the deletion thread the second, so equal values
        // mean the queue is drained.
        std::atomic<uint64_t> submitted{0};
        std::atomic<uint64_t> deleted{0};

        explicit BatchDeleteThread(uint32_t size) : stream(ThreadedStreamBuffer::kModeThreaded, size, kMemGarbageCollector) {}
    };

    BatchDeleteThread* s_DeleteThread = nullptr;

    // Reads commands in the layout SubmitDeleteCommand writes: a 4-byte count, then that many
    // pointers aligned to 8. The sizes and alignments of both sides must change together, or the
    // reader takes pointer bytes for a count.
    void* BatchDeleteLoop(void* userData)
    {
        BatchDeleteThread& self = *static_cast<BatchDeleteThread*>(userData);
        for (;;)
        {
            const uint32_t count = self.stream.ReadValueType<uint32_t>(4);
            // A count of zero is the stop signal from StopBatchDeleteThread. It carries no
            // pointers and is not counted as a deleted command.
            if (count == 0)
            {
                self.stream.ReadReleaseData();
                break;
            }
            const uint8_t* data = self.stream.ReserveReadData(count * (uint32_t)sizeof(Object*), 8);
            for (uint32_t i = 0; i < count; ++i)
            {
                Object* object;
                std::memcpy(&object, data + i * sizeof(Object*), sizeof(Object*));
                if (object != nullptr)
                    DeleteUnregisteredObject(object);
            }
            self.stream.ReadReleaseData();
            // The release pairs with the acquire load in WaitForBatchDeleteThreadIdle, so a waiter
            // that sees the new count also sees the effects of the deletions before it.
            self.deleted.fetch_add(1, std::memory_order_release);
        }
        return nullptr;
    }

    // Unregisters the objects under the registry lock, then hands them to the
    // deletion thread (or destroys them here while it does not run).
    void SubmitDeleteCommand(Object* const* objects, size_t count)
    {
        // The count must not be zero: the deletion thread would take the command for its stop
        // signal.
        if (s_CommandObserver)
            s_CommandObserver(count);
        {
            // Unregistering happens here and not on the deletion thread, so once this returns no
            // registry lookup can find an object that is being freed. The lock is dropped before
            // the deletion itself.
            ScopedMutexLock lock(GetObjectRegistryMutex());
            for (size_t i = 0; i < count; ++i)
                UnregisterObjectInstance(objects[i]);
        }
        if (s_DeleteThread == nullptr)
        {
            for (size_t i = 0; i < count; ++i)
                DeleteUnregisteredObject(objects[i]);
            return;
        }
        ThreadedStreamBuffer& stream = s_DeleteThread->stream;
        stream.WriteValueType<uint32_t>((uint32_t)count, 4);
        uint8_t* data = stream.ReserveWriteData((uint32_t)(count * sizeof(Object*)), 8);
        // The pointers are copied into the stream, so the caller may reuse its array as soon as
        // this returns.
        std::memcpy(data, objects, count * sizeof(Object*));
        // Raised before the data is submitted, so the deleted count can't overtake it.
        s_DeleteThread->submitted.fetch_add(1, std::memory_order_relaxed);
        stream.WriteSubmitData();
    }

    // ------------------------------------------------------------ marking

    class MarkFunctor : public GenerateIDFunctor
    {
    public:
        explicit MarkFunctor(GarbageCollectorThreadState& state) : m_State(state) {}
        // Uses the reference-remapping transfer as a plain walk over references: each id is marked
        // and handed back as it came, which leaves the object's references unchanged.
        int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
        {
            m_State.MarkInstanceID(oldInstanceID);
            return oldInstanceID;
        }

    private:
        GarbageCollectorThreadState& m_State;
    };

    const RuntimeTypeRecord* FindType(const char* name)
    {
        return HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(name) : nullptr;
    }

    // A null type matches nothing, so a type that FindType could not find, or an unset script
    // type, simply never applies.
    bool IsOfType(const Object* object, const RuntimeTypeRecord* type) { return type != nullptr && object->Is(type); }

    // Visits what one reachable object refers to.
    void Traverse(GarbageCollectorThreadState& state, const GarbageCollectorThreadState::Entry& entry)
    {
        Object* object = entry.object;
        const bool persistent = (entry.bits & GarbageCollectorThreadState::kPersistentBit) != 0;
        // A persistent component keeps its game object, which in turn marks its other components
        // below. Reaching one component of a stored hierarchy thus keeps the whole object, and its
        // Transform spreads the mark to parent and children.
        if (persistent && object->Is<Vezoz::Component>())
            if (GameObject* gameObject = static_cast<Vezoz::Component*>(object)->GetGameObjectPtr())
                state.MarkInstanceID(gameObject->GetInstanceID());

        if (object->Is<GameObject>())
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
                if (Vezoz::Component* component = gameObject.GetComponentAtIndex(i))
                    state.MarkInstanceID(component->GetInstanceID());
            return;
        }
        if (object->Is<Transform>())
        {
            Transform& transform = *static_cast<Transform*>(object);
            for (Transform* child : transform.GetChildren())
                if (child)
                    state.MarkInstanceID(child->GetInstanceID());
            if (Transform* parent = transform.GetParent())
                state.MarkInstanceID(parent->GetInstanceID());
            return;
        }
        // Script components included: their transfer carries the script and
        // the managed fields; references held only by managed code come
        // through the root callbacks.
        MarkFunctor functor(state);
        PPtrRemapVisitor visitor(0, false);
        visitor.SetFunctor(&functor);
        object->TransferRemapPPtrs(visitor);
    }
}

// ---------------------------------------------------------------- state

GarbageCollectorThreadState::GarbageCollectorThreadState()
    : m_Entries(kMemGarbageCollector), m_Mapping(kMemGarbageCollector), m_Pending(kMemGarbageCollector),
      m_LeafTypes(kMemGarbageCollector)
{
}

// Expects an entry that is not yet marked; the callers check. Leaf types get the mark but are not
// queued, so they survive while nothing they refer to is followed.
void GarbageCollectorThreadState::Mark(uint32_t index)
{
    Entry& entry = m_Entries[index];
    entry.bits |= kMarkedBit;
    for (const RuntimeTypeRecord* leaf : m_LeafTypes)
        if (entry.object->Is(leaf))
            return;
    m_Pending.push_back(index);
}

// Ignores ids that are zero, unknown or already marked. The mapping holds only the entries that
// were not roots when it was built, so reaching a root or a filtered-out scene object ends here.
// The mark check also ends cycles: with A and B referring to each other, each is queued once.
void GarbageCollectorThreadState::MarkInstanceID(InstanceID id)
{
    if (id == 0)
        return;
    auto it = m_Mapping.Find(id);
    if (it == m_Mapping.end())
        return;
    if (m_Entries[it->second].bits & kMarkedBit)
        return;
    Mark(it->second);
}

// ---------------------------------------------------------------- collection

void CollectUnusedAssets(bool /*firstFlag*/, bool secondFlag)
{
    using Clock = std::chrono::steady_clock;
    ScopedMutexLock collectorLock(s_CollectorMutex);
    GarbageCollectorThreadState state;
    dynamic_array<GarbageCollectorThreadState::Entry>& entries = state.m_Entries;
    const Clock::time_point start = Clock::now();

    // 1. Every live object.
    const size_t loadedBefore = GetRegisteredObjectCount();
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Object::GetTypeStatic(), objects, false);
        entries.reserve(objects.size());
        for (Object* object : objects)
        {
            // The type index shares the word with the flag bits, so it is masked before they are
            // added.
            uint32_t bits = object->GetRuntimeTypeIndex() & GarbageCollectorThreadState::kTypeIndexMask;
            if (object->IsPersistent())
                bits |= GarbageCollectorThreadState::kPersistentBit;
            // Hide flag 32: never unloaded as unused.
            if ((object->GetHideFlags() & 32) != 0 || (secondFlag && !object->IsPersistent()))
                bits |= GarbageCollectorThreadState::kRootBit;
            entries.push_back({object, bits});
        }
    }
    for (const char* name : {"TextAsset", "Texture", "Mesh", "AudioClip"})
        if (const RuntimeTypeRecord* type = FindType(name))
            state.m_LeafTypes.push_back(type);

    // 2. Scene objects are reached through their components, which are roots.
    const RuntimeTypeRecord* scriptType = GetScriptComponentHooks().scriptComponentType;
    IAssetBundle* bundles = GetIAssetBundle();
    dynamic_array<uint32_t> rootIndices(kMemTempAlloc);
    for (size_t i = 0; i < entries.size();)
    {
        GarbageCollectorThreadState::Entry& entry = entries[i];
        Object* object = entry.object;
        const bool persistent = (entry.bits & GarbageCollectorThreadState::kPersistentBit) != 0;
        bool remove = false;
        bool root = (entry.bits & GarbageCollectorThreadState::kRootBit) != 0;
        if (!persistent && (object->Is<GameObject>() || object->Is<Transform>()))
            remove = true;
        else if (!persistent && object->Is<Vezoz::Component>())
        {
            // A script component without a game object is not a root; it must be reached like an
            // asset or it is deleted. Other components that are not persistent are all roots.
            if (!IsOfType(object, scriptType) || static_cast<Vezoz::Component*>(object)->GetGameObjectPtr() != nullptr)
                root = true;
        }
        else if (bundles != nullptr && bundles->IsAssetBundleType(object->GetTypeRecord()))
            remove = true;
        if (remove)
        {
            // The last entry fills the gap and i stays put, so the moved entry is examined next.
            // With entries A, B, C and A removed, C lands in slot 0 and is checked there. Removed
            // entries can be neither marked nor deleted by this collection, even with the root bit
            // set.
            entry = entries.back();
            entries.pop_back();
            continue;
        }
        // The index stays valid: later removals only write to slots after this one.
        if (root)
            rootIndices.push_back((uint32_t)i);
        ++i;
    }
    // Marked only now: indices are stable once the filter is done.
    for (uint32_t index : rootIndices)
        entries[index].bits |= GarbageCollectorThreadState::kMarkedBit;
    const Clock::time_point found = Clock::now();

    // 3. Candidates by instance id; sized so that it never grows while filled.
    state.m_Mapping.Rehash((uint32_t)(entries.size() * 2));
    for (size_t i = 0; i < entries.size(); ++i)
        if ((entries[i].bits & GarbageCollectorThreadState::kMarkedBit) == 0)
            state.m_Mapping.Insert(entries[i].object->GetInstanceID(), (uint32_t)i);
    const Clock::time_point mapped = Clock::now();

    // 4. Roots, then everything they reach.
    for (uint32_t index : rootIndices)
    {
        entries[index].bits &= ~GarbageCollectorThreadState::kMarkedBit;
        state.Mark(index);
    }
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        if (Object* manager = GetManagerFromSlotOrNull(slot))
            state.MarkInstanceID(manager->GetInstanceID());
    if (bundles != nullptr)
    {
        dynamic_array<int32_t> bundleRoots(kMemTempAlloc);
        bundles->CollectLoadedBundleObjects(bundleRoots);
        for (int32_t id : bundleRoots)
            state.MarkInstanceID(id);
    }
    // Game code holds engine objects through their managed peers: a peer that
    // something besides its own object keeps alive makes the object a root.
    for (uint32_t i = 0; i < (uint32_t)entries.size(); ++i)
    {
        if (entries[i].bits & GarbageCollectorThreadState::kMarkedBit)
            continue;
        // One reference is the object's own hold on its peer. A count of 2 means something else
        // holds it too and makes the object a root; a count of 1 does not.
        const ScriptingGCHandle& peer = entries[i].object->GetScriptingHandle();
        if (peer.GetWeakness() != GCHANDLE_WEAK && peer.GetCachedObject() != nullptr &&
            peer.GetCachedObject()->GetReferenceCount() > 1)
            state.Mark(i);
    }
    GetGlobalCallbacks().Get<kGlobalCallbackMarkGarbageCollectorRoots>().Invoke(state);
    // An explicit stack instead of recursion, so a long chain of references can't exhaust the call
    // stack. Traverse may push more entries, hence the index is taken off first.
    while (!state.m_Pending.empty())
    {
        const uint32_t index = state.m_Pending.back();
        state.m_Pending.pop_back();
        Traverse(state, entries[index]);
    }
    const Clock::time_point marked = Clock::now();

    // 5. Objects loaded meanwhile were never traversed and may refer to any
    // unmarked entry: deleting now could free what they use.
    const bool loadedDuringCollection = GetRegisteredObjectCount() != loadedBefore;
    if (loadedDuringCollection)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    // 6. Delete the unmarked.
    size_t removed = 0;
    if (!loadedDuringCollection)
    {
        // Ids rather than pointers are kept, because a pointer could dangle once script code has
        // run.
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        for (const GarbageCollectorThreadState::Entry& entry : entries)
            if ((entry.bits & GarbageCollectorThreadState::kMarkedBit) == 0)
                ids.push_back(entry.object->GetInstanceID());
        // Script hosts hear of their destruction first; their code may
        // destroy other objects, so everything is looked up again below.
        for (InstanceID id : ids)
        {
            Object* object = FindObjectInRegistry(id);
            if (object != nullptr && IsScriptComponentType(object->GetTypeRecord()))
                static_cast<Vezoz::Component*>(object)->WillDestroyComponent();
        }
        Object* command[kBatchDeleteMaxObjects];
        size_t inCommand = 0;
        for (InstanceID id : ids)
        {
            Object* object = FindObjectInRegistry(id);
            if (object == nullptr)
                continue;
            command[inCommand++] = object;
            ++removed;
            // Full commands go out at once. If the limit were 4, ten objects would leave as
            // commands of 4, 4 and 2, the last one sent after the loop.
            if (inCommand == kBatchDeleteMaxObjects)
            {
                SubmitDeleteCommand(command, inCommand);
                inCommand = 0;
            }
        }
        // Skips the empty remainder, which would otherwise stop the deletion thread.
        if (inCommand != 0)
            SubmitDeleteCommand(command, inCommand);
    }
    // While the deletion thread runs, this time covers handing the objects over, not freeing them.
    // The object count printed below is already reduced, since unregistering is done by then.
    const Clock::time_point deleted = Clock::now();

    // 7.
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", (int)removed,
                 (int)GetRegisteredObjectCount());
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                 Milliseconds(start, deleted), Milliseconds(start, found), Milliseconds(found, mapped),
                 Milliseconds(mapped, marked), Milliseconds(marked, deleted));
}

// ---------------------------------------------------------------- thread

void StartBatchDeleteThread()
{
    if (s_DeleteThread != nullptr)
        return;
    // Below 2048 MB of memory the stream gets 262144 bytes, from 2048 MB on 1048576.
    const uint32_t size = GetPhysicalMemoryMB() < 2048 ? 0x40000u : 0x100000u;
    void* memory = AllocateWithLabel(sizeof(BatchDeleteThread), kMemGarbageCollector, alignof(BatchDeleteThread));
    s_DeleteThread = new (memory) BatchDeleteThread(size);
    s_DeleteThread->thread.SetName("BatchDeleteObjects");
    s_DeleteThread->thread.SetPriority(Thread::kLowPriority);
    s_DeleteThread->thread.Run(&BatchDeleteLoop, s_DeleteThread);
}

// The zero is queued behind the commands already written, so those are still carried out before
// the thread ends. The stream may be destroyed only after that wait. Later commands delete on the
// calling thread until the thread is started again.
void StopBatchDeleteThread()
{
    if (s_DeleteThread == nullptr)
        return;
    ThreadedStreamBuffer& stream = s_DeleteThread->stream;
    stream.WriteValueType<uint32_t>(0u, 4);
    stream.WriteSubmitData();
    s_DeleteThread->thread.WaitForExit(false);
    s_DeleteThread->~BatchDeleteThread();
    FreeWithLabel(s_DeleteThread, kMemGarbageCollector);
    s_DeleteThread = nullptr;
}

bool IsBatchDeleteThreadRunning() { return s_DeleteThread != nullptr; }

void SetBatchDeleteCommandObserver(BatchDeleteCommandObserver observer) { s_CommandObserver = observer; }

// Waits for the commands counted at the time of the call; later ones are not waited for. Returns
// at once when no thread runs, since deletion is then done inside SubmitDeleteCommand.
void WaitForBatchDeleteThreadIdle()
{
    if (s_DeleteThread == nullptr)
        return;
    const uint64_t submitted = s_DeleteThread->submitted.load(std::memory_order_relaxed);
    while (s_DeleteThread->deleted.load(std::memory_order_acquire) < submitted)
        Thread::Sleep(0.0005);
}
