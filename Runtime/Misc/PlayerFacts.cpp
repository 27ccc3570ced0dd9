/*
 * Answers process-wide questions about the player and runs two registries: rendering plugins and
 * callbacks deferred to the end of a frame. Deferred callbacks sit in two queues whose roles swap
 * on every trigger, so work registered for the next frame waits through one drain. The init pass
 * makes the queues and the clean-up pass drains and destroys them; registrations after that run at
 * once. Graphics device events go to the global callbacks first and then to the plugins, which are
 * visited from a copy of the list.
 */
#include "Runtime/Misc/PlayerFacts.h"

#include <atomic>
#include <mutex>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    bool s_FamilyAsked = false;
    std::atomic<int32_t> s_TargetFrameRate{-1};
    FrameRateChangedFunction s_FrameRateChanged = nullptr;
    // Stays -1 until the first initialise event, and later events of other kinds leave it alone.
    std::atomic<int32_t> s_LastRenderer{-1};

    std::mutex s_RenderingPluginsLock;
    // Callers hold s_RenderingPluginsLock for as long as they use the returned list.
    dynamic_array<RenderingPlugin>& RenderingPlugins()
    {
        // Kept to the end of the process: a device may still go during exit.
        static dynamic_array<RenderingPlugin>* s_List =
            new (AllocateWithLabel(sizeof(dynamic_array<RenderingPlugin>), kMemRenderer, 8)) dynamic_array<RenderingPlugin>(kMemRenderer);
        return *s_List;
    }

    // Indexed by the engine's language number, so the order is fixed: 0 gives "af", 10 gives "en"
    // and 41, the last, gives "zh-hans".
    const char* const kLanguageCodes[] = {
        "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
        "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
        "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hant", "zh-hans",
    };

    // Two queues: the current frame's and the next frame's.
    std::atomic<AtomicQueue*> s_Queues[2] = {nullptr, nullptr};
    // Index of the queue the next trigger drains; the other one is always 1 minus this.
    std::atomic<int> s_CurrentQueue{0};
    // Set by the clean-up, cleared by the init pass.
    std::atomic<bool> s_QueuesCleanedUp{false};

    // The queues are made on first use as well as by the init pass: code that
    // runs without the engine's start (tools, tests) still defers its
    // callbacks to the frame ends it triggers.
    void EnsureEndOfFrameQueues()
    {
        for (std::atomic<AtomicQueue*>& slot : s_Queues)
        {
            if (slot.load(std::memory_order_acquire) != nullptr)
                continue;
            AtomicQueue* made = CreateAtomicQueue(kMemThread);
            AtomicQueue* expected = nullptr;
            // Two threads may both find the slot empty. The exchange lets one publish its queue,
            // and the loser destroys its own, which nobody else has seen.
            if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
                DestroyAtomicQueue(made, kMemThread);
        }
    }

    void CreateEndOfFrameQueues(void*)
    {
        // Cleared so that an init pass following a clean-up goes back to queueing callbacks.
        s_QueuesCleanedUp.store(false);
        EnsureEndOfFrameQueues();
    }

    void DestroyEndOfFrameQueues(void*)
    {
        // Raised before the drains, so a callback that registers another during them has it run
        // immediately instead of queued for destruction.
        s_QueuesCleanedUp.store(true);
        if (s_Queues[0].load() == nullptr)
            return;
        // Both queues drain: what was due this frame and what was due next.
        TriggerEndOfFrameCallbacks();
        // The first call flipped the index, so this one empties the other queue.
        TriggerEndOfFrameCallbacks();
        for (std::atomic<AtomicQueue*>& slot : s_Queues)
            DestroyAtomicQueue(slot.exchange(nullptr), kMemThread);
        // The next init pass starts from queue 0 whichever index was current here.
        s_CurrentQueue.store(0);
    }

    InitCleanupNode s_QueuesNode;
    struct RegisterQueuesNode
    {
        RegisterQueuesNode()
        {
            RegisterInitCleanupNode(&s_QueuesNode, CreateEndOfFrameQueues, DestroyEndOfFrameQueues, kInitOrderDefault, nullptr);
        }
    } s_RegisterQueuesNode;
}

int32_t GetRuntimePlatform()
{
    return kRuntimePlatformIPhonePlayer;
}

int32_t GetOperatingSystemFamily()
{
    // Set on the first question and never reset, so WasOperatingSystemFamilyAsked() stays true
    // from then on.
    s_FamilyAsked = true;
    return kOperatingSystemFamilyOther;
}

bool WasOperatingSystemFamilyAsked()
{
    return s_FamilyAsked;
}

bool SupportsAccelerometer()
{
    return true;
}

bool SupportsLocationService()
{
    return true;
}

core::string SystemLanguageToCode(int32_t language)
{
    const int32_t count = int32_t(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]));
    // The table has 42 entries, so 0 to 41 are valid; 42, the number for an unknown language,
    // gives an empty string like any other number outside the range.
    if (language < 0 || language >= count)
        return core::string();
    return core::string(kLanguageCodes[language]);
}

int32_t GetTargetFrameRate()
{
    return s_TargetFrameRate.load(std::memory_order_relaxed);
}

void SetTargetFrameRate(int32_t frameRate)
{
    s_TargetFrameRate.store(frameRate, std::memory_order_relaxed);
    // The hook runs on the calling thread after the store, even when the rate did not change. A
    // null hook turns the notification off.
    if (s_FrameRateChanged != nullptr)
        s_FrameRateChanged(GetTargetFrameRate());
}

void SetFrameRateChangedHook(FrameRateChangedFunction hook)
{
    s_FrameRateChanged = hook;
}

// A null callback is ignored. The pointer is kept, not the object, so the callback must stay alive
// until it is invoked.
void RegisterEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame)
{
    if (callback == nullptr)
        return;
    if (s_QueuesCleanedUp.load(std::memory_order_acquire))
    {
        // After the clean-up no frame will end: the callback runs now, so
        // what it frees is not lost.
        callback->Invoke();
        return;
    }
    EnsureEndOfFrameQueues();
    AtomicNode* node = static_cast<AtomicNode*>(AllocateWithLabel(sizeof(AtomicNode), kMemThread, 16));
    node->_next = nullptr;
    node->data[0] = callback;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    const int current = s_CurrentQueue.load(std::memory_order_acquire);
    // With queue 0 current, a next-frame callback goes to queue 1: the coming trigger drains 0 and
    // makes 1 current, and the trigger after it runs the callback.
    s_Queues[nextFrame ? 1 - current : current].load(std::memory_order_acquire)->Enqueue(node);
}

// Callbacks run on the calling thread. One that keeps registering itself for the current frame
// would keep this drain from ending; registering for the next frame puts it in the other queue.
void TriggerEndOfFrameCallbacks()
{
    const int current = s_CurrentQueue.load(std::memory_order_acquire);
    AtomicQueue* queue = s_Queues[current].load(std::memory_order_acquire);
    if (queue == nullptr)
        return;
    // Callbacks that register for this frame while the queue drains run in
    // the same drain.
    while (AtomicNode* node = queue->Dequeue())
    {
        EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->data[0]);
        // The node is released once its pointer has been read out, so nothing of it is needed
        // while the callback runs. The callback object itself is not freed here.
        FreeWithLabel(node, kMemThread);
        callback->Invoke();
    }
    // Flipped only after the drain, since registrations made during it pick their queue by this
    // index.
    s_CurrentQueue.store(1 - current, std::memory_order_release);
}

void SendGraphicsDeviceEvent(void* deviceInterfaces, int32_t renderer, int32_t event)
{
    (void)deviceInterfaces;
    // Recorded before anyone is notified, so a callback that asks for the last renderer already
    // gets the new one.
    if (event == kGfxDeviceEventInitialize)
        s_LastRenderer.store(renderer);
    GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Invoke(event);
    ForEachRenderingPlugin(
        [](const RenderingPlugin& plugin, void* context) {
            if (plugin.deviceEvent != nullptr)
                plugin.deviceEvent(*static_cast<const int32_t*>(context));
        },
        &event);
}

void AddRenderingPlugin(const RenderingPlugin& plugin)
{
    std::lock_guard<std::mutex> lock(s_RenderingPluginsLock);
    RenderingPlugins().push_back(plugin);
}

void ClearRenderingPlugins()
{
    std::lock_guard<std::mutex> lock(s_RenderingPluginsLock);
    // Frees the elements' storage but keeps the list object, so plugins can be added again
    // afterwards.
    RenderingPlugins().clear_dealloc();
}

void ForEachRenderingPlugin(void (*visit)(const RenderingPlugin& plugin, void* context), void* context)
{
    // The visits work on this copy with the lock released, so a visitor may add or clear plugins
    // without deadlocking; such changes show from the next pass on.
    dynamic_array<RenderingPlugin> plugins(kMemTempAlloc);
    {
        std::lock_guard<std::mutex> lock(s_RenderingPluginsLock);
        if (RenderingPlugins().empty())
            return;
        plugins.assign(RenderingPlugins().begin(), RenderingPlugins().end());
    }
    for (const RenderingPlugin& plugin : plugins)
        visit(plugin, context);
}

int32_t GetLastInitializedRenderer()
{
    return s_LastRenderer.load();
}
