#pragma once

// One call of PlayerLoop is one frame of the running game. The loop is data:
// a flat list of step records that groups the 112 update systems into seven
// phases. The update functions live in the systems' slots (PlayerLoopTypes.h):
// the core fills its own at engine start, modules fill theirs when they
// register, and an empty slot costs one null test.

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// Optional functions that core systems and the render-only frame call.
enum PlayerLoopHook : int32_t
{
    kHookCanvasUpdate1,
    kHookCanvasUpdate2,
    kHookCanvasGeometry1,
    kHookCanvasGeometry2,
    kHookDisplayOverlay,
    kHookDisplayGUI,
    kHookFrameStarted1,
    kHookFrameStarted2,
    kHookFrameStarted3,
    kHookBeforeRender,
    kHookFrameComplete,
    kHookFramePostPresent,
    kHookCachedData,
    kPlayerLoopHookCount = 14,
};

typedef void (*PlayerLoopHookFunction)();
// The two display hooks take the display index.
typedef void (*PlayerLoopDisplayHookFunction)(int32_t displayIndex);

void SetPlayerLoopHook(PlayerLoopHook hook, PlayerLoopHookFunction function);
PlayerLoopHookFunction GetPlayerLoopHook(PlayerLoopHook hook);
void SetPlayerLoopDisplayHook(PlayerLoopHook hook, PlayerLoopDisplayHookFunction function);
PlayerLoopDisplayHookFunction GetPlayerLoopDisplayHook(PlayerLoopHook hook);

struct PlayerLoopStep
{
    core::string name;
    // Records after this one that belong to it (its whole subtree).
    uint64_t childCount = 0;
    ScriptingClassPtr systemClass = nullptr;
    // Holder of a managed step's target, or kNoHandle.
    uint64_t delegateHandle = ~uint64_t(0);
    // kTargetHeldDirectly: the target is targetObject, not the handle's.
    int32_t targetKind = 0;
    mrt::Object* targetObject = nullptr;
    ScriptingMethodPtr method = nullptr;
    std::atomic<PlayerLoopSystemCallback>* updateFunction = nullptr;
    // Null: the children run once; else while it answers true.
    bool (*loopCondition)() = nullptr;

    enum { kTargetHeldDirectly = 2 };
};

typedef dynamic_array<PlayerLoopStep> PlayerLoopStepList;

// One frame. Refused with an error when called from inside a frame.
void PlayerLoop();
// Builds the default list (120 records) and makes it current; a quitting
// player runs it again (the player-quit list makes it pending).
void BuildDefaultPlayerLoop();
const PlayerLoopStepList& GetDefaultPlayerLoop();
// Runs the entries below a header record, recursively.
void RunPlayerLoopSteps(const PlayerLoopStep* header);
// The list the next frame switches to; the loop keeps it until released.
void SetPendingPlayerLoop(const PlayerLoopStepList* list);
const PlayerLoopStepList* GetCurrentPlayerLoop();
// Frees every list and clears current and pending (final clean-up).
void ReleasePlayerLoopLists();

// Fills the core's own update functions (engine start); the clear undoes it.
void FillCorePlayerLoopFunctions();
void ClearCorePlayerLoopFunctions();
// The before-render moment of managed code (Application.onBeforeRender);
// the start-up installs it as the player loop's before-render hook.
void InvokeOnBeforeRender();
bool IsCorePlayerLoopFunction(int32_t systemIndex);

namespace player_loop_detail
{
    // Whether this frame runs the play-mode updates (set as each frame starts).
    extern bool s_Playing;
}
// Inline: the fixed-step callbacks ask at every step.
inline bool PlayerLoopUpdatesEnabled() { return player_loop_detail::s_Playing; }
bool GetPlayerFrameActiveFlag();
void SetPlayerFrameActiveFlag(bool active);
// A frame whose drawing is skipped runs every update, the canvases' layout
// and geometry and the end-of-frame calls, but draws no camera and presents
// nothing: the screen keeps the last frame drawn. Tools that play the game
// faster than anyone watches (scripted checks, a tapped career) draw only the
// frames they look at.
bool IsPlayerFrameDrawingSkipped();
void SetPlayerFrameDrawingSkipped(bool skipped);
// A run nobody looks at or taps (the direct headless driver) skips the
// canvases' layout, their graphics' rebuild (text meshes among them) and
// their geometry as well, and drives no canvas's rect: every update still
// runs, nothing is laid out for a screen that does not exist.
bool ArePlayerCanvasUpdatesSkipped();
void SetPlayerCanvasUpdatesSkipped(bool skipped);
bool GetPlayerPresentPending();
void SetPlayerPresentPending(bool pending);
bool GetPlayerPresentAfterDrawRequested();
void SetPlayerPresentAfterDrawRequested(bool requested);

// Present used by "PresentBeforeUpdate" and "PresentAfterDraw".
void PlayerPresentFrame();

// The rendering of a frame and the batch-mode render pass, filled by the
// units that draw; empty they do nothing.
typedef void (*PlayerRenderFrameFunction)(bool present);
void SetPlayerRenderFrameFunction(PlayerRenderFrameFunction function);
typedef void (*BatchModeRenderFunction)();
void SetBatchModeRenderFunction(BatchModeRenderFunction function);
