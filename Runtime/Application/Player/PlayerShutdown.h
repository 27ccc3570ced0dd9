#pragma once

// What the engine does for the application's life-cycle events: pause and
// resume, focus, low memory, and the way down at termination (the quit
// request with its managed veto, the engine's clean-up, the final clean-up).

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/DynamicArray.h"

enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPausing = 1,
    kPlayerPaused = 2,
};

// 0 or 2; 1 is ignored while paused. Nothing happens before the build
// settings are loaded.
void PlayerSetPauseState(int32_t state, bool notify);
int32_t GetPlayerPauseState();
void SetPlayerPauseState(int32_t state);

void PlayerSetFocus(bool focus, bool force);
bool GetPlayerFocus();
void PlayerLowMemory();

// True when the player was shut down, false when the quit was cancelled
// (only possible without forceQuit).
bool PlayerCleanup(bool forceQuit);
void CleanupEngine();
void CleanupAllObjects();
void CleanupEngineGraphics();
// The last call of the process; returns it to not started.
void PlayerFinalCleanup();

// Every live game object that is not persistent and not hidden with flag 4.
void ListSceneGameObjects(dynamic_array<InstanceID>& out);
