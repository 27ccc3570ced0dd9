#pragma once

// The player's first scene and the scene-load steps of the engine around it:
// the first load (synchronous, or asynchronous behind the splash screen), the
// render-only frame and the engine's work after every scene load.

#include <cstdint>

class LoadSceneOperation;

// Creates the empty active scene, runs the before-first-scene list, then
// loads "level0". With asyncLoad the operation is returned (one reference
// for the caller); otherwise the scene is loaded on return and null comes back.
LoadSceneOperation* PlayerLoadFirstSceneIfAllowed(bool asyncLoad);
// The same without creating the empty scene.
LoadSceneOperation* PlayerLoadFirstScene(bool asyncLoad);
// Renders every camera and display; with present ends the device frame and
// presents. Without a graphics device nothing is drawn.
void PlayerRenderFrame(bool present);
// Renders one display again inside a frame: its cameras, overlay and GUI.
void PlayerRenderDisplay(int32_t displayIndex);

// What the render frame calls of the player loop above it: the display
// overlay and GUI hooks, the present-pending flag and the present.
struct PlayerRenderFrameHooks
{
    void (*displayOverlay)(int32_t displayIndex) = nullptr;
    void (*displayGUI)(int32_t displayIndex) = nullptr;
    void (*setPresentPending)(bool pending) = nullptr;
    void (*present)() = nullptr;
};
void SetPlayerRenderFrameHooks(const PlayerRenderFrameHooks& hooks);
// The engine's steps after every integrated scene load.
void PlayerDidLoadScene(int argument);

