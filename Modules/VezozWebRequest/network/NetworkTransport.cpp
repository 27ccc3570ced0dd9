/*
 * Ties a transport instance and a random generator to the engine's start-up and exit through two
 * nodes that a static object registers. Starting the instance sets the running flag, the
 * player-loop entry and the pause callback; shutdown takes them back and frees the memory, so a
 * later start builds a fresh one. The generator sits behind its own atomic pointer and doesn't
 * depend on the instance.
 */
#include "Modules/VezozWebRequest/network/NetworkTransport.h"

#include <atomic>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Random.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    const char kUpdateSystem[] = "PreLateUpdate/RUroUpdate";
    constexpr int32_t kRandomInitOrder = -5000;

    NetworkTransportInstance* s_Instance = nullptr;
    std::atomic<bool> s_Running{false};
    ScriptingGCHandle s_Handles[2];
    // The module-interface slot the transport fills while it runs.
    std::atomic<void*> s_InterfaceSlot{nullptr};
    std::atomic<TransportRandom*> s_Random{nullptr};

    void TransportUpdate() {}

    void Shutdown(void*) { ShutdownNetworkTransport(); }

    InitCleanupNode s_ShutdownNode;
    InitCleanupNode s_RandomNode;

    struct RegisterNodes
    {
        RegisterNodes()
        {
            RegisterInitCleanupNode(&s_ShutdownNode, nullptr, &Shutdown, kInitOrderDefault, nullptr);
            RegisterInitCleanupNode(&s_RandomNode, &NetworkTransportDetail::CreateTransportRandom,
                                    &NetworkTransportDetail::DestroyTransportRandom, kRandomInitOrder, nullptr);
        }
    } s_RegisterNodes;

    void TearDownLibrary(NetworkTransportLibraryState& library)
    {
        // No worker, host or allocator of the transport exists in this build.
        library.active = false;
    }
}

// Steps a local copy of the four words and writes them back one by one, without a lock, so
// concurrent calls on one generator must be kept apart by the callers.
uint32_t TransportRandom::Next()
{
    RandomState state{x, y, z, w};
    const uint32_t next = RandomNext(state);
    x = state.x;
    y = state.y;
    z = state.z;
    w = state.w;
    return next;
}

void NetworkTransportDetail::CreateTransportRandom(void*)
{
    auto* random = static_cast<TransportRandom*>(AllocateWithLabel(sizeof(TransportRandom), kMemRuro, 4));
    if (random == nullptr)
        return;
    // A copy of the engine's generator, which a seeded run seeds from its
    // run seed; the engine's own sequence is left as it was.
    RandomState seed;
    if (const RandomState* engine = GetGlobalRandom())
        seed = *engine;
    else
        GenerateRandomSeed(seed);
    *random = TransportRandom{seed.x, seed.y, seed.z, seed.w};
    // An all-zero xorshift state yields zero for ever, so one bit is set to keep the sequence
    // moving.
    if ((random->x | random->y | random->z | random->w) == 0)
        random->w = 1;
    // A repeated call replaces the generator and frees the old one; pointers fetched earlier from
    // GetTransportRandom are then dangling.
    if (TransportRandom* previous = s_Random.exchange(random))
        FreeWithLabel(previous, kMemRuro);
}

void NetworkTransportDetail::DestroyTransportRandom(void*)
{
    if (TransportRandom* random = s_Random.exchange(nullptr))
        FreeWithLabel(random, kMemRuro);
}

TransportRandom* GetTransportRandom() { return s_Random.load(); }
NetworkTransportInstance* GetNetworkTransportInstance() { return s_Instance; }
bool IsNetworkTransportRunning() { return s_Running.load(); }
// Every index other than 0, negative ones included, selects the second handle, so the array is
// never overrun.
ScriptingGCHandle& GetNetworkTransportHandle(int index) { return s_Handles[index != 0 ? 1 : 0]; }

NetworkTransportInstance* StartNetworkTransportInstance()
{
    // A second start answers the existing instance and doesn't register the pause callback again.
    if (s_Instance != nullptr)
        return s_Instance;
    void* memory = AllocateWithLabel(sizeof(NetworkTransportInstance), kMemRuro, 8);
    if (memory == nullptr)
        return nullptr;
    s_Instance = new (memory) NetworkTransportInstance();
    s_Instance->library.active = true;
    s_Running.store(true);
    SetPlayerLoopSystemCallback(kUpdateSystem, &TransportUpdate);
    GetGlobalCallbacks().Get<kGlobalCallbackPauseStateChanged>().Register(&NetworkTransportPauseStateChanged);
    return s_Instance;
}

void ShutdownNetworkTransport()
{
    // The exit node calls this even when nothing was started, and a second call ends here too.
    if (s_Instance == nullptr)
        return;
    // The callbacks, handles and interface slot are let go before the instance is destroyed, while
    // s_Instance is still valid.
    SetPlayerLoopSystemCallback(kUpdateSystem, nullptr);
    s_Handles[0].Release();
    s_Handles[1].Release();
    s_InterfaceSlot.store(nullptr);
    GetGlobalCallbacks().Get<kGlobalCallbackPauseStateChanged>().Unregister(&NetworkTransportPauseStateChanged);
    TearDownLibrary(s_Instance->library);
    s_Instance->~NetworkTransportInstance();
    FreeWithLabel(s_Instance, kMemRuro);
    s_Instance = nullptr;
    s_Running.store(false);
}

void NetworkTransportPauseStateChanged(bool paused)
{
    if (paused && s_Instance != nullptr && s_Instance->library.active)
        LogString("Network layer will still work after application suspends");
}
