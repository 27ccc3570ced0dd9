#pragma once

// The engine's side of the player shell: plain functions the application
// delegate calls on the main thread to bring the engine up in stages, to run
// its frames, to pause, resume and focus it and to take it down. A failing
// stage prints its message and ends the process with status 1.

#include <cstdint>

class FileSystemHandler;

double IosPlayerRecordStartupTime();
void IosPlayerInitRuntime(int argc, const char* const* argv);
// Both false when the stage failed (the process has ended unless the exit
// function was replaced).
bool IosPlayerInitEngine(const char* bundlePath);
bool IosPlayerInitGraphics();
void IosPlayerLoadFirstScene();
void IosPlayerQuit();
// Headless: prints the message, then calls the callback in slices of 0.1 s
// until a debugger attaches or 30 s have passed; never waits in batch mode.
void IosShowDebugAlert(const char* message, void (*callback)());

// The "res:" handler mounted by IosPlayerInitEngine, null before and after.
FileSystemHandler* IosPlayerGetAssetCatalogHandler();
bool IosPlayerIsFirstSceneLoaded();
// When a file of the player's data was found damaged or missing: prints a
// line naming each file and its fault on standard error and returns true;
// the caller ends the player with status 1.
bool IosPlayerReportDamagedData();
bool IosPlayerHasFirstSceneOperation();

void IosPlayerLoop();
void IosPlayerFrame(bool batchMode);
void IosPlayerPollSensors();
void IosPlayerUpdateScreenRequests();
void VezozPause(int pause);
bool IosPlayerIsPaused();
void IosPlayerWillPause();
void IosPlayerWillResume();
void IosPlayerSetFocus(bool focus);
void IosPlayerLowMemory();
int32_t IosPlayerGetTargetFrameRate();
bool IosPlayerUseCustomAppBackgroundBehavior();
void IosPlayerOnResume();
// Pause calls made off the main thread wait here; the shell runs them at the
// start of its next tick, before the frame.
void IosPlayerRunMainThreadCalls();

// The shell's hooks that later parts of the shell fill: motion sensors,
// input start, on-screen keyboard requests. The display list's are in
// DisplayBridge.h.
void IosPlayerInitInput();

// Resets the frame driver's state between players of one process (tests).
void IosPlayerResetFrameState();
