/*
 * Keeps a map from GUID to interface pointer that native plug-ins search, and supplies the
 * graphics and profiler function tables that are put into it. Init nodes, registered while the
 * program's static objects are constructed, build the map, the profiler state and the table
 * entries; a table offered while no map exists is dropped, so the map has to come first. Plug-in
 * calls enter through plain functions in those tables, which forward to one state object, the
 * global callback arrays or the engine's profiler. The rest holds two lists of extension plug-ins,
 * which the engine asks about events, queries, variants and program types, and the mask of shader
 * keywords that such plug-ins have reserved.
 */
#include "Runtime/GfxDevice/PluginInterfaces.h"

#include <atomic>
#include <functional>
#include <map>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    // The registry. Lookups and registrations happen at start-up and when
    // plug-ins load, on the main thread: the map is not locked.
    typedef std::map<PluginInterfaceGUID, void*, std::less<PluginInterfaceGUID>,
                     stl_allocator<std::pair<const PluginInterfaceGUID, void*>, kMemPermanentId>>
        InterfaceMap;
    // Null means that there is no registry. Lookups, registrations and GetPluginInterfaces test
    // this pointer, so it is set only once the map is built and set back to null after the map is
    // freed.
    InterfaceMap* s_Interfaces = nullptr;
    PluginInterfaces s_InterfacesTable = {};

    // Null is the answer both for an unknown GUID and for a registry that does not exist, so a
    // caller cannot tell the two apart.
    void* GetInterfaceSplit(uint64_t high, uint64_t low)
    {
        if (s_Interfaces == nullptr)
            return nullptr;
        const InterfaceMap::const_iterator found = s_Interfaces->find(PluginInterfaceGUID{high, low});
        return found != s_Interfaces->end() ? found->second : nullptr;
    }
    void RegisterInterfaceSplit(uint64_t high, uint64_t low, void* ptr)
    {
        // emplace leaves an existing entry alone: the first pointer registered under a GUID stays,
        // and a later one for the same GUID is ignored without notice. The map stores the bare
        // pointer and never frees what it points to, so the interface must outlive its entry.
        if (s_Interfaces != nullptr)
            s_Interfaces->emplace(PluginInterfaceGUID{high, low}, ptr);
    }
    void* GetInterface(const PluginInterfaceGUID* guid)
    {
        return guid != nullptr ? GetInterfaceSplit(guid->high, guid->low) : nullptr;
    }
    void RegisterInterface(const PluginInterfaceGUID* guid, void* ptr)
    {
        if (guid != nullptr)
            RegisterInterfaceSplit(guid->high, guid->low, ptr);
    }

    // The graphics table.
    std::atomic<int32_t> s_PluginEventIDs{11};

    int32_t GetRenderer()
    {
        // The record of the device events; before the first one no device
        // renders, which plug-ins know as the null renderer.
        const int32_t renderer = GetLastInitializedRenderer();
        return renderer == -1 ? 4 : renderer;
    }
    void RegisterDeviceEventCallback(GfxDeviceEventCallback callback)
    {
        // A plug-in that registers too many is refused with an error; the
        // engine's own full arrays end the process, a plug-in's must not.
        auto& events = GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>();
        if (events.GetCount() >= CallbackArrayBase::kMaxCallback)
        {
            ErrorString("Callback registration failed. Increase kMaxCallback.");
            return;
        }
        events.Register(callback);
    }
    void UnregisterDeviceEventCallback(GfxDeviceEventCallback callback)
    {
        GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Unregister(callback);
    }
    int32_t ReserveEventIDRange(int32_t count)
    {
        // fetch_add returns the value before the addition, so adding count again gives the
        // counter's new value: from the starting 11, a count of 3 returns 14 and a following count
        // of 2 returns 16. The atomic step keeps simultaneous callers from losing an update, and
        // relaxed order is enough because no other data is published through the counter.
        return s_PluginEventIDs.fetch_add(count, std::memory_order_relaxed) + count;
    }
    // The entries are matched to the struct's members by position, so their order must follow the
    // declaration of GraphicsPluginInterface.
    GraphicsPluginInterface s_GraphicsTable = {&GetRenderer, &RegisterDeviceEventCallback,
                                               &UnregisterDeviceEventCallback, &ReserveEventIDRange};

    // The profiler-callbacks state: the lists plug-ins change from any thread.
    class SpinLock
    {
    public:
        // Waits by spinning without giving up the processor and cannot be taken twice by one
        // thread. It is therefore held just for a short scan or change of a list, and calls into
        // the profiler are made after Unlock. The acquire here pairs with the release in Unlock,
        // so the next holder sees the previous holder's changes.
        void Lock()
        {
            while (m_Flag.test_and_set(std::memory_order_acquire))
            {
            }
        }
        void Unlock() { m_Flag.clear(std::memory_order_release); }

    private:
        std::atomic_flag m_Flag = ATOMIC_FLAG_INIT;
    };

    // The callback is kept as an untyped pointer so that category and marker-created registrations
    // can share this type; it is cast back before it goes to the profiler. A registration is
    // identified by callback and userData together.
    struct CallbackSlot
    {
        void* callback;
        void* userData;
    };
    // The pair may move about inside its array, but the record is a separate allocation whose
    // address the profiler is given, so that address stays valid until the record is freed.
    struct MarkerEventPair
    {
        const void* marker;
        PluginProfilerMarkerEventRecord* record;
    };

    // Mirrors what plug-ins have registered with the profiler through the table. The mirror is
    // what lets an unregister call be matched to an earlier registration, and lets the destructor
    // take back whatever plug-ins left registered. Marker-event records are owned here, and
    // freeing them is put off after an unregister.
    class alignas(64) ProfilerCallbacksState
    {
    public:
        // The category list has this fixed number of slots, and a null callback marks a free one.
        // The marker-created list instead grows and shrinks up to its own limit, so it holds no
        // empty entries.
        static constexpr int32_t kCategorySlots = 4;
        static constexpr size_t kMaxMarkerCreated = 4;

        ProfilerCallbacksState()
            : m_Categories(kCategorySlots, CallbackSlot{nullptr, nullptr}, kMemProfiler)
            , m_MarkerCreated(kMemProfiler)
            , m_MarkerEvents(kMemProfiler)
        {
            // With room for the maximum reserved up front, and the limit tested before each push,
            // adding an entry does not have to allocate while the spin lock is held.
            m_MarkerCreated.reserve(kMaxMarkerCreated);
            m_Deferred[0].set_memory_label(kMemProfiler);
            m_Deferred[1].set_memory_label(kMemProfiler);
            if (IPluginProfiler* profiler = GetPluginProfiler())
                profiler->SetFrameListener(&OnProfilerFrame, this);
        }

        // Takes none of the locks, so no other thread may still be inside a method of this object.
        // The order matters: first the frame listener goes, so that no frame call reaches a dying
        // object, then the remaining registrations are withdrawn, and only then are the records
        // freed that the profiler had been pointing to.
        ~ProfilerCallbacksState()
        {
            IPluginProfiler* profiler = GetPluginProfiler();
            if (profiler != nullptr)
            {
                profiler->SetFrameListener(nullptr, nullptr);
                for (const CallbackSlot& slot : m_Categories)
                    if (slot.callback != nullptr)
                        profiler->RemoveCategoryCallback(reinterpret_cast<PluginProfilerCreateCategoryCallback>(slot.callback), slot.userData);
                for (const CallbackSlot& slot : m_MarkerCreated)
                    profiler->RemoveMarkerCreatedCallback(reinterpret_cast<PluginProfilerCreateMarkerCallback>(slot.callback), slot.userData);
                for (const MarkerEventPair& pair : m_MarkerEvents)
                    profiler->RemoveMarkerEventRecord(pair.marker, pair.record);
            }
            // These records were withdrawn from the profiler when they were unregistered, so only
            // their memory is left to release.
            for (dynamic_array<PluginProfilerMarkerEventRecord*>& list : m_Deferred)
                for (PluginProfilerMarkerEventRecord* record : list)
                    FreeWithLabel(record, kMemProfiler);
            for (const MarkerEventPair& pair : m_MarkerEvents)
                FreeWithLabel(pair.record, kMemProfiler);
        }

        // Returns 0 on success and -1 without a profiler, for a null callback or when all four
        // slots are taken. Null has to be refused because it is the mark of a free slot.
        // Duplicates are not looked for: registering the same pair twice uses two slots.
        int32_t RegisterCategory(PluginProfilerCreateCategoryCallback callback, void* userData)
        {
            IPluginProfiler* profiler = GetPluginProfiler();
            if (profiler == nullptr || callback == nullptr)
                return -1;
            bool stored = false;
            m_CategoryLock.Lock();
            for (CallbackSlot& slot : m_Categories)
            {
                if (slot.callback == nullptr)
                {
                    slot = CallbackSlot{reinterpret_cast<void*>(callback), userData};
                    stored = true;
                    break;
                }
            }
            m_CategoryLock.Unlock();
            if (!stored)
                return -1;
            // Called after the lock is released, so that other threads do not spin for as long as
            // the profiler takes.
            profiler->AddCategoryCallback(callback, userData);
            return 0;
        }

        int32_t UnregisterCategory(PluginProfilerCreateCategoryCallback callback, void* userData)
        {
            IPluginProfiler* profiler = GetPluginProfiler();
            if (profiler == nullptr)
                return -1;
            bool found = false;
            m_CategoryLock.Lock();
            for (CallbackSlot& slot : m_Categories)
            {
                // Both callback and userData must match, and the search stops at the first hit, so
                // a pair registered twice needs two unregister calls.
                if (slot.callback == reinterpret_cast<void*>(callback) && slot.userData == userData)
                {
                    slot = CallbackSlot{nullptr, nullptr};
                    found = true;
                    break;
                }
            }
            m_CategoryLock.Unlock();
            if (!found)
                return -1;
            profiler->RemoveCategoryCallback(callback, userData);
            return 0;
        }

        int32_t RegisterMarkerCreated(PluginProfilerCreateMarkerCallback callback, void* userData)
        {
            IPluginProfiler* profiler = GetPluginProfiler();
            if (profiler == nullptr)
                return -1;
            m_MarkerCreatedLock.Lock();
            // Decided under the lock and kept in a local, so that the test and the push form one
            // step and the result can still be read after Unlock. With four entries present, a
            // fifth registration returns -1 and never reaches the profiler.
            const bool full = m_MarkerCreated.size() >= kMaxMarkerCreated;
            if (!full)
                m_MarkerCreated.push_back(CallbackSlot{reinterpret_cast<void*>(callback), userData});
            m_MarkerCreatedLock.Unlock();
            if (full)
                return -1;
            profiler->AddMarkerCreatedCallback(callback, userData);
            return 0;
        }

        int32_t UnregisterMarkerCreated(PluginProfilerCreateMarkerCallback callback, void* userData)
        {
            IPluginProfiler* profiler = GetPluginProfiler();
            if (profiler == nullptr)
                return -1;
            bool found = false;
            m_MarkerCreatedLock.Lock();
            for (size_t i = 0; i < m_MarkerCreated.size(); ++i)
            {
                if (m_MarkerCreated[i].callback == reinterpret_cast<void*>(callback) && m_MarkerCreated[i].userData == userData)
                {
                    m_MarkerCreated.erase(m_MarkerCreated.begin() + i);
                    found = true;
                    break;
                }
            }
            m_MarkerCreatedLock.Unlock();
            if (!found)
                return -1;
            profiler->RemoveMarkerCreatedCallback(callback, userData);
            return 0;
        }

        int32_t RegisterMarkerEvent(const void* marker, PluginProfilerMarkerEventCallback callback, void* userData)
        {
            IPluginProfiler* profiler = GetPluginProfiler();
            if (profiler == nullptr)
                return -1;
            // The record is allocated and filled before the write lock is taken, which keeps the
            // locked part down to the push. Unlike the other two lists, this one has no limit.
            void* memory = AllocateWithLabel(sizeof(PluginProfilerMarkerEventRecord), kMemProfiler, alignof(PluginProfilerMarkerEventRecord));
            PluginProfilerMarkerEventRecord* record = new (memory) PluginProfilerMarkerEventRecord{callback, userData, nullptr};
            m_MarkerEventLock.WriteLock();
            m_MarkerEvents.push_back(MarkerEventPair{marker, record});
            m_MarkerEventLock.WriteUnlock();
            profiler->AddMarkerEventRecord(marker, record);
            return 0;
        }

        // A null userData matches any userData, and a null marker matches every marker. With a
        // marker given, at most one registration is removed; with a null marker, the whole list is
        // swept. Returns -1 when nothing matched.
        int32_t UnregisterMarkerEvent(const void* marker, PluginProfilerMarkerEventCallback callback, void* userData)
        {
            IPluginProfiler* profiler = GetPluginProfiler();
            if (profiler == nullptr)
                return -1;
            // Collects the matches so that the profiler and the deferred mutex are dealt with only
            // after the write lock has been released.
            dynamic_array<MarkerEventPair> removed(kMemTempAlloc);
            m_MarkerEventLock.WriteLock();
            for (size_t i = 0; i < m_MarkerEvents.size();)
            {
                // Copied rather than referenced, because the slot is overwritten below when the
                // pair is removed.
                const MarkerEventPair pair = m_MarkerEvents[i];
                const bool matches = pair.record->callback == callback && (userData == nullptr || pair.record->userData == userData) &&
                                     (marker == nullptr || pair.marker == marker);
                if (!matches)
                {
                    ++i;
                    continue;
                }
                removed.push_back(pair);
                // The last pair takes the freed place.
                m_MarkerEvents[i] = m_MarkerEvents.back();
                // The index stays where it is after a removal, since the pair moved into this
                // place has not been tested yet. Sweeping [A, B, C] where A and B match: C
                // replaces A, giving [C, B]; C is kept and the index moves to 1; B is removed,
                // leaving [C]. The order of the list is not preserved.
                m_MarkerEvents.pop_back();
                if (marker != nullptr)
                    break;
            }
            m_MarkerEventLock.WriteUnlock();
            if (removed.empty())
                return -1;
            // The profiler must let go of each record before it is queued for freeing; in the
            // opposite order a frame call could free a record that the profiler still points to.
            for (const MarkerEventPair& pair : removed)
                profiler->RemoveMarkerEventRecord(pair.marker, pair.record);
            ScopedMutexLock lock(m_DeferredMutex);
            // The record is only parked here. OnProfilerFrame frees it later, or the destructor if
            // no frame call comes first.
            for (const MarkerEventPair& pair : removed)
                m_Deferred[m_Collecting].push_back(pair.record);
            return 0;
        }

        size_t GetDeferredCount()
        {
            ScopedMutexLock lock(m_DeferredMutex);
            return m_Deferred[0].size() + m_Deferred[1].size();
        }

    private:
        // The records taken back during the last frame go now; the profiler
        // has left their callbacks.
        static void OnProfilerFrame(void* userData)
        {
            ProfilerCallbacksState& state = *static_cast<ProfilerCallbacksState*>(userData);
            ScopedMutexLock lock(state.m_DeferredMutex);
            dynamic_array<PluginProfilerMarkerEventRecord*>& list = state.m_Deferred[state.m_Collecting];
            for (PluginProfilerMarkerEventRecord* record : list)
                FreeWithLabel(record, kMemProfiler);
            list.clear();
            state.m_Collecting = 1 - state.m_Collecting;
        }

        // Each of the first three locks guards the list declared right after it, while
        // m_DeferredMutex guards both deferred lists and m_Collecting. No method holds two of
        // these locks at once, so there is no lock order to keep.
        SpinLock m_CategoryLock;
        dynamic_array<CallbackSlot> m_Categories;
        SpinLock m_MarkerCreatedLock;
        dynamic_array<CallbackSlot> m_MarkerCreated;
        ReadWriteLock m_MarkerEventLock;
        dynamic_array<MarkerEventPair> m_MarkerEvents;
        Mutex m_DeferredMutex;
        dynamic_array<PluginProfilerMarkerEventRecord*> m_Deferred[2];
        int32_t m_Collecting = 0;
    };

    // The function table is static and outlives this object. A plug-in that kept the table pointer
    // therefore gets -1 from the category and marker functions once the state is gone, instead of
    // reaching freed memory.
    ProfilerCallbacksState* s_ProfilerState = nullptr;

    int32_t RegisterCategoryCreatedCallback(PluginProfilerCreateCategoryCallback callback, void* userData)
    {
        return s_ProfilerState ? s_ProfilerState->RegisterCategory(callback, userData) : -1;
    }
    int32_t UnregisterCategoryCreatedCallback(PluginProfilerCreateCategoryCallback callback, void* userData)
    {
        return s_ProfilerState ? s_ProfilerState->UnregisterCategory(callback, userData) : -1;
    }
    int32_t RegisterMarkerCreatedCallback(PluginProfilerCreateMarkerCallback callback, void* userData)
    {
        return s_ProfilerState ? s_ProfilerState->RegisterMarkerCreated(callback, userData) : -1;
    }
    int32_t UnregisterMarkerCreatedCallback(PluginProfilerCreateMarkerCallback callback, void* userData)
    {
        return s_ProfilerState ? s_ProfilerState->UnregisterMarkerCreated(callback, userData) : -1;
    }
    int32_t RegisterMarkerEventCallback(const void* marker, PluginProfilerMarkerEventCallback callback, void* userData)
    {
        return s_ProfilerState ? s_ProfilerState->RegisterMarkerEvent(marker, callback, userData) : -1;
    }
    int32_t UnregisterMarkerEventCallback(const void* marker, PluginProfilerMarkerEventCallback callback, void* userData)
    {
        return s_ProfilerState ? s_ProfilerState->UnregisterMarkerEvent(marker, callback, userData) : -1;
    }
    // Frame and thread callbacks are not mirrored in ProfilerCallbacksState. They go straight to
    // the profiler, any non-zero result is turned into -1, and the state's destructor does not
    // withdraw them.
    int32_t RegisterFrameCallback(PluginProfilerFrameCallback callback, void* userData)
    {
        IPluginProfiler* profiler = GetPluginProfiler();
        return profiler != nullptr && profiler->RegisterFrameCallback(callback, userData) == 0 ? 0 : -1;
    }
    int32_t UnregisterFrameCallback(PluginProfilerFrameCallback callback, void* userData)
    {
        IPluginProfiler* profiler = GetPluginProfiler();
        return profiler != nullptr && profiler->UnregisterFrameCallback(callback, userData) == 0 ? 0 : -1;
    }
    int32_t RegisterThreadCreatedCallback(PluginProfilerCreateThreadCallback callback, void* userData)
    {
        return PluginProfilerRegisterCreateThreadCallback(callback, userData) == 0 ? 0 : -1;
    }
    int32_t UnregisterThreadCreatedCallback(PluginProfilerCreateThreadCallback callback, void* userData)
    {
        return PluginProfilerUnregisterCreateThreadCallback(callback, userData) == 0 ? 0 : -1;
    }

    // Filled by position: each register function is followed by its unregister function, in the
    // order in which the struct declares its members.
    ProfilerCallbacksInterface s_ProfilerTable = {
        &RegisterCategoryCreatedCallback, &UnregisterCategoryCreatedCallback,
        &RegisterMarkerCreatedCallback, &UnregisterMarkerCreatedCallback,
        &RegisterMarkerEventCallback, &UnregisterMarkerEventCallback,
        &RegisterFrameCallback, &UnregisterFrameCallback,
        &RegisterThreadCreatedCallback, &UnregisterThreadCreatedCallback,
    };

    // The start-up nodes.
    InitCleanupNode s_RegistryNode;
    InitCleanupNode s_ProfilerNode;
    InitCleanupNode s_GraphicsNode;

    void InitRegistry(void*) { CreatePluginInterfaceRegistry(); }
    void CleanupRegistry(void*) { DestroyPluginInterfaceRegistry(); }
    void InitProfiler(void*) { CreateProfilerCallbacksInterface(); }
    void CleanupProfiler(void*) { DestroyProfilerCallbacksInterface(); }
    void InitGraphics(void*) { RegisterGraphicsPluginInterface(); }

    // Its constructor runs while static objects are initialized, before any of the init functions
    // it names. The nodes are handed over by address and so have static storage.
    struct RegisterNodes
    {
        RegisterNodes()
        {
            // The registry has the smallest order value of the three because the other two init
            // functions put their tables into its map, and without a map those registrations would
            // be lost. The graphics node needs no clean-up function, as its table is static and
            // owns nothing.
            RegisterInitCleanupNode(&s_RegistryNode, InitRegistry, CleanupRegistry, -10, nullptr);
            RegisterInitCleanupNode(&s_ProfilerNode, InitProfiler, CleanupProfiler, -9, nullptr);
            RegisterInitCleanupNode(&s_GraphicsNode, InitGraphics, nullptr, 0, nullptr);
        }
    } s_RegisterNodes;

    // Rendering-extension and shader-compiler-extension plug-ins, made on first use.
    struct RenderingExtPlugin
    {
        // Either function may be null; the event and query loops test for that before each call.
        void* plugin;
        RenderingExtEventFunc eventFunc;
        RenderingExtQueryFunc queryFunc;
    };
    dynamic_array<RenderingExtPlugin>& RenderingExtPlugins()
    {
        // Kept to the end of the process: render loops may ask during exit.
        static dynamic_array<RenderingExtPlugin>* s_List = new (AllocateWithLabel(sizeof(dynamic_array<RenderingExtPlugin>), kMemRenderer, 8))
            dynamic_array<RenderingExtPlugin>(kMemRenderer);
        return *s_List;
    }

    struct ShaderCompilerExtPlugin
    {
        void* plugin;
        uint32_t programTypeMask;
        uint32_t variantMask;
        void* reserved;
    };
    // Two 8-byte pointers and two 4-byte masks make 8 + 4 + 4 + 8 = 24 without padding, so the
    // check holds only where pointers take 8 bytes.
    static_assert(sizeof(ShaderCompilerExtPlugin) == 24, "the entry is 24 bytes");
    dynamic_array<ShaderCompilerExtPlugin>& ShaderCompilerExtPlugins()
    {
        // Kept to the end of the process: render loops may ask during exit.
        static dynamic_array<ShaderCompilerExtPlugin>* s_List = new (AllocateWithLabel(sizeof(dynamic_array<ShaderCompilerExtPlugin>), kMemShader, 8))
            dynamic_array<ShaderCompilerExtPlugin>(kMemShader);
        return *s_List;
    }
}

// Gives null before the registry is created and again after it is destroyed, so callers must test
// the result. The table itself is static, and a pointer to it stays valid for the life of the
// program.
PluginInterfaces* GetPluginInterfaces()
{
    return s_Interfaces != nullptr ? &s_InterfacesTable : nullptr;
}

void CreatePluginInterfaceRegistry()
{
    // A second call changes nothing, so existing entries survive it.
    if (s_Interfaces != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(InterfaceMap), kMemPermanent, alignof(InterfaceMap));
    s_Interfaces = new (memory) InterfaceMap();
    s_InterfacesTable = PluginInterfaces{&GetInterface, &RegisterInterface, &GetInterfaceSplit, &RegisterInterfaceSplit};
}

void DestroyPluginInterfaceRegistry()
{
    if (s_Interfaces == nullptr)
        return;
    // The map was built by placement new in labelled memory, so it is destroyed by hand and freed
    // under the same label. Table functions that a plug-in still holds then find s_Interfaces
    // null: lookups return null and registrations are ignored.
    s_Interfaces->~InterfaceMap();
    FreeWithLabel(s_Interfaces, kMemPermanent);
    s_Interfaces = nullptr;
}

void CreateProfilerCallbacksInterface()
{
    if (s_ProfilerState == nullptr)
    {
        // The class asks for 64-byte alignment, so the alignment has to be passed on to the
        // allocator.
        void* memory = AllocateWithLabel(sizeof(ProfilerCallbacksState), kMemProfiler, alignof(ProfilerCallbacksState));
        s_ProfilerState = new (memory) ProfilerCallbacksState();
    }
    // Stands outside the test above, so a repeated call offers the table again. That does nothing
    // while the entry is present, and puts it back if the registry has been rebuilt in the
    // meantime.
    RegisterInterfaceSplit(kProfilerCallbacksInterfaceGUID.high, kProfilerCallbacksInterfaceGUID.low, &s_ProfilerTable);
}

void DestroyProfilerCallbacksInterface()
{
    if (s_ProfilerState == nullptr)
        return;
    // The registry entry is left in place, and plug-ins can still look the table up. The pointer
    // is cleared last because the table functions decide by it whether the state may be used.
    s_ProfilerState->~ProfilerCallbacksState();
    FreeWithLabel(s_ProfilerState, kMemProfiler);
    s_ProfilerState = nullptr;
}

void RegisterGraphicsPluginInterface()
{
    RegisterInterfaceSplit(kGraphicsPluginInterfaceGUID.high, kGraphicsPluginInterfaceGUID.low, &s_GraphicsTable);
}

// Rendering extensions.

void AddRenderingExtensionPlugin(void* plugin, RenderingExtEventFunc eventFunc, RenderingExtQueryFunc queryFunc)
{
    RenderingExtPlugins().push_back(RenderingExtPlugin{plugin, eventFunc, queryFunc});
}

void ClearRenderingExtensionPlugins()
{
    // Releases the array's storage but keeps the list object, so plug-ins can be added again
    // afterwards.
    RenderingExtPlugins().clear_dealloc();
}

void InvokeRenderingExtensionEvent(int32_t event, void* data)
{
    // Calls the plug-ins in the order they were added. The loop walks the live list, so an event
    // function must not add or clear rendering extensions.
    for (const RenderingExtPlugin& plugin : RenderingExtPlugins())
        if (plugin.eventFunc != nullptr)
            plugin.eventFunc(event, data);
}

// The type selects how the plug-ins' answers are combined. If one plug-in answers false and
// another true, type 0 gives false, type 1 gives true and type 2 gives false.
bool QueryRenderingExtension(int32_t query, int32_t type)
{
    const dynamic_array<RenderingExtPlugin>& plugins = RenderingExtPlugins();
    // Matters for type 0, which would otherwise return true for an empty list.
    if (plugins.empty())
        return false;
    switch (type)
    {
        case 0:
            // One true answer is a veto and ends the search. Plug-ins without a query function do
            // not count, so a list made up only of those yields true.
            for (const RenderingExtPlugin& plugin : plugins)
                if (plugin.queryFunc != nullptr && plugin.queryFunc(query, type))
                    return false;
            return true;
        case 1:
            for (const RenderingExtPlugin& plugin : plugins)
                if (plugin.queryFunc != nullptr && plugin.queryFunc(query, type))
                    return true;
            return false;
        case 2:
            // Every query function is called and its answer dropped; this type serves to notify,
            // and the result is false whatever they say.
            for (const RenderingExtPlugin& plugin : plugins)
                if (plugin.queryFunc != nullptr)
                    plugin.queryFunc(query, type);
            return false;
        default:
            return false;
    }
}

// Shader-compiler extensions.

void AddShaderCompilerExtensionPlugin(void* plugin, uint32_t programTypeMask, uint32_t variantMask)
{
    ShaderCompilerExtPlugins().push_back(ShaderCompilerExtPlugin{plugin, programTypeMask, variantMask, nullptr});
}

void ClearShaderCompilerExtensionPlugins()
{
    ShaderCompilerExtPlugins().clear_dealloc();
}

bool ShaderCompilerExtensionHandlesVariant(uint32_t value)
{
    // The remainder keeps the shift within 32 bits, where it is defined. Values 32 apart share a
    // bit: 3 and 35 both test bit 3.
    for (const ShaderCompilerExtPlugin& plugin : ShaderCompilerExtPlugins())
        if (plugin.variantMask & (1u << (value % 32)))
            return true;
    return false;
}

bool ShaderCompilerExtensionHandlesProgramType(uint32_t programType)
{
    // Works like the variant test, but on the program-type mask: one plug-in with the bit set is
    // enough, and an empty list gives false.
    for (const ShaderCompilerExtPlugin& plugin : ShaderCompilerExtPlugins())
        if (plugin.programTypeMask & (1u << (programType % 32)))
            return true;
    return false;
}

// Turns the name into a keyword index through a function slot that may not be filled. A null name,
// an empty slot, a negative index or one of 256 and above is ignored without notice, so the caller
// does not learn that nothing was reserved.
void VezozShaderCompilerExtPluginConfigure::ReserveKeyword(const char* name)
{
    if (name == nullptr)
        return;
    const auto keywordIndex = GetGfxDeviceModuleSlots().shaderKeywordIndex;
    const int32_t index = keywordIndex != nullptr ? keywordIndex(name) : -1;
    if (index < 0 || index >= 256)
        return;
    // 256 keywords fill four 64-bit words. Index 130 goes to word 130 / 64 = 2, bit 130 % 64 = 2.
    // The one must be 64 bits wide, or shifts of 32 and more would be undefined.
    m_KeywordMask[index / 64] |= uint64_t(1) << (index % 64);
}

// Drops reserved keywords along with both masks, so anything still wanted has to be set again
// afterwards.
void VezozShaderCompilerExtPluginConfigure::Reset()
{
    for (uint64_t& word : m_KeywordMask)
        word = 0;
    m_ProgramTypeMask = 0;
    m_VariantMask = 0;
}

VezozShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure()
{
    // The lambda runs once, on the first call, and the language makes simultaneous first calls
    // wait for it. Only a pointer is static, so no destructor runs at exit and the object stays
    // usable until the process ends.
    static VezozShaderCompilerExtPluginConfigure* s_Configure = [] {
        void* memory = AllocateWithLabel(sizeof(VezozShaderCompilerExtPluginConfigure), kMemShader,
                                         alignof(VezozShaderCompilerExtPluginConfigure));
        return new (memory) VezozShaderCompilerExtPluginConfigure();
    }();
    return *s_Configure;
}

// The argument must point to four words laid out as in ReserveKeyword, with keyword index i at bit
// i % 64 of word i / 64. A single shared bit is enough: with keyword 130 reserved, the answer is
// true once bit 2 of keywords[2] is set.
bool HasReservedShaderKeyword(const uint64_t keywords[4])
{
    const uint64_t* reserved = GetShaderCompilerExtPluginConfigure().GetKeywordMask();
    for (int i = 0; i < 4; ++i)
        if (keywords[i] & reserved[i])
            return true;
    return false;
}
