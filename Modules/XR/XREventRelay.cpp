/*
 * Runs XR callback lists from fixed points of the player loop and from the camera's before-render
 * list. One relay object holds the lists, and static hooks find it through an atomic pointer,
 * creating it when it is missing. Creation publishes the pointer and then installs the hooks;
 * destruction takes the pointer back, removes the hooks and then deletes the object.
 */
#include "Modules/XR/XREventRelay.h"

#include <atomic>

#include "Modules/XR/XRMemory.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Camera/CameraRendering.h"

namespace
{
    std::atomic<XREventRelay*> s_XREventRelay{nullptr};

    struct XRRelayHook
    {
        const char* system;
        PlayerLoopSystemCallback callback;
    };
    // Installing and removing both walk this table, so a hook added here is also taken out at
    // shutdown.
    const XRRelayHook kXRRelayHooks[] = {
        {"Initialization/XREarlyUpdate", &XREventRelay::EarlyUpdate},
        {"EarlyUpdate/XRUpdate", &XREventRelay::Update},
        {"FixedUpdate/XRFixedUpdate", &XREventRelay::FixedUpdate},
        {kXRPostLateUpdateSystem, &XREventRelay::PostLateUpdate},
        {kXRPreEndFrameSystem, &XREventRelay::PreEndFrame},
        {kXRPostPresentSystem, &XREventRelay::PostPresent},
    };

    void InstallXRRelayHooks()
    {
        for (const XRRelayHook& hook : kXRRelayHooks)
            SetPlayerLoopSystemCallback(hook.system, hook.callback);
        CallbackArray<Camera&>& beforeRender = GetCameraBeforeRenderCallbacks();
        // Taken out before it goes in, so that a repeated install does not leave the camera hook
        // registered twice.
        beforeRender.Unregister(&XREventRelay::FrameEvent);
        beforeRender.Register(&XREventRelay::FrameEvent);
    }

    void RemoveXRRelayHooks()
    {
        for (const XRRelayHook& hook : kXRRelayHooks)
            if (const int32_t index = FindPlayerLoopSystemIndex(hook.system); index >= 0)
            {
                // Only our own: another subsystem may have taken the slot since.
                PlayerLoopSystemCallback expected = hook.callback;
                GetPlayerLoopSystemCallbackSlot(index)->compare_exchange_strong(expected, nullptr);
            }
        GetCameraBeforeRenderCallbacks().Unregister(&XREventRelay::FrameEvent);
    }
}

XREventRelay& GetXREventRelay()
{
    XREventRelay* relay = s_XREventRelay.load(std::memory_order_acquire);
    if (relay != nullptr)
        return *relay;
    // Main thread only: the player loop and the start-up create it.
    relay = NewXRObject<XREventRelay>();
    // Published before the hooks go in, so a hook finds this relay instead of making a second. The
    // release pairs with the acquire loads: whoever sees the pointer also sees the finished
    // object.
    s_XREventRelay.store(relay, std::memory_order_release);
    InstallXRRelayHooks();
    return *relay;
}

XREventRelay* GetXREventRelayIfCreated()
{
    return s_XREventRelay.load(std::memory_order_acquire);
}

namespace
{
    // The hooks' way to the relay, in line: they run every frame and fixed
    // step, and the relay exists from the first on.
    inline XREventRelay& Relay()
    {
        if (XREventRelay* relay = s_XREventRelay.load(std::memory_order_acquire))
            return *relay;
        return GetXREventRelay();
    }
}

void XREventRelay::EarlyUpdate()
{
    XREventRelay& relay = Relay();
    // This hook runs two lists, list 0 before list 1; the other hooks run one each.
    relay.m_Lists[0].Invoke();
    relay.m_Lists[1].Invoke();
}

void XREventRelay::Update()
{
    Relay().m_Lists[2].Invoke();
}

void XREventRelay::FixedUpdate()
{
    Relay().m_Lists[3].Invoke();
}

void XREventRelay::PostLateUpdate()
{
    Relay().m_Lists[4].Invoke();
}

void XREventRelay::PreEndFrame()
{
    Relay().m_Lists[5].Invoke();
}

void XREventRelay::PostPresent()
{
    Relay().m_Lists[6].Invoke();
}

void XREventRelay::FrameEvent(Camera& camera)
{
    Relay().m_FrameEvent.Invoke(camera);
}

void CreateXREventRelay()
{
    GetXREventRelay();
}

void DestroyXREventRelay()
{
    // Exchanging for null makes a second call return at the test below.
    XREventRelay* relay = s_XREventRelay.exchange(nullptr, std::memory_order_acq_rel);
    if (relay == nullptr)
        return;
    // The hooks must go before the object whose lists they invoke.
    RemoveXRRelayHooks();
    DeleteXRObject(relay);
}
