#pragma once

// The relay that gives XR code its own callback lists at fixed points of the
// player loop. XR providers register into a list; the hooks the relay
// installs run the lists. No provider exists in this player, so every list
// stays empty and every hook returns at once.

#include "Runtime/Utilities/CallbackArray.h"

class Camera;

class XREventRelay
{
public:
    enum
    {
        kListCount = 9,
        // The one list that is invoked with an argument: the camera about to
        // render, handed on from the camera before-render list.
        kFrameEventList = 7,
    };

    // The numbered lists; list n is the one that GetList(n) answers.
    // List 8 is never invoked.
    CallbackArray<>& GetList(int index) { return m_Lists[index]; }
    CallbackArray<Camera&>& GetFrameEventList() { return m_FrameEvent; }

    // The hooks, as the player loop and the camera before-render list call
    // them: each creates the relay when needed and invokes its lists.
    static void EarlyUpdate();
    static void Update();
    static void FixedUpdate();
    static void PostLateUpdate();
    static void PreEndFrame();
    static void PostPresent();
    static void FrameEvent(Camera& camera);

private:
    // Lists 0 to 6 and 8; list 7 is m_FrameEvent (m_Lists[7] stays empty).
    CallbackArray<> m_Lists[kListCount];
    CallbackArray<Camera&> m_FrameEvent;
};

// Created on first use.
XREventRelay& GetXREventRelay();
XREventRelay* GetXREventRelayIfCreated();

// The player-loop systems of the three late hooks, added after the default
// systems; the default player loop does not run them.
inline constexpr const char* kXRPostLateUpdateSystem = "PostLateUpdate/XRPostLateUpdate";
inline constexpr const char* kXRPreEndFrameSystem = "PostLateUpdate/XRPreEndFrame";
inline constexpr const char* kXRPostPresentSystem = "PostLateUpdate/XRPostPresent";

// Start-up: creates the relay and installs its seven hooks. Shutdown: removes
// the hooks and destroys the relay with every registration.
void CreateXREventRelay();
void DestroyXREventRelay();
